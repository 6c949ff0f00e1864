// The signal clean-up in a child process: registered files and folders go, others
// stay, and the status tells the signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/SignalCleanup.h"
#include "platform/TempFiles.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;

class SignalCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    char d[] = "/tmp/pq signal XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(d));
    dir_ = d;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  fs::path dir_;
};

TEST_F(SignalCleanup, RemovesWhatIsRegisteredAndExitsWithTheSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const fs::path file = dir_ / "part", folder = dir_ / "job", kept = dir_ / "kept",
                   released = dir_ / "released";
    fs::create_directory(folder);
    for (const char* n : {"input.ps", "args", "gs_abc"}) Touch(folder / n);
    Touch(file);
    Touch(kept);
    Touch(released);
    const pid_t pid = ::fork();
    if (pid == 0) {
      InstallSignalCleanup();
      TSignalCleanupPath a(file.string()), b(folder.string());
      { TSignalCleanupPath c(released.string()); }  // no longer registered
      ::raise(sig);
      ::_exit(0);
    }
    int st = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &st, 0));
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(128 + sig, WEXITSTATUS(st));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(released));
    fs::remove(kept);
    fs::remove(released);
  }
}

TEST_F(SignalCleanup, MoreRegistrationsThanSlotsDoNotFail) {
  std::vector<std::unique_ptr<TSignalCleanupPath>> many;
  for (int i = 0; i < 100; ++i)
    many.push_back(std::make_unique<TSignalCleanupPath>((dir_ / std::to_string(i)).string()));
  many.clear();
  // Every slot is free again: a new registration still works in a child.
  const fs::path file = dir_ / "after";
  Touch(file);
  const pid_t pid = ::fork();
  if (pid == 0) {
    InstallSignalCleanup();
    TSignalCleanupPath a(file.string());
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int st = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &st, 0));
  EXPECT_EQ(128 + SIGTERM, WEXITSTATUS(st));
  EXPECT_FALSE(fs::exists(file));
}

// The final move: replacing in one step, or keeping an existing file.
TEST_F(SignalCleanup, CommitFileReplacesOrKeeps) {
  const std::string to = (dir_ / "doc.pdf").string();
  std::ofstream(to) << "old";
  const std::string a = NewOwnedFile(dir_.string(), ".pqpart");
  std::ofstream(a) << "new";
  EXPECT_EQ(EEXIST, CommitFile(a, to, false));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(0, CommitFile(a, to, true));
  EXPECT_FALSE(fs::exists(a));
  std::ifstream in(to);
  std::string s;
  in >> s;
  EXPECT_EQ("new", s);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<fs::perms>(0666 & ~mask), fs::status(to).permissions());
}

}  // namespace
}  // namespace pq::platform
