// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pq::platform {

// Checks type, owner and mode on the open descriptor, so they describe the very file that is read,
// and reads only if all pass. The same tests after the close choose the message to throw.
std::string ReadSecretFile(const std::string& File) {
  auto fail = [&](const std::string& Why) {
    return SecretFileError("The password file " + File + " " + Why);
  };
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here and never reach the
  // regular-file test.
  const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
  struct stat st {};
  std::string text;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
    char buf[4096];
    for (ssize_t n; text.size() < (1u << 16) && (n = ::read(fd, buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // close may overwrite errno, so it is kept for the message.
        const int err = errno;
        ::close(fd);
        throw fail(std::string("cannot be read: ") + std::strerror(err));
      }
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!known || !S_ISREG(st.st_mode)) throw fail("is not a regular file");
  if (st.st_uid != ::geteuid()) throw fail("belongs to another user");
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw fail("may be read or changed by others (chmod 600 it)");
  // With no newline, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace pq::platform
