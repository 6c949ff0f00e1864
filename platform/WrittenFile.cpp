// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/WrittenFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pq::platform {

std::string DescriptorPath(int Fd) { return "/proc/self/fd/" + std::to_string(Fd); }

int SyncFile(int Fd) {
  while (::fsync(Fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int WriteProblem(int Fd) {
  struct stat st {};
  if (::fstat(Fd, &st) != 0) return errno;
  // Room for a block more is asked of the file system itself, not guessed from
  // its free count (reserved blocks, quotas and size limits count too).
  constexpr off_t kProbe = 64 * 1024;
  const int err = ::posix_fallocate(Fd, st.st_size, kProbe);
  if (err == 0 && ::ftruncate(Fd, st.st_size) != 0) return errno;
  return err == EINVAL || err == EOPNOTSUPP ? 0 : err;
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace pq::platform
