// SPDX-License-Identifier: AGPL-3.0-or-later
// A conversion whose PDF does not fit: on a full file system (a small tmpfs the
// test mounts) or past a file size limit, the run fails naming the file and the
// reason, the older PDF stays byte for byte and nothing partial is left, in a
// single run, with a job runner (--timeout) and in a batch.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using pq::test::QpdfCheckPasses;
using pq::test::ReadAll;
using pq::test::TPelquinCase;
using pq::test::WriteAll;

namespace {

// Four pages of noise, which pdfwrite cannot make small: about 1.7 MB of PDF.
const std::string kNoise =
    "%!PS\n1 1 4 { pop gsave 612 792 scale 1000 1000 8 [1000 0 0 1000 0 0]\n"
    "{ 1000 string dup length 1 sub 0 exch 1 exch { 1 index exch rand 255 and put } for }\n"
    "false 3 colorimage grestore showpage } for\n";

class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const char* size) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0,
                       (std::string("size=") + size + ",mode=0777").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    disk_.emplace(c_.work / "full", "1m");
    ASSERT_TRUE(disk_->Mounted());
    c_.FirstStart();
  }

  // An older PDF for each name (a real one, made by a run that fits), then the
  // noise put in place of its PostScript.
  void OlderPdfs(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      c_.Sample("hello.ps", dir_ / (n + ".ps"));
      const auto r = c_.Run({(dir_ / (n + ".ps")).string()});
      ASSERT_EQ(0, r.status) << r.err;
      older_[n] = ReadAll(dir_ / (n + ".pdf"));
      ASSERT_TRUE(QpdfCheckPasses(dir_ / (n + ".pdf")));
      WriteAll(dir_ / (n + ".ps"), kNoise);
    }
  }

  // Reason: what follows the file's name. Runs side by side free their room as
  // they fail, so a batch's later failures may find the disk no longer full.
  void ExpectOlderPdfsKept(const pq::test::TRunResult& r, const std::string& reason) {
    EXPECT_EQ(1, r.status) << r.err;
    for (const auto& [n, pdf] : older_) {
      SCOPED_TRACE(n);
      EXPECT_NE(std::string::npos, r.err.find("Could not write the PDF-file " +
                                              (dir_ / (n + ".pdf")).string() + ": " + reason))
          << r.err;
      EXPECT_NE(std::string::npos,
                r.err.find("no PDF was made from " + (dir_ / (n + ".ps")).string()));
      EXPECT_EQ(pdf, ReadAll(dir_ / (n + ".pdf")));
    }
    // Nothing but the sources and their older PDFs.
    std::set<std::string> expected;
    for (const auto& [n, pdf] : older_) expected.insert({n + ".ps", n + ".pdf"});
    EXPECT_EQ(expected, TPelquinCase::Names(dir_));
  }

  TPelquinCase c_;
  fs::path dir_ = c_.work / "full";
  std::optional<SmallDisk> disk_;
  std::map<std::string, std::string> older_;
};

TEST_F(FullDisk, ASingleRunFailsAndKeepsTheOlderPdf) {
  OlderPdfs({"r3"});
  const std::string full = "No space left on device";
  ExpectOlderPdfsKept(c_.Run({(dir_ / "r3.ps").string()}), full);
  // The same through the job runner, in a process of its own.
  ExpectOlderPdfsKept(c_.Run({"--timeout", "60", (dir_ / "r3.ps").string()}), full);
}

TEST_F(FullDisk, ABatchNamesEveryFileThatDidNotFit) {
  OlderPdfs({"r1", "r2", "r3"});
  ExpectOlderPdfsKept(c_.Run({"--jobs", "3", (dir_ / "r1.ps").string(), (dir_ / "r2.ps").string(),
                              (dir_ / "r3.ps").string()}),
                      "");
}

TEST(FileSizeLimit, ARunPastTheLimitFailsAndKeepsTheOlderPdf) {
  TPelquinCase c;
  c.FirstStart();
  c.Sample("hello.ps", c.work / "a.ps");
  ASSERT_EQ(0, c.Run({"a.ps"}).status);
  const std::string older = ReadAll(c.work / "a.pdf");
  WriteAll(c.work / "a.ps", kNoise);
  c.launcher = {"/usr/bin/prlimit", "--fsize=600000", "--"};
  const auto r = c.Run({"a.ps"});
  EXPECT_EQ(1, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("no PDF was made from " + (c.work / "a.ps").string()))
      << r.err;
  EXPECT_EQ(older, ReadAll(c.work / "a.pdf"));
  EXPECT_EQ((std::set<std::string>{"a.ps", "a.pdf"}), TPelquinCase::Names(c.work));
  EXPECT_TRUE(fs::is_empty(c.tmp));
}

}  // namespace
