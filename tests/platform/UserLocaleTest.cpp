// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/UserLocale.h"

// glibc's newlocale keeps the LOCPATH list it splits (argz) without freeing it; only
// this test sets LOCPATH.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace pq::platform {
namespace {

namespace fs = std::filesystem;

// The separator comes from the environment's locale even while the process runs in "C".
TEST(UserLocale, DecimalSeparatorFollowsEnvironment) {
  const fs::path dir = fs::temp_directory_path() / ("pq-locale-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cmd =
      "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 || !fs::exists(dir / "de_DE.UTF-8")) {
    fs::remove_all(dir);
    GTEST_SKIP() << "cannot build a German locale with localedef here";
  }
  ::setenv("LOCPATH", dir.c_str(), 1);
  ::unsetenv("LC_ALL");
  ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  EXPECT_EQ(UserDecimalSeparator(), ',');
  ::setenv("LC_NUMERIC", "C", 1);
  EXPECT_EQ(UserDecimalSeparator(), '.');
  ::setenv("LC_NUMERIC", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(UserDecimalSeparator(), '.');
  ::unsetenv("LC_NUMERIC");
  ::unsetenv("LOCPATH");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pq::platform
