// SPDX-License-Identifier: AGPL-3.0-or-later
// A watched folder that two users write: the watcher runs as one (the victim),
// the other drops files, links and folders of its own. No file of the victim is
// read, replaced or emptied through the folder, and the other user's files
// reach Out/. Also the folder's faults that lose files: Out/ renamed away or on
// another file system, In/ removed, a full disk.
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/batch/WatchCase.h"

namespace fs = std::filesystem;
using pq::test::kOtherUser;
using pq::test::kTeam;
using pq::test::Names;
using pq::test::ReadAll;
using pq::test::WriteAll;

namespace {

constexpr char kSecret[] = "SECRETWORD";

// A page that shows Word, as PostScript.
std::string PageOf(const std::string& Word) {
  return "%!PS\n/Helvetica findfont 20 scalefont setfont 72 720 moveto (" + Word +
         ") show showpage\n";
}

// Four pages of noise images: a PDF of some megabytes from a small file.
std::string BigPostScript() {
  return "%!PS\n/s 3000 string def\n1 1 4 { pop gsave 0 0 translate 612 792 scale\n"
         "1000 1000 8 [1000 0 0 -1000 0 1000]\n"
         "{ 0 1 2999 { s exch rand 255 and put } for s } false 3 colorimage\n"
         "grestore showpage } for\n";
}

std::string Text(const fs::path& Pdf) {
  std::string text;
  if (FILE* p = popen(("pdftotext '" + Pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// Whether any file under Folder shows Word (PDFs by their text).
bool Shows(const fs::path& Folder, const std::string& Word) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(Folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    if (ReadAll(it->path()).find(Word) != std::string::npos) return true;
    if (it->path().extension() == ".pdf" && Text(it->path()).find(Word) != std::string::npos)
      return true;
  }
  return false;
}

// Every file under Folder with its bytes, for a byte-for-byte comparison; the
// program's own caches and desktop files in the home are not the victim's files.
std::map<std::string, std::string> Snapshot(const fs::path& Folder) {
  std::map<std::string, std::string> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(Folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().lexically_relative(Folder).string();
    if (name.rfind(".cache", 0) == 0 || name.rfind(".local", 0) == 0 ||
        name.rfind(".config", 0) == 0)
      continue;
    all[name] = it->is_regular_file() ? ReadAll(it->path()) : std::string("(not a file)");
  }
  return all;
}

unsigned ModeOf(const fs::path& P) {
  struct stat st {};
  return ::stat(P.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class WatchSharedTest : public pq::test::TWatchCase {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "two users need root to become them";
    TWatchCase::SetUp();
    ShortSettle();
    // The victim's private files, in a home that others may enter.
    home = world.Root() / "home";
    fs::create_directories(home / ".ssh");
    fs::create_directories(home / "Documents");
    fs::create_directories(home / "logs");
    WriteAll(home / ".ssh" / "id_fake", PageOf(kSecret));
    WriteAll(home / ".ssh" / "id.ps", PageOf(kSecret));
    WriteAll(home / "notes.txt", std::string(kSecret) + "\n");
    WriteAll(home / "failing.ps", std::string(kSecret) + " is not PostScript\n");
    WriteAll(home / "Documents" / "thesis.pdf", "the victim's thesis");
    WriteAll(home / "logs" / "important.log", "the victim's log");
    world.GiveAway();
    for (const fs::path& p : {home / ".ssh" / "id_fake", home / ".ssh" / "id.ps",
                              home / "notes.txt", home / "failing.ps"})
      fs::permissions(p, fs::perms(0600));
    fs::permissions(home / ".ssh", fs::perms(0700));
    fs::permissions(world.Root(), fs::perms(0755));
    fs::permissions(home, fs::perms(0755));
    before = Snapshot(home);
  }
  void TearDown() override {
    if (!mounted.empty()) {
      Stop();
      EXPECT_EQ(::umount(mounted.c_str()), 0);
    }
    if (geteuid() == 0) {
      TWatchCase::TearDown();
      EXPECT_EQ(Snapshot(home), before) << "a file of the victim changed";
    }
  }
  // Runs Body as the other user, a member of the team group.
  static int AsOther(const std::function<int()>& Body) {
    return pq::test::RunAsUser(kOtherUser, kOtherUser, {kTeam}, Body);
  }
  // The user Uid drops Name into In/ as a program would (written under a hidden
  // name, then renamed), with the rights Mode; 0 when it could.
  int Drops(uid_t Uid, const std::string& Name, const std::string& Bytes, unsigned Mode = 0644) {
    const fs::path in = folder / "In";
    return pq::test::RunAsUser(Uid, Uid, {kTeam}, [&] {
      const fs::path part = in / ("." + Name + ".part");
      const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) return 1;
      const bool ok = ::write(fd, Bytes.data(), Bytes.size()) == ssize_t(Bytes.size()) &&
                      ::fchmod(fd, Mode) == 0;
      return ::close(fd) == 0 && ok && ::rename(part.c_str(), (in / Name).c_str()) == 0 ? 0 : 2;
    });
  }
  int OtherDrops(const std::string& Name, const std::string& Bytes) {
    return Drops(kOtherUser, Name, Bytes);
  }
  int VictimDrops(const std::string& Name, const std::string& Bytes, unsigned Mode = 0644) {
    return Drops(pq::test::kNobody, Name, Bytes, Mode);
  }
  // A tmpfs of Size mounted on Folder (unmounted when the test ends).
  void Mount(const fs::path& Folder, const std::string& Size) {
    fs::create_directories(Folder);
    ASSERT_EQ(::mount("tmpfs", Folder.c_str(), "tmpfs", 0, ("size=" + Size).c_str()), 0);
    mounted = Folder;
    world.GiveAway();
  }

  fs::path home, mounted;
  std::map<std::string, std::string> before;
};

TEST_F(WatchSharedTest, OpenInFolderTakesNoLinkAndOthersFilesReachOut) {
  const fs::path in = folder / "In";
  world.GiveAway();
  fs::permissions(folder, fs::perms(0755));
  fs::permissions(in, fs::perms(01777));
  ASSERT_GT(Watch(false), 0);
  // Links to the victim's files, and things that are no files at all.
  ASSERT_EQ(AsOther([&] {
              return symlink((home / ".ssh" / "id_fake").c_str(), (in / "leak.ps").c_str()) ||
                     symlink((home / "notes.txt").c_str(), (in / "leak.txt").c_str()) ||
                     symlink((home / "failing.ps").c_str(), (in / "fail.ps").c_str()) ||
                     mkfifo((in / "pipe.ps").c_str(), 0666) ||
                     mkdir((in / "folder.ps").c_str(), 0777);
            }),
            0);
  // The other user's files, twice under one name, and the victim's private one.
  ASSERT_EQ(OtherDrops("other.ps", PageOf("first")), 0);
  ASSERT_TRUE(WaitFor([&] { return Out().count("other.ps"); }, 60)) << Said();
  ASSERT_EQ(OtherDrops("other.ps", PageOf("second")), 0);
  ASSERT_EQ(VictimDrops("mine.ps", PageOf("mine"), 0600), 0);
  ASSERT_EQ(VictimDrops("broken.ps", "%!PS\nnot PostScript\n", 0600), 0);
  ASSERT_TRUE(WaitFor([&] { return Out().size() == 5 && Errors().size() == 2; }, 60)) << Said();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  EXPECT_EQ(Out(), (Names{"mine.pdf", "mine.ps", "other (2).ps", "other.pdf", "other.ps"}));
  EXPECT_NE(Text(folder / "Out" / "other.pdf").find("second"), std::string::npos);
  EXPECT_EQ(ReadAll(folder / "Out" / "other.ps"), PageOf("first"));
  EXPECT_EQ(fs::status(folder / "Out" / "other.ps").permissions(), fs::perms(0644));
  EXPECT_EQ(Errors(), (Names{"broken.ps", "broken.ps.log"}));
  EXPECT_TRUE(Work().empty());
  EXPECT_EQ(In(), (Names{"fail.ps", "folder.ps", "leak.ps", "leak.txt", "pipe.ps"}));
  // Nothing of the victim's in what others can reach; what the watcher wrote is
  // as private as its source.
  EXPECT_FALSE(Shows(folder / "Out", kSecret));
  EXPECT_FALSE(Shows(folder / "Errors", kSecret));
  EXPECT_EQ(ModeOf(folder / "Out" / "mine.pdf"), 0600u);
  EXPECT_EQ(ModeOf(folder / "Errors" / "broken.ps.log"), 0600u);
  EXPECT_EQ(ModeOf(folder / "Out" / "other.pdf") & 0044, 0044u);
  EXPECT_EQ(AsOther([&] { return ::access((folder / "Out" / "other.pdf").c_str(), R_OK); }), 0);
  EXPECT_NE(AsOther([&] { return ::access((folder / "Out" / "mine.pdf").c_str(), R_OK); }), 0);
  // Each is named once with the reason it stays.
  const std::string said = Said();
  for (const std::string name : {"leak.ps", "leak.txt", "fail.ps", "pipe.ps", "folder.ps"}) {
    const std::string line = (in / name).string() + " is ";
    const auto at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
  }
  EXPECT_NE(said.find((in / "leak.ps").string() + " is a symbolic link: left alone"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("gave no PDF; see " + (folder / "Errors" / "other").string()),
            std::string::npos)
      << said;
}

// The other user, who may write the watched folder (its group's), puts a link or
// a folder of its own in the place of a subfolder: before the watcher starts
// and while it runs. The watcher refuses it and stops; nothing of the victim's
// is written, moved or read.
TEST_F(WatchSharedTest, GroupFolderSubfolderReplaced) {
  struct TCase {
    const char* Sub;
    fs::path Victim;  // where the link leads
    bool Running;     // replaced while the watcher runs
    bool OwnFolder;   // a folder of the other user instead of a link
  };
  const TCase cases[] = {
      {"Out", home / "Documents", false, false},    {"Errors", home / "logs", false, true},
      {"Out", home / "Documents", true, false},     {"Errors", home / "logs", true, false},
      {"In", home / ".ssh", true, false},           {"Out", {}, true, true},
      {".pqwork", home / "Documents", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Sub) + (c.Running ? " while running" : " at start") +
                 (c.OwnFolder ? ", a folder of the other user" : ", a link"));
    fs::remove_all(folder);
    fs::create_directories(folder / "In");
    ShortSettle();
    world.GiveAway();
    ASSERT_EQ(::chown(folder.c_str(), pq::test::kNobody, kTeam), 0);
    fs::permissions(folder, fs::perms(02775));
    const fs::path sub = folder / c.Sub;
    const auto replace = [&] {
      return AsOther([&] {
        if (fs::exists(sub) && ::rename(sub.c_str(), (folder / "away").c_str()) != 0) return 1;
        return c.OwnFolder ? mkdir(sub.c_str(), 0777) : symlink(c.Victim.c_str(), sub.c_str());
      });
    };
    if (!c.Running) {
      ASSERT_EQ(replace(), 0);
      ASSERT_GT(Watch(false), 0);
      EXPECT_EQ(Ended(30), 1);
      EXPECT_NE(Said().find(sub.string() +
                            (c.OwnFolder ? " belongs to another user" : " is a symbolic link")),
                std::string::npos)
          << Said();
      continue;
    }
    ASSERT_GT(Watch(false), 0);
    ASSERT_EQ(VictimDrops("first.ps", PageOf("first")), 0);
    ASSERT_TRUE(WaitFor([&] { return Out().count("first.pdf"); }, 60)) << Said();
    ASSERT_EQ(replace(), 0);
    // The victim's own drops go on: a PDF that would replace the thesis, a
    // failure whose log would replace the log.
    if (std::string(c.Sub) != "In") {
      ASSERT_EQ(VictimDrops("thesis.ps", PageOf("thesis")), 0);
      ASSERT_EQ(VictimDrops("important.ps", "not PostScript\n"), 0);
    }
    EXPECT_EQ(Ended(30), 1);
    EXPECT_NE(Said().find(sub.string() + " was replaced by"), std::string::npos) << Said();
    EXPECT_NE(Said().find(folder.string() + " is no longer watched"), std::string::npos) << Said();
    EXPECT_FALSE(Shows(folder / "Out", kSecret));
    EXPECT_FALSE(Shows(folder / "away", kSecret));
    // The drops are where they were or in their job folders, for the next start.
    if (std::string(c.Sub) != "In") {
      EXPECT_TRUE(fs::exists(folder / "In" / "thesis.ps") ||
                  fs::exists(folder / ".pqwork" / "thesis.ps" / "thesis.ps"));
    }
    fs::remove(sub);
  }
}

TEST_F(WatchSharedTest, OutAwayOrOnAnotherFileSystemAndInRemoved) {
  ASSERT_GT(Watch(), 0);
  Drop("a.ps", PageOf("a"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("a.pdf"); }, 60)) << Said();
  // Out/ renamed away: made again, the next PDF arrives there.
  fs::rename(folder / "Out", folder / "Out.old");
  Drop("b.ps", PageOf("b"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("b.pdf") && Out().count("b.ps"); }, 60)) << Said();
  EXPECT_EQ(pq::test::TPelquinCase::Names(folder / "Out.old"), (Names{"a.pdf", "a.ps"}));
  EXPECT_NE(Said().find((folder / "Out").string() + " was gone; made again"), std::string::npos);
  // In/ removed: made again and watched.
  fs::remove_all(folder / "In");
  ASSERT_TRUE(WaitFor([&] { return fs::is_directory(folder / "In"); }, 10)) << Said();
  Drop("c.ps", PageOf("c"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("c.pdf"); }, 60)) << Said();
  EXPECT_NE(Said().find((folder / "In").string() + " was gone; made again"), std::string::npos);
  EXPECT_EQ(Stop(), 128 + SIGTERM);

  // Out/ on another file system, sources deleted: PDFs are copied there, the
  // source deleted only once its PDF is in Out/; one that does not fit there
  // stays whole in its job folder, with nothing partial in Out/.
  fs::remove_all(folder / "Out");
  Mount(folder / "Out", "256k");
  WriteAll(folder / "folder.cfg", "[Watch]\r\nSettle=200\r\nSources=delete\r\n");
  ASSERT_GT(Watch(), 0);
  Drop("d.ps", PageOf("d"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("d.pdf"); }, 60)) << Said();
  EXPECT_TRUE(pq::test::QpdfCheckPasses(folder / "Out" / "d.pdf"));
  EXPECT_EQ(Out(), Names{"d.pdf"});
  Drop("big.ps", BigPostScript());
  ASSERT_TRUE(
      WaitFor([&] { return Said().find("big.ps cannot be put") != std::string::npos; }, 120))
      << Said();
  EXPECT_NE(Said().find("No space left on device"), std::string::npos) << Said();
  EXPECT_EQ(Out(), Names{"d.pdf"});
  EXPECT_TRUE(fs::exists(folder / ".pqwork" / "big.ps" / "big.ps"));
  EXPECT_TRUE(fs::exists(folder / ".pqwork" / "big.ps" / "big.pdf"));
  EXPECT_EQ(Stop(), 128 + SIGTERM);
  // With room in Out/ the next start puts it there, then deletes the source.
  fs::remove(folder / "Out" / "d.pdf");
  ASSERT_EQ(::umount(mounted.c_str()), 0);
  Mount(folder / "Out", "16m");
  ASSERT_GT(Watch(), 0);
  ASSERT_TRUE(WaitFor([&] { return Out().count("big.pdf"); }, 60)) << Said();
  EXPECT_TRUE(pq::test::QpdfCheckPasses(folder / "Out" / "big.pdf"));
  EXPECT_TRUE(Work().empty());
}

TEST_F(WatchSharedTest, FullDiskGivesAnErrorNotADamagedPdf) {
  fs::remove_all(folder);
  Mount(folder, "1m");
  fs::create_directories(folder / "In");
  ShortSettle();
  ASSERT_GT(Watch(), 0);
  Drop("r2.ps", BigPostScript());
  ASSERT_TRUE(WaitFor([&] { return Errors().count("r2.ps.log"); }, 120)) << Said();
  EXPECT_EQ(Said().find("-> " + (folder / "Out" / "r2.pdf").string()), std::string::npos) << Said();
  EXPECT_NE(ReadAll(folder / "Errors" / "r2.ps.log").find("No space left on device"),
            std::string::npos)
      << ReadAll(folder / "Errors" / "r2.ps.log");
  EXPECT_TRUE(Out().empty());
  EXPECT_EQ(Errors(), (Names{"r2.ps", "r2.ps.log"}));
  EXPECT_TRUE(Work().empty());
}

TEST_F(WatchSharedTest, NamesAreBytes) {
  ASSERT_GT(Watch(), 0);
  const std::string name = "caf\xe9.ps";
  Drop(name, PageOf("cafe"));
  ASSERT_TRUE(WaitFor([&] { return Out().count("caf\xe9.pdf"); }, 60)) << Said();
  EXPECT_EQ(Out(), (Names{"caf\xe9.pdf", name}));
  EXPECT_NE(Said().find((folder / "Out" / "caf\xe9.pdf").string()), std::string::npos);
}

}  // namespace
