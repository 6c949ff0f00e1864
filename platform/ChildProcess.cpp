// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/ChildProcess.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/RuntimeFolder.h"

namespace pq::platform {

namespace {

// The pipes of a child's standard output and error.
bool OutputPipes(int (&Out)[2], int (&Err)[2]) {
  // Close-on-exec keeps these ends out of programs started later. The copies a child makes on 1
  // and 2 do not inherit the flag, so they stay open.
  if (::pipe2(Out, O_CLOEXEC) != 0) return false;
  if (::pipe2(Err, O_CLOEXEC) == 0) return true;
  ::close(Out[0]);
  ::close(Out[1]);
  return false;
}

// The parent's ends once the child runs (or was not started: Pid -1).
TChild ParentEnds(pid_t Pid, int (&Out)[2], int (&Err)[2], int Error) {
  ::close(Out[1]);
  ::close(Err[1]);
  // The write ends are closed in both cases: one left open here would keep the reader from ever
  // seeing end of file.
  if (Pid <= 0) {
    ::close(Out[0]);
    ::close(Err[0]);
    TChild none;
    none.Error = Error;
    return none;
  }
  // Read without waiting: the pool reads what is there and goes on.
  for (int fd : {Out[0], Err[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return {Pid, Out[0], Err[0]};
}

TChild NotStarted(int Error) {
  TChild none;
  none.Error = Error;
  return none;
}

// Open descriptors of this process now.
int OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  int count = 0;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count - 1;  // the folder's own descriptor
}

// Processes of this real user now (the count RLIMIT_NPROC limits).
int UserProcesses() {
  DIR* dir = ::opendir("/proc");
  if (!dir) return 0;
  int count = 0;
  struct stat st {};
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] >= '1' && e->d_name[0] <= '9' &&
        ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && st.st_uid == ::getuid())
      ++count;
  ::closedir(dir);
  return count;
}

}  // namespace

int ChildrenAllowed(int Processes, int Descriptors) {
  // Room kept for what this process opens and starts besides its children.
  constexpr int kSpare = 16;
  // Stays at this value when a limit is infinite or cannot be read. With 1024 descriptors allowed,
  // 10 open and 2 per child, (1024 - 10 - 16 - 2) / 2 gives 498.
  long allowed = INT_MAX;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    // Descriptors a child (two pipes' read ends, say), and two more ends while one is started.
    allowed = (static_cast<long>(files.rlim_cur) - OpenDescriptors() - kSpare - 2) /
              std::max(Descriptors, 1);
  rlimit processes{};
  // Root's processes are not counted against the limit.
  if (::getuid() != 0 && ::getrlimit(RLIMIT_NPROC, &processes) == 0 &&
      processes.rlim_cur != RLIM_INFINITY && Processes > 0)
    allowed = std::min(
        allowed, (static_cast<long>(processes.rlim_cur) - UserProcesses() - kSpare) / Processes);
  // A limit already used up gives zero or a negative number; the clamp raises it to 1, so a caller
  // can still try one child.
  return static_cast<int>(std::clamp<long>(allowed, 1, INT_MAX));
}

bool StartMayWork(int Error) {
  // Shortage of descriptors, processes or memory can pass. Other errors, such as a missing
  // program, would only come again.
  return Error == EMFILE || Error == ENFILE || Error == EAGAIN || Error == ENOMEM;
}

TChild StartChild(const std::string& Program, const std::vector<std::string>& Arguments,
                  const std::vector<std::string>& Environment, const std::vector<int>& Keep) {
  // Arguments comes without the program's name, so the path itself becomes argv[0].
  std::vector<std::string> args{Program};
  args.insert(args.end(), Arguments.begin(), Arguments.end());
  std::vector<std::string> env = Environment;
  const std::vector<char*> argv = ExecPointers(args), envp = ExecPointers(env);
  int out[2], err[2];
  if (!OutputPipes(out, err)) return NotStarted(errno);
  // The child carries these out in the order they are added, before the program is loaded.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // Onto itself: the child's copy loses close-on-exec.
  for (int fd : Keep)
    if (fd > 2) ::posix_spawn_file_actions_adddup2(&actions, fd, fd);
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  // Blocked and ignored signals survive exec. Without this, the child of a process with a
  // TSignalReader would start with SIGTERM, SIGINT and SIGHUP blocked.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so errno is not consulted.
  const int failed =
      ::posix_spawn(&pid, Program.c_str(), &actions, &attr, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  return ParentEnds(failed != 0 ? -1 : pid, out, err, failed);
}

TChild ForkChild(const std::function<int()>& Body, const std::vector<std::string>& Environment,
                 const std::vector<int>& Keep) {
  int out[2], err[2];
  if (!OutputPipes(out, err)) return NotStarted(errno);
  // What this process has buffered must not be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // _exit skips the exit handlers and static destructors copied from the parent, which must run
    // only there.
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(127);
    std::vector<int> kept;
    for (int fd : Keep)
      if (fd > 2) kept.push_back(fd);
    // Sorted so that the gaps between kept descriptors can be closed as ranges. Keep {9, 5} closes
    // 3 to 4, then 6 to 8, then everything from 10 up. A duplicate leaves no gap and closes
    // nothing.
    std::sort(kept.begin(), kept.end());
    unsigned from = 3;
    for (int fd : kept) {
      if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
      from = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
    ::clearenv();
    // putenv stores the pointer instead of copying, so each string needs memory of its own that
    // lasts as long as the process.
    for (const std::string& entry : Environment) ::putenv(::strdup(entry.c_str()));
    // fork copies the parent's handlers and signal mask, and no exec follows to reset the
    // handlers, so both are reset before Body runs.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int status = Body();
    // _exit writes out no buffers, so without these flushes the end of Body's output would be
    // lost.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(status);
  }
  // errno is read while the arguments are built, before the closes in ParentEnds can change it.
  return ParentEnds(pid, out, err, pid < 0 ? errno : 0);
}

namespace {
// The original command line's bytes (see KeepCommandLinePlace).
char* gArgsBegin = nullptr;
char* gArgsEnd = nullptr;
}  // namespace

void KeepCommandLinePlace(int Argc, char** Argv) {
  if (Argc < 1 || !Argv[0]) return;
  // Linux lays the argument strings end to end, so everything from the first byte of Argv[0] to
  // the 0 after the last argument is one writable block.
  gArgsBegin = Argv[0];
  gArgsEnd = Argv[Argc - 1] + std::strlen(Argv[Argc - 1]) + 1;
}

void ShowCommandLine(const std::vector<std::string>& Args) {
  if (!gArgsBegin) return;
  // Counts the terminators too: "pq" and "-x" give 3 + 3 = 6 bytes. Shorter new text is padded
  // with zeros, which wipes the rest of the old command line.
  const std::size_t room = static_cast<std::size_t>(gArgsEnd - gArgsBegin);
  std::string text;
  for (const std::string& arg : Args) text.append(arg).push_back('\0');
  // The last byte stays 0: the kernel then reads no further than the arguments.
  text.resize(room - 1, '\0');
  std::memcpy(gArgsBegin, text.data(), text.size());
  gArgsBegin[room - 1] = '\0';
}

void KeepLibrariesLoaded(const std::vector<std::string>& Names) {
  // Never closed: the point is that they stay.
  for (const std::string& name : Names) ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool ReapChild(pid_t Pid, TChildEnd& End, bool Wait) {
  int st = 0;
  pid_t r;
  // A signal that interrupts the wait is no result, so the call is repeated.
  do r = ::waitpid(Pid, &st, Wait ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // Also reached when waitpid fails, for instance because the child was reaped before: the result
  // is then true, with Status -1 and Signal 0.
  End = {};
  if (r == Pid && WIFEXITED(st)) End.Status = WEXITSTATUS(st);
  if (r == Pid && WIFSIGNALED(st)) End.Signal = WTERMSIG(st);
  return true;
}

std::string SelfProgram() {
  char path[PATH_MAX];
  // readlink adds no terminating 0, so the string is built from the returned length. A failure
  // gives an empty string.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void EndWithParent(pid_t Parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Checked after prctl, not before: a parent that ended before the request was in place sends no
  // signal, but getppid then no longer returns it.
  if (::getppid() != Parent) ::raise(SIGTERM);
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

namespace {
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
  return set;
}
}  // namespace

TSignalReader::TSignalReader() {
  // Blocking comes first, because a signal that is not blocked is delivered in the usual way
  // instead of waiting for the descriptor.
  const sigset_t set = TerminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  FFd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

TSignalReader::~TSignalReader() {
  // Only the descriptor goes; the signals stay blocked on the thread.
  if (FFd >= 0) ::close(FFd);
}

int TSignalReader::Take() {
  signalfd_siginfo info{};
  // The descriptor does not block, so with no signal pending the read fails and 0 is returned.
  if (FFd < 0 || ::read(FFd, &info, sizeof info) != sizeof info) return 0;
  return static_cast<int>(info.ssi_signo);
}

TFileLock::TFileLock(const std::string& Path) {
  // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link; Held() is then
  // false as well.
  FFd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The lock belongs to the open file, not to this process. A child that kept the descriptor would
  // go on holding it after the destructor's close.
  if (FFd >= 0 && ::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
    ::close(FFd);
    FFd = -1;
  }
}

TFileLock::~TFileLock() {
  if (FFd >= 0) ::close(FFd);
}

TFolderEvents::TFolderEvents(const std::string& Folder) { Add(Folder); }

// The entry under /proc/self/fd leads to the open folder itself, so a rename does not matter.
TFolderEvents::TFolderEvents(int FolderFd) { Add("/proc/self/fd/" + std::to_string(FolderFd)); }

void TFolderEvents::Add(const std::string& Folder) {
  FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // IN_ONLYDIR refuses a path that is not a folder. After a failure FFd is -1, and Read then
  // returns no events.
  if (FFd >= 0 && ::inotify_add_watch(FFd, Folder.c_str(),
                                      IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_OPEN | IN_MOVED_TO |
                                          IN_CREATE | IN_MODIFY | IN_ONLYDIR) < 0) {
    ::close(FFd);
    FFd = -1;
  }
}

TFolderEvents::~TFolderEvents() {
  if (FFd >= 0) ::close(FFd);
}

std::vector<TFolderEvents::TEvent> TFolderEvents::Read() {
  std::vector<TEvent> events;
  // Records are read in place, so the buffer needs their alignment. The kernel puts only whole
  // records into it.
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = FFd >= 0 ? ::read(FFd, buf, sizeof buf) : -1;
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
      // len covers the name with its padding zeros, so this reaches the next record. It is done
      // before the skip below, which would otherwise loop on the same one.
      off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // Without a name the event concerns the watched folder itself or a queue overflow, not a
      // file in it.
      if (e->len == 0 || (e->mask & IN_ISDIR)) continue;
      const std::string name = e->name;
      // One event may carry several kinds; they are given in the order they happen.
      if (e->mask & IN_CREATE) events.push_back({name, TKind::Created});
      if (e->mask & IN_OPEN) events.push_back({name, TKind::Opened});
      if (e->mask & IN_MODIFY) events.push_back({name, TKind::Written});
      if (e->mask & IN_CLOSE_WRITE) events.push_back({name, TKind::ClosedAfterWriting});
      if (e->mask & IN_CLOSE_NOWRITE) events.push_back({name, TKind::ClosedAfterReading});
      if (e->mask & IN_MOVED_TO) events.push_back({name, TKind::MovedIn});
    }
  }
  return events;
}

}  // namespace pq::platform
