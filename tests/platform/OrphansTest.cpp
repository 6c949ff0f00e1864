// SPDX-License-Identifier: AGPL-3.0-or-later
// The clean-up of what dead runs left: only this user's own job folders and
// partial files go, links are never followed, and another user's entries stay
// wherever they are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempFiles.h"
#include "tests/TempFolder.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUid = 65534;

class Orphans : public ::testing::Test {
 protected:
  void SetUp() override {
    // A pid that no longer runs: a child that has come and gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    dead_ = std::to_string(child);
    root_ = dir_.Path() / "tmp";
    fs::create_directory(root_);
    // What a followed link would reach.
    fs::create_directories(dir_.Path() / "victim");
    Touch(dir_.Path() / "victim" / "keep.txt");
  }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  void RemoveBoth() {
    RemoveOrphans(root_.string(), "pqjob");
    RemoveOrphans(root_.string(), ".pqpart");
  }
  fs::path Job(const std::string& Tail) const { return root_ / ("pqjob" + dead_ + "-" + Tail); }
  fs::path Part(const std::string& Tail) const { return root_ / (".pqpart" + dead_ + "-" + Tail); }
  bool VictimIntact() const { return fs::exists(dir_.Path() / "victim" / "keep.txt"); }

  test::TTempFolder dir_{"pqorphans"};
  fs::path root_;
  std::string dead_;
};

TEST_F(Orphans, OwnLeftoversOfDeadRunsGoLinksAreNotFollowed) {
  const fs::path job = Job("abcDEF");
  fs::create_directories(job / "sub");
  Touch(job / "input.ps");
  Touch(job / "sub" / "gs_out");
  fs::create_directory_symlink(dir_.Path() / "victim", job / "link");
  Touch(Part("abcDEF"));
  const fs::path living = root_ / ("pqjob" + std::to_string(::getppid()) + "-abcDEF");
  fs::create_directory(living);
  // Links merely named like leftovers, to a folder and to a file.
  fs::create_directory_symlink(dir_.Path() / "victim", Job("linkED"));
  fs::create_symlink(dir_.Path() / "victim" / "keep.txt", Part("linkED"));

  RemoveBoth();
  EXPECT_FALSE(fs::exists(fs::symlink_status(job)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Part("abcDEF"))));
  EXPECT_TRUE(fs::exists(living));
  EXPECT_TRUE(fs::is_symlink(Job("linkED")));
  EXPECT_TRUE(fs::is_symlink(Part("linkED")));
  EXPECT_TRUE(VictimIntact());
}

// Another user's leftovers under the same names (a shared /tmp), and anything
// of theirs inside a folder of ours, stay as they are.
TEST_F(Orphans, AnotherUsersEntriesStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  auto Give = [](const fs::path& p) { ASSERT_EQ(0, ::lchown(p.c_str(), kOtherUid, kOtherUid)); };
  const fs::path theirs = Job("theirs");
  fs::create_directory(theirs);
  Touch(theirs / "input.ps");
  Give(theirs / "input.ps");
  Give(theirs);
  Touch(Part("theirs"));
  Give(Part("theirs"));
  // Our folder with their file and their folder in it: ours goes, theirs stays.
  const fs::path mixed = Job("mixedX");
  fs::create_directories(mixed / "their_folder");
  Touch(mixed / "ours");
  Touch(mixed / "their_file");
  Touch(mixed / "their_folder" / "inside");
  Give(mixed / "their_file");
  Give(mixed / "their_folder");

  RemoveBoth();
  EXPECT_TRUE(fs::exists(theirs / "input.ps"));
  EXPECT_TRUE(fs::exists(Part("theirs")));
  EXPECT_FALSE(fs::exists(mixed / "ours"));
  EXPECT_TRUE(fs::exists(mixed / "their_file"));
  EXPECT_TRUE(fs::exists(mixed / "their_folder" / "inside"));
}

}  // namespace
}  // namespace pq::platform
