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
#include <vector>

namespace pq::test {

inline constexpr uid_t kNobody = 65534;

// The uid the child runs as: nobody when this process is root, else our own.
inline uid_t OrdinaryUid() { return geteuid() == 0 ? kNobody : geteuid(); }

// A second ordinary user and a group it shares with nobody, for tests of
// folders that two users write (they need no entry in the password database).
inline constexpr uid_t kOtherUser = 65533;
inline constexpr gid_t kTeam = 65532;

// Forks; the child (when this process is root) becomes Uid with group Gid and
// the extra Groups, and exits with Body's result. Returns that result, or -1
// when the child could not run it.
inline int RunAsUser(uid_t Uid, gid_t Gid, const std::vector<gid_t>& Groups,
                     const std::function<int()>& Body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 &&
        (setgroups(Groups.size(), Groups.data()) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0))
      _exit(125);
    _exit(Body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

// Forks; the child drops root (when it has it) to nobody and exits with Body's
// result. Returns that result, or -1 when the child could not run it.
inline int RunAsOrdinaryUser(const std::function<int()>& Body) {
  return RunAsUser(kNobody, kNobody, {}, Body);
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
