// SPDX-License-Identifier: AGPL-3.0-or-later
// A print job's files: the name a title gives, the output folder, putting the
// PDF there without replacing or leaving anything, and the print log.
#include "backend/JobFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DesktopNotice.h"
#include "tests/AsOtherUser.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq::backend {
namespace {

namespace fs = std::filesystem;

// The rows also fix the order of the steps. Leading dots turn into underscores before an extension
// is taken off, so ".pdf" gives "_pdf" and not an empty name. In "../../.bashrc" only the first
// two dots are leading; the later ones stay and each slash becomes one underscore.
TEST(PdfNameForTitle, MakesEveryTitleOneSafeFileName) {
  struct Case {
    std::string Title, Name;
  };
  // A valid control character gives one underscore however many bytes it has, so the two bytes of
  // the C1 control give one. Bytes that are no valid UTF-8 give one each, so the three bytes of
  // the surrogate give three. Outer spaces are trimmed, but newlines are replaced, not trimmed.
  const Case cases[] = {
      {"Quarterly report", "Quarterly report"},
      {"  Quarterly report  ", "Quarterly report"},
      {"../../.bashrc", "___.._.bashrc"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {".hidden", "_hidden"},
      {"..", "__"},
      {"\n\n\n", "___"},
      {"line 1\r\nline 2\t!", "line 1__line 2_!"},
      {"\x7f\xc2\x85", "__"},  // DEL and a C1 control
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84"},
      {"bad\xff\xfe end", "bad__ end"},  // no UTF-8
      {"\xc0\xaf", "__"},                // an overlong "/"
      {"\xed\xa0\x80x", "___x"},         // a surrogate
      {"\xe2\x82", "__"},                // a cut sequence
      {"Report.pdf", "Report"},
      {"slides.PS", "slides"},
      {"archive.tar", "archive.tar"},
      {"Print Test.odt", "Print Test"},
      {"Budget 2027.XLSX", "Budget 2027"},
      {"notes.txt", "notes"},
      {"photo.jpeg", "photo"},
      {"report.odt.pdf", "report.odt"},  // one extension goes
      {"version 1.2", "version 1.2"},
      {"Mozilla Firefox", "Mozilla Firefox"},
      {".pdf", "_pdf"},
      {"", "Print job"},
      {"   ", "Print job"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfNameForTitle(c.Title), c.Name) << c.Title;
}

TEST(PdfNameForTitle, CutsLongTitlesAtACharacterBoundary) {
  std::string accents;
  for (int i = 0; i < 2000; ++i) accents += "\xc3\xa9";  // 4,000 bytes
  // The characters are two bytes each, so a plain cut at kMaxNameBytes ends between two of them
  // only while that constant is even.
  EXPECT_EQ(PdfNameForTitle(accents), accents.substr(0, kMaxNameBytes));
  // The cut would fall inside the last character: it goes whole.
  const std::string odd = std::string(kMaxNameBytes - 1, 'a') + "\xc3\xa9" + "tail";
  // The accent starts on the last byte allowed and would end one past it. The name is therefore
  // one byte short of the limit, and nothing of "tail" moves up into the gap.
  EXPECT_EQ(PdfNameForTitle(odd), std::string(kMaxNameBytes - 1, 'a'));
  EXPECT_EQ(PdfNameForTitle(std::string(4000, '/')), std::string(kMaxNameBytes, '_'));
}

TEST(JobFiles, NumbersNamesAndFindsTheOutputFolder) {
  EXPECT_EQ(NumberedPdfName("Report", 1), "Report.pdf");
  EXPECT_EQ(NumberedPdfName("Report", 2), "Report (2).pdf");
  EXPECT_EQ(OutputFolderFor("", "/home/ann"), "/home/ann/PDF");
  EXPECT_EQ(OutputFolderFor("~", "/home/ann"), "/home/ann");
  EXPECT_EQ(OutputFolderFor("~/Documents/Printed", "/home/ann"), "/home/ann/Documents/Printed");
  EXPECT_EQ(OutputFolderFor("/srv/pdf", "/home/ann"), "/srv/pdf");
  EXPECT_EQ(OutputFolderFor("Printed", "/home/ann"), "/home/ann/Printed");
  // A bad byte becomes U+FFFD here, the three bytes ef bf bd, unlike the underscore that
  // PdfNameForTitle puts in a file name.
  EXPECT_EQ(ValidUtf8("ok \xff\xc3\xa9"), "ok \xef\xbf\xbd\xc3\xa9");
  EXPECT_EQ(pq::platform::ShownPath("/home/ann/PDF/a.pdf", "/home/ann"), "~/PDF/a.pdf");
  // /home/annex begins with the same characters as /home/ann, so the home may be shortened to "~"
  // only where a whole path component ends.
  EXPECT_EQ(pq::platform::ShownPath("/home/annex/a.pdf", "/home/ann"), "/home/annex/a.pdf");
  EXPECT_EQ(PrintLogPath("/home/ann", nullptr), "/home/ann/.local/state/pelquin/print.log");
  EXPECT_EQ(PrintLogPath("/home/ann", "/var/state"), "/var/state/pelquin/print.log");
  // A relative state folder counts as none, so the log goes under the home, as with nullptr.
  EXPECT_EQ(PrintLogPath("/home/ann", "relative"), "/home/ann/.local/state/pelquin/print.log");
}

// GoogleTest builds a new fixture for each test, so each starts with its own temporary folder and
// no job.pdf.
class PlacePdfTest : public ::testing::Test {
 protected:
  test::TTempFolder Temp{"pqjobfiles"};
  fs::path Source() {
    const fs::path p = Temp.Path() / "job.pdf";
    // Writing only when the file is absent lets a test put its own job.pdf there first, and gives
    // a later call a source whether or not the earlier one left it. The temporary stream closes at
    // the end of the statement, so the text is on file before the path is returned.
    if (!fs::exists(p)) std::ofstream(p) << "%PDF-1.7 the finished PDF\n";
    return p;
  }
  // The iterator skips only "." and "..", so a hidden leftover counts as an entry too.
  static std::size_t Entries(const fs::path& Folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Folder)) ++n;
    return n;
  }
};

TEST_F(PlacePdfTest, MakesTheFolderPrivateAndNeverReplacesAFile) {
  // Neither "home" nor "PDF" exists yet, so both levels must be made, and both with mode 0700.
  const fs::path out = Temp.Path() / "home" / "PDF";
  const TPlaced first = PlacePdf(Source(), out.string(), "Report", ::geteuid());
  ASSERT_EQ(first.Error, "");
  EXPECT_EQ(first.Path, (out / "Report.pdf").string());
  EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(Temp.Path() / "home").permissions(), fs::perms::owner_all);
  EXPECT_EQ(test::ReadAll(out / "Report.pdf"), "%PDF-1.7 the finished PDF\n");

  // This takes the next free number from outside PlacePdf. The second call then finds "Report.pdf"
  // and "Report (2).pdf" in use and must go on to 3.
  std::ofstream(out / "Report (2).pdf") << "someone else's";
  const TPlaced third = PlacePdf(Source(), out.string(), "Report", ::geteuid());
  EXPECT_EQ(third.Path, (out / "Report (3).pdf").string()) << third.Error;
  EXPECT_EQ(test::ReadAll(out / "Report (2).pdf"), "someone else's");
  EXPECT_EQ(Entries(out), 3u) << "no hidden file stays";
}

// The folder of another user, reached by name or through a link, is refused,
// also where the caller could write into it.
TEST_F(PlacePdfTest, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a folder of another user";
  const fs::path theirs = Temp.Path() / "theirs";
  fs::create_directories(theirs);
  // Without this change of owner the folder would be root's own and the refusal below would prove
  // nothing. Root can write into it whatever its mode, so the refusal has to come from comparing
  // owners.
  ASSERT_EQ(::chown(theirs.c_str(), test::kNobody, test::kNobody), 0);
  fs::create_directory_symlink(theirs, Temp.Path() / "link");
  for (const fs::path& folder : {theirs, Temp.Path() / "link"}) {
    const TPlaced r = PlacePdf(Source(), folder.string(), "Report", 0);
    EXPECT_EQ(r.Path, "");
    EXPECT_NE(r.Error.find("belongs to another user"), std::string::npos) << r.Error;
  }
  EXPECT_EQ(Entries(theirs), 0u);
}

// An output folder that is a file or a FIFO is refused for good, named as what it is.
TEST_F(PlacePdfTest, AFileOrFifoInPlaceOfTheFolderIsNotAFolder) {
  const fs::path file = Temp.Path() / "file", fifo = Temp.Path() / "fifo";
  std::ofstream(file) << "text";
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so a folder check
  // that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The first two paths exist and are the wrong kind. The third lies below a regular file, so
  // making it fails with ENOTDIR, hence its different message.
  for (const fs::path& folder : {file, fifo, file / "PDF"}) {
    // The message must come from the failure itself: a stale EPERM read by mistake would show as
    // "Operation not permitted".
    errno = EPERM;  // what an earlier call left
    const TPlaced r = PlacePdf(Source(), folder.string(), "Report", ::geteuid());
    EXPECT_EQ(r.Path, "");
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Error, "the output folder " + folder.string() +
                           (folder == file / "PDF" ? " cannot be made: Not a directory"
                                                   : " is not a folder"));
  }
  EXPECT_EQ(test::ReadAll(file), "text");
}

// A folder the user may not write and a disk that fills up (a file size limit
// stands for it) give their reason, and nothing stays in the folder.
TEST_F(PlacePdfTest, AFailedWriteLeavesNothing) {
  if (const std::string why = test::WhyOrdinaryUserCannotRunTheBuild(); !why.empty())
    GTEST_SKIP() << why;
  const fs::path mine = Temp.Path() / "mine";
  fs::create_directories(mine);
  {
    // Written before Source() is first called, which then leaves it alone. Its 256 KiB exceed the
    // 64 KiB limit set below, and the block closes the stream so that the whole size is there to
    // copy.
    std::ofstream big(Temp.Path() / "job.pdf");
    big << std::string(256 * 1024, 'x');
  }
  ::chmod(Temp.Path().c_str(), 0755);
  ::chmod((Temp.Path() / "job.pdf").c_str(), 0644);
  // The folder must belong to the user, or the owner check would refuse it before the write
  // failures tested here could happen.
  ASSERT_EQ(::chown(mine.c_str(), test::OrdinaryUid(), test::OrdinaryUid()), 0);

  ::chmod(mine.c_str(), 0500);
  // With mode 0500 the owner can list and enter the folder but not create a file in it. The lambda
  // sums up its checks as 0 or 1 for the expectation that follows.
  const int readOnly = test::RunAsOrdinaryUser([&] {
    const TPlaced r = PlacePdf(Source(), mine.string(), "Report", test::OrdinaryUid());
    return r.Path.empty() && r.Error.find("Permission denied") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(readOnly, 0);

  ::chmod(mine.c_str(), 0700);
  const int full = test::RunAsOrdinaryUser([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Going over this limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG, "File too large", after up to 64 KiB are written, so
    // there can be a partial file to remove.
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const TPlaced r = PlacePdf(Source(), mine.string(), "Report", test::OrdinaryUid());
    return r.Path.empty() && r.Error.find("File too large") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(full, 0);
  EXPECT_EQ(Entries(mine), 0u);
}

TEST_F(PlacePdfTest, AppendsOneLinePerJobToTheLog) {
  // The log's folders do not exist yet in the temporary home, so the first append has to make
  // them.
  const std::string log = PrintLogPath(Temp.Path().string(), nullptr);
  ASSERT_TRUE(AppendLogLine(log, "job 1: PDF saved"));
  // The newline inside the message must become a space, or this job would take two lines and the
  // count below would be 3.
  ASSERT_TRUE(AppendLogLine(log, "job 2: no PDF made: a\nb"));
  const std::string text = test::ReadAll(log);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  // The search starts at the "Z" just before the message, so what precedes it on the line is not
  // compared.
  EXPECT_NE(text.find("Z job 2: no PDF made: a b\n"), std::string::npos) << text;
  EXPECT_EQ(fs::status(log).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace pq::backend
