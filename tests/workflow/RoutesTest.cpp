// SPDX-License-Identifier: AGPL-3.0-or-later
// Routes by version code, the batch route against a stand-in starter, the lock
// test and the real process starter.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "workflow/Workflow.h"
#include "tests/FileText.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pq::test::ReadAll;

namespace {

// Tests the choice of a conversion route, the batch route with its waits, the file lock test, two
// text helpers and the real process starter. In the batch tests ScriptedBatch is both the starter
// and the script: RunBatchScript calls Start, then the callback again and again, and each callback
// is one round that may create or close the PDF. The writer therefore advances only when the
// waiting code gives it a turn, without a second thread. Tests that touch files each get a fresh
// folder, which is removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/pqwfXXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
    // array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST(Routes, ByVersionCode) {
  using pq::TConversionRoute;
  const std::pair<int, TConversionRoute> cases[] = {
      {0, TConversionRoute::crBatchScript}, {5, TConversionRoute::crBatchScript},
      {6, TConversionRoute::crNone},        {7, TConversionRoute::crNone},
      {8, TConversionRoute::crConverter},   {10, TConversionRoute::crConverter},
      {11, TConversionRoute::crConverter},
  };
  for (auto [code, route] : cases) EXPECT_EQ(pq::RouteForVersionCode(code), route) << code;
}

// A Ghostscript batch script that writes its PDF a few message rounds after being
// started and keeps it open for a few more, as a running process would.
class ScriptedBatch : public pq::platform::IProcessStarter {
 public:
  std::vector<pq::platform::TProcessStart> started;
  bool canStart = true;
  int createAfter = 2;  // rounds before the PDF appears (-1: never)
  int closeAfter = 3;   // rounds it stays open afterwards
  int rounds = 0;
  int fd = -1;
  bool Start(const pq::platform::TProcessStart& r) override {
    // Recorded before the answer, so a refused start is listed too.
    started.push_back(r);
    return canStart;
  }
  void Round() {
    ++rounds;
    // The PDF's path is the second argument of the latest start, so Start must have been called
    // before the first round.
    const auto& pdf = started.back().Arguments.at(1);
    // The file exists but is empty from this round on, so its mere presence does not mean that it
    // is finished.
    if (createAfter >= 0 && rounds == createAfter) fd = open(pdf.c_str(), O_CREAT | O_WRONLY, 0644);
    // With the defaults the PDF appears in round 2 and is written and closed in round 5. If it was
    // never created, fd stays -1 and nothing happens here.
    if (fd >= 0 && rounds == createAfter + closeAfter) {
      [[maybe_unused]] auto n = write(fd, "%PDF", 4);
      close(fd);
      fd = -1;
    }
  }
  ~ScriptedBatch() override {
    // A run that timed out leaves the PDF open, so the descriptor is released here.
    if (fd >= 0) close(fd);
  }
};

TEST_F(TempDir, BatchRouteStartsTheScriptUnderWindirAndWaitsForTheUnlockedPdf) {
  // The space in the folder's name, like those in the file names below, shows that paths are
  // passed on whole.
  setenv("windir", (dir / "win dir").c_str(), 1);
  ScriptedBatch batch;
  const std::string ps = (dir / "in put.ps").string(), pdf = (dir / "out \"x\".pdf").string();
  bool lockedSeen = false;
  auto result = pq::RunBatchScript(ps, pdf, batch,
                                   [&] {
                                     batch.Round();
                                     // Looks only while the script holds the PDF open, so
                                     // lockedSeen proves that the lock test noticed the writer
                                     // during the wait.
                                     if (batch.fd >= 0)
                                       lockedSeen = lockedSeen || pq::FileIsLocked(pdf);
                                   },
                                   {5s, 1ms});
  EXPECT_EQ(result, pq::TBatchResult::brFinished);
  ASSERT_EQ(batch.started.size(), 1u);
  const auto& r = batch.started[0];
  EXPECT_EQ(r.Program, (dir / "win dir/system32/lib/ps2pdf14.bat").string());
  EXPECT_EQ(r.Arguments, (std::vector<std::string>{ps, pdf}));
  EXPECT_EQ(r.WorkingFolder, (dir / "win dir/system32/lib").string());
  EXPECT_TRUE(r.Hidden);
  EXPECT_TRUE(lockedSeen);
  // It returned only after the writer closed the file.
  EXPECT_EQ(batch.fd, -1);
  EXPECT_EQ(ReadAll(pdf), "%PDF");
  // The environment belongs to the whole process, so the variable is taken away again for the
  // tests that follow.
  unsetenv("windir");
}

TEST_F(TempDir, BatchRouteWaitsAreBoundedAndSayWhy) {
  const std::string pdf = (dir / "out.pdf").string();
  const pq::TBatchWaits waits{50ms, 1ms};
  {  // never written
    ScriptedBatch batch;
    batch.createAfter = -1;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pq::RunBatchScript(
                  "a.ps", pdf, batch, [&] { batch.Round(); }, waits),
              pq::TBatchResult::brTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  }
  {  // written but never closed: the second wait has the same deadline
    ScriptedBatch batch;
    batch.createAfter = 1;
    // Large enough never to be reached in 50 ms, yet 1 + 2^30 still fits in an int when Round adds
    // the two.
    batch.closeAfter = 1 << 30;
    EXPECT_EQ(pq::RunBatchScript(
                  "a.ps", pdf, batch, [&] { batch.Round(); }, waits),
              pq::TBatchResult::brTimedOut);
    // The next block uses the same path and must not find this PDF. The name can be removed
    // although the descriptor is still open.
    fs::remove(pdf);
  }
  {
    ScriptedBatch batch;
    batch.canStart = false;
    EXPECT_EQ(pq::RunBatchScript(
                  "a.ps", pdf, batch, [&] { batch.Round(); }, waits),
              pq::TBatchResult::brNotStarted);
    // After a failed start the callback is not run even once.
    EXPECT_EQ(batch.rounds, 0);
  }
  const std::string msg =
      pq::BatchFailureMessage(pq::TBatchResult::brTimedOut, pdf, pq::TBatchWaits{120s, 1ms});
  EXPECT_NE(msg.find(pdf), std::string::npos);
  EXPECT_NE(msg.find("120 seconds"), std::string::npos);
}

TEST_F(TempDir, FileIsLockedWhileAnotherHolderHasItOpenOrLocked) {
  const std::string f = (dir / "a.pdf").string();
  EXPECT_TRUE(pq::FileIsLocked(f)) << "a missing file cannot be opened";
  std::ofstream(f) << "x";
  EXPECT_FALSE(pq::FileIsLocked(f));
  {
    // No lock is taken here: being open for writing through another descriptor, even in the same
    // process, is enough.
    const int fd = open(f.c_str(), O_WRONLY);
    EXPECT_TRUE(pq::FileIsLocked(f)) << "open for writing elsewhere";
    close(fd);
  }
  {
    const int fd = open(f.c_str(), O_RDONLY);
    // This holder has the file open only for reading and takes an exclusive flock. Closing the
    // descriptor gives the lock up, which the last check relies on.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(pq::FileIsLocked(f));
    close(fd);
  }
  EXPECT_FALSE(pq::FileIsLocked(f));
}

TEST(WorkflowText, ThresholdsReadInTheUserNumberFormat) {
  EXPECT_FLOAT_EQ(pq::ParseUserFloat("1.5", '.'), 1.5f);
  EXPECT_FLOAT_EQ(pq::ParseUserFloat(" 2,25 ", ','), 2.25f);
  EXPECT_FLOAT_EQ(pq::ParseUserFloat("-3", '.'), -3.0f);
  // Only the given separator is accepted, and the whole text must be a number: "1.5x" is refused,
  // not read as 1.5.
  for (auto [text, sep] :
       {std::pair{"1,5", '.'}, {"1.5", ','}, {"", '.'}, {"abc", '.'}, {"1.5x", '.'}})
    EXPECT_THROW(pq::ParseUserFloat(text, sep), std::invalid_argument) << text;
  try {
    pq::ParseUserFloat("x1", '.');
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
  }
}

TEST(WorkflowText, EveryLineBreakBecomesCrLf) {
  // Both "\r\n" and "\n\r" count as one break, while "\n\n" below stays two.
  EXPECT_EQ(pq::NormalizeLineBreaks("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(pq::NormalizeLineBreaks("\n\n"), "\r\n\r\n");
  EXPECT_EQ(pq::NormalizeLineBreaks("plain"), "plain");
}

TEST_F(TempDir, SystemStarterPassesArgumentsUnchangedAndHidden) {
  const fs::path script = dir / "record me.sh";
  // The script collects its folder and arguments in out.tmp and renames it last, so once out.txt
  // exists it is complete.
  std::ofstream(script)
      << "#!/bin/sh\npwd > \"$PWD/out.tmp\"\nfor a in \"$@\"; do echo \"[$a]\" >> out.tmp; done\n"
         "echo noise\nmv out.tmp out.txt\n";
  fs::permissions(script, fs::perms::owner_all);
  // If a shell read these arguments again, the space, the $(...) or the quotes would change the
  // recorded lines.
  pq::platform::TProcessStart r{
      script.string(), {"a b.ps", "$(rm -rf x)", "\"q\";"}, dir.string(), true};
  ASSERT_TRUE(pq::platform::SystemProcessStarter().Start(r));
  // Start does not wait for the script to end, so the test polls for up to 500 times 10 ms, about
  // 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(dir / "out.txt"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ReadAll(dir / "out.txt"), dir.string() + "\n[a b.ps]\n[$(rm -rf x)]\n[\"q\";]\n");
  // A program that does not exist is reported by Start itself.
  EXPECT_FALSE(
      pq::platform::SystemProcessStarter().Start({(dir / "missing").string(), {}, "", true}));
}

}  // namespace
