// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A registry held in memory: the stand-in that tests fill with any tree.
#include <string>

#include "platform/Registry.h"
#include "platform/RegistryTree.h"

namespace pq::platform {

class MemoryRegistry final : public IRegistry {
 public:
  MemoryRegistry();

  std::unique_ptr<IRegistryKey> OpenKey(RegRoot root, const std::string& path,
                                        bool create) override;
  bool DeleteKey(RegRoot root, const std::string& path) override;

  // Filling helpers: create the key (and its parents) and set one value.
  void SetString(RegRoot root, const std::string& path, const std::string& name,
                 const std::string& value);
  void SetInteger(RegRoot root, const std::string& path, const std::string& name,
                  std::int32_t value);
  // Creates the key (and its parents) without values.
  void AddKey(RegRoot root, const std::string& path);

  // How many times OpenKey was called, so that callers can prove they did not look.
  int OpenCount() const { return openCount_; }

 private:
  std::shared_ptr<RegNode>& Root(RegRoot root);
  std::shared_ptr<RegNode> roots_[2];
  int openCount_ = 0;
};

}  // namespace pq::platform
