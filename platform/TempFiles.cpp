#include "platform/TempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace pq::platform {

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string NewTempFileName(const std::string& Prefix) {
  std::string pattern = TempFolder();
  if (pattern != "/") pattern += '/';
  pattern += Prefix.substr(0, 3);
  pattern += "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot create a file in " + TempFolder());
  ::close(fd);
  return std::string(buf.data());
}

namespace {

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// Copies From into a file To that must not exist yet; removes what it created on failure.
bool CopyToNewFile(const std::string& From, const std::string& To) {
  int in = ::open(From.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!WriteAll(out, buf.data(), n)) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(To.c_str());
  return ok;
}

}  // namespace

bool MoveFileNoReplace(const std::string& From, const std::string& To) {
  // A hard link never replaces an existing name; rename() would.
  if (::link(From.c_str(), To.c_str()) == 0) {
    // Temporary files are private (0600); the result gets the user's usual rights.
    ::chmod(To.c_str(), 0666 & ~CurrentUmask());
    ::unlink(From.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Another file system, or one without hard links.
  if (!CopyToNewFile(From, To)) return false;
  ::unlink(From.c_str());
  return true;
}

}  // namespace pq::platform
