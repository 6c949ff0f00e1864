/*
 * Lends the process a private runtime folder through the environment and takes both back on
 * destruction.
 */
#include "platform/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pq::platform {

namespace {

bool Unset(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value == nullptr || *Value == '\0';
}

}  // namespace

TLentRuntimeFolder::TLentRuntimeFolder() {
  if (!Unset("XDG_RUNTIME_DIR")) return;
  const char* Tmp = std::getenv("TMPDIR");
  std::string Pattern = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/pqrunXXXXXX";
  // mkdtemp makes the folder with mode 0700, as Qt requires.
  if (mkdtemp(Pattern.data()) == nullptr) return;
  // Set only once the folder exists; a non-empty FPath tells the destructor that there is
  // something to undo.
  FPath = Pattern;
  // Overwriting is needed because the variable may be set but empty.
  setenv("XDG_RUNTIME_DIR", FPath.c_str(), 1);
}

TLentRuntimeFolder::~TLentRuntimeFolder() {
  if (FPath.empty()) return;
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace pq::platform
