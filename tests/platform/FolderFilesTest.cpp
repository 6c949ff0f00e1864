// SPDX-License-Identifier: AGPL-3.0-or-later
// Files inside open folders: nothing is replaced that must not be, no link is
// followed, a copy is complete or absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/FolderFiles.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// Exercises file operations that name their target by an open folder and an entry in it. SetUp
// gives each test two open folders: a holds a regular file, a link and a FIFO, b holds a file of
// the same name with other content. The link points to "secret", which lies outside both, so an
// operation that followed it would show in that file's content or rights. The tests check the
// returned errno value first and then the state on disk.
class FolderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root() / "a");
    fs::create_directories(Root() / "b");
    ASSERT_EQ(OpenFolder((Root() / "a").string(), a), 0);
    ASSERT_EQ(OpenFolder((Root() / "b").string(), b), 0);
    WriteAll(Root() / "a" / "file", "new");
    WriteAll(Root() / "b" / "file", "old");
    WriteAll(Root() / "secret", "secret");
    fs::permissions(Root() / "secret", fs::perms(0600));
    fs::create_symlink(Root() / "secret", Root() / "a" / "link");
    ASSERT_EQ(::mkfifo((Root() / "a" / "fifo").c_str(), 0600), 0);
  }
  const fs::path& Root() const { return tmp.Path(); }
  std::set<std::string> Names(const fs::path& P) const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(P)) n.insert(e.path().filename());
    return n;
  }

  test::TTempFolder tmp;
  TFolderFd a, b;
};

TEST_F(FolderFiles, RenamesNeverReplaceOrFollow) {
  EXPECT_EQ(RenameNoReplaceAt(a.Fd(), "file", b.Fd(), "file"), EEXIST);
  EXPECT_EQ(ReadAll(Root() / "b" / "file"), "old");
  // Succeeds only if the refused rename above left its source in place.
  EXPECT_EQ(RenameNoReplaceAt(a.Fd(), "file", b.Fd(), "other"), 0);
  EXPECT_EQ(ReadAll(Root() / "b" / "other"), "new");
  // A link is moved as a link; replacing one leaves its target alone.
  EXPECT_EQ(RenameAt(b.Fd(), "other", a.Fd(), "link"), 0);
  EXPECT_EQ(ReadAll(Root() / "secret"), "secret");
  // The name now belongs to the file moved over the link, so the link itself is gone.
  EXPECT_EQ(FactsAt(a.Fd(), "link").Kind, TFileKind::Regular);
}

TEST_F(FolderFiles, OnlyRegularFilesAreOpened) {
  struct {
    const char* Name;
    // EINVAL stands for an entry that exists but is not a regular file, ENOENT for no entry. A
    // plain blocking open of a FIFO without a writer would hang here.
    int Result;
  } cases[] = {{"file", 0}, {"link", EINVAL}, {"fifo", EINVAL}, {"missing", ENOENT}};
  for (const auto& c : cases) {
    int fd = -1;
    TFileFacts facts;
    EXPECT_EQ(OpenRegularAt(a.Fd(), c.Name, fd, facts), c.Result) << c.Name;
    if (fd >= 0) {
      EXPECT_EQ(facts.Kind, TFileKind::Regular);
      ::close(fd);
    }
  }
  EXPECT_EQ(FactsAt(a.Fd(), "link").Kind, TFileKind::Link);
  EXPECT_EQ(FactsAt(a.Fd(), "fifo").Kind, TFileKind::Fifo);
  // Rights are never given to a link's target, a new file never written through one.
  EXPECT_NE(SetRightsAt(a.Fd(), "link", 0644), 0);
  EXPECT_EQ(fs::status(Root() / "secret").permissions(), fs::perms(0600));
  EXPECT_EQ(WriteNewFileAt(a.Fd(), "link", "x", 0644), EEXIST);
  EXPECT_EQ(ReadAll(Root() / "secret"), "secret");
}

TEST_F(FolderFiles, CopiesAreWholeOrAbsent) {
  // With false an existing target is refused; with true, as further down, it is replaced and gets
  // the mode given last.
  EXPECT_EQ(CopyIntoAt(a.Fd(), "file", b.Fd(), "file", false, 0600), EEXIST);
  EXPECT_EQ(ReadAll(Root() / "b" / "file"), "old");
  EXPECT_EQ(CopyIntoAt(a.Fd(), "link", b.Fd(), "copy", false, 0600), EINVAL);
  EXPECT_EQ(CopyIntoAt(a.Fd(), "fifo", b.Fd(), "copy", false, 0600), EINVAL);
  EXPECT_EQ(Names(Root() / "b"), std::set<std::string>{"file"}) << "a partial copy was left";
  EXPECT_EQ(CopyIntoAt(a.Fd(), "file", b.Fd(), "file", true, 0640), 0);
  EXPECT_EQ(ReadAll(Root() / "b" / "file"), "new");
  EXPECT_EQ(fs::status(Root() / "b" / "file").permissions(), fs::perms(0640));
  EXPECT_EQ(Names(Root() / "b"), std::set<std::string>{"file"});
}

TEST_F(FolderFiles, RemovedFolderIsSeenThroughItsDescriptor) {
  // The inner folder makes the removal descend, since a folder that is not empty cannot be removed
  // directly.
  fs::create_directories(Root() / "c" / "d");
  TFolderFd root, c;
  ASSERT_EQ(OpenFolder(Root().string(), root), 0);
  ASSERT_EQ(OpenFolderAt(root.Fd(), "c", c), 0);
  EXPECT_GT(FactsOf(c.Fd()).Links, 0u);
  EXPECT_EQ(RemoveTreeAt(root.Fd(), "c"), 0);
  EXPECT_FALSE(fs::exists(Root() / "c"));
  // The open descriptor keeps the removed folder's inode alive, so its facts can still be read; a
  // link count of 0 is how a holder learns that the folder is gone.
  EXPECT_EQ(FactsOf(c.Fd()).Links, 0u);
}

}  // namespace
}  // namespace pq::platform
