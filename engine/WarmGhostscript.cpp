// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/WarmGhostscript.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bridge/pqbridge.h"
#include "platform/SignalCleanup.h"
#include "platform/TempFiles.h"
#include "platform/Worker.h"

namespace fs = std::filesystem;

namespace pq {

namespace {

// Start passes this prefix both to the sweep for old folders and to the making of the new one; the
// two have to stay equal for the sweep to match what an earlier run left.
constexpr char kFolderPrefix[] = "pqwarm";

TWarmGhostscript* gWarm = nullptr;

// dladdr tells which file CallGS was loaded from, and the runner is expected beside it: a library
// in /usr/lib/pq gives /usr/lib/pq/pqgsjob.
std::string JobRunner() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&CallGS), &info) == 0 || !info.dli_fname) return {};
  return (fs::path(info.dli_fname).parent_path() / "pqgsjob").string();
}

// Layout: the word count in four bytes of native order, then each word and the code with a closing
// zero byte. Words "a" and "bc" with code "x" take 4 + 2 + 3 + 2 = 11 bytes. A zero byte inside a
// word would shift all that follows.
std::string Packet(const std::vector<std::string>& Words, const std::string& Code) {
  const auto count = static_cast<std::uint32_t>(Words.size());
  std::string p(reinterpret_cast<const char*>(&count), 4);
  for (const std::string& w : Words) p.append(w.c_str(), w.size() + 1);
  p.append(Code.c_str(), Code.size() + 1);
  return p;
}

}  // namespace

void SetWarmGhostscript(TWarmGhostscript* Warm) { gWarm = Warm; }
TWarmGhostscript* WarmGhostscript() { return gWarm; }

TWarmGhostscript::TWarmGhostscript() = default;

TWarmGhostscript::~TWarmGhostscript() {
  // A forked copy or an adopter is not the owner, and its end must not kill a runner that others
  // still use.
  if (FOwner == ::getpid()) Stop();
}

bool TWarmGhostscript::Start(std::string& Why) {
  if (Running()) return true;
  const std::string temp = platform::TempFolder();
  platform::RemoveOrphans(temp, kFolderPrefix);
  try {
    FFolder = platform::NewOwnedFolder(temp, kFolderPrefix);
  } catch (const std::system_error& e) {
    Why = "Could not create a temporary folder in " + temp + ": " +
          std::generic_category().message(e.code().value());
    return false;
  }
  int pair[2];
  if (!platform::PacketPair(pair)) {
    Why = "Could not start Ghostscript: " + std::generic_category().message(errno);
    platform::RemoveFolder(FFolder);
    FFolder.clear();
    return false;
  }
  const std::string runner = JobRunner();
  // Ghostscript's safe mode lets its jobs use its temporary folder: the runner's own.
  platform::TWorker worker = platform::StartProgramWorker(
      runner, {"--serve", std::to_string(::getpid())}, {"TMPDIR=" + FFolder}, pair[1]);
  ::close(pair[1]);
  if (worker.Pid <= 0) {
    ::close(pair[0]);
    platform::RemoveFolder(FFolder);
    FFolder.clear();
    Why = "Could not start Ghostscript: " + runner + " cannot be run";
    return false;
  }
  FPid = worker.Pid;
  FOwner = ::getpid();
  FCleanup = std::make_unique<platform::TSignalCleanupPath>(FFolder);
  FFrames = worker.Output;
  FRequests = pair[0];
  return true;
}

// Kills and, in the parent, reaps the runner before the folder goes, so the runner no longer
// writes there. A process that is not the owner neither waits nor removes the folder. The fields
// are reset at the end, so a second call finds nothing to do.
void TWarmGhostscript::Stop() {
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    if (FOwner == ::getpid())
      while (::waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
      }
  }
  if (FFrames >= 0) ::close(FFrames);
  if (FRequests >= 0) ::close(FRequests);
  if (FOwner == ::getpid()) {
    if (!FFolder.empty()) platform::RemoveFolder(FFolder);
    FCleanup.reset();
  } else {
    // A copy's registration is its parent's: forgotten, never undone here.
    (void)FCleanup.release();
  }
  FPid = -1;
  FFrames = FRequests = -1;
  FFolder.clear();
}

// The folder comes last because it may itself hold colons, as in 4711:7:9:/tmp/x. The descriptor
// numbers mean something only to a process that inherited them.
std::string TWarmGhostscript::Handover() const {
  return std::to_string(FPid) + ":" + std::to_string(FFrames) + ":" + std::to_string(FRequests) +
         ":" + FFolder;
}

bool TWarmGhostscript::Adopt(const std::string& Text) {
  if (Running()) return false;
  const size_t a = Text.find(':'), b = Text.find(':', a + 1), c = Text.find(':', b + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
  const long pid = std::atol(Text.substr(0, a).c_str());
  const int frames = std::atoi(Text.substr(a + 1, b - a - 1).c_str());
  const int requests = std::atoi(Text.substr(b + 1, c - b - 1).c_str());
  const std::string folder = Text.substr(c + 1);
  // Only what the runner's parent could have handed over: a pipe, a socket, a
  // folder of this user's.
  struct stat fs {
  }, rs{}, ds{};
  if (pid <= 0 || frames <= 2 || requests <= 2 || folder.empty() || ::fstat(frames, &fs) != 0 ||
      !S_ISFIFO(fs.st_mode) || ::fstat(requests, &rs) != 0 || !S_ISSOCK(rs.st_mode) ||
      ::lstat(folder.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode) || ds.st_uid != ::geteuid())
    return false;
  ::fcntl(frames, F_SETFD, FD_CLOEXEC);
  ::fcntl(requests, F_SETFD, FD_CLOEXEC);
  FPid = static_cast<pid_t>(pid);
  // No process has this id, so an adopter does not count as the owner: it neither reaps the runner
  // nor deletes the folder.
  FOwner = -1;
  FFrames = frames;
  FRequests = requests;
  FFolder = folder;
  return true;
}

void TWarmGhostscript::Leave() {
  if (FOwner == ::getpid()) {
    Stop();
    return;
  }
  if (FFrames >= 0) ::close(FFrames);
  if (FRequests >= 0) ::close(FRequests);
  (void)FCleanup.release();
  FPid = -1;
  FFrames = FRequests = -1;
  FFolder.clear();
}

bool TWarmGhostscript::Alive() {
  if (FPid <= 0) return false;
  if (FOwner == ::getpid()) {
    int st = 0;
    if (::waitpid(FPid, &st, WNOHANG) == 0) return true;
  } else if (platform::ProcessRuns(FPid)) {
    return true;
  }
  FPid = -1;  // reaped, or not ours to reap
  // With FPid cleared, Stop sends no signal to an id that the system may have given to another
  // process.
  Stop();
  return false;
}

void TWarmGhostscript::Clean() {
  // Nothing a job wrote there reaches the next one.
  std::error_code ec;
  // Empties the folder but keeps it, as the runner has it as its TMPDIR. An entry that cannot be
  // deleted is passed over.
  for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

TWarmGhostscript::TResult TWarmGhostscript::Run(const std::vector<std::string>& Words,
                                                const std::string& Code, int Output, int TimeLimit,
                                                const std::atomic<bool>& Stop,
                                                const TFrame& Frame) {
  TResult result;
  if (!Running()) return result;
  // Its destructor runs on every return below. After a Stop the folder is already dealt with, so
  // there is nothing to empty.
  struct TCleanAfter {
    TWarmGhostscript& W;
    ~TCleanAfter() {
      if (W.Running()) W.Clean();
    }
  } cleanAfter{*this};
  if (platform::SendWithDescriptor(FRequests, Packet(Words, Code), Output) != 0) {
    // The ending signal has to be asked for first, because Stop reaps the process and clears FPid.
    result.Signal = platform::EndingSignal(FPid, 1000);
    this->Stop();
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeLimit);
  // A request to stop is seen within this many milliseconds.
  constexpr int kStopCheck = 100;
  std::string pending;
  std::vector<char> buf(1 << 16);
  for (;;) {
    // Here Stop is the caller's flag, which hides the method, hence this->Stop(). Killing the
    // runner is the way a job is broken off, so the next job needs a new Start.
    if (Stop) {
      this->Stop();
      result.End = TEnd::Stopped;
      return result;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (TimeLimit > 0 && left.count() <= 0) {
      this->Stop();
      result.End = TEnd::TimedOut;
      return result;
    }
    // With 30 ms left the wait is 30, with 5 s left it is 100, and without a limit it is 100.
    const int wait = TimeLimit > 0 ? static_cast<int>(std::min<long long>(left.count(), kStopCheck))
                                   : kStopCheck;
    pollfd p{FFrames, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    ssize_t n = -1;
    if (ready > 0) n = ::read(FFrames, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The runner ended in the middle of the job: a crash, or a kill.
      result.Signal = platform::EndingSignal(FPid, 1000);
      this->Stop();
      return result;
    }
    pending.append(buf.data(), static_cast<size_t>(n));
    // A frame is a kind byte, a four-byte length and the data, and a read may end in the middle of
    // one. With 12 bytes pending and a length of 5, ten are taken and two wait for the next read.
    while (pending.size() >= 5) {
      std::int32_t len = 0;
      std::memcpy(&len, pending.data() + 1, 4);
      if (len < 0 || pending.size() < 5 + static_cast<size_t>(len)) break;
      const char kind = pending[0];
      const std::string data = pending.substr(5, static_cast<size_t>(len));
      pending.erase(0, 5 + static_cast<size_t>(len));
      // The r frame ends the job with the runner still up for the next one. A non-zero code is
      // success; zero, or data that is not four bytes long, is a failure.
      if (kind == 'r') {
        std::int32_t code = 0;
        if (len == 4) std::memcpy(&code, data.data(), 4);
        result.End = code != 0 ? TEnd::Done : TEnd::Failed;
        return result;
      }
      if (Frame) Frame(kind, data);
    }
  }
}

}  // namespace pq
