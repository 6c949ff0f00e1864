// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/SignalCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

namespace pq::platform {

namespace {

// Fixed storage: the handler may neither allocate nor lock.
constexpr int kSlots = 32;
// A slot goes from free to busy while its path is copied, then to ready; the handler touches only
// ready slots, so it never reads a half-written path.
enum : int { kFree = 0, kBusy = 1, kReady = 2 };
std::atomic<int> gState[kSlots];
char gPath[kSlots][PATH_MAX];
static_assert(std::atomic<int>::is_always_lock_free);

// Removes the files of a folder (one level: Ghostscript makes no subfolders), then
// the folder. Only system calls, so it may run inside the handler.
void RemoveFolderNow(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buf[4096];
    // Deleting while listing can make the listing skip entries, so it starts over until a pass
    // removes nothing; 64 passes bound the time spent in a handler.
    for (int pass = 0; pass < 64; ++pass) {
      bool removed = false;
      ::lseek(fd, 0, SEEK_SET);
      for (;;) {
        const ssize_t n = ::getdents64(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t off = 0; off < n;) {
          const auto* e = reinterpret_cast<const dirent64*>(buf + off);
          off += e->d_reclen;
          const char* name = e->d_name;
          if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
          if (::unlinkat(fd, name, 0) == 0) removed = true;
        }
      }
      if (!removed) break;
    }
    ::close(fd);
  }
  ::rmdir(path);
}

void RemoveNow(const char* path) {
  // ENOENT counts as done, since the handler and the hook's thread may both go over the same path.
  if (::unlink(path) == 0 || errno == ENOENT) return;
  if (errno == EISDIR || errno == EPERM) RemoveFolderNow(path);
}

void RemoveAllNow() {
  for (int i = 0; i < kSlots; ++i)
    if (gState[i].load() == kReady) RemoveNow(gPath[i]);
}

// The hook's thread waits on this pipe; the handler writes the signal into it.
std::atomic<int> gHookPipe{-1};
// Stays 0 until a signal is handed to the hook; the first one wins and later ones leave it alone.
std::atomic<int> gSignal{0};
std::atomic<unsigned> gGrace{10};
std::mutex gHookMutex;
std::function<void()> gHook;

// Two buffers: the handler reads the one published while the next is written.
constexpr std::size_t kNoteSize = 4096;
char gNote[2][kNoteSize];
std::atomic<std::size_t> gNoteLength[2];
std::atomic<int> gNoteIndex{0};

void WriteNoteNow() {
  const int i = gNoteIndex.load();
  const std::size_t n = gNoteLength[i].load();
  for (std::size_t done = 0; done < n;) {
    const ssize_t w = ::write(STDERR_FILENO, gNote[i] + done, n - done);
    if (w <= 0 && errno != EINTR) return;
    if (w > 0) done += static_cast<std::size_t>(w);
  }
}

void OnSignal(int sig) {
  RemoveAllNow();
  int expected = 0;
  const int pipe = gHookPipe.load();
  // SIGALRM is left out because it is the grace period running out. A second signal fails the
  // exchange and falls through to the exit below.
  if (sig != SIGALRM && pipe >= 0 && gSignal.compare_exchange_strong(expected, sig)) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (::write(pipe, &byte, 1) == 1) {
      ::alarm(gGrace.load());
      return;
    }
  }
  // SIGTERM (15) followed by SIGINT (2) during the hook ends with 143, from the first signal;
  // SIGINT with no hook set gives 130.
  const int first = gSignal.load();
  WriteNoteNow();
  ::_exit(128 + (first ? first : sig));
}

void RunHook(int ReadEnd) {
  unsigned char byte = 0;
  while (::read(ReadEnd, &byte, 1) != 1) {
    if (errno != EINTR) return;
  }
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(gHookMutex);
    // Copied so that the hook runs without the mutex held.
    hook = gHook;
  }
  // An exception leaving the thread would call std::terminate and skip the removal and the note
  // below.
  try {
    if (hook) hook();
  } catch (...) {
  }
  // Catches paths registered or filled again while the hook ran.
  RemoveAllNow();
  WriteNoteNow();
  ::_exit(128 + gSignal.load());
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Each handler blocks the other three signals on its thread, so they cannot interrupt it
  // halfway.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) sigaddset(&sa.sa_mask, sig);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) ::sigaction(sig, &sa, nullptr);
}

void SetSignalHook(std::function<void()> Hook, unsigned GraceSeconds) {
  gGrace.store(GraceSeconds);
  {
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(Hook);
  }
  // The pipe and thread are made once; later calls only swap the hook and the grace time.
  if (gHookPipe.load() >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  // The thread lives as long as the process; it only ever ends it.
  std::thread(RunHook, ends[0]).detach();
  // Published last: until then a signal finds no pipe and ends the process from the handler
  // itself.
  gHookPipe.store(ends[1]);
}

void AwaitSignalEnd() {
  if (gSignal.load() == 0) return;
  // pause returns after each handled signal, hence the loop.
  for (;;) ::pause();
}

void SetSignalNote(const std::string& Text) {
  // Fills the buffer the handler is not reading and switches the index last. Two calls at once
  // would choose the same buffer, so calls must not overlap.
  const int next = 1 - gNoteIndex.load();
  const std::size_t n = Text.size() < kNoteSize ? Text.size() : kNoteSize;
  gNoteLength[next].store(0);
  std::memcpy(gNote[next], Text.data(), n);
  gNoteLength[next].store(n);
  gNoteIndex.store(next);
}

TSignalCleanupPath::TSignalCleanupPath(const std::string& Path) {
  // The path and its terminating null must fit the slot; otherwise FSlot stays -1 and the
  // destructor does nothing.
  if (Path.empty() || Path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gState[i].compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(gPath[i], Path.c_str(), Path.size() + 1);
    gState[i].store(kReady);
    FSlot = i;
    return;
  }
}

// Gives up the slot only; deleting the path itself is left to the owner.
TSignalCleanupPath::~TSignalCleanupPath() {
  if (FSlot < 0) return;
  gState[FSlot].store(kBusy);
  gState[FSlot].store(kFree);
}

}  // namespace pq::platform
