// SPDX-License-Identifier: AGPL-3.0-or-later
// Runs one Ghostscript job for a converter in another process: pqgsjob PARENT
// LIBRARY PROGRAM ARGUMENT-FILE. Ghostscript's text goes back on descriptor 3 as
// frames (a kind byte, a 32-bit length, the bytes): 'o' standard output, 'm' the
// bridge's own message, 'e' standard error, 'r' the job's result (4 bytes).
// Started with exec, so the job runs in a process of its own whatever threads
// the converter's process has; ends with the process that started it.
//
// pqgsjob --serve PARENT keeps one Ghostscript between jobs (the warm engine):
// each request on descriptor 4 (a packet: a 32-bit count of words, each
// zero-terminated: the library, the program's name and Ghostscript's arguments;
// then the job's PostScript, zero-terminated; the job's output descriptor
// attached) runs in the instance started with those words, which is started
// anew when they differ, the last job failed or quit, or after
// kJobsPerInstance jobs. The output is descriptor 5 while the job runs,
// /dev/null is 6; each job ends with its 'r' frame.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/pqbridge.h"

namespace {

constexpr int kFrames = 3;

void SendFrame(char kind, const char* data, std::int32_t len) {
  char head[5] = {kind};
  std::memcpy(head + 1, &len, 4);
  auto all = [](const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(kFrames, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ::_exit(1);  // the converter is gone
      p += w;
      n -= static_cast<size_t>(w);
    }
  };
  all(head, sizeof head);
  all(data, static_cast<size_t>(len));
}

std::int32_t StdIn(void*, char*, std::int32_t) { return 0; }
void StdOut(void*, const char* text, std::int32_t len) {
  if (len > 0)
    SendFrame('o', text, len);
  else if (text)
    SendFrame('m', text, static_cast<std::int32_t>(std::strlen(text)));
}
void StdErr(void*, const char* text, std::int32_t len) {
  if (len > 0) SendFrame('e', text, len);
}

constexpr int kRequests = 4;
constexpr int kJobOutput = 5;
constexpr int kIdleOutput = 6;
// Ghostscript's memory grows a little with each job (caches outside its VM,
// which no restore empties): a new instance after this many keeps it bounded.
constexpr int kJobsPerInstance = 20;

void SendResult(std::int32_t code) { SendFrame('r', reinterpret_cast<const char*>(&code), 4); }

// One request: false at the end of the requests.
bool Receive(std::vector<char>& packet, int& fd) {
  fd = -1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  for (;;) {
    iovec io{packet.data(), packet.size()};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(kRequests, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    // A cut packet is no job.
    if ((msg.msg_flags & MSG_TRUNC) != 0) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    packet.resize(static_cast<size_t>(n));
    return true;
  }
}

// The arguments and the code of a request; false when it is malformed.
bool Parse(const std::vector<char>& packet, std::vector<std::string>& args, std::string& code) {
  std::uint32_t count = 0;
  if (packet.size() < 4) return false;
  std::memcpy(&count, packet.data(), 4);
  size_t at = 4;
  auto next = [&](std::string& word) {
    const void* end = std::memchr(packet.data() + at, 0, packet.size() - at);
    if (!end) return false;
    const size_t len = static_cast<size_t>(static_cast<const char*>(end) - (packet.data() + at));
    word.assign(packet.data() + at, len);
    at += len + 1;
    return true;
  };
  args.clear();
  for (std::uint32_t i = 0; i < count; ++i)
    if (std::string word; next(word))
      args.push_back(std::move(word));
    else
      return false;
  return next(code);
}

int Serve() {
  // Both numbers stay taken between jobs, so that nothing Ghostscript opens gets them.
  const int idle = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (idle < 0 || ::dup2(idle, kIdleOutput) < 0 || ::dup2(idle, kJobOutput) < 0) return 1;
  if (idle != kIdleOutput && idle != kJobOutput) ::close(idle);
  const TGSJobCallbacks callbacks{nullptr, StdIn, StdOut, StdErr};
  TGSInstance* gs = nullptr;
  std::vector<std::string> current;
  int jobs = 0;
  std::vector<char> packet;
  for (;;) {
    packet.assign(1 << 20, 0);
    int fd = -1;
    if (!Receive(packet, fd)) break;
    std::vector<std::string> args;
    std::string code;
    if (fd < 0 || !Parse(packet, args, code) || args.size() < 2) {
      if (fd >= 0) ::close(fd);
      SendResult(0);
      continue;
    }
    if (gs && (args != current || jobs >= kJobsPerInstance)) {
      GSInstanceEnd(gs);
      gs = nullptr;
    }
    if (!gs) {
      std::vector<std::string> words(args.begin() + 1, args.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      gs = GSInstanceStart(args[0].c_str(), static_cast<std::int32_t>(words.size()), argv.data(),
                           &callbacks);
      current = args;
      jobs = 0;
      if (!gs) {
        ::close(fd);
        SendResult(0);
        continue;
      }
    }
    if (::dup2(fd, kJobOutput) < 0) {
      ::close(fd);
      SendResult(0);
      continue;
    }
    ::close(fd);
    ++jobs;
    std::int32_t result = GSInstanceRun(gs, code.c_str());
    // A job that failed may have left anything behind, and one that quit ended
    // the instance: the next job gets a new one. Ending it closes this job's PDF.
    if (result != 1) {
      result = GSInstanceEnd(gs) == 1 && result == -1 ? 1 : 0;
      gs = nullptr;
    }
    ::dup2(kIdleOutput, kJobOutput);
    SendResult(result);
  }
  if (gs) GSInstanceEnd(gs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGXFSZ, SIG_IGN);
    if (std::to_string(::getppid()) != argv[2]) return 127;
    return Serve();
  }
  if (argc != 5) return 2;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A write past a size limit fails the job, which the converter then explains.
  ::signal(SIGXFSZ, SIG_IGN);
  // The converter died before the line above.
  if (std::to_string(::getppid()) != argv[1]) return 127;
  const TGSJobCallbacks callbacks{nullptr, StdIn, StdOut, StdErr};
  std::string program = argv[3];
  std::string arg = std::string("@") + argv[4];
  char* args[] = {program.data(), arg.data(), nullptr};
  SendResult(CallGSWithCallbacks(argv[2], 2, args, &callbacks));
  return 0;
}
