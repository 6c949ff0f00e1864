// SPDX-License-Identifier: AGPL-3.0-or-later
// A print server that refuses to add printers (a user without the rights): the
// first start goes on, and says in one line why the printer is missing.
#include "install/Components.h"
#include "tests/install/FirstRunSupport.h"

namespace pq {
namespace {

using namespace pq::test;

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new FirstRunEnvironment(false));

TEST(FirstRunWithoutRights, GoesOnAndSaysWhyThePrinterIsMissing) {
  const RunResult r = Pelquin();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PrinterLines(r.err),
            std::vector<std::string>{
                "pelquin: the printer \"Pelquin Writer\" could not be installed: Forbidden"})
      << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 0);
  EXPECT_TRUE(std::filesystem::exists(DesktopEntry()));
  EXPECT_NE(ReadAll(SettingsFile()).find("Version=3.02"), std::string::npos);

  // The uninstaller is refused the same way and still ends normally.
  EXPECT_EQ(PqRemove({"256"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry()));
}

}  // namespace
}  // namespace pq
