// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/Worker.h"

#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <dirent.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts a program with a pipe back to this process, and later waits for it, kills it or finds out
// which signal ended it. The TWorker that a start returns carries the process id and the pipe's
// read end; WaitWorker closes and resets both, and StopWorker ends through it. Separately,
// descriptors can be handed over packet sockets.
extern char** environ;

namespace pq::platform {

TWorker StartProgramWorker(const std::string& Program, const std::vector<std::string>& Arguments,
                           const std::vector<std::string>& Environment, int Passed) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // The length includes the '=', so an entry for PATH compares the five characters "PATH=" and
    // leaves a variable named PATHS alone.
    const size_t nameLength = eq ? static_cast<size_t>(eq - *e) + 1 : std::strlen(*e);
    bool replaced = false;
    for (const std::string& mine : Environment)
      replaced = replaced || mine.compare(0, nameLength, *e, nameLength) == 0;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), Environment.begin(), Environment.end());
  std::vector<std::string> args{Program};
  args.insert(args.end(), Arguments.begin(), Arguments.end());
  const std::vector<char*> argv = ExecPointers(args), envp = ExecPointers(env);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  // Only with standard descriptors closed: keep 3 and 4 free for the copies.
  if (fds[1] == 3 || fds[1] == kPassedDescriptor) {
    // F_DUPFD_CLOEXEC picks the lowest free number from the given one up, here 5 or higher.
    const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kPassedDescriptor + 1);
    ::close(fds[1]);
    fds[1] = moved;
    if (moved < 0) {
      ::close(fds[0]);
      return {};
    }
  }
  // A copy above 4, so that dup2 onto 4 never meets a descriptor already there.
  const int passed = Passed >= 0 ? ::fcntl(Passed, F_DUPFD_CLOEXEC, kPassedDescriptor + 1) : -1;
  if (Passed >= 0 && passed < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // dup2 onto 3 (and 4) clears close-on-exec for the child's copies only.
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  if (passed >= 0) ::posix_spawn_file_actions_adddup2(&actions, passed, kPassedDescriptor);
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  // Only the copy is closed; the caller's Passed stays open. The write end must go too, or reading
  // Output would never reach end of file after the child ends.
  if (passed >= 0) ::close(passed);
  ::close(fds[1]);
  if (err != 0) {
    ::close(fds[0]);
    return {};
  }
  return {pid, fds[0]};
}

// /proc/self/task has one entry per thread. When it cannot be read the answer is false, the
// cautious one.
bool OnlyThread() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  int count = 0;
  while (const dirent* e = ::readdir(tasks))
    if (e->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count == 1;
}

int WaitWorker(TWorker& Worker) {
  // Closed before the wait, so that a child blocked on a full pipe gets a write error instead of
  // hanging both sides. Whatever is wanted from Output must be read before this call.
  if (Worker.Output >= 0) ::close(Worker.Output);
  Worker.Output = -1;
  if (Worker.Pid <= 0) return -1;
  int st = 0;
  pid_t r;
  do r = ::waitpid(Worker.Pid, &st, 0);
  while (r < 0 && errno == EINTR);
  // Once reaped, the id may be given to another process; resetting it makes a second wait or stop
  // harmless.
  Worker.Pid = -1;
  return r > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void StopWorker(TWorker& Worker) {
  // The test matters: kill with -1 would signal every process this user may signal.
  if (Worker.Pid > 0) ::kill(Worker.Pid, SIGKILL);
  WaitWorker(Worker);
}

bool PacketPair(int (&Fds)[2]) {
  // SOCK_SEQPACKET keeps packet boundaries, so one send arrives as one message.
  return ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Fds) == 0;
}

int SendWithDescriptor(int Socket, const std::string& Data, int Fd) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec io{const_cast<char*>(Data.data()), Data.size()};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN counts the header and the data without the trailing padding that CMSG_SPACE reserved
  // in the buffer.
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &Fd, sizeof Fd);
  for (;;) {
    // With MSG_NOSIGNAL a closed peer gives EPIPE instead of a SIGPIPE that could end this
    // process.
    const ssize_t n = ::sendmsg(Socket, &msg, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<size_t>(n) == Data.size() ? 0 : EMSGSIZE;
    if (errno != EINTR) return errno;
  }
}

int EndingSignal(pid_t Pid, int Milliseconds) {
  // A process that ended stays a zombie until its parent reaps it; its stat
  // line then ends with its exit code as waitpid gives it.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Pid));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  for (;;) {
    std::FILE* f = std::fopen(path, "re");
    if (!f) return 0;
    char text[1024] = "";
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    const char* end = std::strrchr(text, ')');
    if (end && end[1] == ' ' && end[2] == 'Z') {
      const char* last = std::strrchr(text, ' ');
      // A last field of 9 means killed by signal 9 and gives 9; 256 is a normal exit with status 1
      // and gives 0.
      const int status = last ? std::atoi(last + 1) : 0;
      return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // Tested after the look at the state, so even a wait of 0 milliseconds reads it once.
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace pq::platform
