// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The process's current folder, and a guard that sets it back.
#include <string>

namespace pq::platform {

// The current folder; empty when it cannot be read (it was removed).
std::string CurrentFolder();

// Makes Folder current; false when it cannot be entered.
bool SetCurrentFolder(const std::string& Folder);

// Notes the current folder and makes it current again when it goes, on every
// path out of the scope that holds it.
class TCurrentFolderGuard {
 public:
  TCurrentFolderGuard() : noted_(CurrentFolder()) {}
  ~TCurrentFolderGuard() {
    if (!noted_.empty()) SetCurrentFolder(noted_);
  }
  TCurrentFolderGuard(const TCurrentFolderGuard&) = delete;
  TCurrentFolderGuard& operator=(const TCurrentFolderGuard&) = delete;

 private:
  std::string noted_;
};

}  // namespace pq::platform
