// SPDX-License-Identifier: AGPL-3.0-or-later
// Eight runs of the built pelquin on one input at once, ten times over: every run
// that reports success has made a complete PDF that is there afterwards, and none
// removes another's result.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using pq::test::TPelquinCase;

namespace {

TEST(PelquinConcurrency, EightRunsOnOneInput) {
  TPelquinCase world;
  world.FirstStart();
  world.Sample("pages.ps", world.work / "a.ps");
  pq::test::WriteAll(world.work / "a.pdf", "%PDF-1.4 older\n");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<pid_t> runs;
    for (int i = 0; i < 8; ++i) runs.push_back(world.Start({"a.ps"}));
    int succeeded = 0;
    for (const pid_t pid : runs) {
      ASSERT_GT(pid, 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) ++succeeded;
    }
    // Nothing makes one of them fail: each puts a whole PDF in place.
    EXPECT_EQ(succeeded, 8);
    EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / "a.pdf"));
    EXPECT_EQ(TPelquinCase::Names(world.work), (std::set<std::string>{"a.pdf", "a.ps"}));
    EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
  }
}

}  // namespace
