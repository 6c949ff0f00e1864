// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/Shell.h"

#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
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
  // xdg-open says at once when no application takes the file (exit status 3
  // or 4); one that opens it ends soon or stays with the viewer. Waited for
  // only that long.
  constexpr int kAnswerMs = 1500, kPollMs = 20;
  for (int waited = 0; waited < kAnswerMs; waited += kPollMs) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      return "No PDF viewer is set up to open " + FileName + " (xdg-open found no application " +
             "for it, exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    if (r == pid || (r < 0 && errno != EINTR)) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  // Reap it in the background so that no zombie stays.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace pq::platform
