// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The file operations' stand-in for tests.
#include <map>
#include <string>
#include <vector>

#include "platform/FileOperations.h"

namespace pq::platform {

// Files in memory: path to contents, plus every change in the order it was made
// ("copy FROM TO", "delete PATH", "rmdir PATH", "write PATH").
class MemoryFiles final : public IFileOperations {
 public:
  std::map<std::string, std::string> Files;
  std::vector<std::string> Log;

  bool CopyFile(const std::string& From, const std::string& To) override;
  bool FileExists(const std::string& Path) override { return Files.count(Path) != 0; }
  bool DeleteFile(const std::string& Path) override;
  bool RemoveFolder(const std::string& Path) override;
  bool WriteFile(const std::string& Path, const std::string& Bytes) override;
};

}  // namespace pq::platform
