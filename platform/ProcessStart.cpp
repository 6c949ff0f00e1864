// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/ProcessStart.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pq::platform {

namespace {

class TSystemProcessStarter final : public IProcessStarter {
 public:
  bool Start(const TProcessStart& Request) override {
    // Everything the child needs is prepared before fork: only async-signal-safe
    // calls follow it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Request.Program.c_str()));
    for (const auto& a : Request.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* folder = Request.WorkingFolder.empty() ? nullptr : Request.WorkingFolder.c_str();

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
      close(report[0]);
      close(report[1]);
      return false;
    }
    if (child == 0) {
      // The intermediate child: starts the program in a new session and leaves,
      // so the program is never our zombie.
      setsid();
      const pid_t grandchild = fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
      int err = 0;
      if (folder && chdir(folder) != 0) err = errno;
      if (!err && Request.Hidden) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
          dup2(null, 0);
          dup2(null, 1);
          dup2(null, 2);
          if (null > 2) close(null);
        }
      }
      if (!err) {
        execv(argv[0], argv.data());
        err = errno;
      }
      [[maybe_unused]] auto n = write(report[1], &err, sizeof err);
      _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got;
    while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Nothing read: exec succeeded and closed the pipe.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
  }
};

}  // namespace

IProcessStarter& SystemProcessStarter() {
  static TSystemProcessStarter starter;
  return starter;
}

}  // namespace pq::platform
