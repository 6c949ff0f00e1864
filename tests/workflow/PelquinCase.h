// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// One private world for runs of the built pelquin: its own home, config folder,
// temporary folder and work folder, owned by an ordinary user when the tests run
// as root (every run then drops to that user, so permissions really count).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/AsOtherUser.h"
#include "tests/FileText.h"
#include "tests/RunProgram.h"
#include "tests/TempFolder.h"

namespace pq::test {

struct TRunResult {
  int status = -1;
  std::string out, err;
};

class TPelquinCase {
 public:
  TPelquinCase() : root_(), work(root_.Path() / "work"), tmp(root_.Path() / "tmp") {
    const char* build = std::getenv("PQ_BUILD_DIR");
    if (build) program = std::string(build) + "/bin/pelquin";
    for (const auto& d : {work, tmp, root_.Path() / "home", root_.Path() / "config"})
      std::filesystem::create_directories(d);
  }

  const std::filesystem::path& Root() const { return root_.Path(); }
  std::filesystem::path Settings() const { return root_.Path() / "config" / "PDF" / "pelquin.ini"; }

  // Hands every file made so far to the user the runs take.
  void GiveAway() const {
    const uid_t uid = OrdinaryUid();
    std::error_code ec;
    [[maybe_unused]] int r = lchown(root_.Path().c_str(), uid, uid);
    for (auto it = std::filesystem::recursive_directory_iterator(root_.Path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      r = lchown(it->path().c_str(), uid, uid);
  }

  std::vector<std::string> Argv(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = launcher;
    if (geteuid() == 0) {
      if (const std::string why = WhyOrdinaryUserCannotRunTheBuild(); !why.empty())
        ADD_FAILURE() << why;
      argv.insert(argv.end(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                               "--regid=" + std::to_string(kNobody), "--clear-groups", "--"});
    }
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  std::vector<std::string> Env() const {
    const std::string r = root_.Path().string();
    // A first start installs the Office add-ins: on a suite of this case's own,
    // never on one that another test (or the user) has on the usual pipe.
    return {"HOME=" + r + "/home",
            "XDG_CONFIG_HOME=" + r + "/config",
            "TMPDIR=" + tmp.string(),
            "PELQUIN_OFFICE_PIPE=pqtest-" + root_.Path().filename().string(),
            "PELQUIN_OFFICE_PROFILE=" + r + "/office",
            "PATH=/usr/bin:/bin",
            "LC_ALL=C.UTF-8"};
  }

  // Runs in the work folder, without a display, and waits.
  TRunResult Run(const std::vector<std::string>& args) const {
    GiveAway();
    const auto out = root_.Path() / "stdout.txt", err = root_.Path() / "stderr.txt";
    const int status = RunProgram(Argv(args), Env(), out, err, work);
    TRunResult result{status, ReadAll(out), ReadAll(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
  }

  // Starts a run without waiting; its output is dropped.
  pid_t Start(const std::vector<std::string>& args) const {
    GiveAway();
    // setpriv execs pelquin in this same process, so signals reach pelquin itself.
    return StartProgram(Argv(args), Env(), "/dev/null", "/dev/null", work);
  }

  // The first start writes the settings; later runs are ordinary ones.
  void FirstStart() const {
    const TRunResult r = Run({});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(Settings()));
  }

  // Names in a folder, hidden ones included, sorted.
  static std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      names.insert(e.path().filename().string());
    return names;
  }

  std::filesystem::path Sample(const char* name, const std::filesystem::path& to) const {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(
        std::filesystem::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / name, to,
        std::filesystem::copy_options::overwrite_existing);
    return to;
  }

  std::string program;
  // Words in front of the whole command line (prlimit, say).
  std::vector<std::string> launcher;

 private:
  TTempFolder root_;

 public:
  const std::filesystem::path work, tmp;
};

inline bool QpdfCheckPasses(const std::filesystem::path& pdf) {
  const std::string command = "qpdf --check \"" + pdf.string() + "\" >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace pq::test
