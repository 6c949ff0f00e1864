// SPDX-License-Identifier: AGPL-3.0-or-later
// Runs one Ghostscript job for a converter in another process: pqgsjob PARENT
// LIBRARY PROGRAM ARGUMENT-FILE. Ghostscript's text goes back on descriptor 3 as
// frames (a kind byte, a 32-bit length, the bytes): 'o' standard output, 'm' the
// bridge's own message, 'e' standard error, 'r' the job's result (4 bytes).
// Started with exec, so the job runs in a process of its own whatever threads
// the converter's process has; ends with the process that started it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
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
  const std::int32_t code = CallGSWithCallbacks(argv[2], 2, args, &callbacks);
  SendFrame('r', reinterpret_cast<const char*>(&code), 4);
  return 0;
}
