#pragma once
// The file operations that installation and removal use, behind an interface so
// that their order and their targets can be played through a stand-in.
#include <map>
#include <string>
#include <vector>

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
