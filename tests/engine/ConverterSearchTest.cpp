// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/CPostScriptToPDF.h"
#include "tests/support/MemoryRegistry.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using platform::MemoryRegistry;
using platform::RegRoot;

const std::string kAfpl = "\\Software\\AFPL Ghostscript";

// Each test starts with an empty in-memory registry and a library folder that does not exist, so
// the registry decides unless the test sets another folder. reg_ is declared before converter_ and
// so outlives it, as the converter works on its address.
class ConverterSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pq-find-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    converter_.SetRegistry(&reg_);
    converter_.SetGhostScriptPath((dir_ / "nothing").string());  // no library there
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  MemoryRegistry reg_;
  TPostScriptToPDF converter_;
};

// The library file in the folder settles the matter: OpenCount stays 0, so the 9.0 entry is not
// read. The path comes back with a slash added, and the library name is that of the file found.
TEST_F(ConverterSearch, LibraryInPlaceMeansNoSearch) {
  std::ofstream(dir_ / "libgs.so.10") << "x";
  converter_.SetGhostScriptPath(dir_.string());
  reg_.SetString(RegRoot::CurrentUser, kAfpl + "\\9.0", "GS_DLL", "/other/libgs.so.9");
  EXPECT_TRUE(converter_.FindGhostscript());
  EXPECT_EQ(reg_.OpenCount(), 0);
  EXPECT_EQ(converter_.GhostScriptPath(), dir_.string() + "/");
  EXPECT_EQ(converter_.GhostScriptDll(), "libgs.so.10");
}

// 8.50 beats 8.14, and its value is cut after the last slash into "/opt/gs850/lib/" and
// "libgs.so.8.50".
TEST_F(ConverterSearch, SearchSplitsGsDllIntoFolderAndName) {
  reg_.SetString(RegRoot::LocalMachine, kAfpl + "\\8.14", "GS_DLL", "/opt/gs814/libgs.so.8");
  reg_.SetString(RegRoot::LocalMachine, kAfpl + "\\8.50", "GS_DLL", "/opt/gs850/lib/libgs.so.8.50");
  EXPECT_TRUE(converter_.FindGhostscript());
  EXPECT_EQ(converter_.GhostScriptPath(), "/opt/gs850/lib/");
  EXPECT_EQ(converter_.GhostScriptDll(), "libgs.so.8.50");
}

TEST_F(ConverterSearch, ReadsVersionNamesWithDotOnly) {
  // "8,60" is no number for the converter, so 8.14 is higher.
  reg_.SetString(RegRoot::CurrentUser, kAfpl + "\\8,60", "GS_DLL", "/comma/libgs.so");
  reg_.SetString(RegRoot::CurrentUser, kAfpl + "\\8.14", "GS_DLL", "/dot/libgs.so");
  EXPECT_TRUE(converter_.FindGhostscript());
  EXPECT_EQ(converter_.GhostScriptPath(), "/dot/");
}

// The CurrentUser key comes first and has a version without GS_DLL. That ends the search as a
// failure: the LocalMachine entry is not used, and the path set in SetUp is cleared.
TEST_F(ConverterSearch, FailedSearchLeavesPathEmpty) {
  reg_.AddKey(RegRoot::CurrentUser, kAfpl + "\\8.50");  // no GS_DLL
  reg_.SetString(RegRoot::LocalMachine, kAfpl + "\\8.14", "GS_DLL", "/opt/gs/libgs.so");
  EXPECT_FALSE(converter_.FindGhostscript());
  EXPECT_EQ(converter_.GhostScriptPath(), "");
}

// Only the change from false to true searches. The open count serves as a baseline: setting true
// again or going back to false leaves it equal, and the next true raises it and replaces the path.
TEST_F(ConverterSearch, AutoFindRunsTheSearchOnceWhenItBecomesTrue) {
  reg_.SetString(RegRoot::LocalMachine, "Software\\Aladdin Ghostscript\\7.04", "GS_DLL",
                 "/opt/gs704/libgs.so.7");
  converter_.SetAutoFindGSPath(true);
  const int opens = reg_.OpenCount();
  EXPECT_GT(opens, 0);
  EXPECT_EQ(converter_.GhostScriptPath(), "/opt/gs704/");
  converter_.SetGhostScriptPath((dir_ / "nothing").string());
  converter_.SetAutoFindGSPath(true);  // no change: no search
  EXPECT_EQ(reg_.OpenCount(), opens);
  EXPECT_EQ(converter_.GhostScriptPath(), (dir_ / "nothing").string() + "/");
  converter_.SetAutoFindGSPath(false);
  EXPECT_EQ(reg_.OpenCount(), opens);
  converter_.SetAutoFindGSPath(true);
  EXPECT_GT(reg_.OpenCount(), opens);
  EXPECT_EQ(converter_.GhostScriptPath(), "/opt/gs704/");
}

}  // namespace
}  // namespace pq
