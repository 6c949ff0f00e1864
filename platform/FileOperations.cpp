// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/FileOperations.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pq::platform {

namespace fs = std::filesystem;

namespace {

// Carries out the file operations on the real disk and turns failures reported by std::filesystem
// into false instead of exceptions. Only regular files are copied, found or deleted.
class LinuxFiles final : public IFileOperations {
 public:
  bool CopyFile(const std::string& From, const std::string& To) override {
    std::error_code ec;
    if (!fs::is_regular_file(From, ec)) return false;
    const fs::path target(To);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    return fs::copy_file(From, To, fs::copy_options::overwrite_existing, ec) && !ec;
  }
  bool FileExists(const std::string& Path) override {
    std::error_code ec;
    return fs::is_regular_file(Path, ec);
  }
  bool DeleteFile(const std::string& Path) override {
    std::error_code ec;
    return fs::is_regular_file(Path, ec) && fs::remove(Path, ec);
  }
  bool RemoveFolder(const std::string& Path) override {
    std::error_code ec;
    // is_empty is also true for a file of zero bytes, so the directory test has to come first.
    return fs::is_directory(Path, ec) && fs::is_empty(Path, ec) && fs::remove(Path, ec);
  }
  bool WriteFile(const std::string& Path, const std::string& Bytes) override {
    std::error_code ec;
    const fs::path target(Path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A new file renamed into place: a reader never sees half of it.
    const std::string part = Path + ".part" + std::to_string(::getpid());
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << Bytes;
    // Closing flushes the last bytes, so a full disk shows in the stream state tested next, before
    // the rename.
    out.close();
    if (out) fs::rename(part, target, ec);
    if (!out || ec) {
      fs::remove(part, ec);
      return false;
    }
    return true;
  }
};

}  // namespace

// The one instance is built on the first call and shared by all callers.
IFileOperations& SystemFiles() {
  static LinuxFiles files;
  return files;
}

}  // namespace pq::platform
