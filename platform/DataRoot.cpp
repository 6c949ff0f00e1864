// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/DataRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/TempFiles.h"

namespace pq::platform {

namespace fs = std::filesystem;

namespace {

// Works out folder names from environment variables and the path of the running executable. The
// per-user folders try an XDG variable first and fall back to HOME, while the library and data
// folders are derived purely as text from the program folder the caller passes. AppDataRoot goes
// further than DataRoot and creates its folder.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

class LinuxFolders final : public IFolderServices {
 public:
  std::string ExecutableFolder() override {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
  }
  std::optional<std::string> AppDataRoot() override {
    auto root = DataRoot();
    if (!root) return std::nullopt;
    std::error_code ec;
    fs::create_directories(*root, ec);
    // The result of create_directories is not consulted; this test decides, so an existing folder
    // passes and a plain file in its place fails.
    if (!fs::is_directory(*root, ec)) return std::nullopt;
    return root;
  }
  std::string TempPath() override { return TempFolder(); }
};

}  // namespace

std::optional<std::string> DataRoot() {
  std::string xdg = Env("XDG_CONFIG_HOME");
  // A relative value counts as unset, since it would change meaning with the current folder.
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  std::string home = Env("HOME");
  if (!home.empty() && home[0] == '/') return (fs::path(home) / ".config").string();
  return std::nullopt;
}

std::string DesktopEntriesFolder() {
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return (fs::path(xdg) / "applications/").string();
  std::string home = Env("HOME");
  if (!home.empty() && home[0] == '/')
    return (fs::path(home) / ".local/share/applications/").string();
  return {};
}

namespace {

// The folder that holds folder, ending in "/"; empty for the root.
std::string ParentFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto slash = folder.rfind('/');
  if (slash == std::string::npos || folder == "/") return {};
  // "/opt/app/bin" is cut to "/opt/app"; "/bin" is cut to nothing, so the slash added below yields
  // the root "/".
  folder.resize(slash);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/";
}

std::string BesideProgramFolder(const std::string& ProgramFolder, const char* Sub) {
  const std::string parent = ParentFolder(ProgramFolder);
  // Without this check an empty parent would turn Sub into a relative path.
  return parent.empty() ? std::string() : parent + Sub;
}

}  // namespace

std::string ProgramLibraryFolder(const std::string& ProgramFolder) {
  return BesideProgramFolder(ProgramFolder, "lib/pelquin/");
}

std::string ProgramDataFolder(const std::string& ProgramFolder) {
  return BesideProgramFolder(ProgramFolder, "share/pelquin/");
}

IFolderServices& SystemFolders() {
  static LinuxFolders folders;
  return folders;
}

}  // namespace pq::platform
