// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/GhostscriptLocation.h"
#include "tests/support/MemoryRegistry.h"

namespace pq {
namespace {

using platform::MemoryRegistry;
using platform::RegRoot;

constexpr auto kHKCU = RegRoot::CurrentUser;
constexpr auto kHKLM = RegRoot::LocalMachine;
const std::string kAfpl = "\\Software\\AFPL Ghostscript";
const std::string kAladdin = "\\Software\\Aladdin Ghostscript";

// Adds version subkeys in the given order, each with "GS_DLL" naming the version.
void AddVersions(MemoryRegistry& reg, RegRoot root, const std::string& base,
                 const std::vector<std::string>& names) {
  // The path holds the version name, so a search result shows which subkey was chosen.
  for (const auto& n : names)
    reg.SetString(root, base + "\\" + n, "GS_DLL", "/gs/" + n + "/libgs.so");
}

struct ChoiceCase {
  std::vector<std::string> names;  // registry order
  VersionNumberFormat format;
  char userSep;
  std::string chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  for (const auto& n : c.names) *os << n << " ";
  *os << (c.format == VersionNumberFormat::DotOnly ? "dot" : "user") << " sep '" << c.userSep
      << "'";
}

class VersionChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VersionChoice, PicksFirstOfHighest) {
  const auto& c = GetParam();
  MemoryRegistry reg;
  AddVersions(reg, kHKCU, kAfpl, c.names);
  auto dll = SearchGhostscriptDll(reg, c.format, c.userSep);
  ASSERT_TRUE(dll.has_value());
  EXPECT_EQ(*dll, "/gs/" + c.chosen + "/libgs.so");
}

constexpr auto kDot = VersionNumberFormat::DotOnly;
constexpr auto kUser = VersionNumberFormat::UserThenBoth;

// Each row gives the names, the format, the separator and the expected winner. A later name wins
// only with a strictly higher number: "8.5" and "8.50" are both 8.5, so the first stays. "beta"
// counts 0 and thus beats "-2" but loses to "0.01"; "8.1.4" also counts 0, so "7" wins.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionChoice,
    ::testing::Values(ChoiceCase{{"8.14", "8.50"}, kDot, '.', "8.50"},
                      ChoiceCase{{"8.50", "8.14"}, kDot, '.', "8.50"},
                      ChoiceCase{{"8.14", "8.50"}, kUser, ',', "8.50"},
                      // Equal numbers: the earlier in the registry's order wins.
                      ChoiceCase{{"8.5", "8.50"}, kDot, '.', "8.5"},
                      ChoiceCase{{"8.50", "8.5"}, kDot, '.', "8.50"},
                      ChoiceCase{{"8.5", "8.50"}, kUser, ',', "8.5"},
                      // A name that is no number counts 0.
                      ChoiceCase{{"beta", "0", "-1"}, kDot, '.', "beta"},
                      ChoiceCase{{"beta", "0.01"}, kDot, '.', "0.01"},
                      ChoiceCase{{"8.14", "beta"}, kDot, '.', "8.14"},
                      ChoiceCase{{"-2", "beta"}, kDot, '.', "beta"},
                      ChoiceCase{{"10", "10.00"}, kDot, '.', "10"},
                      ChoiceCase{{"9.56", "10"}, kDot, '.', "10"},
                      // The converter reads "." only: "8,60" is no number there, 0.
                      ChoiceCase{{"8.14", "8,60"}, kDot, '.', "8.14"},
                      // The search window with a comma locale reads "8,60" first, "8.60" on retry.
                      ChoiceCase{{"8.14", "8,60"}, kUser, ',', "8,60"},
                      ChoiceCase{{"8,14", "8.60"}, kUser, ',', "8.60"},
                      ChoiceCase{{"8.14", "8,60"}, kUser, '.', "8,60"},
                      ChoiceCase{{"8.1.4", "7"}, kUser, '.', "7"}));

TEST(VersionNumber, ReadsNumbersAndCountsOthersAsZero) {
  EXPECT_DOUBLE_EQ(ReadVersionNumber("8.14", kDot, '.'), 8.14);
  EXPECT_DOUBLE_EQ(ReadVersionNumber(" 9 ", kDot, '.'), 9.0);
  EXPECT_DOUBLE_EQ(ReadVersionNumber("8,14", kDot, ','), 0.0);
  EXPECT_DOUBLE_EQ(ReadVersionNumber("8,14", kUser, ','), 8.14);
  EXPECT_DOUBLE_EQ(ReadVersionNumber("8,14", kUser, '.'), 8.14);
  EXPECT_DOUBLE_EQ(ReadVersionNumber("1e1", kDot, '.'), 10.0);
  EXPECT_DOUBLE_EQ(ReadVersionNumber("8.", kDot, '.'), 8.0);
  // strtod alone would accept "inf", "nan" and "0x10" and would stop after the 8.1 of "8.1.4". The
  // reader has to be stricter: the whole text must be a decimal number, with blanks allowed only
  // around it.
  for (const char* bad : {"", "abc", ".", "8.1.4", "inf", "nan", "0x10", "8 14", "1e", "v8"})
    EXPECT_DOUBLE_EQ(ReadVersionNumber(bad, kDot, '.'), 0.0) << bad;
}

// Keys are added from the last attempt to the first, so each new one must take over from the
// result before it. The order is AFPL under CurrentUser, then LocalMachine, then Aladdin in the
// same two roots. Numbers are compared only within one base key, which is why 1.0 beats 8.00 at
// the end.
TEST(Search, AttemptsRunInOrderAndStopAtFirstSuccess) {
  MemoryRegistry reg;
  AddVersions(reg, kHKLM, kAladdin, {"7.04"});
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/gs/7.04/libgs.so");  // fourth attempt
  EXPECT_EQ(SearchGhostscriptDll(reg, kUser, ','), "/gs/7.04/libgs.so");
  AddVersions(reg, kHKCU, kAladdin, {"7.05"});
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/gs/7.05/libgs.so");  // third
  AddVersions(reg, kHKLM, kAfpl, {"8.00"});
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/gs/8.00/libgs.so");  // second
  AddVersions(reg, kHKCU, kAfpl, {"1.0"});
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/gs/1.0/libgs.so");  // first, though older
}

// A base key that exists but has no versions counts as a failed attempt, so the search goes on to
// LocalMachine.
TEST(Search, BaseKeyWithoutSubkeysFallsThrough) {
  MemoryRegistry reg;
  reg.AddKey(kHKCU, kAfpl);
  AddVersions(reg, kHKLM, kAfpl, {"8.54"});
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/gs/8.54/libgs.so");
}

// Unlike an empty base key, one with a version commits the search to it. All three variants must
// give no result, although 8.14 and 7.00 further on have usable values.
TEST(Search, VersionKeyWithoutUsableGsDllFailsWithoutTryingLaterKeys) {
  for (int variant = 0; variant < 3; ++variant) {
    MemoryRegistry reg;
    const std::string key = kAfpl + "\\8.50";
    if (variant == 0) reg.AddKey(kHKCU, key);                    // missing
    if (variant == 1) reg.SetString(kHKCU, key, "GS_DLL", "");   // empty
    if (variant == 2) reg.SetInteger(kHKCU, key, "GS_DLL", 42);  // wrong type
    AddVersions(reg, kHKLM, kAfpl, {"8.14"});
    AddVersions(reg, kHKLM, kAladdin, {"7.00"});
    EXPECT_FALSE(SearchGhostscriptDll(reg, kDot, '.').has_value()) << variant;
    EXPECT_FALSE(SearchGhostscriptDll(reg, kUser, '.').has_value()) << variant;
  }
}

TEST(Search, EmptyRegistryFails) {
  MemoryRegistry reg;
  EXPECT_FALSE(SearchGhostscriptDll(reg, kDot, '.').has_value());
}

// The key also lacks the leading backslash that the search constants above carry, and must be
// found all the same.
TEST(Search, KeyNamesMatchWithoutRegardToCase) {
  MemoryRegistry reg;
  reg.SetString(kHKLM, "software\\afpl ghostscript\\9.0", "gs_dll", "/x/libgs.so.9");
  EXPECT_EQ(SearchGhostscriptDll(reg, kDot, '.'), "/x/libgs.so.9");
}

class CheckFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pq-check-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Both callbacks raise the same counter, so 0 shows that neither ran. A one-byte file is enough,
// because the check does not load the library.
TEST_F(CheckFolder, LibraryInFolderMeansFoundWithoutRegistryOrDialog) {
  std::ofstream(dir_ / kGhostscriptCheckFile) << "x";
  MemoryRegistry reg;
  std::string folder = dir_.string() + "/";
  int shown = 0;
  EXPECT_TRUE(CheckGhostscriptFolder(
      folder, reg, '.', [&] { ++shown; }, [&] { ++shown; }));
  EXPECT_EQ(folder, dir_.string() + "/");
  EXPECT_EQ(reg.OpenCount(), 0);
  EXPECT_EQ(shown, 0);
}

TEST_F(CheckFolder, SearchesWhenLibraryMissingAndSetsFolderWithOneSlash) {
  MemoryRegistry reg;
  // The doubled slashes test the cut: the run before the file name shrinks to one slash, while the
  // one inside the path stays, giving "/opt/gs//lib/".
  reg.SetString(kHKLM, kAfpl + "\\10", "GS_DLL", "/opt/gs//lib//libgs.so.10");
  std::string folder = dir_.string() + "/";  // no library here
  std::vector<std::string> events;
  EXPECT_TRUE(CheckGhostscriptFolder(
      folder, reg, '.',
      [&] {
        events.push_back("start");
        // folder is captured by reference, so this sees its value at the moment of the call.
        EXPECT_EQ(folder, "");  // emptied before the search
      },
      [&] { events.push_back("end"); }));
  EXPECT_EQ(folder, "/opt/gs//lib/");
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
}

// The end callback runs after a failed search too, here even with no start callback given.
TEST_F(CheckFolder, FailedSearchLeavesFolderEmpty) {
  MemoryRegistry reg;
  std::string folder = "/nowhere/";
  int ended = 0;
  EXPECT_FALSE(CheckGhostscriptFolder(folder, reg, '.', {}, [&] { ++ended; }));
  EXPECT_EQ(folder, "");
  EXPECT_EQ(ended, 1);
}

// An empty folder joined with the file name would be a relative path and would hit the library in
// the working directory. The empty case must therefore go to the registry, which OpenCount shows.
TEST_F(CheckFolder, EmptyFolderSearchesEvenWhenWorkingDirectoryHoldsLibrary) {
  std::ofstream(dir_ / kGhostscriptCheckFile) << "x";
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  MemoryRegistry reg;
  std::string folder;
  bool found = CheckGhostscriptFolder(folder, reg, '.');
  // Restored before the checks and before TearDown removes dir_, so that later tests do not run in
  // a deleted folder.
  std::filesystem::current_path(old);
  EXPECT_FALSE(found);
  EXPECT_GT(reg.OpenCount(), 0);
}

// A run of slashes before the name becomes one, and a file in the root gives "/", not an empty
// folder.
TEST(FolderOfFile, KeepsOneTrailingSlash) {
  EXPECT_EQ(FolderOfFile("/usr/lib/libgs.so.10"), "/usr/lib/");
  EXPECT_EQ(FolderOfFile("/usr/lib///libgs.so.10"), "/usr/lib/");
  EXPECT_EQ(FolderOfFile("/libgs.so.10"), "/");
}

}  // namespace
}  // namespace pq
