// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/UnoSession.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <set>
#include <sstream>
#include <thread>

#include "Product.h"
#include "office/libreoffice/LockFiles.h"
#include "platform/RuntimeFolder.h"

namespace pq::lo {

namespace {

const std::string kUrePath =
    std::string("vnd.sun.star.pathname:") + kLibreOfficeProgram + "/fundamentalrc";

Reference<css::uno::XComponentContext>& ProcessContext() {
  static Reference<css::uno::XComponentContext> context;
  return context;
}

using Clock = std::chrono::steady_clock;

// What the watchdog of TCallBound shares with the callers; never destroyed, as
// calls may still leave while the process exits.
struct TBoundState {
  std::mutex Mutex;
  std::condition_variable Wake;
  int Depth = 0;
  Clock::time_point CallStart;
  int LimitSeconds = 0;  // 0: calls are not bounded (inside the suite)
  std::optional<Clock::time_point> Deadline;
  int DeadlineSeconds = 0;
  std::string TimedOut;
  int Started = 0;
  std::thread* Watchdog = nullptr;
  bool Stop = false;
};

TBoundState& Bound() {
  static TBoundState* state = new TBoundState;
  return *state;
}

// The process and every process below it, children first.
std::vector<int> ProcessTree(int Pid) {
  std::vector<std::pair<int, int>> parents;  // pid, parent
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      if (*end != '\0' || pid <= 0) continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2)
        parents.emplace_back(static_cast<int>(pid), parent);
    }
    ::closedir(proc);
  }
  std::vector<int> tree{Pid};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : parents)
      if (parent == tree[i]) tree.push_back(pid);
  std::reverse(tree.begin(), tree.end());
  return tree;
}

// Ended, whether or not its parent has collected it yet.
bool Gone(int Pid) {
  if (::kill(Pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Never this process, and never a tree without a proper root (0 would name
// every process there is).
void KillTree(int Pid) {
  if (Pid <= 1 || Pid == ::getpid()) return;
  for (int pid : ProcessTree(Pid))
    if (pid != ::getpid()) ::kill(pid, SIGKILL);
}

// The sockets in /tmp that the processes Pids listen on (the suite's pipes, its
// own instance pipe among them), found while they run: killed, they leave them.
std::vector<std::string> PipeSocketsOf(const std::vector<int>& Pids) {
  std::set<std::string> inodes;
  for (int pid : Pids) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (!dir) continue;
    while (const dirent* e = ::readdir(dir)) {
      char link[64] = {};
      const std::string fd = fds + "/" + e->d_name;
      const ssize_t n = ::readlink(fd.c_str(), link, sizeof link - 1);
      const std::string target(link, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    ::closedir(dir);
  }
  std::vector<std::string> paths;
  std::ifstream unix("/proc/net/unix");
  std::string line;
  std::getline(unix, line);  // the heading
  while (std::getline(unix, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (inodes.count(inode) && path.rfind("/tmp/OSL_PIPE_", 0) == 0) paths.push_back(path);
  }
  return paths;
}

// Removes those of the sockets that are this user's (once their suite is gone).
void RemoveSockets(const std::vector<std::string>& Paths) {
  for (const std::string& path : Paths) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
}

// A suite that was killed leaves the socket of its pipe behind; ours goes
// (the runtime keeps pipe sockets in /tmp, whatever TMPDIR says).
void RemovePipeSocket(const std::string& Pipe) {
  const std::string path = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + Pipe;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
    ::unlink(path.c_str());
}

Reference<css::uno::XComponentContext>& ProcessContext();

// Disposing a bridge wakes every call waiting on it with an exception.
void GiveUpBridges() {
  Reference<css::uno::XComponentContext> context = ProcessContext();
  if (!context.is()) return;
  try {
    for (const auto& bridge : css::bridge::BridgeFactory::create(context)->getExistingBridges()) {
      Reference<css::lang::XComponent> c(bridge, css::uno::UNO_QUERY);
      if (c.is()) c->dispose();
    }
  } catch (...) {
  }
}

void Watch() {
  TBoundState& b = Bound();
  std::unique_lock<std::mutex> lock(b.Mutex);
  while (!b.Stop) {
    if (b.Depth == 0 || !b.TimedOut.empty() || b.LimitSeconds == 0) {
      b.Wake.wait(lock);
      continue;
    }
    Clock::time_point end = b.CallStart + std::chrono::seconds(b.LimitSeconds);
    int seconds = b.LimitSeconds;
    if (b.Deadline && *b.Deadline < end) {
      end = *b.Deadline;
      seconds = b.DeadlineSeconds;
    }
    if (Clock::now() < end) {
      b.Wake.wait_until(lock, end);
      continue;
    }
    b.TimedOut = "LibreOffice did not answer within " + std::to_string(seconds) + " seconds";
    const int started = b.Started;
    lock.unlock();
    // A suite of our own that does not answer is of no use to anybody.
    if (started > 0) KillTree(started);
    GiveUpBridges();
    lock.lock();
  }
}

void StopWatchdog() {
  TBoundState& b = Bound();
  std::thread* watchdog = nullptr;
  {
    std::lock_guard<std::mutex> lock(b.Mutex);
    b.Stop = true;
    watchdog = b.Watchdog;
    b.Watchdog = nullptr;
  }
  b.Wake.notify_all();
  if (watchdog) watchdog->join();
  delete watchdog;
}

// The runtime's bridge threads must be gone before the runtime's own statics are
// destroyed at exit, or a thread still reading from the suite crashes the process
// on its way out (a suite that just ended, a late release or event). Disposing
// each bridge ends and joins its threads; then the local runtime goes.
void ShutDownUno() {
  StopWatchdog();
  Reference<css::uno::XComponentContext> context = ProcessContext();
  ProcessContext().clear();
  if (!context.is()) return;
  try {
    const auto bridges = css::bridge::BridgeFactory::create(context)->getExistingBridges();
    for (const Reference<css::bridge::XBridge>& bridge : bridges) {
      Reference<css::lang::XComponent> c(bridge, css::uno::UNO_QUERY);
      if (c.is()) c->dispose();
    }
  } catch (...) {
  }
  try {
    Reference<css::lang::XComponent>(context, css::uno::UNO_QUERY_THROW)->dispose();
  } catch (...) {
  }
}

// One local UNO runtime per process; it must know where the installed UNO
// runtime lies before it starts.
Reference<css::uno::XComponentContext> LocalContext() {
  Reference<css::uno::XComponentContext>& context = ProcessContext();
  if (!context.is()) {
    ::setenv("URE_BOOTSTRAP", kUrePath.c_str(), 0);
    // A suite that goes away while the bridge writes to its pipe must give a
    // lost connection, not end this process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    try {
      context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
      throw OfficeError("The UNO runtime of LibreOffice cannot start: " + S(e.Message));
    }
    // Registered after the runtime's libraries were loaded, so it runs before
    // their statics go.
    std::atexit(ShutDownUno);
  }
  return context;
}

// The exit status when the process has ended, -1 while it runs.
int ChildEnded(int pid) {
  if (pid <= 0) return 0;
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// soffice.bin asks to be started again after it has made a new profile.
constexpr int kRestartRequested = 81;

}  // namespace

TCallBound::TCallBound() {
  TBoundState& b = Bound();
  std::lock_guard<std::mutex> lock(b.Mutex);
  if (b.Depth++ == 0) {
    b.CallStart = Clock::now();
    b.Wake.notify_all();
  }
}

TCallBound::~TCallBound() {
  TBoundState& b = Bound();
  std::lock_guard<std::mutex> lock(b.Mutex);
  --b.Depth;
}

void TCallBound::Enable(int LimitSeconds, int DeadlineSeconds) {
  TBoundState& b = Bound();
  {
    std::lock_guard<std::mutex> lock(b.Mutex);
    b.LimitSeconds = LimitSeconds;
    b.DeadlineSeconds = DeadlineSeconds;
    if (DeadlineSeconds > 0)
      b.Deadline = Clock::now() + std::chrono::seconds(DeadlineSeconds);
    else
      b.Deadline.reset();
    b.TimedOut.clear();
    if (!b.Watchdog && !b.Stop) b.Watchdog = new std::thread(Watch);
  }
  b.Wake.notify_all();
}

void TCallBound::EnsureBounded(int LimitSeconds) {
  TBoundState& b = Bound();
  {
    std::lock_guard<std::mutex> lock(b.Mutex);
    if (b.LimitSeconds != 0 || LimitSeconds <= 0) return;
    b.LimitSeconds = LimitSeconds;
    if (!b.Watchdog && !b.Stop) b.Watchdog = new std::thread(Watch);
  }
  b.Wake.notify_all();
}

void TCallBound::SetStartedProcess(int Pid) {
  TBoundState& b = Bound();
  std::lock_guard<std::mutex> lock(b.Mutex);
  b.Started = Pid;
}

std::string TCallBound::TimedOut() {
  TBoundState& b = Bound();
  std::lock_guard<std::mutex> lock(b.Mutex);
  return b.TimedOut;
}

namespace {

bool ValidUtf8(const std::string& Text) {
  sal_uInt32 flags = RTL_TEXTTOUNICODE_FLAGS_UNDEFINED_ERROR |
                     RTL_TEXTTOUNICODE_FLAGS_MBUNDEFINED_ERROR |
                     RTL_TEXTTOUNICODE_FLAGS_INVALID_ERROR;
  OUString converted;
  return rtl_convertStringToUString(&converted.pData, Text.data(),
                                    static_cast<sal_Int32>(Text.size()), RTL_TEXTENCODING_UTF8,
                                    flags);
}

}  // namespace

std::string FileUrl(const std::string& Path) {
  // A name that is not UTF-8 is written byte for byte; read as text, its odd
  // bytes would become U+FFFD and name another file.
  if (!Path.empty() && Path.front() == '/' && !ValidUtf8(Path)) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : Path) {
      if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
        url += static_cast<char>(c);
      } else {
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 15];
      }
    }
    return url;
  }
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(U(Path), url) != osl::FileBase::E_None)
    throw OfficeError("Not a file name: " + Path);
  return S(url);
}

std::string PathFromUrl(const OUString& Url) {
  OUString path;
  if (osl::FileBase::getSystemPathFromFileURL(Url, path) == osl::FileBase::E_None) return S(path);
  // A name that is not UTF-8: its bytes as the URL gives them.
  const std::string url = S(Url);
  if (url.rfind("file:///", 0) != 0) return url;
  std::string bytes;
  for (std::size_t i = 7; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size() &&
        std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
      bytes += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += url[i];
    }
  }
  return bytes;
}

std::string DocumentFile(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  const OUString url = model.is() ? model->getURL() : OUString();
  return url.startsWithIgnoreAsciiCase("file:") ? PathFromUrl(url) : std::string();
}

css::beans::PropertyValue Prop(const char* Name, const css::uno::Any& Value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(Name);
  p.Value = Value;
  return p;
}

const char* ServiceOf(TDocumentMode Mode) {
  // The table's views are literals, so this one ends in a zero.
  return DocumentKind(Mode).Service.data();
}

bool IsOfMode(const Reference<css::lang::XComponent>& Document, TDocumentMode Mode) {
  Reference<css::lang::XServiceInfo> info(Document, css::uno::UNO_QUERY);
  return info.is() && info->supportsService(OUString::createFromAscii(ServiceOf(Mode)));
}

TUnoSession::TUnoSession(TOfficeStartOptions Options) : options_(std::move(Options)) {
  if (options_.PipeName.empty()) options_.PipeName = DefaultPipeName();
}

TUnoSession::~TUnoSession() = default;

bool TUnoSession::TryResolve() {
  if (!local_.is()) local_ = LocalContext();
  Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local_);
  try {
    Reference<css::uno::XInterface> remote = resolver->resolve(
        U("uno:pipe,name=" + options_.PipeName + ";urp;StarOffice.ComponentContext"));
    remote_.set(remote, css::uno::UNO_QUERY);
    desktop_ = css::frame::Desktop::create(remote_);
    return remote_.is();
  } catch (const css::connection::NoConnectException&) {
    return false;
  } catch (const css::uno::RuntimeException&) {
    remote_.clear();
    desktop_.clear();
    // A suite that does not answer at all is not started again.
    if (std::string late = TCallBound::TimedOut(); !late.empty()) throw OfficeError(late);
    // A suite still starting may accept the pipe before its desktop exists.
    return false;
  }
}

void TUnoSession::Start() {
  std::vector<std::string> args = {
      options_.Program,
      "--accept=pipe,name=" + options_.PipeName + ";urp;StarOffice.ComponentContext",
      "--norestore",
      "--nologo",
      "--nodefault",
      "--nolockcheck"};
  if (options_.Headless) {
    args.push_back("--headless");
    args.push_back("--invisible");
  }
  if (!options_.UserInstallation.empty())
    args.push_back("-env:UserInstallation=" + FileUrl(options_.UserInstallation));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The suite's own chatter (Java warnings) does not belong on our caller's terminal.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The suite may outlive us: not into a runtime folder that goes with us.
  std::vector<std::string> env = platform::EnvironmentForOthers();
  const std::vector<char*> envp = platform::ExecPointers(env);
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (rc == ENOENT)
      throw OfficeError("LibreOffice is not installed: \"" + options_.Program + "\" was not found");
    throw OfficeError("LibreOffice cannot be started: " + std::string(std::strerror(rc)));
  }
  started_ = pid;
  TCallBound::SetStartedProcess(pid);
}

void TUnoSession::Connect() {
  if (!local_.is()) local_ = LocalContext();
  TCallBound::EnsureBounded(options_.CallLimitSeconds);
  TCallBound bound;
  if (remote_.is() && Alive()) return;
  Drop();
  if (TryResolve()) return;
  Start();
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.TimeoutMs);
  std::optional<Clock::time_point> endedAt;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::string late = TCallBound::TimedOut(); !late.empty()) throw OfficeError(late);
    if (TryResolve()) return;
    const int ended = !endedAt && started_ ? ChildEnded(started_) : -1;
    if (ended == kRestartRequested) {
      Start();
    } else if (ended >= 0) {
      // A running suite takes the request over and the new process ends at
      // once; give the running one a moment to open the pipe.
      started_ = 0;
      TCallBound::SetStartedProcess(0);
      endedAt = Clock::now();
    }
    if (endedAt && Clock::now() - *endedAt > std::chrono::seconds(5))
      throw OfficeError("LibreOffice ended without answering on pipe " + options_.PipeName);
  }
  StopStartedProcess();
  throw OfficeError("LibreOffice did not answer within " +
                    std::to_string(options_.TimeoutMs / 1000) + " seconds");
}

void TUnoSession::SetTimeLimit(int Seconds) {
  TCallBound::Enable(options_.CallLimitSeconds, Seconds);
}

void TUnoSession::AttachInside(const Reference<css::uno::XComponentContext>& Context) {
  remote_ = Context;
  desktop_ = css::frame::Desktop::create(remote_);
}

bool TUnoSession::Alive() {
  if (!desktop_.is()) return false;
  TCallBound bound;
  try {
    desktop_->getCurrentComponent();
    return true;
  } catch (const css::uno::RuntimeException&) {
    return false;
  }
}

Reference<css::frame::XDesktop2> TUnoSession::Desktop() {
  if (!desktop_.is()) throw OfficeError("LibreOffice is not connected");
  return desktop_;
}

void TUnoSession::NoteLoaded(const Reference<css::lang::XComponent>& Document) {
  std::lock_guard<std::mutex> lock(loadedMutex_);
  loaded_.push_back(Document);
}

bool TUnoSession::Loaded(const Reference<css::lang::XComponent>& Document) {
  std::lock_guard<std::mutex> lock(loadedMutex_);
  for (const auto& d : loaded_)
    if (d == Document) return true;
  return false;
}

void TUnoSession::ForgetLoaded(const Reference<css::lang::XComponent>& Document) {
  std::lock_guard<std::mutex> lock(loadedMutex_);
  std::erase_if(loaded_, [&](const auto& d) { return d == Document; });
}

std::vector<Reference<css::lang::XComponent>> TUnoSession::LoadedDocuments() {
  std::lock_guard<std::mutex> lock(loadedMutex_);
  return loaded_;
}

void TUnoSession::NoteOpening(const std::string& Path) {
  std::lock_guard<std::mutex> lock(loadedMutex_);
  opening_.push_back(Path);
  loading_ = true;
}

void TUnoSession::RemoveLeftLocks() {
  std::vector<std::string> files;
  {
    std::lock_guard<std::mutex> lock(loadedMutex_);
    files = opening_;
  }
  const std::string profile =
      options_.UserInstallation.empty() ? std::string() : FileUrl(options_.UserInstallation);
  for (const std::string& file : files) RemoveOwnLockFile(file, profile);
}

std::vector<Reference<css::lang::XComponent>> TUnoSession::OpenDocuments() {
  std::vector<Reference<css::lang::XComponent>> all;
  Reference<css::container::XEnumeration> e = Desktop()->getComponents()->createEnumeration();
  while (e->hasMoreElements()) {
    Reference<css::lang::XComponent> c(e->nextElement(), css::uno::UNO_QUERY);
    if (c.is()) all.push_back(c);
  }
  return all;
}

void TUnoSession::Drop() {
  desktop_.clear();
  remote_.clear();
}

void TUnoSession::Terminate() {
  TCallBound bound;
  try {
    if (desktop_.is()) desktop_->terminate();
  } catch (const css::uno::Exception&) {
    // The bridge goes down with the suite.
  }
  Drop();
  bool ended = false;
  // A suite of ours on a busy machine may take long to write its profile on the
  // way out; gone before this returns, it leaves none of its files being written.
  const int tries = started_ ? 300 : 100;
  for (int i = 0; i < tries && !ended; ++i) {
    ended = started_ ? ChildEnded(started_) >= 0 : !TryResolve();
    Drop();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A suite of ours still going keeps its pid, for StopStartedProcess.
  if (ended) {
    started_ = 0;
    TCallBound::SetStartedProcess(0);
  }
}

void TUnoSession::StopStartedProcess() {
  if (!started_) return;
  TCallBound bound;
  try {
    if (desktop_.is()) desktop_->terminate();
  } catch (const css::uno::Exception&) {
    // The bridge goes down with the suite; that is the expected end.
  }
  Drop();
  for (int i = 0; i < 100; ++i) {
    if (ChildEnded(started_) >= 0) {
      started_ = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::vector<std::string> sockets = PipeSocketsOf(ProcessTree(started_));
  KillTree(started_);
  ::waitpid(started_, nullptr, 0);
  RemovePipeSocket(options_.PipeName);
  RemoveSockets(sockets);
  RemoveLeftLocks();
  started_ = 0;
  TCallBound::SetStartedProcess(0);
}

void TUnoSession::Abandon() {
  TCallBound::Enable(3, 3);
  // The caller's thread may still end the suite itself meanwhile: one reading.
  const int started = started_;
  Reference<css::frame::XDesktop2> desktop = desktop_;
  // In the middle of our load the suite answers nothing: a suite of ours is
  // ended without asking (other runs wait for our turn at it).
  const bool loading = loading_;
  bool others = false;
  if (!loading) {
    try {
      for (const auto& d : LoadedDocuments()) {
        Reference<css::util::XCloseable> closeable(d, css::uno::UNO_QUERY);
        if (closeable.is()) closeable->close(true);
      }
      others = desktop.is() && desktop->getComponents()->createEnumeration()->hasMoreElements();
    } catch (...) {
    }
  }
  if (started <= 0 || others) return;
  const std::vector<int> tree = ProcessTree(started);
  if (!loading) {
    try {
      if (desktop.is()) desktop->terminate();
    } catch (...) {
    }
    for (int i = 0; i < 50 && !Gone(started); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::vector<std::string> sockets = PipeSocketsOf(ProcessTree(started));
  KillTree(started);
  for (int i = 0; i < 20 && !Gone(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (Gone(started)) {
    RemovePipeSocket(options_.PipeName);
    RemoveSockets(sockets);
    RemoveLeftLocks();
  }
  // Ended in the middle of its work, the suite may leave its temporary folder
  // ("lu" and its process id, in the TMPDIR it got from us).
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (DIR* dir = ::opendir(folder.c_str())) {
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(dir))
      for (int pid : tree)
        if (std::string name = e->d_name; name.rfind("lu" + std::to_string(pid), 0) == 0)
          left.push_back(folder + "/" + name);
    ::closedir(dir);
    for (const std::string& path : left) {
      struct stat st {};
      std::error_code ec;
      if (::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid())
        std::filesystem::remove_all(path, ec);
    }
  }
}

bool TUnoSession::Unattended() {
  if (started_) return options_.Headless;
  const std::string accept = "--accept=pipe,name=" + options_.PipeName + ";";
  bool headless = false;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(proc)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
      std::vector<std::string> args;
      for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
      if (std::find(args.begin(), args.end(), "--headless") != args.end() &&
          std::any_of(args.begin(), args.end(),
                      [&](const std::string& a) { return a.rfind(accept, 0) == 0; }))
        headless = true;
    }
    ::closedir(proc);
  }
  return headless;
}

}  // namespace pq::lo
