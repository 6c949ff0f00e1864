// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/UserLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace pq::platform {

namespace {

// A folder of this user's that nobody else may write into or replace.
bool Private(const std::string& Folder) {
  struct stat st {};
  // lstat does not follow a link, so a symbolic link to a folder fails S_ISDIR. The mask 077
  // covers group and others: mode 0700 passes, while 0750 leaves 050 and is refused.
  return ::lstat(Folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string Env(const char* Name) {
  const char* value = std::getenv(Name);
  // A relative path counts as unset, because it would name a different folder for each working
  // directory.
  return value && *value == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string UserRuntimeFolder() {
  if (const std::string runtime = Env("XDG_RUNTIME_DIR"); !runtime.empty() && Private(runtime))
    return runtime;
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = Env("HOME");
    if (home.empty()) return {};
    cache = home + "/.cache";
    ::mkdir(cache.c_str(), 0700);
  }
  const std::string folder = cache + "/pelquin";
  // EEXIST is no failure here: the Private check below decides whether what already has that name
  // may be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return Private(folder) ? folder : std::string();
}

TUserLock::TUserLock(const std::string& Name, int Seconds) {
  const std::string folder = UserRuntimeFolder();
  if (folder.empty()) return;
  const std::string file = folder + "/" + Name + ".lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (Seconds <= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    FFd = fd;
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(Seconds);
  // Non-blocking tries 50 ms apart let the deadline be kept, which a blocking flock could not do.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);
      return;
    }
    if (Clock::now() >= deadline) {
      ::close(fd);
      // The destructor does not run for a constructor that throws, hence the close before this.
      throw std::runtime_error("still in use by another run after " + std::to_string(Seconds) +
                               " seconds");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  FFd = fd;
}

TUserLock::~TUserLock() {
  // Closing the descriptor releases the lock; the lock file itself stays for the next run.
  if (FFd >= 0) ::close(FFd);
}

}  // namespace pq::platform
