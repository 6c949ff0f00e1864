// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace pq::platform {

std::vector<ProcessEntry> ProcessSnapshot() {
  std::vector<ProcessEntry> list;
  DIR* proc = ::opendir("/proc");
  if (!proc) return list;
  while (const dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcessEntry entry;
    entry.Pid = static_cast<pid_t>(pid);
    char target[4096];
    const std::string link = std::string("/proc/") + e->d_name + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
      std::string_view exe(target, static_cast<std::size_t>(n));
      // A program replaced on disk while it runs (an update) is still that program.
      constexpr std::string_view kDeleted = " (deleted)";
      if (exe.size() > kDeleted.size() && exe.substr(exe.size() - kDeleted.size()) == kDeleted)
        exe.remove_suffix(kDeleted.size());
      entry.ExeFile = exe;
    }
    list.push_back(std::move(entry));
  }
  ::closedir(proc);
  return list;
}

bool TerminateProcess(pid_t Pid) {
  if (Pid <= 0 || Pid == ::getpid()) return false;
  // Held by a pidfd, the process cannot be replaced by a new one under the same
  // id between the owner check and the signal.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, Pid, 0));
  if (fd < 0 && errno != ENOSYS) return false;
  struct stat st;
  const std::string dir = "/proc/" + std::to_string(Pid);
  bool sent = false;
  if (::stat(dir.c_str(), &st) == 0 && st.st_uid == ::getuid()) {
    sent = fd >= 0 ? ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0
                   : ::kill(Pid, SIGKILL) == 0;
  }
  if (fd >= 0) ::close(fd);
  return sent;
}

}  // namespace pq::platform
