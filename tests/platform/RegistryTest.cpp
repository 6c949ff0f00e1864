// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <thread>

#include "platform/FileRegistry.h"
#include "platform/GhostscriptView.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
// Checks the registry kept in a text file, the read-only view of Ghostscript libraries laid over
// it, and the search for those libraries on disk. A contract suite runs the same operations
// against the file store and one in memory, so both must agree on names, types, order and
// deletion. Tests on a temporary folder then cover persistence, several instances on one path,
// damaged content and a missing path. The last group puts library lists into the view, reads
// folders from linker configuration and picks libraries out of them.
constexpr auto kHKCU = RegRoot::CurrentUser;
constexpr auto kHKLM = RegRoot::LocalMachine;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<test::TTempFolder>();
    dir_ = folder_->Path();
  }
  void TearDown() override { folder_.reset(); }
  // Makes missing parent folders first, since ofstream does not. Binary mode stores the bytes
  // exactly as given, which the tests with damaged content rely on.
  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::unique_ptr<test::TTempFolder> folder_;
  fs::path dir_;
};

// The operations every registry must honour, run against both implementations.
class RegistryContract : public TempDir, public ::testing::WithParamInterface<bool> {
 protected:
  // The test parameter picks the implementation: false for memory, true for the file. The file
  // registry is built at the first call because dir_ is empty until SetUp has run, and later calls
  // return the same object, so a test keeps its data between calls.
  IRegistry& Reg() {
    if (!GetParam()) return memory_;
    if (!file_) {
      std::string store = (dir_ / "PDF" / "registry.ini").string();
      // The path function outlives this block, so it must hold its own copy of store; a reference
      // would dangle. The second argument would supply a view, and nullptr means there is none.
      file_ = std::make_unique<FileRegistry>([store] { return store; }, nullptr);
    }
    return *file_;
  }
  MemoryRegistry memory_;
  std::unique_ptr<FileRegistry> file_;
};

TEST_P(RegistryContract, OpenCreateReadWrite) {
  IRegistry& reg = Reg();
  EXPECT_EQ(reg.OpenKey(kHKCU, "\\Software\\Pelquin", false), nullptr);
  auto key = reg.OpenKey(kHKCU, "\\Software\\Pelquin\\Writer", true);
  ASSERT_NE(key, nullptr);
  // Backslash, quotes, line break and tab all have to survive the file store's quoted one-line
  // form.
  key->WriteString("Path", "C:\\x \"quoted\"\n\tnext");
  key->WriteInteger("Count", -5);
  key->WriteString("", "default");
  // Leading "\" optional, names without regard to case.
  auto again = reg.OpenKey(kHKCU, "software\\PELQUIN\\writer", false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadString("path"), "C:\\x \"quoted\"\n\tnext");
  EXPECT_EQ(again->ReadInteger("COUNT"), -5);
  EXPECT_EQ(again->ReadString(""), "default");
  // Wrong type reads as missing, but the value exists.
  EXPECT_FALSE(again->ReadInteger("Path").has_value());
  EXPECT_FALSE(again->ReadString("Count").has_value());
  EXPECT_TRUE(again->ValueExists("Count"));
  EXPECT_FALSE(again->ValueExists("Nothing"));
  // Overwriting keeps one value and may change its type.
  again->WriteInteger("Path", 7);
  // The older handle sees what was written through the newer one: a handle stands for the key and
  // is not a snapshot of its values.
  EXPECT_EQ(key->ReadInteger("Path"), 7);
  // The roots are separate.
  EXPECT_EQ(reg.OpenKey(kHKLM, "Software\\Pelquin", false), nullptr);
}

TEST_P(RegistryContract, SubkeysKeepTheirOrder) {
  IRegistry& reg = Reg();
  // Neither text order (10, 8.14, 8.50, beta) nor its reverse gives this sequence, so only a
  // registry that keeps the order of creation passes.
  for (const char* n : {"8.50", "8.14", "beta", "10"})
    reg.OpenKey(kHKCU, std::string("A\\") + n, true);
  reg.OpenKey(kHKCU, "A\\8.14", true);  // exists already: no second entry
  auto key = reg.OpenKey(kHKCU, "A", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->SubKeyNames(), (std::vector<std::string>{"8.50", "8.14", "beta", "10"}));
}

TEST_P(RegistryContract, DeleteKeyRemovesTree) {
  IRegistry& reg = Reg();
  reg.OpenKey(kHKCU, "Software\\P\\Sub\\Deep", true)->WriteString("v", "1");
  reg.OpenKey(kHKCU, "Software\\Q", true);
  // Taken before the deletion so that the checks below have a handle whose key is gone.
  auto deep = reg.OpenKey(kHKCU, "Software\\P\\Sub\\Deep", false);
  EXPECT_TRUE(reg.DeleteKey(kHKCU, "\\Software\\P"));
  EXPECT_EQ(reg.OpenKey(kHKCU, "Software\\P\\Sub", false), nullptr);
  EXPECT_EQ(reg.OpenKey(kHKCU, "Software\\P", false), nullptr);
  EXPECT_NE(reg.OpenKey(kHKCU, "Software\\Q", false), nullptr);
  // A handle to a deleted key reads nothing and writing does not bring it back.
  EXPECT_FALSE(deep->ReadString("v").has_value());
  deep->WriteString("v", "2");
  EXPECT_EQ(reg.OpenKey(kHKCU, "Software\\P\\Sub\\Deep", false), nullptr);
  EXPECT_FALSE(reg.DeleteKey(kHKCU, "Software\\P"));
  // The empty path names the root itself, which can be opened but not deleted.
  EXPECT_FALSE(reg.DeleteKey(kHKCU, ""));
  // Software still holds Q at this point, so a key with subkeys is deleted in one call.
  EXPECT_TRUE(reg.DeleteKey(kHKCU, "Software"));
  EXPECT_EQ(reg.OpenKey(kHKCU, "Software", false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Both, RegistryContract, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

TEST_F(TempDir, StorePersistsAcrossInstancesAndIsReadable) {
  const std::string store = (dir_ / "PDF" / "registry.ini").string();
  {
    // This instance ends with its block, so the one opened later can know only what reached the
    // file.
    FileRegistry reg([&] { return store; }, nullptr);
    auto k = reg.OpenKey(
        kHKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\pelquin.exe", true);
    k->WriteString("", "/opt/pelquin/pelquin");
    k->WriteString("Odd%\x01Name", "tab\there");
    reg.OpenKey(kHKCU, "Software\\Empty", true);
    // "]" also closes a key's line in the file and a stray "%" makes such a line malformed, so
    // this name must be written in another form and restored on reading. 0x7fffffff is the largest
    // value of a signed 32-bit integer.
    reg.OpenKey(kHKCU, "Software\\W%eird]", true)->WriteInteger("n", 0x7fffffff);
  }
  const std::string text = ReadAll(store);
  // A key's line carries its full path with the root's long name, and the value with the empty
  // name is written as "@".
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
                      "Paths\\pelquin.exe]\n"
                      "@=\"/opt/pelquin/pelquin\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Empty]"), std::string::npos) << text;
  // No temporary file is left beside the store.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "PDF")) ++files;
  EXPECT_EQ(files, 1);

  FileRegistry other([&] { return store; }, nullptr);
  auto k = other.OpenKey(
      kHKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\pelquin.exe", false);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->ReadString(""), "/opt/pelquin/pelquin");
  EXPECT_EQ(k->ReadString("Odd%\x01Name"), "tab\there");
  EXPECT_NE(other.OpenKey(kHKCU, "Software\\Empty", false), nullptr);
  EXPECT_EQ(other.OpenKey(kHKCU, "Software\\W%eird]", false)->ReadInteger("n"), 0x7fffffff);
  EXPECT_EQ(other.OpenKey(kHKCU, "Software", false)->SubKeyNames(),
            (std::vector<std::string>{"Empty", "W%eird]"}));
}

// Two live instances share one path. The handle ka is opened before b writes, so reading "from b"
// through it needs a fresh look at the file. When a then writes y, it must build on b's change;
// writing back its own earlier state would lose x.
TEST_F(TempDir, ChangesByAnotherInstanceAreSeenAtOnce) {
  const std::string store = (dir_ / "registry.ini").string();
  FileRegistry a([&] { return store; }, nullptr);
  FileRegistry b([&] { return store; }, nullptr);
  auto ka = a.OpenKey(kHKCU, "K", true);
  b.OpenKey(kHKCU, "K", false)->WriteString("x", "from b");
  EXPECT_EQ(ka->ReadString("x"), "from b");
  ka->WriteString("y", "from a");
  auto kb = b.OpenKey(kHKCU, "K", false);
  EXPECT_EQ(kb->ReadString("x"), "from b");
  EXPECT_EQ(kb->ReadString("y"), "from a");
}

// Each thread has its own FileRegistry, so the two share nothing but the store's path. Every write
// changes one value in a file that holds them all; if two such cycles overlapped, the later one
// would put back a state without the other's value. All 40 values must be there at the end, each
// equal to its index.
TEST_F(TempDir, ConcurrentWritersLoseNothing) {
  const std::string store = (dir_ / "registry.ini").string();
  auto writer = [&](const std::string& who) {
    FileRegistry reg([&] { return store; }, nullptr);
    for (int i = 0; i < 20; ++i)
      reg.OpenKey(kHKCU, std::string("Shared\\") + who, true)
          ->WriteInteger(std::string("v") + std::to_string(i), i);
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  FileRegistry reg([&] { return store; }, nullptr);
  for (const char* who : {"a", "b"}) {
    auto key = reg.OpenKey(kHKCU, std::string("Shared\\") + who, false);
    ASSERT_NE(key, nullptr) << who;
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(key->ReadInteger(std::string("v") + std::to_string(i)), i) << who << i;
  }
}

TEST_F(TempDir, CorruptOrUnreadableStoreReadsEmptyAndIsKeptOnWrite) {
  const fs::path store = dir_ / "registry.ini";
  const std::vector<std::string> bad = {
      std::string("\x00\xff\xfe garbage", 11),
      "\"v\"=\"value before any key\"\n",
      "[HKEY_CURRENT_USER\\K]\n\"v\"=\"unterminated\n",
      "[HKEY_CURRENT_USER\\K]\n\"v\"=dword:123456789\n",
      "[HKEY_CLASSES_ROOT\\K]\n",
      "[HKEY_CURRENT_USER\\K\n",
      "[HKEY_CURRENT_USER\\K]\n\"v\"=\"bad \\q escape\"\n",
      "[HKEY_CURRENT_USER\\K%4]\n",
  };
  for (const auto& text : bad) {
    // Clears the copy kept in the previous round, so that the comparison at the end of this one
    // cannot meet an old file.
    fs::remove(dir_ / "registry.ini.bad");
    Write(store, text);
    FileRegistry reg([&] { return store.string(); }, nullptr);
    // Some of these texts begin with a well-formed line for K. It must be missing all the same:
    // one bad line voids the whole store, and no part of it is used.
    EXPECT_EQ(reg.OpenKey(kHKCU, "K", false), nullptr) << text;
    // The root opens even when the store has nothing to offer; it merely has no subkeys.
    auto root = reg.OpenKey(kHKCU, "", false);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->SubKeyNames().empty()) << text;
    // A change starts a new store and keeps the old one beside it.
    reg.OpenKey(kHKCU, "New", true)->WriteString("v", "1");
    EXPECT_EQ(reg.OpenKey(kHKCU, "New", false)->ReadString("v"), "1") << text;
    EXPECT_EQ(ReadAll(dir_ / "registry.ini.bad"), text);
  }
  // A folder where the store should be: unreadable, reads empty, writes fail quietly.
  fs::remove(store);
  fs::create_directories(store);
  FileRegistry reg([&] { return store.string(); }, nullptr);
  EXPECT_EQ(reg.OpenKey(kHKCU, "K", false), nullptr);
  // Creating a key gives nullptr when it cannot be saved, so callers have to check the result even
  // when they pass true.
  EXPECT_EQ(reg.OpenKey(kHKCU, "K", true), nullptr);
}

TEST_F(TempDir, NoStorePathMeansEmptyAndReadOnly) {
  FileRegistry reg([] { return std::string(); }, nullptr);
  // An empty path from the function means there is no store, so a key can be neither created nor
  // deleted.
  EXPECT_EQ(reg.OpenKey(kHKCU, "K", true), nullptr);
  EXPECT_FALSE(reg.DeleteKey(kHKCU, "K"));
}

// A failed lookup and a failed deletion change nothing, so neither may leave an empty store
// behind.
TEST_F(TempDir, StoreIsWrittenOnlyWhenSomethingChanges) {
  const fs::path store = dir_ / "registry.ini";
  FileRegistry reg([&] { return store.string(); }, nullptr);
  EXPECT_EQ(reg.OpenKey(kHKCU, "K", false), nullptr);
  EXPECT_FALSE(reg.DeleteKey(kHKCU, "K"));
  EXPECT_FALSE(fs::exists(store));
}

// ---- Ghostscript view -------------------------------------------------------------

std::shared_ptr<RegNode> ViewOf(std::vector<GhostscriptLibrary> libs) {
  return GhostscriptSoftwareNode(libs);
}

TEST_F(TempDir, ViewShowsLibrariesUnderLocalMachineReadOnly) {
  const std::string store = (dir_ / "registry.ini").string();
  // The second function supplies the tree that is shown under the local machine's Software key in
  // addition to the stored keys.
  FileRegistry reg(
      [&] { return store; },
      [] {
        return ViewOf({{"10", "/usr/lib/libgs.so.10"}, {"10.00", "/usr/lib/libgs.so.10.00"}});
      });
  // A stored key beside the view shows the merged order, stored names first, and makes sure that
  // there is a store file to search at the end.
  reg.OpenKey(kHKLM, "Software\\Other", true);
  auto software = reg.OpenKey(kHKLM, "\\Software", false);
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(software->SubKeyNames(), (std::vector<std::string>{"Other", "AFPL Ghostscript"}));
  auto afpl = reg.OpenKey(kHKLM, "\\Software\\AFPL Ghostscript", false);
  ASSERT_NE(afpl, nullptr);
  EXPECT_EQ(afpl->SubKeyNames(), (std::vector<std::string>{"10", "10.00"}));
  auto v = reg.OpenKey(kHKLM, "\\Software\\AFPL Ghostscript\\10", false);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ReadString("GS_DLL"), "/usr/lib/libgs.so.10");
  // Read-only: writes are dropped, nothing can be added or deleted there.
  v->WriteString("GS_DLL", "/evil/libgs.so");
  EXPECT_EQ(reg.OpenKey(kHKLM, "Software\\AFPL Ghostscript\\10", false)->ReadString("GS_DLL"),
            "/usr/lib/libgs.so.10");
  // Asking to create a key below the view gives nullptr, while the write above to an existing one
  // is dropped without a sign.
  EXPECT_EQ(reg.OpenKey(kHKLM, "Software\\AFPL Ghostscript\\11", true), nullptr);
  EXPECT_FALSE(reg.DeleteKey(kHKLM, "Software\\AFPL Ghostscript\\10"));
  EXPECT_FALSE(reg.DeleteKey(kHKLM, "Software\\AFPL Ghostscript"));
  // Not under the current user.
  EXPECT_EQ(reg.OpenKey(kHKCU, "Software\\AFPL Ghostscript", false), nullptr);
  // The view does not go into the store.
  EXPECT_EQ(ReadAll(store).find("Ghostscript"), std::string::npos);
}

// Nothing is stored yet, so Software exists only as the parent of the view's key. A write to it
// must create the real key in the store, which the second registry, opened without a view,
// confirms.
TEST_F(TempDir, KeyShownOnlyThroughTheViewTakesWrites) {
  const std::string store = (dir_ / "registry.ini").string();
  FileRegistry reg([&] { return store; }, [] { return ViewOf({{"10", "/usr/lib/libgs.so.10"}}); });
  auto software = reg.OpenKey(kHKLM, "Software", false);
  ASSERT_NE(software, nullptr);
  software->WriteString("x", "1");
  EXPECT_EQ(reg.OpenKey(kHKLM, "Software", false)->ReadString("x"), "1");
  FileRegistry withoutView([&] { return store; }, nullptr);
  EXPECT_EQ(withoutView.OpenKey(kHKLM, "Software", false)->ReadString("x"), "1");
}

// An empty list must leave the Ghostscript key out altogether, so that finding the key means that
// at least one library is there.
TEST_F(TempDir, NoLibrariesNoKey) {
  FileRegistry reg([] { return std::string(); }, [] { return ViewOf({}); });
  EXPECT_EQ(reg.OpenKey(kHKLM, "Software\\AFPL Ghostscript", false), nullptr);
}

TEST_F(TempDir, LinkerFoldersFollowIncludesAndResolveLinks) {
  for (const char* d : {"a", "b", "c", "real"}) fs::create_directories(dir_ / "libs" / d);
  fs::create_directory_symlink(dir_ / "libs" / "real", dir_ / "libs" / "alias");
  const fs::path conf = dir_ / "ld.so.conf";
  // The include pattern is relative to the folder of the file that contains it. The hwcap line
  // names no folder and must add none.
  Write(conf, "# comment\ninclude conf.d/*.conf\n" + (dir_ / "libs" / "a").string() +
                  "  # trailing comment\nhwcap 0 nosegneg\n");
  Write(dir_ / "conf.d" / "1.conf",
        (dir_ / "libs" / "alias").string() + "\n" + (dir_ / "libs" / "missing").string() + "\n");
  // Repeats the folder that 1.conf reached through its alias, includes the first file again, which
  // must not recurse for ever, and adds b with a suffix that has to be cut at "=".
  Write(dir_ / "conf.d" / "2.conf", (dir_ / "libs" / "real").string() + "\n" + "include " +
                                        conf.string() + "\n" +  // a loop
                                        (dir_ / "libs" / "b").string() + "=libc6\n");
  Write(dir_ / "conf.d" / "ignored.txt", (dir_ / "libs" / "c").string() + "\n");
  auto dirs = LinkerLibraryFolders(conf.string());
  std::vector<std::string> ours;
  for (const auto& d : dirs)
    if (d.rfind(dir_.string(), 0) == 0) ours.push_back(d.substr(dir_.string().size()));
  // The include stands before a in the main file, so its folders come first: real from 1.conf,
  // with the repeat in 2.conf dropped, then b, then a. The missing folder and c, whose file does
  // not match *.conf, are left out.
  EXPECT_EQ(ours, (std::vector<std::string>{"/libs/real", "/libs/b", "/libs/a"}));
  // The standard folders follow.
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), fs::canonical("/usr/lib").string()), dirs.end());
}

TEST_F(TempDir, LibrariesByNameOneVersionEachFirstFolderWins) {
  // Three letters are enough as content, since the search goes by name and kind of file and does
  // not check for a real library.
  auto touch = [&](const fs::path& p) { Write(p, "elf"); };
  const fs::path one = dir_ / "one", two = dir_ / "two";
  fs::create_directories(one);
  touch(one / "libgs.so.10.02");
  // The link's own name gives the version, 10, and its target is listed separately as 10.02.
  fs::create_symlink("libgs.so.10.02", one / "libgs.so.10");
  touch(one / "libgs.so");         // development link: not a version
  touch(one / "libgs.so.9.56.1");  // three parts: not listed
  touch(one / "libgs.so.x");
  touch(one / "libgsx.so.9");
  fs::create_symlink("nothing", one / "libgs.so.8");  // broken link
  fs::create_directories(two);
  touch(two / "libgs.so.10");  // hidden by the first folder
  touch(two / "libgs.so.9");
  fs::create_directories(two / "libgs.so.7");  // a folder, not a library
  // The folder that does not exist is passed over and does not end the search.
  auto libs = FindGhostscriptLibraries({one.string(), (dir_ / "absent").string(), two.string()});
  ASSERT_EQ(libs.size(), 3u);
  // Versions are ordered as numbers: 9 comes before 10, which sorting as text would reverse, and
  // 10 comes before 10.02.
  EXPECT_EQ(libs[0].version, "9");
  EXPECT_EQ(libs[0].path, (two / "libgs.so.9").string());
  EXPECT_EQ(libs[1].version, "10");
  // The path keeps the link's name and is not resolved to libgs.so.10.02.
  EXPECT_EQ(libs[1].path, (one / "libgs.so.10").string());
  EXPECT_EQ(libs[2].version, "10.02");
}

// Runs both searches on the real system, with no prepared folder. It is skipped where the library
// is not at the multiarch path used by Debian and its relatives.
TEST(SystemView, FindsTheInstalledLibgs) {
  const std::string expected = "/usr/lib/x86_64-linux-gnu/libgs.so.10";
  if (!fs::exists(expected)) GTEST_SKIP() << "libgs10 is not installed at " << expected;
  auto libs = FindGhostscriptLibraries(LinkerLibraryFolders());
  auto it = std::find_if(libs.begin(), libs.end(), [](const auto& l) { return l.version == "10"; });
  ASSERT_NE(it, libs.end());
  EXPECT_EQ(it->path, expected);
}

}  // namespace
}  // namespace pq::platform
