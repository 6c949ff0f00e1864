// SPDX-License-Identifier: AGPL-3.0-or-later
// The signal clean-up in a child process: registered files and folders go, others
// stay, and the status tells the signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/SignalCleanup.h"
#include "platform/TempFiles.h"
#include "platform/UserLock.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;

// Each test works in its own fresh folder, and a forked child inherits dir_, so parent and child
// look at the same paths. The blanks in the folder name put every path through the code with
// spaces in it.
class SignalCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array.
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
    // The folder is not empty when the signal comes, so a bare rmdir would not be enough to remove
    // it.
    for (const char* n : {"input.ps", "args", "gs_abc"}) Touch(folder / n);
    Touch(file);
    Touch(kept);
    Touch(released);
    // The fork comes before the handler is installed, so handler and registrations exist in the
    // child alone and the parent can judge the result.
    const pid_t pid = ::fork();
    if (pid == 0) {
      InstallSignalCleanup();
      // Both objects are still in scope at the raise, while c has already been destroyed. Should
      // raise return, _exit(0) gives a status that fails the check below.
      TSignalCleanupPath a(file.string()), b(folder.string());
      { TSignalCleanupPath c(released.string()); }  // no longer registered
      ::raise(sig);
      ::_exit(0);
    }
    int st = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &st, 0));
    // The child has to exit by itself with 128 plus the signal number, for example 143 for SIGTERM
    // (15). Death by the raw signal would fail here.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(128 + sig, WEXITSTATUS(st));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(released));
    // The two survivors go, so the next signal starts with an empty folder.
    fs::remove(kept);
    fs::remove(released);
  }
}

TEST_F(SignalCleanup, MoreRegistrationsThanSlotsDoNotFail) {
  std::vector<std::unique_ptr<TSignalCleanupPath>> many;
  for (int i = 0; i < 100; ++i)
    many.push_back(std::make_unique<TSignalCleanupPath>((dir_ / std::to_string(i)).string()));
  // This happens before the fork: the child copies the parent's registrations, so a slot still
  // taken here would be taken there too.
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
  // The error comes back as the return value. A refused move leaves the source in place, which the
  // second call relies on.
  EXPECT_EQ(EEXIST, CommitFile(a, to, false));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(0, CommitFile(a, to, true));
  EXPECT_FALSE(fs::exists(a));
  std::ifstream in(to);
  std::string s;
  in >> s;
  EXPECT_EQ("new", s);
  // The umask can only be read by setting it, hence the set and immediate restore. With a mask of
  // 022 the expected mode is 0666 & ~022 = 0644, that of an ordinary new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<fs::perms>(0666 & ~mask), fs::status(to).permissions());
}

// The hook runs after the paths are gone, and the process still ends with the
// signal; a hook that never returns does not keep the process alive.
TEST_F(SignalCleanup, HookRunsOnItsOwnThreadThenTheProcessEnds) {
  struct TCase {
    bool Hangs;
  };
  for (const TCase c : {TCase{false}, TCase{true}}) {
    SCOPED_TRACE(c.Hangs);
    const fs::path file = dir_ / "part", said = dir_ / "said";
    Touch(file);
    const pid_t pid = ::fork();
    if (pid == 0) {
      InstallSignalCleanup();
      TSignalCleanupPath a(file.string());
      SetSignalHook(
          [&] {
            // The hook records what it sees, since the parent can't observe the order itself. The
            // temporary stream closes at the end of this statement, so the text is on disk before
            // a hanging hook pauses.
            std::ofstream(said) << (fs::exists(file) ? "part there" : "part gone");
            if (c.Hangs) ::pause();
          },
          1);
      ::raise(SIGTERM);
      // The main thread must stay alive while the hook works. pause returns after a handled
      // signal, hence the loop.
      for (;;) ::pause();
    }
    int st = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &st, 0));
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(128 + SIGTERM, WEXITSTATUS(st));
    EXPECT_FALSE(fs::exists(file));
    std::ifstream in(said);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ("part gone", text);
    fs::remove(said);
  }
}

TEST_F(SignalCleanup, CommitFileGivesTheModeAsked) {
  const std::string to = (dir_ / "doc.ps").string();
  const std::string a = NewOwnedFile(dir_.string(), ".pqpart");
  // With no existing target, a commit that may not replace succeeds too.
  EXPECT_EQ(0, CommitFile(a, to, false, 0600));
  EXPECT_EQ(static_cast<fs::perms>(0600), fs::status(to).permissions());
}

// One holder at a time, across processes; a bounded wait gives up.
TEST_F(SignalCleanup, UserLockIsHeldByOneProcessAtATime) {
  ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  fs::permissions(dir_, fs::perms::owner_all);
  // The pipe carries one byte once the child has tried the lock, so the parent's attempts start
  // only after that.
  int ready[2];
  ASSERT_EQ(0, ::pipe(ready));
  const pid_t pid = ::fork();
  if (pid == 0) {
    TUserLock lock("office-test", 0);
    const char c = lock.Held() ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::sleep(2);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(1, ::read(ready[0], &c, 1));
  EXPECT_EQ('y', c);
  // One second of waiting ends before the child's two seconds of sleep, so this attempt has to
  // give up. Another name, below, is not blocked meanwhile.
  EXPECT_THROW(TUserLock("office-test", 1), std::runtime_error);
  TUserLock other("office-other", 1);
  EXPECT_TRUE(other.Held());
  const auto began = std::chrono::steady_clock::now();
  // The child leaves through _exit, so its lock object is never destroyed and the lock ends with
  // the process. About one second of its sleep is left here; finishing within five shows that the
  // wait ends on release, not at its limit of ten.
  TUserLock after("office-test", 10);  // the child lets go after two seconds
  EXPECT_TRUE(after.Held());
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  int st = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &st, 0));
  ::close(ready[0]);
  ::close(ready[1]);
  // A runtime folder others may enter is not used.
  fs::permissions(dir_, fs::perms::others_exec, fs::perm_options::add);
  fs::create_directory(dir_ / "home");
  ::setenv("HOME", (dir_ / "home").c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ((dir_ / "home" / ".cache" / "pelquin").string(), UserRuntimeFolder());
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace pq::platform
