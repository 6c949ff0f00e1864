// SPDX-License-Identifier: AGPL-3.0-or-later
// Runs as a file manager's "Open with" or an application's button start them:
// no terminal, a display and a session bus. The notice they send is read on a
// private bus of the test's own with dbus-monitor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pq::test::ReadAll;
using pq::test::TPelquinCase;
using pq::test::WriteAll;

namespace {

// A private session bus of the runs' user in the case's folder, watched for
// what is said to the notification server; everything it started stops with it.
class TDesktop {
 public:
  explicit TDesktop(TPelquinCase& Case) : C(Case), Bus(C.Root() / "bus") {
    C.GiveAway();
    Started.push_back(StartAsRunsUser(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + Address()}, "bus"));
    for (int i = 0; i < 300 && !fs::exists(Bus); ++i) std::this_thread::sleep_for(10ms);
    if (!fs::exists(Bus)) ADD_FAILURE() << ReadAll(C.Root() / "bus.err");
    Started.push_back(StartAsRunsUser({"/usr/bin/dbus-monitor", "--address", Address(),
                                       "interface='org.freedesktop.Notifications'"},
                                      "monitor"));
    // It says so once it watches.
    for (int i = 0; i < 300 && Seen().empty(); ++i) std::this_thread::sleep_for(10ms);
    if (Seen().empty()) ADD_FAILURE() << ReadAll(C.Root() / "monitor.err");
  }
  ~TDesktop() {
    for (auto It = Started.rbegin(); It != Started.rend(); ++It) {
      ::kill(*It, SIGTERM);
      ::waitpid(*It, nullptr, 0);
    }
  }
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  std::string Address() const { return "unix:path=" + Bus.string(); }
  std::string Seen() const { return ReadAll(C.Root() / "monitor.out"); }

  // A program as the runs' user with the runs' environment (and Extra, which
  // replaces a variable of the same name), output to NAME.out and NAME.err.
  pid_t StartAsRunsUser(const std::vector<std::string>& Argv, const std::string& Name,
                        const std::vector<std::string>& Extra = {}) {
    std::vector<std::string> argv = C.Argv({});
    argv.pop_back();  // the program
    argv.insert(argv.end(), Argv.begin(), Argv.end());
    return pq::test::StartProgram(argv, Environment(Extra), C.Root() / (Name + ".out"),
                                  C.Root() / (Name + ".err"));
  }
  std::vector<std::string> Environment(const std::vector<std::string>& Extra) const {
    std::vector<std::string> env;
    for (const std::string& e : C.Env()) {
      bool replaced = false;
      for (const std::string& x : Extra)
        replaced = replaced || x.substr(0, x.find('=')) == e.substr(0, e.find('='));
      if (!replaced) env.push_back(e);
    }
    env.insert(env.end(), Extra.begin(), Extra.end());
    return env;
  }
  void Keep(pid_t Pid) { Started.push_back(Pid); }

  // A run as "Open with" makes it: no terminal (the streams are files), a
  // display, this bus; Extra in front of the environment.
  pq::test::TRunResult Run(const std::vector<std::string>& Args, bool Display = true,
                           std::vector<std::string> Extra = {}) {
    C.GiveAway();
    if (Display) Extra.push_back("DISPLAY=:79");
    Extra.push_back("DBUS_SESSION_BUS_ADDRESS=" + Address());
    const std::vector<std::string> env = Environment(Extra);
    const fs::path out = C.Root() / "run.out", err = C.Root() / "run.err";
    const int status = pq::test::RunProgram(C.Argv(Args), env, out, err, C.work);
    return {status, ReadAll(out), ReadAll(err)};
  }

  // Waits until the monitor has seen Text.
  bool AwaitSeen(const std::string& Text) const {
    for (int i = 0; i < 500; ++i) {
      if (Seen().find(Text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  TPelquinCase& C;
  fs::path Bus;
  std::vector<pid_t> Started;
};

bool Tools() {
  return fs::exists("/usr/bin/dbus-daemon") && fs::exists("/usr/bin/dbus-monitor") &&
         fs::exists("/usr/bin/gdbus");
}

// The notice of a made PDF names it from the home folder, of a failed one the
// document and the reason, of the first start (which converts nothing) why; a
// run with no display sends none.
TEST(PelquinDesktop, OpenWithSaysTheResultOnTheDesktop) {
  if (!Tools()) GTEST_SKIP() << "no dbus-daemon, dbus-monitor or gdbus";
  TPelquinCase world;
  const fs::path docs = world.Root() / "home" / "Documents";
  fs::create_directories(docs);
  world.Sample("hello.ps", docs / "report.ps");
  WriteAll(docs / "it's \\broken.ps", "%!PS\nnosuchoperator\n");
  world.Sample("hello.ps", world.work / "quiet.ps");
  TDesktop desktop(world);

  pq::test::TRunResult r = desktop.Run({(docs / "report.ps").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(fs::exists(docs / "report.pdf"));
  EXPECT_TRUE(desktop.AwaitSeen("string \"No PDF made\"\n   string \"first start after setup"))
      << desktop.Seen();

  r = desktop.Run({(docs / "report.ps").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pq::test::QpdfCheckPasses(docs / "report.pdf"));
  EXPECT_TRUE(
      desktop.AwaitSeen("string \"PDF saved: ~/Documents/report.pdf\"\n   string "
                        "\"report.ps\""))
      << desktop.Seen();

  r = desktop.Run({(docs / "it's \\broken.ps").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(desktop.AwaitSeen("string \"No PDF made\"\n   string \"it's \\broken.ps: "))
      << desktop.Seen();
  // The reason as the terminal's failure line gives it.
  EXPECT_NE(desktop.Seen().find("broken.ps: Ghostscript: /undefined in nosuchoperator (a name "
                                "that is not defined)\"\n"),
            std::string::npos)
      << desktop.Seen();

  // Several files in runs of their own ("Open with" of a selection): one notice.
  r = desktop.Run(
      {"--jobs", "2", (docs / "report.ps").string(), (docs / "it's \\broken.ps").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(
      desktop.AwaitSeen("string \"1 PDF saved, 1 not made\"\n   string \"it's \\broken.ps: "
                        "Ghostscript: /undefined in nosuchoperator (a name that is not "
                        "defined)\""))
      << desktop.Seen();

  // Without a display it is a script's run, whatever the streams are.
  r = desktop.Run({"quiet.ps"}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(desktop.Seen().find("quiet"), std::string::npos) << desktop.Seen();
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
}

#ifdef PQ_FAKE_NOTICE_SERVER
// A server that offers actions gets an "Open" action; its click opens the PDF
// with xdg-open (a stand-in here that notes what it was given).
TEST(PelquinDesktop, TheNoticesActionOpensThePdf) {
  if (!Tools()) GTEST_SKIP() << "no dbus-daemon, dbus-monitor or gdbus";
  TPelquinCase world;
  world.FirstStart();
  world.Sample("hello.ps", world.work / "letter.ps");
  const fs::path bin = world.Root() / "bin";
  fs::create_directories(bin);
  WriteAll(bin / "xdg-open", "#!/bin/sh\necho \"$@\" > \"" + (world.Root() / "opened").string() +
                                 ".part\" && mv \"" + (world.Root() / "opened").string() +
                                 ".part\" \"" + (world.Root() / "opened").string() + "\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::others_exec | fs::perms::others_read |
                                        fs::perms::group_read);
  TDesktop desktop(world);
  desktop.Keep(desktop.StartAsRunsUser({PQ_FAKE_NOTICE_SERVER}, "server",
                                       {"DBUS_SESSION_BUS_ADDRESS=" + desktop.Address()}));
  for (int i = 0; i < 500 && ReadAll(world.Root() / "server.out").empty(); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(ReadAll(world.Root() / "server.out"), "ready\n")
      << ReadAll(world.Root() / "server.err");

  const pq::test::TRunResult r =
      desktop.Run({"letter.ps"}, true, {"PATH=" + bin.string() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(desktop.AwaitSeen("string \"open\"")) << desktop.Seen();
  for (int i = 0; i < 500 && !fs::exists(world.Root() / "opened"); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ReadAll(world.Root() / "opened"), (world.work / "letter.pdf").string() + "\n")
      << desktop.Seen();
}
#endif

}  // namespace
