#pragma once
// Temporaries that must not outlive the process when it is asked to end.
#include <string>

namespace pq::platform {

// Installs handlers for SIGTERM, SIGINT and SIGHUP that remove every registered
// path and end the process with status 128 + the signal number. Safe to call
// more than once.
void InstallSignalCleanup();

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
