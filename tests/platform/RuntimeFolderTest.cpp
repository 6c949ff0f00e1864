// SPDX-License-Identifier: AGPL-3.0-or-later
// The runtime folder lent to a program with a window, and what others it starts
// are given of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RuntimeFolder.h"
#include "platform/SignalCleanup.h"

namespace pq::platform {
namespace {

bool Has(const std::vector<std::string>& Env, const std::string& Prefix) {
  for (const std::string& E : Env)
    if (E.rfind(Prefix, 0) == 0) return true;
  return false;
}

// A viewer or a suite started from the window may outlive it; the lent folder
// goes when the window ends, so they must not be told of it.
TEST(RuntimeFolder, ALentFolderIsNotPassedOnAndGoesAtTheEnd) {
  const char* Old = std::getenv("XDG_RUNTIME_DIR");
  const std::string Saved = Old ? Old : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  std::string Lent;
  {
    const TLentRuntimeFolder Folder;
    Lent = Folder.Path();
    ASSERT_FALSE(Lent.empty());
    EXPECT_TRUE(std::filesystem::is_directory(Lent));
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), Lent);
    const std::vector<std::string> Others = EnvironmentForOthers();
    EXPECT_FALSE(Has(Others, "XDG_RUNTIME_DIR=")) << "the lent folder reached others";
    EXPECT_TRUE(Has(Others, "PATH=")) << "the rest of the environment is kept";
  }
  EXPECT_FALSE(std::filesystem::exists(Lent));
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);

  // The user's own runtime folder is nobody's to take away: it is passed on.
  ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  {
    const TLentRuntimeFolder Folder;
    EXPECT_TRUE(Folder.Path().empty());
    EXPECT_TRUE(Has(EnvironmentForOthers(), "XDG_RUNTIME_DIR=/run/user/4242"));
  }
  if (Saved.empty())
    ::unsetenv("XDG_RUNTIME_DIR");
  else
    ::setenv("XDG_RUNTIME_DIR", Saved.c_str(), 1);
}

// A window ended by SIGTERM leaves no lent folder behind.
TEST(RuntimeFolder, ALentFolderGoesWhenASignalEndsTheProcess) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    ::unsetenv("XDG_RUNTIME_DIR");
    InstallSignalCleanup();
    const TLentRuntimeFolder Folder;
    const std::string Said = Folder.Path() + "\n";
    if (::write(ends[1], Said.data(), Said.size()) < 0) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ends[1]);
  std::string Lent;
  char C;
  while (::read(ends[0], &C, 1) == 1 && C != '\n') Lent += C;
  ::close(ends[0]);
  ASSERT_FALSE(Lent.empty());
  EXPECT_TRUE(std::filesystem::is_directory(Lent));
  ::kill(pid, SIGTERM);
  int St = 0;
  ASSERT_EQ(::waitpid(pid, &St, 0), pid);
  ASSERT_TRUE(WIFEXITED(St));
  EXPECT_EQ(WEXITSTATUS(St), 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(Lent));
}

}  // namespace
}  // namespace pq::platform
