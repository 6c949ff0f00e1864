#pragma once
// Runs a program directly (no shell) with exactly the given arguments and
// environment, for end-to-end tests and benchmarks.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pq::test {

// Starts the program without waiting: standard output and error go to the named
// files, and the child starts in `folder` when one is given. Returns its pid.
inline pid_t StartProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          const std::filesystem::path& outFile,
                          const std::filesystem::path& errFile,
                          const std::filesystem::path& folder = {}) {
  std::fflush(nullptr);  // the child must not inherit unwritten output
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr))
      _exit(126);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(125);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  return pid;
}

// As StartProgram, and waits. Returns the exit status, or -1 when the program
// did not exit.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                      const std::filesystem::path& folder = {}) {
  const pid_t pid = StartProgram(argv, env, outFile, errFile, folder);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace pq::test
