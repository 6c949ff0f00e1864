// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Runs a program directly (no shell) with exactly the given arguments and
// environment, for end-to-end tests and benchmarks.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pq::test {

// Starts the program without waiting: standard output and error go to the named
// files, and the child starts in `folder` when one is given. Returns its pid, or
// -1 when it could not be started. posix_spawn, not fork: the tests' own threads
// (LibreOffice's bridge among them) must not be copied into a half-alive child.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::filesystem::path& outFile,
                          const std::filesystem::path& errFile,
                          const std::filesystem::path& folder = {}) {
  std::fflush(nullptr);
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// As StartProgram, and waits. Returns the exit status; a signal shows as -100
// minus its number, and -1 means the program could not be started.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                      const std::filesystem::path& folder = {}) {
  const pid_t pid = StartProgram(argv, env, outFile, errFile, folder);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -100 - WTERMSIG(st);
}

}  // namespace pq::test
