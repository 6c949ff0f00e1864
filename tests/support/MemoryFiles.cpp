// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/MemoryFiles.h"

namespace pq::platform {

// Keeps contents in a map and logs each change before trying it, so failed copies, deletes and
// folder removals appear in Log too.
bool MemoryFiles::CopyFile(const std::string& From, const std::string& To) {
  Log.push_back("copy " + From + " " + To);
  auto it = Files.find(From);
  if (it == Files.end()) return false;
  Files[To] = it->second;
  return true;
}

bool MemoryFiles::DeleteFile(const std::string& Path) {
  Log.push_back("delete " + Path);
  return Files.erase(Path) != 0;
}

bool MemoryFiles::RemoveFolder(const std::string& Path) {
  Log.push_back("rmdir " + Path);
  std::string prefix = Path;
  // The closing slash keeps siblings apart: without it the file /a/bc would block the removal of
  // /a/b. A folder with no files, even one never made, gives true.
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (const auto& [name, bytes] : Files)
    if (name.rfind(prefix, 0) == 0) return false;
  return true;
}

bool MemoryFiles::WriteFile(const std::string& Path, const std::string& Bytes) {
  Log.push_back("write " + Path);
  Files[Path] = Bytes;
  return true;
}

}  // namespace pq::platform
