/*
 * Runs a function in a forked child that reports through a pipe and its exit status. The caller
 * reads Output first, then WaitWorker or StopWorker closes the pipe and reaps the child.
 */
#include "platform/Worker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pq::platform {

TWorker StartWorker(const std::function<int(int Output)>& Body) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
    ::_exit(Body(fds[1]));
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

int WaitWorker(TWorker& Worker) {
  // Closed before waiting: a child blocked on a full pipe would otherwise never exit. Unread
  // output is lost.
  if (Worker.Output >= 0) ::close(Worker.Output);
  Worker.Output = -1;
  if (Worker.Pid <= 0) return -1;
  int st = 0;
  pid_t r;
  do r = ::waitpid(Worker.Pid, &st, 0);
  while (r < 0 && errno == EINTR);
  // A second wait or stop then finds no child.
  Worker.Pid = -1;
  return r > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void StopWorker(TWorker& Worker) {
  if (Worker.Pid > 0) ::kill(Worker.Pid, SIGKILL);
  WaitWorker(Worker);
}

}  // namespace pq::platform
