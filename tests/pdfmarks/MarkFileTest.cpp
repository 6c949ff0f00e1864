// SPDX-License-Identifier: AGPL-3.0-or-later
// Writing mark blocks into PostScript files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "TestFiles.h"
#include "pdfmarks/MarkBlock.h"

namespace pq {
namespace {

using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;

// Makes a file or folder unchangeable: its write bits go, and where that does
// not bind (superuser) the file system's immutable flag is set. False when
// neither holds.
class Protect {
 public:
  explicit Protect(const std::filesystem::path& p) : path_(p) {
    // Mode 0555 keeps reading and folder listing possible, so only changes are blocked.
    chmod(path_.c_str(), 0555);
    // The superuser passes this check whatever the mode bits say, and only then is the immutable
    // flag tried. Returning here leaves immutable_ false, so the destructor just resets the mode.
    if (access(path_.c_str(), W_OK) != 0) {
      held_ = true;
      return;
    }
    int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // The flags are read first and one bit is added, so the other attributes of the file
      // survive.
      flags |= FS_IMMUTABLE_FL;
      // Both members follow the result of the call: a file system that refuses the flag leaves
      // Held() false, and the tests then skip.
      immutable_ = held_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
  }
  // The immutable flag has to come off before the chmod, because the mode of an immutable file
  // cannot be changed. The mode ends as 0755, not as whatever it was before.
  ~Protect() {
    if (immutable_) {
      int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    chmod(path_.c_str(), 0755);
  }
  bool Held() const { return held_; }

 private:
  std::filesystem::path path_;
  bool held_ = false;
  bool immutable_ = false;
};

// Lines are given without line ends; the expected files show CR LF after each one.
TMarkBlock Block(std::initializer_list<const char*> lines) {
  TMarkBlock b;
  for (const char* l : lines) b.Add(l);
  return b;
}

// Image data, a NUL byte, lone LF and CR line ends, no final line break.
const char kBinaryBytes[] =
    "%!PS\nline\rimage\0\xFF\xFE\x80\r\n\n\x1A"
    "end";
// The length is explicit because the data contains a NUL, at which a plain conversion would stop.
// Subtracting 1 drops the terminator the compiler adds.
const std::string kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);

TEST(PrependMarks, KeepsEveryOriginalByteAfterTheBlock) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, kBinary);
  PrependMarks(ps, Block({"[ /Title (A) /OUT pdfmark", "second"}));
  EXPECT_EQ(ReadAll(ps), "[ /Title (A) /OUT pdfmark\r\nsecond\r\n" + kBinary);
  // One entry in the folder means no temporary file was left beside the document.
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AppendMarks, StartsOnANewLineWhenTheFileLacksAFinalBreak) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, kBinary);
  AppendMarks(ps, Block({"/DOCINFO pdfmark"}));
  // The data ends in "end", without a break, so CR LF is added first; otherwise the mark would run
  // on from the last line.
  EXPECT_EQ(ReadAll(ps), kBinary + "\r\n/DOCINFO pdfmark\r\n");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AppendMarks, NoExtraBreakAfterCrOrLfOrInAnEmptyFile) {
  // A lone CR or LF already counts as a line end, and an empty file has no line to finish, so the
  // block follows directly in all four cases.
  for (std::string content :
       {std::string("x\n"), std::string("x\r"), std::string("x\r\n"), std::string()}) {
    ScratchDir dir;
    const std::string ps = dir.File("doc.ps");
    WriteAll(ps, content);
    AppendMarks(ps, Block({"a", "b"}));
    EXPECT_EQ(ReadAll(ps), content + "a\r\nb\r\n");
  }
}

TEST(MarkFiles, LargeFileStreamsThroughUnchanged) {
  ScratchDir dir;
  const std::string ps = dir.File("big.ps");
  // The 7 bytes over 3 MiB leave an incomplete last piece for any copy buffer whose size is a
  // larger power of two.
  std::string content(3 * (1 << 20) + 7, '\0');
  // The pattern repeats every 251 bytes, so pieces of a power-of-two size that were swapped or
  // repeated would not match. The last byte works out to 107, not a line break, hence the CR LF
  // expected before "back".
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
  WriteAll(ps, content);
  PrependMarks(ps, Block({"front"}));
  AppendMarks(ps, Block({"back"}));
  const std::string result = ReadAll(ps);
  const std::string expected = "front\r\n" + content + "\r\nback\r\n";
  ASSERT_EQ(result.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
  EXPECT_TRUE(result == expected);
}

TEST(MarkFiles, MissingFileRaisesAndCreatesNothing) {
  ScratchDir dir;
  const std::string ps = dir.File("missing.ps");
  EXPECT_THROW(PrependMarks(ps, Block({"x"})), PdfMarkError);
  EXPECT_THROW(AppendMarks(ps, Block({"x"})), PdfMarkError);
  // Appending must not create the file it was asked to extend.
  EXPECT_EQ(dir.Count(), 0u);
}

TEST(MarkFiles, ReadOnlyFileRaisesAndStaysAsItWas) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "content");
  {
    // The guard lives in an inner block so that the protection is lifted before the file and
    // folder are checked.
    Protect guard(ps);
    if (!guard.Held()) GTEST_SKIP() << "the file cannot be made read-only here";
    EXPECT_THROW(PrependMarks(ps, Block({"x"})), PdfMarkError);
    EXPECT_THROW(AppendMarks(ps, Block({"x"})), PdfMarkError);
  }
  EXPECT_EQ(ReadAll(ps), "content");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(MarkFiles, FolderWithoutRoomForTheTemporaryFileRaises) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "content");
  // The file itself is writable but no new file may be made beside it.
  {
    // Only the folder is protected. Both functions must fail here, as they need a new file beside
    // the document even when appending.
    Protect guard(dir.Path());
    if (!guard.Held()) GTEST_SKIP() << "the folder cannot be made read-only here";
    EXPECT_THROW(PrependMarks(ps, Block({"x"})), PdfMarkError);
    EXPECT_THROW(AppendMarks(ps, Block({"x"})), PdfMarkError);
  }
  EXPECT_EQ(ReadAll(ps), "content");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(MarkFiles, WriteFailingHalfwayRaisesAndKeepsTheOriginal) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  // 2 MiB is twice the limit set below, so copying the content has to cross it.
  const std::string content(2 << 20, 'p');
  WriteAll(ps, content);
  // A file size limit makes the temporary file's writes fail part way, as a
  // full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
  // without privileges.
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // These are EXPECT checks, so a failure does not leave the test before the limit is restored.
  // The limit holds for the whole process and would otherwise hit later tests.
  EXPECT_THROW(PrependMarks(ps, Block({"x"})), PdfMarkError);
  EXPECT_THROW(AppendMarks(ps, Block({"x"})), PdfMarkError);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_TRUE(ReadAll(ps) == content);
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(MarkFiles, DirectoryInsteadOfFileRaises) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "sub.ps");
  EXPECT_THROW(PrependMarks(dir.File("sub.ps"), Block({"x"})), PdfMarkError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "sub.ps"));
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(MarkFiles, PermissionsAndSymbolicLinksAreKept) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  const std::string link = dir.File("link.ps");
  WriteAll(ps, "body");
  ASSERT_EQ(chmod(ps.c_str(), 0640), 0);
  // The link target is relative and resolves against the folder of the link, where doc.ps lies.
  std::filesystem::create_symlink("doc.ps", link);
  PrependMarks(link, Block({"front"}));
  AppendMarks(link, Block({"back"}));
  // Renaming a finished copy onto the link's own path would replace the link with a regular file,
  // so the target has to be the one rewritten.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(ps), "front\r\nbody\r\nback\r\n");
  struct stat st {};
  ASSERT_EQ(stat(ps.c_str(), &st), 0);
  // The mask strips the file type bits and leaves the permission bits for comparison with 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The two entries are doc.ps and link.ps, with no temporary file left over.
  EXPECT_EQ(dir.Count(), 2u);
}

TEST(MarkFiles, EmptyBlockLeavesTheFileAlone) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "no break");
  PrependMarks(ps, TMarkBlock());
  // The content has no final line break, so this also shows that an empty block does not add the
  // CR LF that a filled one would.
  AppendMarks(ps, TMarkBlock());
  EXPECT_EQ(ReadAll(ps), "no break");
}

}  // namespace
}  // namespace pq
