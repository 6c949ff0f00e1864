// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Linux registry: a human-readable store file of our own, plus the read-only view of
// the installed Ghostscript libraries under HKEY_LOCAL_MACHINE.
//
// Every operation reads the store afresh and every change rewrites it whole (new file,
// then rename), so that several processes share one registry as on Windows and a crash
// never leaves half a file. A store that cannot be read or parsed reads as empty; before
// a change replaces it, it is kept beside as "<name>.bad".
#include <functional>
#include <memory>
#include <string>

#include "platform/Registry.h"
#include "platform/RegistryTree.h"

namespace pq::platform {

struct RegistryTrees {
  std::shared_ptr<RegNode> currentUser = std::make_shared<RegNode>();
  std::shared_ptr<RegNode> localMachine = std::make_shared<RegNode>();
};

// The store's text form; ParseRegistryStore yields nothing for text it cannot read.
std::string FormatRegistryStore(const RegistryTrees& trees);
std::optional<RegistryTrees> ParseRegistryStore(const std::string& text);

class FileRegistry final : public IRegistry {
 public:
  // storePath is asked at every operation (empty: no store, reads are empty and writes
  // are dropped). ghostscriptView yields the "Software\AFPL Ghostscript" node shown
  // under HKEY_LOCAL_MACHINE, or null; it is asked only when a key on that path is opened.
  FileRegistry(std::function<std::string()> storePath,
               std::function<std::shared_ptr<RegNode>()> ghostscriptView);

  std::unique_ptr<IRegistryKey> OpenKey(RegRoot root, const std::string& path,
                                        bool create) override;
  bool DeleteKey(RegRoot root, const std::string& path) override;

  // Internal to the key handles.
  std::shared_ptr<RegNode> ReadNode(RegRoot root, const std::vector<std::string>& parts);
  bool Modify(RegRoot root, const std::vector<std::string>& parts,
              const std::function<bool(RegNode& key)>& change, bool createKey);

 private:
  std::function<std::string()> storePath_;
  std::function<std::shared_ptr<RegNode>()> ghostscriptView_;
};

// The store file of this user: <data root>/PDF/registry.ini; empty without a data root.
std::string DefaultRegistryStorePath();

}  // namespace pq::platform
