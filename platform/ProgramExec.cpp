#include "platform/ProgramExec.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace pq::platform {

std::string ProgramFolder() {
  std::error_code Error;
  const auto Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  if (Error) return {};
  return Self.parent_path().string() + "/";
}

void ReplaceWithSibling(const std::string& Name, char** argv) {
  const std::string Folder = ProgramFolder();
  if (Folder.empty()) return;
  std::string Path = Folder + Name;
  argv[0] = Path.data();
  execv(Path.c_str(), argv);
}

}  // namespace pq::platform
