// SPDX-License-Identifier: AGPL-3.0-or-later
#include "backend/JobWatch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/EndedText.h"
#include "platform/TempFiles.h"

namespace pq::backend {

namespace {

using namespace std::chrono_literals;

// What the job may still take when it did not end itself: past the deadline,
// after a cancel, and for placing the PDF once the conversion is over.
constexpr auto kGrace = 5s;
constexpr auto kStopGrace = 8s;
constexpr auto kFinishTime = 60s;
constexpr auto kPoll = 20ms;
constexpr auto kCleanTime = 5s;

// The write end of the pipe to the watcher, in the job's process.
int gWatcherPipe = -1;

void SayError(const std::string& Text) {
  const std::string line = "ERROR: No PDF made: " + Text + "\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

// The parent and process group of a process, from /proc; false when it is gone.
bool ParentAndGroup(pid_t Pid, pid_t& Parent, pid_t& Group) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Pid));
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char text[1024] = "";
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // "pid (comm) state ppid pgrp ...": the name may hold blanks and brackets.
  const char* end = std::strrchr(text, ')');
  char state = 0;
  int parent = 0, group = 0;
  if (!end || std::sscanf(end + 1, " %c %d %d", &state, &parent, &group) != 3) return false;
  Parent = parent;
  Group = group;
  return true;
}

// Kills the conversion's process group, but only while it is still the job's
// child leading its own group (a pid used again is left alone).
void KillConversion(pid_t Job, pid_t Conversion) {
  pid_t parent = 0, group = 0;
  if (Conversion > 0 && ParentAndGroup(Conversion, parent, group) && parent == Job &&
      group == Conversion)
    ::kill(-Conversion, SIGKILL);
}

void SleepFor(std::chrono::milliseconds Time) {
  timespec ts{0, static_cast<long>(Time.count()) * 1000000L};
  ::nanosleep(&ts, nullptr);
}

// The job folder's owner pid in a name "pelquin-job-<pid>-XXXXXX", or 0.
pid_t FolderPid(const char* Name) {
  const std::size_t prefix = std::strlen(kJobFolderPrefix);
  if (std::strncmp(Name, kJobFolderPrefix, prefix) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(Name + prefix, &end, 10);
  return end != Name + prefix && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

bool DieWithParent(pid_t Parent) {
  return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == Parent;
}

bool LimitFileSize(std::uint64_t Bytes) {
  // A write past the size ends the process: Ghostscript calls a failed write
  // only an ioerror, which would not tell a full disk from the limit.
  ::signal(SIGXFSZ, SIG_DFL);
  const rlimit limit{static_cast<rlim_t>(Bytes), static_cast<rlim_t>(Bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void TellWatcher(pid_t Pid) {
  if (gWatcherPipe < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(gWatcherPipe, &Pid, sizeof Pid);
}

std::string TimeLimitText(long Seconds) {
  return "the conversion ran longer than " + std::to_string(Seconds) + " seconds";
}

int WatchJob(const TWatchedJob& Job, volatile sig_atomic_t& Cancelled) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    SayError("the job cannot be started: " + std::string(std::strerror(errno)));
    return kBackendFailed;
  }
  const pid_t watcher = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    SayError("the job cannot be started: " + std::string(std::strerror(errno)));
    return kBackendFailed;
  }
  if (pid == 0) {
    ::close(pipe[0]);
    gWatcherPipe = pipe[1];
    ::_exit(Job.Work(watcher));
  }
  ::close(pipe[1]);
  ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
  TClock::time_point until = Job.Deadline + kGrace;
  pid_t conversion = 0;
  bool stopping = false, killed = false;
  int lost = 0;  // waitpid's error: never a success that was not seen
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      lost = errno;
      break;
    }
    for (pid_t told = 0; ::read(pipe[0], &told, sizeof told) == sizeof told;) {
      conversion = told;
      if (told == 0) until = std::max(until, TClock::now() + kFinishTime);
    }
    if (Cancelled && !stopping) {
      // A job the user stopped hears the cancel too.
      stopping = true;
      ::kill(pid, SIGCONT);
      ::kill(pid, SIGTERM);
      until = std::min(until, TClock::now() + kStopGrace);
    }
    if (TClock::now() >= until) {
      KillConversion(pid, conversion);
      ::kill(pid, SIGKILL);  // its conversion follows (DieWithParent)
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      killed = true;
      break;
    }
    SleepFor(kPoll);
  }
  ::close(pipe[0]);
  if (WIFEXITED(status) && !killed && !lost) return WEXITSTATUS(status);
  // It could not clean up after itself.
  RemoveStaleJobFolders(Job.JobsFolder);
  if (stopping) {
    SayError("the job was cancelled");
    return kBackendFailed;
  }
  if (killed) {
    SayError(TimeLimitText(Job.TimeSeconds));
    return kBackendCancel;
  }
  if (lost) {
    SayError("the job's process was lost: " + std::string(std::strerror(lost)));
    return kBackendFailed;
  }
  SayError(platform::ConversionEndedText("the job", WTERMSIG(status), false));
  return kBackendFailed;
}

std::string JobsFolderProblem(const std::string& Folder) {
  struct stat st {};
  if (::lstat(Folder.c_str(), &st) != 0) return Folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return Folder + " is not a folder";
  if (st.st_uid != 0) return Folder + " does not belong to root";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
    return Folder + " may be written by others and has no sticky bit";
  return {};
}

void RemoveStaleJobFolders(const std::string& Folder) {
  std::set<uid_t> owners;
  if (DIR* dir = ::opendir(Folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const pid_t pid = FolderPid(e->d_name);
      struct stat st {};
      if (pid > 0 && !platform::ProcessRuns(pid) &&
          ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        owners.insert(st.st_uid);
    }
    ::closedir(dir);
  }
  for (const uid_t uid : owners) {
    const passwd* pw = ::getpwuid(uid);
    const gid_t gid = pw ? pw->pw_gid : static_cast<gid_t>(uid);
    const pid_t pid = ::fork();
    if (pid < 0) return;
    if (pid == 0) {
      // The owner removes what is its own there; root then touches nothing.
      if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
          ::geteuid() == uid)
        platform::RemoveOrphans(Folder, kJobFolderPrefix);
      ::_exit(0);
    }
    // That user may stop it: it gets a few seconds.
    const TClock::time_point until = TClock::now() + kCleanTime;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
      if (TClock::now() >= until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        break;
      }
      SleepFor(kPoll);
    }
  }
}

}  // namespace pq::backend
