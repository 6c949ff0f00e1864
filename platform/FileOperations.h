// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The file operations that installation and removal use, behind an interface so
// that their order and their targets can be played through a stand-in.
#include <string>

namespace pq::platform {

class IFileOperations {
 public:
  virtual ~IFileOperations() = default;
  // Copies a file over an existing one, making the target's folder; false when
  // the source is missing or the target cannot be written (the target then
  // stays as it was).
  virtual bool CopyFile(const std::string& From, const std::string& To) = 0;
  virtual bool FileExists(const std::string& Path) = 0;
  virtual bool DeleteFile(const std::string& Path) = 0;
  // Removes a folder that is empty; false otherwise.
  virtual bool RemoveFolder(const std::string& Path) = 0;
  // Writes a whole file, making its folder; false when it cannot be written.
  virtual bool WriteFile(const std::string& Path, const std::string& Bytes) = 0;
};

IFileOperations& SystemFiles();

}  // namespace pq::platform
