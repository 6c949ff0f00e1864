// SPDX-License-Identifier: AGPL-3.0-or-later
// A print server without the printer's backend (a build run from its tree):
// the first start adds no queue that would discard jobs, says so in one line,
// and takes away a discarding queue an earlier version left.
#include "install/Components.h"
#include "tests/install/FirstRunSupport.h"

namespace pq {
namespace {

using namespace pq::test;

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new FirstRunEnvironment(true, false));

TEST(FirstRunWithoutBackend, AddsNoQueueAndRemovesOneThatDiscardsJobs) {
  RunResult r = Pelquin();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PrinterLines(r.err),
            std::vector<std::string>{std::string("pelquin: ") + kPrinterNeedsBackendText})
      << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 0);

  ASSERT_EQ(AddDiscardingQueue(), 0);
  ASSERT_EQ(Listed("Pelquin Writer"), 1);
  std::filesystem::remove(SettingsFile());
  r = Pelquin();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PrinterLines(r.err),
            std::vector<std::string>{
                "pelquin: the printer \"Pelquin Writer\" was removed: it discarded every job, and "
                "the backend that makes its PDFs is not installed"})
      << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 0);
}

}  // namespace
}  // namespace pq
