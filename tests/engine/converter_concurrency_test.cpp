// SPDX-License-Identifier: AGPL-3.0-or-later
// Eight conversions of one input to one PDF at the same time, ten times over: a run
// that reports success has put a complete PDF in place, and no run removes another's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "tests/engine/ProbeRun.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// Gives -1 when the command did not exit by itself, for example ended by a signal, so such an end
// cannot pass for status 0.
int Shell(const std::string& cmd) {
  const int st = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class EightAtOnce : public ::testing::Test {
 protected:
  // The probes are child processes and inherit TMPDIR, which is how their temporary files land in
  // the folder that is checked for leftovers.
  void SetUp() override {
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    WriteAll(work_ / "doc.ps",
             "%!PS\n1 1 20 { pop 0 1 400 { dup 72 add 72 moveto 72 add 700 lineto } for stroke "
             "showpage } for\n");
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }

  // Starts eight runs, returns their exit statuses and standard error texts.
  std::vector<std::pair<int, std::string>> RunEight(bool replace) {
    // All eight are started before the first wait. Waiting inside the start loop would run them
    // one after another and nothing would compete for doc.pdf.
    std::vector<pid_t> pids;
    for (int i = 0; i < 8; ++i) {
      std::vector<std::string> args = {(work_ / "doc.ps").string(), (work_ / "doc.pdf").string()};
      if (replace) args.emplace_back("replace");
      pids.push_back(test::StartProbe(args, work_ / ("err" + std::to_string(i))));
    }
    std::vector<std::pair<int, std::string>> results;
    for (int i = 0; i < 8; ++i) {
      const int status = test::WaitProbe(pids[static_cast<size_t>(i)]);
      // Read after the wait, when the run has written all its text. Each run has a file of its
      // own, err0 to err7.
      results.emplace_back(status, ReadAll(work_ / ("err" + std::to_string(i))));
    }
    return results;
  }

  void ExpectCompletePdfAndNothingElse() {
    EXPECT_EQ(0, Shell("qpdf --check '" + (work_ / "doc.pdf").string() + "'"));
    for (const auto& e : fs::directory_iterator(work_)) {
      const std::string n = e.path().filename().string();
      // A part file or renamed copy left beside the PDF fails here; only the input, the result and
      // the err files may stay.
      EXPECT_TRUE(n == "doc.ps" || n == "doc.pdf" || n.rfind("err", 0) == 0) << n;
    }
    EXPECT_TRUE(fs::is_empty(tmp_));
  }

  pq::test::TTempFolder tmpDir_{"pq eight tmp "}, workDir_{"pq eight work "};
  // Members are initialised in the order of declaration, so these paths must stand after the
  // folders they are taken from.
  const fs::path tmp_ = tmpDir_.Path(), work_ = workDir_.Path();
};

TEST_F(EightAtOnce, WithReplacingEveryRunSucceedsAndAPdfStays) {
  WriteAll(work_ / "doc.pdf", "older");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    for (const auto& [status, err] : RunEight(true)) EXPECT_EQ(0, status) << err;
    ExpectCompletePdfAndNothingElse();
  }
}

TEST_F(EightAtOnce, WithoutReplacingExactlyOneRunSucceeds) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // The PDF of the last round would make all eight runs refuse. In the first round there is
    // none, and remove then just returns false.
    fs::remove(work_ / "doc.pdf");
    int succeeded = 0;
    for (const auto& [status, err] : RunEight(false)) {
      if (status == 0) {
        ++succeeded;
      } else {
        EXPECT_EQ(1, status);
        // The probe prints LastError first, so the refusal must stand at the very start of the
        // text.
        EXPECT_EQ(0u, err.find("The PDF-file " + (work_ / "doc.pdf").string() + " already exists"))
            << err.substr(0, 400);
      }
    }
    EXPECT_EQ(1, succeeded);
    ExpectCompletePdfAndNothingElse();
  }
}

}  // namespace
}  // namespace pq
