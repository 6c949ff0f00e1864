// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Runs a piece of a test in a child process as an ordinary user, so that
// permission checks hold also when the tests themselves run as root.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace pq::test {

inline constexpr uid_t kNobody = 65534;

// The uid the child runs as: nobody when this process is root, else our own.
inline uid_t OrdinaryUid() { return geteuid() == 0 ? kNobody : geteuid(); }

// Forks; the child drops root (when it has it) to nobody and exits with Body's
// result. Returns that result, or -1 when the child could not run it.
inline int RunAsOrdinaryUser(const std::function<int()>& Body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(125);
    _exit(Body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

// Why the ordinary user cannot run the build's programs (a folder on the way to
// the build that others may not enter, such as a 0700 home or temporary folder);
// empty when it can, or when this process is not root.
inline std::string WhyOrdinaryUserCannotRunTheBuild() {
  const char* build = std::getenv("PQ_BUILD_DIR");
  if (geteuid() != 0 || !build) return {};
  const std::string library = std::string(build) + "/lib/pelquin/libpqbridge.so";
  const int reached = RunAsOrdinaryUser([&] { return access(library.c_str(), R_OK) == 0 ? 0 : 1; });
  if (reached == 0) return {};
  return "uid " + std::to_string(kNobody) + " cannot reach " + library +
         ": tests that run programs as an ordinary user need the checkout in a folder that "
         "others may enter";
}

}  // namespace pq::test
