// SPDX-License-Identifier: AGPL-3.0-or-later
// pqclose: which executables match, and the program against dummy processes.
// The program ends every soffice.bin of this user, so it runs inside a PID
// namespace of its own where only the dummies live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "closer/ProcessCloser.h"
#include "tests/FileText.h"
#include "tests/RunProgram.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// The comparison takes the part after the last slash and needs the whole name to be equal,
// ignoring case. So "/opt/X/SOFFICE.BIN" matches, while "soffice.binx" and a file inside a folder
// named soffice.bin do not.
TEST(MatchesExecutable, FileNamePartThenWholeTextWithoutRegardToCase) {
  const std::pair<const char*, bool> cases[] = {
      {"/usr/lib/libreoffice/program/soffice.bin", true},
      {"/opt/X/SOFFICE.BIN", true},
      {"soffice.bin", true},
      {"Soffice.Bin", true},
      {"/usr/lib/libreoffice/program/soffice.binx", false},
      {"/usr/lib/libreoffice/program/soffice", false},
      {"/soffice.bin/oosplash", false},
      {"", false},
  };
  for (const auto& [exe, match] : cases)
    EXPECT_EQ(MatchesExecutable(exe, "soffice.bin"), match) << exe;
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t && *t ? t : "/tmp") + "/pqclose-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern, and dir is
    // set only afterwards. The new folder has mode 0700 until the permissions are widened.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir = pattern;
    // Readable by lp, whose dummy must be started from here too.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

using PqClose = TempFolder;

TEST_F(PqClose, EndsTheUsersSofficeProcessesOnly) {
  const std::string build = std::getenv("PQ_BUILD_DIR") ? std::getenv("PQ_BUILD_DIR") : "";
  const fs::path pqclose = fs::path(build) / "bin" / "pqclose";
  ASSERT_TRUE(fs::exists(pqclose));
  // A trial with the same unshare options, since the system can refuse a new PID namespace.
  // Skipping here keeps the closer away from the user's real processes.
  if (test::RunProgram({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/true"}, {},
                       "/dev/null", "/dev/null") != 0)
    GTEST_SKIP() << "no PID namespace for the dummies";

  for (const char* name : {"soffice.bin", "SOFFICE.BIN", "soffice.binx"})
    fs::copy_file("/bin/sleep", dir / name);
  // The closer under the name it looks for: it must not end itself.
  fs::create_directory(dir / "self");
  fs::copy_file(pqclose, dir / "self" / "soffice.bin");
  const bool root = ::geteuid() == 0;

  // $1 is the folder, $2 is root or user, $3 is pqclose under its own name. Until its exec is
  // done, a background child still shows the shell or setpriv in /proc/PID/exe, so the loop waits
  // for each link to point into the folder; otherwise the closer could miss a dummy. kill -0 sends
  // no signal and only tells whether the process exists.
  const std::string script = R"(
D=$1
"$D/soffice.bin" 30 & a=$!
"$D/SOFFICE.BIN" 30 & b=$!
"$D/soffice.binx" 30 & c=$!
if [ "$2" = root ]; then setpriv --reuid=lp --regid=lp --clear-groups "$D/soffice.bin" 30 & d=$!; else d=; fi
for p in $a $b $c $d; do
  until readlink /proc/$p/exe | grep -q "^$D/"; do sleep 0.01; done
done
"$D/self/soffice.bin"; echo "closer=$?"
wait $a; echo "a=$?"
wait $b; echo "b=$?"
kill -0 $c && echo "c=alive"; kill -9 $c
if [ -n "$d" ]; then kill -0 $d && echo "d=alive"; kill -9 $d; fi
"$3"; echo "again=$?"
)";
  const fs::path out = dir / "out", err = dir / "err";
  const int st =
      test::RunProgram({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/sh", "-c",
                        script, "sh", dir.string(), root ? "root" : "user", pqclose.string()},
                       {"PATH=/usr/bin:/bin"}, out, err);
  EXPECT_EQ(st, 0) << test::ReadAll(err);
  // 137 is 128 + 9, the shell's status for a child ended by SIGKILL. The last run must still
  // return 0 with a and b gone.
  std::string expected = "closer=0\na=137\nb=137\nc=alive\n";
  if (root) expected += "d=alive\n";
  expected += "again=0\n";
  EXPECT_EQ(test::ReadAll(out), expected) << test::ReadAll(err);
}

}  // namespace
}  // namespace pq
