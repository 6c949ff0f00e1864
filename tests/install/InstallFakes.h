// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Stand-ins for the installation's progress window and a locked registry.
#include <memory>
#include <string>
#include <vector>

#include "install/Components.h"
#include "tests/support/MemoryRegistry.h"

namespace pq::test {

// Records what the progress window was asked to show.
class RecordingProgress final : public IInstallProgress {
 public:
  std::vector<std::string> Calls;
  void Show(const std::string& Step) override { Calls.push_back("show " + Step); }
  void SetStep(const std::string& Step) override { Calls.push_back("step " + Step); }
  void Close() override { Calls.push_back("close"); }
};

// A registry where nothing may be created, as for a user without the rights.
class ReadOnlyRegistry final : public platform::IRegistry {
 public:
  std::unique_ptr<platform::IRegistryKey> OpenKey(platform::RegRoot root, const std::string& path,
                                                  bool create) override {
    return create ? nullptr : inner.OpenKey(root, path, false);
  }
  bool DeleteKey(platform::RegRoot, const std::string&) override { return false; }
  platform::MemoryRegistry inner;
};

}  // namespace pq::test
