// SPDX-License-Identifier: AGPL-3.0-or-later
// Several files on one command line of the built pelquin: a run of its own for
// each, output per file in the order named, the exit status of the whole line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/batch/WorkerProcesses.h"
#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using pq::test::ReadAll;
using pq::test::TPelquinCase;
using pq::test::WriteAll;

namespace {

// Never ends by itself: stopped by the time limit, or by the test.
constexpr char kEndless[] = "%!PS\n{ 1 pop } loop\n";

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(world.program.empty());
    world.FirstStart();
  }
  // The block of lines a file's run printed, cut from the whole output.
  static std::string Without(std::string text, const std::string& block) {
    const auto at = text.find(block);
    if (at != std::string::npos) text.erase(at, block.size());
    return text;
  }
  TPelquinCase world;
};

TEST_F(BatchTest, TwelveFilesWithBadOnesAmongThem) {
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "good" + std::to_string(i) + ".ps";
    world.Sample(i % 2 ? "hello.ps" : "pages.ps", world.work / name);
    names.push_back(name);
  }
  WriteAll(world.work / "corrupt.ps", "%!PS\nthis is not PostScript\n");
  WriteAll(world.work / "empty.ps", "");
  WriteAll(world.work / "endless.ps", kEndless);
  WriteAll(world.work / "crash.ps", kEndless);
  WriteAll(world.work / "crash.pdf", "%PDF-1.4 older\n");
  // The crash and the time limit among the first runs, good files around them.
  names.insert(names.begin() + 1, "crash.ps");
  names.insert(names.begin() + 3, "endless.ps");
  names.insert(names.begin() + 5, "corrupt.ps");
  names.insert(names.begin() + 8, "empty.ps");
  ASSERT_EQ(names.size(), 12u);

  std::vector<std::string> args{"--timeout", "4", "--jobs", "4"};
  args.insert(args.end(), names.begin(), names.end());
  world.GiveAway();
  const fs::path out = world.Root() / "out.txt", err = world.Root() / "err.txt";
  const pid_t pid = pq::test::StartProgram(world.Argv(args), world.Env(), out, err, world.work);
  ASSERT_GT(pid, 0);
  // The worker on crash.ps crashes as a Ghostscript fault would end it.
  pid_t worker = -1;
  for (int i = 0; i < 300 && worker < 0; ++i) {
    worker = pq::test::ChildRunning(pid, "crash.ps");
    if (worker < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(worker, 0) << "no worker ran crash.ps";
  ASSERT_EQ(kill(worker, SIGSEGV), 0);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  const std::string text = ReadAll(err);

  for (int i = 1; i <= 8; ++i)
    EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / ("good" + std::to_string(i) + ".pdf"))) << i;
  for (const char* bad : {"corrupt.pdf", "empty.pdf", "endless.pdf"})
    EXPECT_FALSE(fs::exists(world.work / bad)) << bad;
  EXPECT_EQ(ReadAll(world.work / "crash.pdf"), "%PDF-1.4 older\n");
  const std::string crashed = "pelquin: no PDF was made from " +
                              (world.work / "crash.ps").string() + ": Ghostscript crashed on " +
                              (world.work / "crash.ps").string() + " (signal 11)\n";
  EXPECT_NE(text.find(crashed), std::string::npos) << text;
  EXPECT_NE(text.find("within 4 seconds"), std::string::npos) << text;
  EXPECT_NE(text.find("empty.ps is empty"), std::string::npos) << text;
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
  for (const auto& name : TPelquinCase::Names(world.work))
    EXPECT_NE(name.rfind(".pqpart", 0), 0u) << name;

  // The same files one after the other in one run print the same, in the same
  // order: only the crash's lines are its own.
  names.erase(names.begin() + 1);
  std::vector<std::string> one{"--timeout", "4", "--jobs", "1"};
  one.insert(one.end(), names.begin(), names.end());
  const auto sequential = world.Run(one);
  EXPECT_EQ(sequential.status, 1);
  // The summary of the batch names the crash too.
  EXPECT_EQ(Without(text, crashed),
            Without(sequential.err,
                    "pelquin: 8 PDFs made, 3 failed: endless.ps, corrupt.ps, "
                    "empty.ps\n") +
                "pelquin: 8 PDFs made, 4 failed: crash.ps, endless.ps, corrupt.ps, empty.ps\n");
  EXPECT_EQ(ReadAll(out), sequential.out);
}

TEST_F(BatchTest, OneRunPerFileAtOnceAndStatusZero) {
  // Two endless files under a limit of 3 seconds: at once they end together.
  WriteAll(world.work / "a.ps", kEndless);
  WriteAll(world.work / "b.ps", kEndless);
  const auto began = std::chrono::steady_clock::now();
  const auto r = world.Run({"--timeout", "3", "--jobs", "2", "a.ps", "b.ps"});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(took, std::chrono::milliseconds(5500)) << "the two ran one after the other";
  const std::string a = (world.work / "a.ps").string(), b = (world.work / "b.ps").string();
  EXPECT_LT(r.err.find(a + " within"), r.err.find(b + " within")) << r.err;

  world.Sample("hello.ps", world.work / "c.ps");
  world.Sample("pages.ps", world.work / "d.ps");
  const auto good = world.Run({"c.ps", "/nolinks", "d.ps"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / "d.pdf"));
  // Settings that cannot be saved are said once for the line, not once per file.
  fs::permissions(world.Settings(), fs::perms::owner_read);
  const auto readOnly = world.Run({"c.ps", "d.ps"});
  fs::permissions(world.Settings(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readOnly.status, 0) << readOnly.err;
  const std::string notice = "pelquin.ini cannot be written";
  const auto first = readOnly.err.find(notice);
  EXPECT_NE(first, std::string::npos) << readOnly.err;
  EXPECT_EQ(readOnly.err.find(notice, first + 1), std::string::npos) << readOnly.err;
  // Words left over fail the line as in one run.
  const auto unused = world.Run({"c.ps", "d.ps", "nosuch"});
  EXPECT_EQ(unused.status, 1);
  EXPECT_NE(unused.err.find("'nosuch'"), std::string::npos) << unused.err;
}

TEST_F(BatchTest, TerminationEndsEveryRunAndKeepsOlderPdfs) {
  for (const char* name : {"a", "b", "c"}) {
    WriteAll(world.work / (std::string(name) + ".ps"), kEndless);
    WriteAll(world.work / (std::string(name) + ".pdf"), "%PDF-1.4 older\n");
  }
  const pid_t pid = world.Start({"--jobs", "2", "a.ps", "b.ps", "c.ps"});
  ASSERT_GT(pid, 0);
  pid_t worker = -1;
  for (int i = 0; i < 300 && worker < 0; ++i) {
    worker = pq::test::ChildRunning(pid, "b.ps");
    if (worker < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(worker, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM);
  // The workers were waited for: none is left.
  EXPECT_NE(kill(worker, 0), 0);
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
    EXPECT_EQ(ReadAll(world.work / name), "%PDF-1.4 older\n") << name;
  EXPECT_EQ(TPelquinCase::Names(world.work).size(), 6u);
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
}

}  // namespace

namespace {

// "fN.ext", appended piece by piece: GCC 12 at -O3 takes "f" + string for an
// overlapping copy.
std::string Numbered(int N, const char* Ext) {
  return std::string("f").append(std::to_string(N)).append(Ext);
}

// More runs asked for than the limits on open files and processes allow: the
// batch runs as many as fit, says so once, and every file gets its PDF.
TEST_F(BatchTest, MoreRunsThanTheLimitsAllowAreCutNotFailed) {
  std::vector<std::string> args{"--jobs", "99999"};
  for (int i = 0; i < 200; ++i) {
    const std::string name = Numbered(i, ".ps");
    world.Sample("hello.ps", world.work / name);
    args.push_back(name);
  }
  world.launcher = {"/usr/bin/prlimit", "--nofile=64", "--nproc=4000", "--"};
  const auto r = world.Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("pelquin: --jobs 99999 is more than this system's limits"), 0u) << r.err;
  // That line and the summary, nothing else.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find("\npelquin: 200 PDFs made\n"), std::string::npos) << r.err;
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(fs::exists(world.work / Numbered(i, ".pdf"))) << i;
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
}

}  // namespace

namespace {

// What a reader sees of a PDF: its text and what pdfinfo says but dates and size.
std::string Seen(const fs::path& pdf) {
  std::string seen;
  for (const std::string& cmd : {"pdftotext -layout '" + pdf.string() + "' -",
                                 "pdfinfo '" + pdf.string() + "' | grep -v -e Date -e 'File size'",
                                 "pdffonts '" + pdf.string() + "' | tail -n +3 | cut -c1-37"}) {
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) continue;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) seen.append(buf, n);
    ::pclose(f);
  }
  return seen;
}

// Shows what an earlier file of the batch could have left behind.
constexpr char kProbe[] =
    "%!PS\n/Helvetica findfont 14 scalefont setfont\n"
    "72 700 moveto userdict /leak known { (leak) } { (clean) } ifelse show\n"
    "72 680 moveto globaldict /gleak known { (global leak) } { (global clean) } ifelse show\n"
    "72 660 moveto currentdistillerparams /ColorImageResolution get 9 string cvs show\n"
    "showpage\n";

// Files of one batch, one after the other in a warm Ghostscript: none reaches
// the next, a failure fails its file alone and keeps its older PDF.
TEST_F(BatchTest, NoFileReachesTheNextInTheSameGhostscript) {
  WriteAll(world.work / "alone.ps", kProbe);
  std::vector<std::string> names;
  const std::vector<std::pair<std::string, std::string>> leakers = {
      {"leaks.ps",
       "%!PS\n/showpage { } def userdict /leak 1 put\n"
       "true setglobal globaldict /gleak 1 put false setglobal\n"
       "<< /PageSize [612 792] >> setpagedevice << /ColorImageResolution 17 >> "
       "setdistillerparams\n/Courier findfont /Helvetica exch definefont pop\n"
       "/Helvetica findfont 9 scalefont setfont 9 9 moveto (x) show "
       "systemdict /showpage get exec\n"},
      {"marks.ps",
       "%!PS\n[ /Title (Leaked) /DOCINFO pdfmark\n/Helvetica findfont 9 scalefont setfont "
       "9 9 moveto (x) show showpage\n"},
      {"fails.ps", "%!PS\n/Helvetica findfont 9 scalefont setfont 9 9 moveto (x) show leaks\n"},
      {"endless.ps", kEndless}};
  for (std::size_t i = 0; i < leakers.size(); ++i) {
    WriteAll(world.work / leakers[i].first, leakers[i].second);
    const std::string probe = "probe" + std::to_string(i) + ".ps";
    WriteAll(world.work / probe, kProbe);
    names.insert(names.end(), {leakers[i].first, probe});
  }
  WriteAll(world.work / "fails.pdf", "%PDF-1.4 older\n");
  world.GiveAway();
  ASSERT_EQ(world.Run({"alone.ps"}).status, 0);
  const std::string alone = Seen(world.work / "alone.pdf");
  ASSERT_NE(alone.find("clean"), std::string::npos) << alone;
  ASSERT_NE(alone.find("global clean"), std::string::npos) << alone;
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    std::vector<std::string> args{"--timeout", "3", "--jobs", jobs};
    args.insert(args.end(), names.begin(), names.end());
    const auto r = world.Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pelquin: 6 PDFs made, 2 failed: fails.ps, endless.ps\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("fails.ps: Ghostscript: /undefined in leaks"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("endless.ps within 3 seconds"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(world.work / "fails.pdf"), "%PDF-1.4 older\n");
    for (std::size_t i = 0; i < leakers.size(); ++i)
      EXPECT_EQ(Seen(world.work / ("probe" + std::to_string(i) + ".pdf")), alone) << i;
    EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
  }
}

}  // namespace
