// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A lock this user's processes share (flock on a file in a folder only the
// user can enter), held while the object lives.
#include <string>

namespace pq::platform {

// The user's private folder for such files: $XDG_RUNTIME_DIR when it is the
// user's own and closed to others, else $XDG_CACHE_HOME/pelquin (or
// ~/.cache/pelquin), made with mode 0700. Empty when there is none.
std::string UserRuntimeFolder();

class TUserLock {
 public:
  // Waits for the lock Name at most Seconds (0: as long as it takes). Throws
  // std::runtime_error when the time is up. Without a private folder, or when
  // the lock file cannot be made, nothing is locked: the caller goes on.
  TUserLock(const std::string& Name, int Seconds);
  ~TUserLock();
  TUserLock(const TUserLock&) = delete;
  TUserLock& operator=(const TUserLock&) = delete;

  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

}  // namespace pq::platform
