// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    throw std::system_error(errno, std::generic_category(),
                            "cannot create a file in " + TempFolder());
  ::close(fd);
  return std::string(buf.data());
}

namespace {

mode_t CurrentUmask() {
  // Read without changing it: umask(0) would open a window for other threads.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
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

}  // namespace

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

namespace {

std::string OwnedPattern(const std::string& Folder, const std::string& Prefix) {
  std::string pattern = Folder;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  return pattern + Prefix + std::to_string(::getpid()) + "-XXXXXX";
}

// The owner's process id of an owned name, or 0 when Name is not one.
pid_t OwnerOf(const std::string& Name, const std::string& Prefix) {
  if (Name.compare(0, Prefix.size(), Prefix) != 0) return 0;
  size_t i = Prefix.size();
  long pid = 0;
  while (i < Name.size() && Name[i] >= '0' && Name[i] <= '9' && pid < 100000000)
    pid = pid * 10 + (Name[i++] - '0');
  // digits, "-" and the six characters of mkstemp
  if (i == Prefix.size() || i + 7 != Name.size() || Name[i] != '-') return 0;
  return static_cast<pid_t>(pid);
}

// Job folders are flat; the limit only bounds the recursion.
constexpr int kMaxDepth = 16;

// Removes the entry Name of the open folder Dir when this user owns it: a folder
// only with what in it is ours (anything of another user stays, and so does the
// folder holding it). A symbolic link is removed as a link, never followed.
void RemoveOwnEntry(int Dir, const std::string& Name, int Depth) {
  struct stat st {};
  if (::fstatat(Dir, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
    return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(Dir, Name.c_str(), 0);
    return;
  }
  if (Depth >= kMaxDepth) return;
  const int fd = ::openat(Dir, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // The folder opened must be the one checked, not one put in its place since.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
      opened.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  for (const std::string& n : names) RemoveOwnEntry(::dirfd(dir), n, Depth + 1);
  ::closedir(dir);
  ::unlinkat(Dir, Name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string NewOwnedFolder(const std::string& Parent, const std::string& Prefix) {
  std::string name = OwnedPattern(Parent, Prefix);
  if (!::mkdtemp(name.data()))
    throw std::system_error(errno, std::generic_category(), "cannot create a folder in " + Parent);
  return name;
}

TOwnedFile CreateOwnedFile(const std::string& Folder, const std::string& Prefix) {
  std::string name = OwnedPattern(Folder, Prefix);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot create a file in " + Folder);
  return {name, fd};
}

std::string NewOwnedFile(const std::string& Folder, const std::string& Prefix) {
  TOwnedFile file = CreateOwnedFile(Folder, Prefix);
  ::close(file.Fd);
  return file.Name;
}

void RemoveOrphans(const std::string& Folder, const std::string& Prefix) {
  const int folder = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* dir = ::fdopendir(folder);
  if (!dir) {
    ::close(folder);
    return;
  }
  std::vector<std::string> orphans;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const pid_t owner = OwnerOf(name, Prefix);
    if (owner > 0 && owner != ::getpid() && !ProcessRuns(owner)) orphans.push_back(name);
  }
  // Only what this user made: its own job folders and partial files (a shared
  // folder such as /tmp holds other users' ones under the same names), never a
  // link or anything else that merely carries such a name.
  for (const std::string& name : orphans) {
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
      RemoveOwnEntry(::dirfd(dir), name, 0);
  }
  ::closedir(dir);
}

bool ProcessRuns(pid_t Pid) {
  if (::kill(Pid, 0) != 0 && errno == ESRCH) return false;
  // "pid (name) state ...": the name may hold blanks and brackets.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Pid));
  std::FILE* f = std::fopen(path, "re");
  if (!f) return true;
  char text[512] = "";
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  const char* end = std::strrchr(text, ')');
  return !(end && end[1] == ' ' && end[2] == 'Z');
}

void RemoveFolder(const std::string& Folder) {
  std::error_code ec;
  std::filesystem::remove_all(Folder, ec);
}

std::string NumberedName(const std::string& File, int Number) {
  const std::filesystem::path p(File);
  return (p.parent_path() /
          (p.stem().string() + " (" + std::to_string(Number) + ")" + p.extension().string()))
      .string();
}

int CommitFile(const std::string& From, const std::string& To, bool Replace, int Mode) {
  const mode_t rights = Mode >= 0 ? static_cast<mode_t>(Mode) : (0666 & ~CurrentUmask());
  if (::chmod(From.c_str(), rights) != 0) return errno;
  if (Replace) return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the no-replace rename: a hard link never replaces either.
  if (::link(From.c_str(), To.c_str()) != 0) return errno;
  ::unlink(From.c_str());
  return 0;
}

}  // namespace pq::platform
