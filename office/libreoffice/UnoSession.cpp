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
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pq::lo {

namespace {

constexpr char kUrePath[] = "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc";

Reference<css::uno::XComponentContext>& ProcessContext() {
  static Reference<css::uno::XComponentContext> context;
  return context;
}

// The runtime's bridge threads must be gone before the runtime's own statics are
// destroyed at exit, or a thread still reading from the suite crashes the process
// on its way out (a suite that just ended, a late release or event). Disposing
// each bridge ends and joins its threads; then the local runtime goes.
void ShutDownUno() {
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
    ::setenv("URE_BOOTSTRAP", kUrePath, 0);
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
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// soffice.bin asks to be started again after it has made a new profile.
constexpr int kRestartRequested = 81;

}  // namespace

std::string FileUrl(const std::string& Path) {
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(U(Path), url) != osl::FileBase::E_None)
    throw OfficeError("Not a file name: " + Path);
  return S(url);
}

std::string PathFromUrl(const OUString& Url) {
  OUString path;
  if (osl::FileBase::getSystemPathFromFileURL(Url, path) != osl::FileBase::E_None) return S(Url);
  return S(path);
}

css::beans::PropertyValue Prop(const char* Name, const css::uno::Any& Value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(Name);
  p.Value = Value;
  return p;
}

const char* ServiceOf(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return "com.sun.star.text.TextDocument";
    case TDocumentMode::dmExcel:
      return "com.sun.star.sheet.SpreadsheetDocument";
    case TDocumentMode::dmPowerPoint:
      return "com.sun.star.presentation.PresentationDocument";
    default:
      return "";
  }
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
    // A suite still starting may accept the pipe before its desktop exists.
    remote_.clear();
    desktop_.clear();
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
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (rc == ENOENT)
      throw OfficeError("LibreOffice is not installed: \"" + options_.Program + "\" was not found");
    throw OfficeError("LibreOffice cannot be started: " + std::string(std::strerror(rc)));
  }
  started_ = pid;
}

void TUnoSession::Connect() {
  if (remote_.is() && Alive()) return;
  Drop();
  if (TryResolve()) return;
  Start();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.TimeoutMs);
  std::optional<Clock::time_point> endedAt;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (TryResolve()) return;
    const int ended = !endedAt && started_ ? ChildEnded(started_) : -1;
    if (ended == kRestartRequested) {
      Start();
    } else if (ended >= 0) {
      // A running suite takes the request over and the new process ends at
      // once; give the running one a moment to open the pipe.
      started_ = 0;
      endedAt = Clock::now();
    }
    if (endedAt && Clock::now() - *endedAt > std::chrono::seconds(5))
      throw OfficeError("LibreOffice ended without answering on pipe " + options_.PipeName);
  }
  StopStartedProcess();
  throw OfficeError("LibreOffice did not answer within " +
                    std::to_string(options_.TimeoutMs / 1000) + " seconds");
}

void TUnoSession::AttachInside(const Reference<css::uno::XComponentContext>& Context) {
  remote_ = Context;
  desktop_ = css::frame::Desktop::create(remote_);
}

bool TUnoSession::Alive() {
  if (!desktop_.is()) return false;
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
  try {
    if (desktop_.is()) desktop_->terminate();
  } catch (const css::uno::Exception&) {
    // The bridge goes down with the suite.
  }
  Drop();
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = started_ ? ChildEnded(started_) >= 0 : !TryResolve();
    Drop();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A suite of ours still going keeps its pid, for StopStartedProcess.
  if (ended) started_ = 0;
}

void TUnoSession::StopStartedProcess() {
  if (!started_) return;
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
  ::kill(started_, SIGKILL);
  ::waitpid(started_, nullptr, 0);
  started_ = 0;
}

}  // namespace pq::lo
