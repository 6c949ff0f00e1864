// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The private runtime folder a program with a window needs.
#include <memory>
#include <string>
#include <vector>

namespace pq::platform {

class TSignalCleanupPath;

// Qt wants a private runtime folder ($XDG_RUNTIME_DIR); without one it takes a
// folder of its own in the temporary folder and says so on standard error. When
// XDG_RUNTIME_DIR is unset or empty, this lends the program a new folder (mode
// 0700, in $TMPDIR, else /tmp) for its run; the folder goes with everything in it,
// and the variable with it, when the object goes, or when a termination signal
// ends the process (with the signal cleanup installed). With XDG_RUNTIME_DIR set
// it does nothing.
class TLentRuntimeFolder {
 public:
  TLentRuntimeFolder();
  ~TLentRuntimeFolder();
  TLentRuntimeFolder(const TLentRuntimeFolder&) = delete;
  TLentRuntimeFolder& operator=(const TLentRuntimeFolder&) = delete;

  // The folder lent; empty when none was needed or none could be made.
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  std::unique_ptr<TSignalCleanupPath> FCleanup;
};

// This process's environment for a program that may outlive it (a viewer, an
// office suite): without XDG_RUNTIME_DIR while that names a lent folder, which
// goes when this process ends.
std::vector<std::string> EnvironmentForOthers();

// Pointers into Entries, ending in a null: an argv or envp for exec and posix_spawn.
std::vector<char*> ExecPointers(std::vector<std::string>& Entries);

}  // namespace pq::platform
