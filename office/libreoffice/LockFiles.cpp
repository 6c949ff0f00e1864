// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/LockFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace pq::lo {

// Splits the text of a lock file into fields and uses them to decide whether the lock beside a
// document may be deleted. RemoveOwnLockFile reads the file through a descriptor of its folder,
// passes the text to the splitter and compares the fields with this process's user, computer and
// profile. A file that cannot be opened or read in full leaves the text empty; that splits into
// one empty field, too few to match, and the lock stays.
std::vector<std::string> LockFileFields(const std::string& Text) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // The character after a backslash is taken as it is, so "a\,b,c;" gives the fields "a,b" and
    // "c". A backslash at the very end is kept as an ordinary character.
    if (c == '\\' && i + 1 < Text.size()) {
      fields.back() += Text[++i];
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      break;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

namespace {

std::string UserName() {
  const passwd* pw = ::getpwuid(::geteuid());
  return pw && pw->pw_name ? pw->pw_name : std::string();
}

std::string HostName() {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

}  // namespace

void RemoveOwnLockFile(const std::string& Document, const std::string& ProfileUrl) {
  const std::filesystem::path file(Document);
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const std::string name = ".~lock." + file.filename().string() + "#";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // O_NOFOLLOW refuses a symbolic link of this name, and O_NONBLOCK keeps the open from hanging on
  // a pipe before fstat can tell that it is no regular file.
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  std::string text;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      st.st_size < 4096) {
    text.resize(static_cast<std::size_t>(st.st_size));
    if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
  }
  if (fd >= 0) ::close(fd);
  const std::vector<std::string> fields = LockFileFields(text);
  // Field 4 is read below, so fewer than five fields never match. An unknown user name must not
  // match an empty field.
  const bool ours = fields.size() >= 5 && !UserName().empty() && fields[1] == UserName() &&
                    fields[2] == HostName() && (ProfileUrl.empty() || fields[4] == ProfileUrl);
  // The file checked must be the one removed.
  struct stat now {};
  if (ours && ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_ino == st.st_ino && now.st_dev == st.st_dev)
    ::unlinkat(dir, name.c_str(), 0);
  ::close(dir);
}

}  // namespace pq::lo
