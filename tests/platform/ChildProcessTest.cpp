// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks that a forked child runs a given body with its own output pipes, environment and signal
// mask, and that a new command line can be written over the argument area. ReadToEnd makes a
// descriptor blocking, reads until the writers have closed their ends, then closes it, so it works
// once per descriptor. The tests drain both pipes before they reap the child for its exit status
// or signal.
std::string ReadToEnd(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

TEST(ForkChild, RunsTheBodyWithItsOwnOutputEnvironmentAndSignals) {
  // What the copy must not inherit: an open descriptor, blocked signals, the environment.
  const int kept = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, which the child has open anyway; only a higher
  // number can show that others were closed.
  ASSERT_GE(kept, 3);
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &term, &old);
  const pq::platform::TChild child = pq::platform::ForkChild(
      [kept] {
        std::printf("out %s\n", std::getenv("ONLY") ? std::getenv("ONLY") : "-");
        std::fprintf(stderr, "err home=%s open=%d\n", std::getenv("HOME") ? "set" : "unset",
                     ::fcntl(kept, F_GETFD) != -1);
        sigset_t now;
        ::sigprocmask(SIG_SETMASK, nullptr, &now);
        // fork copies the signal mask, so SIGTERM would still be blocked here unless the child's
        // was reset; 7 means it was.
        return sigismember(&now, SIGTERM) ? 9 : 7;
      },
      {"ONLY=this"});
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(kept);
  ASSERT_GT(child.Pid, 0);
  const std::string out = ReadToEnd(child.Out), err = ReadToEnd(child.Err);
  pq::platform::TChildEnd end;
  ASSERT_TRUE(pq::platform::ReapChild(child.Pid, end, true));
  EXPECT_EQ(end.Status, 7) << "a signal stayed blocked in the copy";
  EXPECT_EQ(out, "out this\n");
  EXPECT_EQ(err, "err home=unset open=0\n");
}

TEST(ForkChild, ACrashIsTheChildsSignal) {
  // SIGABRT: the sanitizers' own handler would take a SIGSEGV.
  const pq::platform::TChild child = pq::platform::ForkChild(
      [] {
        ::raise(SIGABRT);
        return 0;
      },
      {});
  ASSERT_GT(child.Pid, 0);
  ReadToEnd(child.Out);
  ReadToEnd(child.Err);
  pq::platform::TChildEnd end;
  ASSERT_TRUE(pq::platform::ReapChild(child.Pid, end, true));
  EXPECT_EQ(end.Signal, SIGABRT);
  EXPECT_EQ(end.Status, -1);
}

TEST(ShowCommandLine, FillsTheOriginalsRoomAndCutsWhatDoesNotFit) {
  char area[] = "pelquin\0one.ps\0two.ps";  // 22 bytes of arguments, the last 0 included
  char* argv[] = {area, area + 8, area + 15, nullptr};
  pq::platform::KeepCommandLinePlace(3, argv);
  pq::platform::ShowCommandLine({"pelquin", "two.ps"});
  // The new text takes 8 + 7 bytes; the other 7 of the 22 must be cleared, or the end of the old
  // arguments would still show.
  EXPECT_EQ(std::string(area, sizeof area), std::string("pelquin\0two.ps\0\0\0\0\0\0\0\0", 22));
  pq::platform::ShowCommandLine({"pelquin", "a-much-longer-name.ps"});
  // After "pelquin" and its 0, 14 bytes remain: 13 characters of the name and the closing 0.
  EXPECT_EQ(std::string(area, sizeof area), std::string("pelquin\0a-much-longer\0", 22));
}

}  // namespace
