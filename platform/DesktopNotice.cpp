// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/DesktopNotice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/Display.h"

// Shows desktop notices by running gdbus as a child process, and starts programs that can outlive
// their caller. Spawn, ReadUntil and End form the child handling: a TRunning owns a process id and
// perhaps the read end of a pipe, and End gives both back. Call runs one server method to its end
// on top of them. SendNotice keeps a second child listening for signals while Call shows the
// notice, then matches the signals by the id in the reply. StartDetached stands apart, with its
// own setup of signals, session and environment.
extern char** environ;

namespace pq::platform {

namespace {

using TClock = std::chrono::steady_clock;

constexpr const char* kGdbus = "/usr/bin/gdbus";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr int kCallSeconds = 3;

struct TRunning {
  pid_t Pid = -1;
  int Out = -1;  // its standard output, when captured
};

// Starts a program with this process's environment, standard input and error
// on /dev/null; Program without a "/" is looked up on PATH.
TRunning Spawn(const std::vector<std::string>& Argv, bool Capture) {
  int fds[2] = {-1, -1};
  if (Capture && ::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (Capture)
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or reading Out would not come to an end when the child
  // exits.
  if (Capture) ::close(fds[1]);
  if (rc != 0) {
    if (Capture) ::close(fds[0]);
    return {};
  }
  return {pid, Capture ? fds[0] : -1};
}

// Reads from Fd into Text until it ends, Done says enough, or Deadline; false
// on the deadline.
template <typename TDone>
bool ReadUntil(int Fd, TClock::time_point Deadline, std::string& Text, TDone Done) {
  while (!Done(Text)) {
    // The time left is worked out anew in each round, so interruptions and small reads cannot
    // stretch the wait; less than a whole millisecond counts as run out.
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    if (Left <= 0) return false;
    pollfd p{Fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(Left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The end of output counts as success, so true does not mean that Done was satisfied.
    if (n <= 0) return true;
    Text.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void End(TRunning& R) {
  // The kill comes first so that waitpid does not wait for a child that keeps running. Resetting R
  // makes a second End do nothing.
  if (R.Pid > 0) {
    ::kill(R.Pid, SIGKILL);
    while (::waitpid(R.Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (R.Out >= 0) ::close(R.Out);
  R = {};
}

// A method of the notification server; its answer, empty when it failed.
std::string Call(const std::string& Method, const std::vector<std::string>& Arguments) {
  std::vector<std::string> argv = {kGdbus,
                                   "call",
                                   "--session",
                                   "--timeout",
                                   std::to_string(kCallSeconds),
                                   "--dest",
                                   kService,
                                   "--object-path",
                                   kObject,
                                   "--method",
                                   std::string(kService) + "." + Method};
  argv.insert(argv.end(), Arguments.begin(), Arguments.end());
  TRunning R = Spawn(argv, true);
  if (R.Pid < 0) return {};
  std::string Out;
  // The extra second lets gdbus's own 3 second timeout strike before this 4 second deadline. Done
  // is constantly false, so the whole answer is read up to the end of output.
  const bool Ended = ReadUntil(R.Out, TClock::now() + std::chrono::seconds(kCallSeconds + 1), Out,
                               [](const std::string&) { return false; });
  int Status = -1;
  if (Ended) {
    while (::waitpid(R.Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    // The child is already collected and its id may be in use again; -1 makes End close only the
    // pipe instead of killing another process.
    R.Pid = -1;
  }
  End(R);
  return Ended && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Out : std::string();
}

// The id in Notify's answer "(uint32 7,)"; empty when there is none.
std::string NoticeId(const std::string& Reply) {
  const std::size_t At = Reply.find("uint32 ");
  if (At == std::string::npos) return {};
  // For "(uint32 7,)" At is 1 and From is 8, past the 7 characters of "uint32 "; To stops at 9 on
  // the comma, which gives "7".
  const std::size_t From = At + 7;
  std::size_t To = From;
  while (To < Reply.size() && Reply[To] >= '0' && Reply[To] <= '9') ++To;
  return Reply.substr(From, To - From);
}

bool Set(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0';
}

}  // namespace

// The text it's becomes 'it\'s'. The cast to unsigned char keeps UTF-8 bytes from 0x80 up from
// counting as control characters where char is signed.
std::string VariantString(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return out + "'";
}

void SendNotice(const TNotice& Notice) {
  if (::access(kGdbus, X_OK) != 0) return;
  const bool Actions = !Notice.OpenFile.empty() &&
                       Call("GetCapabilities", {}).find("'actions'") != std::string::npos;
  // The answer to a click is a signal: watched before the notice is shown.
  TRunning Monitor;
  std::string Seen;
  if (Actions) {
    Monitor =
        Spawn({kGdbus, "monitor", "--session", "--dest", kService, "--object-path", kObject}, true);
    // The monitor's first full line is taken as the sign that it is up. If none comes within 3
    // seconds, End resets Monitor and the notice goes out without actions.
    if (Monitor.Pid > 0 &&
        !ReadUntil(Monitor.Out, TClock::now() + std::chrono::seconds(kCallSeconds), Seen,
                   [](const std::string& T) { return T.find('\n') != std::string::npos; }))
      End(Monitor);
  }
  const std::string Reply =
      Call("Notify", {"'Pelquin Writer'", "0", "'document-print'", VariantString(Notice.Summary),
                      VariantString(Notice.Body),
                      Monitor.Pid > 0 ? "['default', 'Open', 'open', 'Open']" : "@as []",
                      "@a{sv} {}", "10000"});
  const std::string Id = NoticeId(Reply);
  if (Monitor.Pid <= 0 || Id.empty()) return End(Monitor);
  // The comma after the id keeps notice 7 from matching a signal for 71.
  const std::string Invoked = "ActionInvoked (uint32 " + Id + ", ";
  const std::string Closed = "NotificationClosed (uint32 " + Id + ",";
  bool Open = false;
  Seen.clear();
  ReadUntil(Monitor.Out, TClock::now() + std::chrono::seconds(kNoticeActionSeconds), Seen,
            [&](const std::string& T) {
              Open = T.find(Invoked) != std::string::npos;
              return Open || T.find(Closed) != std::string::npos;
            });
  End(Monitor);
  // The viewer lives on its own; nobody here waits for it.
  if (Open) Spawn({"xdg-open", Notice.OpenFile}, false);
}

void StartDetached(const std::string& Program, const std::vector<std::string>& Arguments,
                   const std::vector<std::string>& Extra) {
  std::vector<std::string> All{Program};
  All.insert(All.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> argv;
  for (const std::string& a : All) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // No descriptor of the run (a lock, a pipe to the suite) stays held by it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A started program inherits blocked and ignored signals; the empty mask and the default actions
  // let these four reach it in the usual way.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  std::vector<char*> envp;
  // Extra goes first because getenv returns the first match, so it wins over a variable of the
  // same name in environ.
  for (const std::string& e : Extra) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  // Unlike in Spawn, PATH is not searched here, so Program has to be a path.
  posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

bool StartedFromDesktop() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (::isatty(fd)) return false;
  return DisplayPresent() && Set("DBUS_SESSION_BUS_ADDRESS");
}

std::string ShownPath(const std::string& Path, const std::string& Home) {
  // The slash right after Home's length marks a whole folder name: with Home "/home/a",
  // "/home/a/x.pdf" becomes "~/x.pdf" while "/home/ab/x.pdf" stays as it is. The size test comes
  // first so that the index lies within Path.
  if (Home.empty() || Home == "/" || Path.size() <= Home.size() || Path[Home.size()] != '/' ||
      Path.compare(0, Home.size(), Home) != 0)
    return Path;
  std::string Shown(1, '~');
  Shown.append(Path, Home.size());
  return Shown;
}

}  // namespace pq::platform
