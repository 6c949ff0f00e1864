// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <system_error>

#include "platform/SignalCleanup.h"

extern char** environ;

namespace pq::platform {

namespace {

// The folder lent now, for EnvironmentForOthers; set and cleared on the main
// thread before and after the threads that start others.
std::string gLent;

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
  FPath = Pattern;
  FCleanup = std::make_unique<TSignalCleanupPath>(FPath);
  gLent = FPath;
  setenv("XDG_RUNTIME_DIR", FPath.c_str(), 1);
}

TLentRuntimeFolder::~TLentRuntimeFolder() {
  if (FPath.empty()) return;
  FCleanup.reset();
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
  unsetenv("XDG_RUNTIME_DIR");
  gLent.clear();
}

std::vector<std::string> EnvironmentForOthers() {
  const std::string Lent = "XDG_RUNTIME_DIR=" + gLent;
  std::vector<std::string> Entries;
  for (char** E = environ; E && *E; ++E)
    if (gLent.empty() || Lent != *E) Entries.emplace_back(*E);
  return Entries;
}

std::vector<char*> ExecPointers(std::vector<std::string>& Entries) {
  std::vector<char*> Pointers;
  for (std::string& E : Entries) Pointers.push_back(E.data());
  Pointers.push_back(nullptr);
  return Pointers;
}

}  // namespace pq::platform
