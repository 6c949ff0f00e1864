// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/Folders.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace pq {

namespace fs = std::filesystem;

namespace {

// Never shortens below one character, so "/" and "///" both give "/", and an empty string stays
// empty.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string WithTrailingSlash(const std::string& folder) {
  // Stripping first turns "/opt/app//" into "/opt/app/". The root stays "/", but an empty folder
  // would become "/" too, so callers test for empty before they come here.
  std::string f = WithoutTrailingSlash(folder);
  return f == "/" ? f : f + "/";
}

// Creates folder with its parents; true when it is there afterwards.
bool MakeFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The disk is asked because create_directories also returns false for a folder that was already
  // there.
  return fs::is_directory(folder, ec);
}

// Makes a new file named "tes..." in folder, writes to it and removes it again.
bool CanWriteIn(const std::string& folder) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "tes%04X.tmp", static_cast<unsigned>(rd() & 0xFFFFu));
    const std::string path = folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wx");  // never an existing file
    if (f == nullptr) {
      std::error_code ec;
      // The name is taken, so another is drawn, 16 tries in all. A failed open with nothing under
      // that name means the folder cannot be written.
      if (fs::exists(path, ec)) continue;
      return false;
    }
    bool ok = std::fputs("", f) >= 0;
    ok = std::fclose(f) == 0 && ok;
    // The call stands before "&& ok" so that the file is removed even when writing or closing
    // failed. A file that cannot be removed makes the answer false.
    ok = std::remove(path.c_str()) == 0 && ok;
    return ok;
  }
  return false;
}

}  // namespace

std::string GetProgramFolder(platform::IFolderServices& system) {
  const std::string folder = system.ExecutableFolder();
  if (folder.empty()) return {};
  return WithTrailingSlash(folder);
}

std::string FindWritableFolder(const std::string& name, bool create,
                               platform::IFolderServices& system) {
  const std::string program = GetProgramFolder(system);
  // CanWriteIn adds its own "/", hence the stripped form.
  if (!program.empty() && CanWriteIn(WithoutTrailingSlash(program))) return program;

  const std::string temp = system.TempPath();
  if (temp.empty()) return {};
  std::string result = WithTrailingSlash(temp) + name;
  if (create) result = MakeFolder(result) ? WithTrailingSlash(result) : std::string();
  return result;
}

std::string GetDataFolder(const std::string& name, bool create, platform::IFolderServices& system) {
  std::string result;
  if (auto root = system.AppDataRoot(); root && !root->empty()) {
    result = WithTrailingSlash(*root) + name;
    if (create) result = MakeFolder(result) ? WithTrailingSlash(result) : std::string();
  }
  if (result.empty()) result = FindWritableFolder(name, true, system);
  return result;
}

}  // namespace pq
