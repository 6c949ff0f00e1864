// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "install/Folders.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// Folder facts set by the test.
class FakeFolders final : public platform::IFolderServices {
 public:
  // The fixture sets this without a trailing slash; empty stands for an unknown program folder.
  std::string exeFolder;
  // Both no value and an empty string count as having no root, and the lookup then moves on to the
  // program folder.
  std::optional<std::string> appData;
  std::string temp;
  std::string ExecutableFolder() override { return exeFolder; }
  std::optional<std::string> AppDataRoot() override { return appData; }
  std::string TempPath() override { return temp; }
};

// Gives each test its own tree and points the three fake folders into it, so a test breaks one
// step of the lookup by changing a single field of sys_. The order under test is application data,
// then the program folder, then the temporary folder.
class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs running at the same time out of each
    // other's trees; a tree left under the same name is cleared first.
    base_ = fs::temp_directory_path() /
            ("pq-folders-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    for (const char* d : {"appdata", "program", "temp"}) fs::create_directories(base_ / d);
    sys_.appData = (base_ / "appdata").string();
    sys_.exeFolder = (base_ / "program").string();
    sys_.temp = (base_ / "temp").string();
  }
  void TearDown() override {
    // "locked" exists only where Unwritable made it, so the error code swallows the failure for a
    // missing path. Write permission comes back before the tree is deleted.
    std::error_code ec;
    fs::permissions(base_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(base_);
  }
  std::string S(const fs::path& p) { return p.string(); }

  // A folder in which nothing can be created. Without root rights a folder without
  // write permission; root writes through permissions, so there a regular file stands
  // where the folder should be.
  std::string Unwritable() {
    if (::geteuid() != 0) {
      // A test may call this twice: an existing folder is no error here, and both calls return the
      // same path.
      fs::create_directories(base_ / "locked");
      fs::permissions(base_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
      return S(base_ / "locked");
    }
    std::ofstream(base_ / "blocker") << "not a folder";
    return S(base_ / "blocker");
  }
  bool Empty(const fs::path& p) { return fs::is_empty(p); }

  fs::path base_;
  FakeFolders sys_;
};

TEST_F(Folders, DataFolderUnderAppDataCreatedOnFirstUse) {
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), S(base_ / "appdata" / "PDF") + "/");
  EXPECT_TRUE(fs::is_directory(base_ / "appdata" / "PDF"));
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), S(base_ / "appdata" / "PDF") + "/");  // again
  // Two slashes at the end of the root still give one separator, and a name of two levels is
  // accepted.
  sys_.appData = S(base_ / "appdata") + "//";
  EXPECT_EQ(GetDataFolder("Deep/Er", true, sys_), S(base_ / "appdata" / "Deep" / "Er") + "/");
}

TEST_F(Folders, WithoutCreateNoSlashAndNothingMade) {
  EXPECT_EQ(GetDataFolder("PDF", false, sys_), S(base_ / "appdata" / "PDF"));
  EXPECT_FALSE(fs::exists(base_ / "appdata" / "PDF"));
}

TEST_F(Folders, NoAppDataRootFallsBackToWritableProgramFolder) {
  for (auto root : {std::optional<std::string>(), std::optional<std::string>("")}) {
    sys_.appData = root;
    // The program folder is returned itself, without "PDF" appended, and it ends in a slash
    // whatever the flag says.
    for (bool create : {true, false})
      EXPECT_EQ(GetDataFolder("PDF", create, sys_), S(base_ / "program") + "/");
    EXPECT_TRUE(Empty(base_ / "program"));  // the test file is gone again
    // A writable program folder ends the search, so nothing may appear in the temporary folder.
    EXPECT_TRUE(Empty(base_ / "temp"));
  }
}

TEST_F(Folders, UncreatableDataFolderFallsBack) {
  sys_.appData = Unwritable();
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), S(base_ / "program") + "/");
  sys_.exeFolder = Unwritable();
  // The fallback always creates, even when the caller did not ask to.
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), S(base_ / "temp" / "PDF") + "/");
  EXPECT_TRUE(fs::is_directory(base_ / "temp" / "PDF"));
}

TEST_F(Folders, NeitherRootNorProgramFolderMeansTempFolder) {
  sys_.appData.reset();
  sys_.exeFolder = Unwritable();
  // Makes sure the folder is absent, so that the check after the call proves the call made it,
  // although create is false.
  fs::remove_all(base_ / "temp" / "PDF");
  EXPECT_EQ(GetDataFolder("PDF", false, sys_), S(base_ / "temp" / "PDF") + "/");
  EXPECT_TRUE(fs::is_directory(base_ / "temp" / "PDF"));
  sys_.temp += "/";
  EXPECT_EQ(FindWritableFolder("PDF", true, sys_), S(base_ / "temp" / "PDF") + "/");
  // Called directly, the fallback obeys the flag: no slash and no folder. Only through
  // GetDataFolder does false still create, as above.
  EXPECT_EQ(FindWritableFolder("New", false, sys_), S(base_ / "temp" / "New"));
  EXPECT_FALSE(fs::exists(base_ / "temp" / "New"));
}

TEST_F(Folders, NothingWorksGivesEmpty) {
  sys_.appData.reset();
  sys_.exeFolder = Unwritable();
  sys_.temp.clear();
  // Failure is reported as an empty string, which callers must check before appending a file name.
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), "");
  sys_.temp = Unwritable();
  EXPECT_EQ(GetDataFolder("PDF", true, sys_), "");
  sys_.exeFolder.clear();  // program folder unknown
  EXPECT_EQ(FindWritableFolder("PDF", true, sys_), "");
}

TEST_F(Folders, ProgramFolderEndsInOneSlash) {
  for (const char* tail : {"", "/", "///"}) {
    sys_.exeFolder = S(base_ / "program") + tail;
    EXPECT_EQ(GetProgramFolder(sys_), S(base_ / "program") + "/") << tail;
    EXPECT_EQ(FindWritableFolder("PDF", true, sys_), S(base_ / "program") + "/") << tail;
  }
  // The root must stay "/", while an unknown folder stays empty; adding a slash to an empty result
  // would turn "unknown" into the root.
  sys_.exeFolder = "/";
  EXPECT_EQ(GetProgramFolder(sys_), "/");
  sys_.exeFolder.clear();
  EXPECT_EQ(GetProgramFolder(sys_), "");
}

// The programs' libraries and data lie beside their folder, in the build tree
// (build/bin, build/lib/pelquin) as installed (/usr/bin, /usr/lib/pelquin).
TEST(ProgramFiles, LieBesideTheProgramFolder) {
  struct TCase {
    const char* Program;
    const char* Libraries;
    const char* Data;
  };
  // The last folder is dropped together with the slashes around it: "/home/u/src/build//bin//"
  // leaves "/home/u/src/build", to which "/lib/pelquin/" or "/share/pelquin/" is added.
  const TCase cases[] = {
      {"/usr/bin/", "/usr/lib/pelquin/", "/usr/share/pelquin/"},
      {"/usr/bin", "/usr/lib/pelquin/", "/usr/share/pelquin/"},
      {"/home/u/src/build//bin//", "/home/u/src/build/lib/pelquin/",
       "/home/u/src/build/share/pelquin/"},
      {"/bin/", "/lib/pelquin/", "/share/pelquin/"},
      {"/", "", ""},  // nothing above the root
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(platform::ProgramLibraryFolder(c.Program), c.Libraries) << c.Program;
    EXPECT_EQ(platform::ProgramDataFolder(c.Program), c.Data) << c.Program;
  }
}

TEST_F(Folders, LinuxFoldersUseXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards the pointer only
  // tells whether the variable was set at all.
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", S(base_ / "xdg").c_str(), 1);
  EXPECT_EQ(GetDataFolder("PDF", true), S(base_ / "xdg" / "PDF") + "/");
  EXPECT_TRUE(fs::is_directory(base_ / "xdg" / "PDF"));
  // A relative value is ignored in favour of $HOME/.config.
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  ::setenv("HOME", S(base_ / "home").c_str(), 1);
  // The flag covers only the named folder: "PDF" is not made, but the root is, along with its
  // missing parent "home".
  EXPECT_EQ(GetDataFolder("PDF", false), S(base_ / "home" / ".config" / "PDF"));
  EXPECT_TRUE(fs::is_directory(base_ / "home" / ".config"));  // the root is made
  EXPECT_FALSE(fs::exists(base_ / "home" / ".config" / "PDF"));
  if (oldHome) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }

  char exe[4096] = {};
  // readlink adds no terminator, so the zeroed buffer keeps its last byte free. A failed ASSERT
  // leaves the test at once, which is why this stands after the environment is restored.
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(GetProgramFolder(), fs::path(exe).parent_path().string() + "/");
}

}  // namespace
}  // namespace pq
