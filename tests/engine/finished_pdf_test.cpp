// SPDX-License-Identifier: AGPL-3.0-or-later
// The check a finished PDF passes before it replaces an older one: files cut
// short at any point fail it, complete ones (table or stream cross-references,
// trailing blanks) pass, and only a file's end is read.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "engine/FinishedPdf.h"
#include "platform/WrittenFile.h"
#include "tests/TempFolder.h"

namespace {

// Puts given bytes into a fresh file and lends its open descriptor to the checks, which work on
// descriptors and not on names. The destructor closes the descriptor before the folder member
// goes. Most texts are cut or stretched from kTable, kStream and kBody, small PDFs whose startxref
// numbers are computed. The last test also changes the process's file size limit and signal
// handling, and puts both back before it judges.
class FileWith {
 public:
  explicit FileWith(const std::string& text) {
    name_ = (dir_.Path() / "f.pdf").string();
    fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A failed open shows up here as well, since write then returns -1. ASSERT_EQ would not
    // compile in a constructor.
    EXPECT_EQ(static_cast<ssize_t>(text.size()), ::write(fd_, text.data(), text.size()));
  }
  ~FileWith() { ::close(fd_); }
  int Fd() const { return fd_; }

 private:
  pq::test::TTempFolder dir_;
  std::string name_;
  int fd_ = -1;
};

const std::string kBody = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
// The number after startxref is the length of kBody, 45, which is exactly where "xref" begins; the
// object entry's 9 is the length of the "%PDF-1.4" line.
const std::string kTable = kBody + "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \n" +
                           "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" +
                           std::to_string(kBody.size()) + "\n%%EOF\n";
const std::string kStream = kBody + "2 0 obj\n<< /Type /XRef >>\nstream\nendstream\nendobj\n" +
                            "startxref\n" + std::to_string(kBody.size()) + "\r\n%%EOF\r\n";

// In the last row 20 bytes are zeroed, one more than the 19 of "startxref", "45" and "%%EOF" with
// their line ends, so no trace of the end remains.
TEST(FinishedPdf, CompleteFilesPassAndFilesCutShortFail) {
  const struct {
    const char* what;
    std::string text;
    bool complete;
  } cases[] = {
      {"a cross-reference table", kTable, true},
      {"a cross-reference stream, CR LF line ends", kStream, true},
      {"trailing blanks after %%EOF", kTable + "\n\n  ", true},
      {"a pad of zero bytes after %%EOF", kTable + std::string(100, '\0'), true},
      {"empty", "", false},
      {"cut inside %%EOF", kTable.substr(0, kTable.size() - 3), false},
      {"cut before startxref", kTable.substr(0, kTable.find("startxref")), false},
      {"cut in the middle", kTable.substr(0, kTable.size() / 2), false},
      {"only the body", kBody, false},
      {"startxref past the end", kBody + "startxref\n99999\n%%EOF\n", false},
      {"startxref at no cross-reference", kBody + "startxref\n3\n%%EOF\n", false},
      {"startxref without its number", kBody + "startxref\n%%EOF\n", false},
      {"a tail of zero bytes where the end was (a crash of the file system)",
       kTable.substr(0, kTable.size() - 20) + std::string(20, '\0'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileWith file(c.text);
    // An empty string means complete; otherwise it holds the reason, printed when the verdict is
    // unexpected.
    EXPECT_EQ(c.complete, pq::FinishedPdfProblem(file.Fd()).empty())
        << pq::FinishedPdfProblem(file.Fd());
  }
}

TEST(FinishedPdf, ALargeFileIsJudgedByItsEnd) {
  // A megabyte of page content before a complete end: passes.
  std::string big = "%PDF-1.4\n" + std::string(1 << 20, 'x') + "\n";
  const std::string tail = "1 0 obj\n<<>>\nendobj\nxref\n0 1\n0000000000 65535 f \ntrailer\n<<>>\n";
  // "xref" stands 20 bytes into the tail, so startxref names 1048586 + 20 = 1048606.
  const std::size_t at = big.size();
  big += tail + "startxref\n" + std::to_string(at + tail.find("xref")) + "\n%%EOF\n";
  FileWith file(big);
  EXPECT_EQ("", pq::FinishedPdfProblem(file.Fd()));
}

TEST(WrittenFile, AFileSizeLimitIsTheReasonAWriteFails) {
  FileWith file(kTable);
  EXPECT_EQ(0, pq::platform::SyncFile(file.Fd()));
  EXPECT_EQ(0, pq::platform::WriteProblem(file.Fd()));
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
  // write return EFBIG instead.
  pq::platform::IgnoreFileSizeSignal();
  rlimit small = old;
  // The file itself still fits, with ten bytes to spare, so only growth can meet the limit.
  small.rlim_cur = kTable.size() + 10;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Kept in a variable so that the limit is lifted before an expectation prints anything.
  const int err = pq::platform::WriteProblem(file.Fd());
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(EFBIG, err);
  // The probe leaves the file as it was.
  EXPECT_EQ("", pq::FinishedPdfProblem(file.Fd()));
  EXPECT_EQ(static_cast<off_t>(kTable.size()), ::lseek(file.Fd(), 0, SEEK_END));
}

}  // namespace
