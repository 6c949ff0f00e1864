// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/Shell.h"

#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

namespace pq::platform {

std::string ShellOpen(const std::string& FileName) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  // The viewer may outlive us: it must not hold our terminal or output pipes open.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attr);
  // Its own session, so that the viewer outlives us and ignores our terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  std::string program = "xdg-open";
  std::string file = FileName;
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t pid = 0;
  std::vector<std::string> env = EnvironmentForOthers();
  const std::vector<char*> envp = ExecPointers(env);
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == ENOENT)
    return "No PDF viewer was found to open " + FileName +
           ": xdg-open is not installed (Debian package xdg-utils)";
  if (rc != 0)
    return "No PDF viewer was found to open " + FileName +
           ": xdg-open could not be started: " + std::strerror(rc);
  // Reap it in the background so that no zombie stays; the caller never waits.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace pq::platform
