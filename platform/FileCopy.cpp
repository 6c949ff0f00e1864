// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/FileCopy.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

namespace pq::platform {

namespace {

// Copies the rest of one open file into another with copy_file_range, and finishes with read and
// write where the kernel refuses. Errors come back as error codes built from errno, with EIO
// replacing a 0.
std::error_code Errno() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

std::error_code WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    // write may take only part of the bytes, so the loop goes on with the rest.
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

std::error_code ReadWriteCopy(int in, int out) {
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  for (;;) {
    ssize_t r = ::read(in, buf.get(), kChunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    if (r == 0) return {};
    if (std::error_code ec = WriteAll(out, buf.get(), static_cast<std::size_t>(r))) return ec;
  }
}

}  // namespace

std::error_code CopyToEnd(std::FILE* From, std::FILE* To) {
  // The copy goes straight to the descriptor, so bytes still in To's buffer must be written before
  // it.
  if (std::fflush(To) != 0) return Errno();
  const int in = fileno(From);
  const int out = fileno(To);
  // EBADF leads to the buffered copy only before the first copied byte; after that it is returned
  // as an error.
  bool copied = false;
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n > 0) {
      copied = true;
      continue;
    }
    if (n == 0) return {};
    if (errno == EINTR) continue;
    // Not possible between these two files: copy through a buffer, from
    // wherever the kernel stopped (both offsets have moved together).
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        (errno == EBADF && !copied))
      return ReadWriteCopy(in, out);
    return Errno();
  }
}

}  // namespace pq::platform
