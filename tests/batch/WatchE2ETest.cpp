// SPDX-License-Identifier: AGPL-3.0-or-later
// A watched folder of the built pelquin: files dropped into In/ become PDFs in
// Out/, failures go to Errors/ with a log, every file is converted once also
// when the watcher is killed, and one watcher per folder.
#include "tests/batch/WatchCase.h"

namespace fs = std::filesystem;
using pq::test::Names;
using pq::test::ReadAll;
using pq::test::TPelquinCase;
using pq::test::WriteAll;

namespace {

using WatchTest = pq::test::TWatchCase;
using pq::test::PageCount;
using pq::test::SlowPage;

TEST_F(WatchTest, DroppedPresentAndCorruptFiles) {
  ShortSettle();
  world.Sample("hello.ps", folder / "In" / "present.ps");
  ASSERT_GT(Watch(), 0);
  Drop("moved.ps", ReadAll(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / "pages.ps"));
  Drop("corrupt.ps", "%!PS\nthis is not PostScript\n");
  WriteAll(folder / "In" / ".hidden.ps", "%!PS\nshowpage\n");
  ASSERT_TRUE(WaitFor([&] { return Out().size() == 4 && Errors().size() == 2; }, 60))
      << ReadAll(world.Root() / "watch.err");
  EXPECT_EQ(Out(), (Names{"moved.pdf", "moved.ps", "present.pdf", "present.ps"}));
  EXPECT_TRUE(pq::test::QpdfCheckPasses(folder / "Out" / "moved.pdf"));
  EXPECT_EQ(Errors(), (Names{"corrupt.ps", "corrupt.ps.log"}));
  const std::string log = ReadAll(folder / "Errors" / "corrupt.ps.log");
  EXPECT_NE(log.find("no PDF was made from " + (folder / "In" / "corrupt.ps").string()),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("/undefined"), std::string::npos) << log;
  EXPECT_EQ(In(), Names{".hidden.ps"});
  EXPECT_TRUE(Work().empty());

  // The same names again: the new PDF replaces the older one, the earlier
  // sources stay beside the new ones.
  const std::string pages = ReadAll(folder / "Out" / "moved.ps");
  Drop("moved.ps", ReadAll(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / "hello.ps"));
  Drop("corrupt.ps", "%!PS\nstill not PostScript\n");
  ASSERT_TRUE(WaitFor([&] { return Out().size() == 5 && Errors().size() == 4; }, 60))
      << ReadAll(world.Root() / "watch.err");
  EXPECT_EQ(ReadAll(folder / "Out" / "moved.ps"), pages);
  EXPECT_NE(ReadAll(folder / "Out" / "moved (2).ps"), pages);
  EXPECT_EQ(PageCount(folder / "Out" / "moved.pdf"), 1);
  EXPECT_EQ(Errors(),
            (Names{"corrupt (2).ps", "corrupt (2).ps.log", "corrupt.ps", "corrupt.ps.log"}));

  // A second watcher on the folder says so and ends.
  const auto second = world.Run({"--watch", folder.string()});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already watched by another pelquin"), std::string::npos) << second.err;
  EXPECT_EQ(Stop(), 128 + SIGTERM);

  // Sources deleted when the folder says so.
  WriteAll(folder / "folder.cfg", "[Watch]\r\nSettle=200\r\nSources=delete\r\n");
  ASSERT_GT(Watch(), 0);
  Drop("again.ps", ReadAll(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / "hello.ps"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("again.pdf"); }, 60));
  EXPECT_FALSE(Out().count("again.ps"));
}

TEST_F(WatchTest, SlowCopyIsTakenWhenComplete) {
  // The real two seconds: a writer that pauses longer with the file open (a
  // slow network copy) is waited for until it closes the file.
  const std::string page =
      "/Helvetica findfont 20 scalefont setfont 72 720 moveto (p) show showpage\n";
  ASSERT_GT(Watch(), 0);
  ASSERT_TRUE(WaitFor([&] { return Watching(); }, 30));
  const fs::path target = folder / "In" / "slow.ps";
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  if (geteuid() == 0) {
    ASSERT_EQ(fchown(fd, pq::test::OrdinaryUid(), pq::test::OrdinaryUid()), 0);
  }
  for (int piece = 0; piece < 3; ++piece) {
    const std::string bytes = (piece == 0 ? "%!PS\n" : "") + page;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (piece < 2) std::this_thread::sleep_for(std::chrono::milliseconds(piece == 0 ? 3200 : 500));
  }
  EXPECT_EQ(In(), Names{"slow.ps"}) << "taken while written";
  ::close(fd);
  ASSERT_TRUE(WaitFor([&] { return Out().count("slow.pdf"); }, 60));
  EXPECT_EQ(PageCount(folder / "Out" / "slow.pdf"), 3);

  // A writer this machine does not show (the file moved in complete, written on
  // through a descriptor while it is converted): the file goes back to In/ and
  // is converted again once it is unchanged, never failed half-written.
  const fs::path part = folder / ".late.part";
  WriteAll(part, SlowPage(2));
  world.GiveAway();
  const int late = ::open(part.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(late, 0);
  fs::rename(part, folder / "In" / "late.ps");
  ASSERT_TRUE(WaitFor([&] { return pq::test::ChildRunning(watcher, "late.ps") > 0; }, 30));
  ASSERT_EQ(::write(late, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  ASSERT_TRUE(WaitFor([&] { return Out().count("late.pdf"); }, 60)) << Said();
  ::close(late);
  EXPECT_EQ(PageCount(folder / "Out" / "late.pdf"), 2);
  EXPECT_TRUE(Errors().empty());
  EXPECT_NE(Said().find("late.ps changed while it was converted"), std::string::npos) << Said();
}

TEST_F(WatchTest, KilledMidJobThenStartedAgain) {
  ShortSettle();
  // A job that a killed watcher committed but whose source it did not move yet,
  // and one whose PDF was made but not committed.
  fs::create_directories(folder / "Out");
  fs::create_directories(folder / ".pqwork" / "done.ps");
  WriteAll(folder / ".pqwork" / "done.ps" / "done.ps", "%!PS\nshowpage\n");
  WriteAll(folder / ".pqwork" / "done.ps" / ".done", "");
  WriteAll(folder / "Out" / "done.pdf", "committed");
  fs::create_directories(folder / ".pqwork" / "made.ps");
  WriteAll(folder / ".pqwork" / "made.ps" / "made.ps", SlowPage(0));
  WriteAll(folder / ".pqwork" / "made.ps" / "made.pdf", "not committed");

  Drop("slow.ps", SlowPage(3));
  ASSERT_GT(Watch(), 0);
  ASSERT_TRUE(WaitFor([&] { return pq::test::ChildRunning(watcher, "slow.ps") > 0; }, 30));
  const pid_t worker = pq::test::ChildRunning(watcher, "slow.ps");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Stop(SIGKILL), -100 - SIGKILL);
  // The worker goes with the watcher; no PDF of it was put in Out/.
  ASSERT_TRUE(WaitFor([&] { return kill(worker, 0) != 0; }, 20));
  EXPECT_FALSE(Out().count("slow.pdf"));
  EXPECT_FALSE(In().count("slow.ps"));

  ASSERT_GT(Watch(), 0);
  ASSERT_TRUE(WaitFor([&] { return Out().count("slow.pdf") && Out().count("made.pdf"); }, 60))
      << ReadAll(world.Root() / "watch.err");
  EXPECT_EQ(Out(), (Names{"done.pdf", "done.ps", "made.pdf", "made.ps", "slow.pdf", "slow.ps"}));
  EXPECT_EQ(ReadAll(folder / "Out" / "done.pdf"), "committed") << "converted twice";
  EXPECT_TRUE(pq::test::QpdfCheckPasses(folder / "Out" / "made.pdf"));
  EXPECT_TRUE(pq::test::QpdfCheckPasses(folder / "Out" / "slow.pdf"));
  EXPECT_TRUE(In().empty());
  EXPECT_TRUE(Work().empty());
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
