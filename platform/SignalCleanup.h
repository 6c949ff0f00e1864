// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Temporaries that must not outlive the process when it is asked to end.
#include <functional>
#include <string>

namespace pq::platform {

// Installs handlers for SIGTERM, SIGINT and SIGHUP that remove every registered
// path and end the process with status 128 + the signal number. Safe to call
// more than once.
void InstallSignalCleanup();

// With a hook set, a termination signal removes the registered paths, then runs
// Hook on a thread of its own (which may talk to other processes), removes the
// paths again and ends the process. A second signal, or GraceSeconds, end it
// without waiting for the hook. An empty Hook takes the hook away.
void SetSignalHook(std::function<void()> Hook, unsigned GraceSeconds = 10);

// Once a termination signal has come with a hook set, the hook's thread ends
// the process: the caller's thread waits here for that instead of going on.
// Returns at once when no signal came.
void AwaitSignalEnd();
// Text the handlers write to standard error before the process ends on a
// termination signal (what a run had finished); empty: nothing. Longer texts are cut.
void SetSignalNote(const std::string& Text);

// Registers a file or a folder (removed with the files in it) for the handlers
// while the object lives. Registration never fails the caller: when every slot
// is taken the path is simply not registered.
class TSignalCleanupPath {
 public:
  explicit TSignalCleanupPath(const std::string& Path);
  TSignalCleanupPath(const TSignalCleanupPath&) = delete;
  TSignalCleanupPath& operator=(const TSignalCleanupPath&) = delete;
  ~TSignalCleanupPath();

 private:
  int FSlot = -1;
};

}  // namespace pq::platform
