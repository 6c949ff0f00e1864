// SPDX-License-Identifier: AGPL-3.0-or-later
// The "Pelquin Writer" printer on a private CUPS server whose backend folder
// holds the built backend: jobs printed with lp by root and by an ordinary user
// become PDFs in that user's output folder, with the job's reason when not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/PrintSpooler.h"
#include "tests/AsOtherUser.h"
#include "tests/FileText.h"
#include "tests/PrivateCups.h"
#include "tests/backend/PrinterCase.h"
#include "tests/RunProgram.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::AwaitJob;
using test::Backend;
using test::Examples;
using test::gCups;
using test::HomeOf;
using test::kRoot;
using test::Print;
using test::RunAs;
using test::TRun;
using test::TUser;

const TUser kNobody{"nobody", test::kNobody};

std::string DeviceUri() { return gCups->DeviceUri(); }
std::vector<std::string> JobFolders();

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TPrinterEnvironment);

std::string Words(const std::string& Text) {
  std::string out;
  std::istringstream in(Text);
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string PdfText(const fs::path& Pdf) {
  return Words(RunAs(kRoot, {"/usr/bin/pdftotext", Pdf.string(), "-"}).Out);
}

// The job folders of this server's backend.
std::vector<std::string> JobFolders() {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(gCups->JobsFolder()))
    if (e.path().filename().string().rfind("pelquin-job-", 0) == 0) left.push_back(e.path());
  return left;
}

// How many processes have Text in their command line.
int ProcessesNaming(const std::string& Text) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = test::ReadAll(e.path() / "cmdline");
    if (cmdline.find(Text) != std::string::npos) ++n;
  }
  return n;
}

class Printer : public ::testing::Test {
 protected:
  // The backend changes users only as root, as CUPS starts it on a system.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the printer's jobs change users: needs root";
  }
  // A fresh home for the user: private, with no settings file.
  static void MakeHome(const TUser& U) {
    fs::remove_all(HomeOf(U));
    fs::create_directories(HomeOf(U));
    ASSERT_EQ(::chown(HomeOf(U).c_str(), U.Uid, U.Uid), 0);
    fs::permissions(HomeOf(U), fs::perms::owner_all);
  }
  static void WriteSettings(const TUser& U, const std::string& Text) {
    const fs::path folder = HomeOf(U) / ".config" / "PDF";
    fs::create_directories(folder);
    test::WriteAll(folder / "pelquin.ini", Text);
    for (const fs::path& p : {HomeOf(U) / ".config", folder, folder / "pelquin.ini"})
      ASSERT_EQ(::chown(p.c_str(), U.Uid, U.Uid), 0);
  }
  // The job's input files, readable by every user.
  static fs::path Inputs() {
    const fs::path in = gCups->Home() / "inputs";
    if (fs::exists(in / "report.txt")) return in;
    fs::create_directories(in);
    fs::copy_file(Examples() / "hello.ps", in / "hello.ps");
    RunAs(kRoot, {"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                  "-sOutputFile=" + (in / "hello.pdf").string(), (in / "hello.ps").string()});
    RunAs(kRoot, {"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r30",
                  "-sOutputFile=" + (in / "hello.png").string(), (in / "hello.ps").string()});
    test::WriteAll(in / "report.txt", "Quarterly report\nRevenue rose by five percent.\n");
    return in;
  }
  std::string Skip(const TUser& U) {
    return U.Uid == 0 ? std::string() : test::WhyOrdinaryUserCannotRunTheBuild();
  }
};

// PostScript, PDF, text and an image, by root and by an ordinary user: PDFs of one
// title, numbered, each with its input's text, owned by the user, one log line
// each, and no job folder left.
TEST_F(Printer, TurnsEveryKindOfJobIntoTheUsersPdfs) {
  const fs::path in = Inputs();
  ASSERT_TRUE(fs::exists(in / "hello.pdf") && fs::exists(in / "hello.png"));
  const std::string helloText = PdfText(in / "hello.pdf");
  ASSERT_NE(helloText.find("PostScript in, PDF out."), std::string::npos) << helloText;
  for (const TUser& u : {kRoot, kNobody}) {
    SCOPED_TRACE(u.Name);
    if (const std::string why = Skip(u); !why.empty()) {
      ADD_FAILURE() << why;
      continue;
    }
    MakeHome(u);
    struct Job {
      fs::path File;
      std::string Pdf, Text;
    };
    const Job jobs[] = {
        {in / "hello.ps", "Quarterly report.pdf", helloText},
        {in / "hello.pdf", "Quarterly report (2).pdf", helloText},
        {in / "report.txt", "Quarterly report (3).pdf",
         "Quarterly report Revenue rose by five percent."},
        {in / "hello.png", "Quarterly report (4).pdf", ""},  // an image: no text
    };
    for (const Job& j : jobs) {
      const int id = Print(u, "Quarterly report", j.File);
      ASSERT_GT(id, 0);
      const std::string state = AwaitJob(id);
      const fs::path pdf = HomeOf(u) / "PDF" / j.Pdf;
      ASSERT_TRUE(fs::exists(pdf)) << j.File << "\n" << state;
      EXPECT_EQ(RunAs(kRoot, {"/usr/bin/qpdf", "--check", pdf.string()}).Status, 0) << pdf;
      EXPECT_EQ(PdfText(pdf), j.Text) << j.File;
      struct stat st {};
      ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, u.Uid);
    }
    EXPECT_EQ(fs::status(HomeOf(u) / "PDF").permissions(), fs::perms::owner_all);
    const std::string log = test::ReadAll(HomeOf(u) / ".local/state/pelquin/print.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(log.find("PDF saved: " + (HomeOf(u) / "PDF" / "Quarterly report (4).pdf").string()),
              std::string::npos)
        << log;
  }
  EXPECT_TRUE(JobFolders().empty());
}

// The job title's PDF title, unless the document has its own.
TEST_F(Printer, TheJobTitleIsThePdfsTitleWhenTheDocumentHasNone) {
  MakeHome(kRoot);
  const fs::path in = Inputs();
  const int id = Print(kRoot, "Caf\xc3\xa9 minutes", in / "report.txt");
  ASSERT_GT(id, 0);
  AwaitJob(id);
  const fs::path pdf = HomeOf(kRoot) / "PDF" / "Caf\xc3\xa9 minutes.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string info = RunAs(kRoot, {"/usr/bin/pdfinfo", pdf.string()}).Out;
  EXPECT_NE(info.find("Title:           Caf\xc3\xa9 minutes\n"), std::string::npos) << info;
}

// Hostile titles give a file inside the output folder; an output folder that
// is another user's or cannot be written gives the job's reason and no file.
TEST_F(Printer, HostileTitlesAndFoldersStayInsideTheUsersFolder) {
  if (const std::string why = Skip(kNobody); !why.empty()) GTEST_SKIP() << why;
  const fs::path in = Inputs();
  MakeHome(kRoot);
  MakeHome(kNobody);
  const fs::path mine = HomeOf(kNobody);
  int id = Print(kNobody, "../../.bashrc", in / "report.txt");
  AwaitJob(id);
  EXPECT_TRUE(fs::exists(mine / "PDF" / "___.._.bashrc.pdf"));
  EXPECT_FALSE(fs::exists(gCups->Homes() / ".bashrc"));
  EXPECT_FALSE(fs::exists(mine / ".bashrc"));

  id = Print(kNobody, std::string(4000, 'x'), in / "report.txt");
  AwaitJob(id);
  std::size_t longest = 0;
  for (const auto& e : fs::directory_iterator(mine / "PDF"))
    longest = std::max(longest, e.path().filename().string().size());
  EXPECT_EQ(fs::directory_iterator(mine / "PDF") != fs::directory_iterator(), true);
  EXPECT_LE(longest, 204u);
  EXPECT_EQ(std::distance(fs::directory_iterator(mine / "PDF"), fs::directory_iterator()), 2);

  // Root's folder, named in the settings and through a link.
  fs::create_directories(HomeOf(kRoot) / "PDF");
  fs::permissions(HomeOf(kRoot), fs::perms::owner_all | fs::perms::others_exec);
  fs::create_directory_symlink(HomeOf(kRoot) / "PDF", mine / "Linked");
  ::lchown((mine / "Linked").c_str(), kNobody.Uid, kNobody.Uid);
  struct Case {
    std::string Folder, Reason;
  };
  const Case cases[] = {
      {(HomeOf(kRoot) / "PDF").string(), "belongs to another user"},
      {"~/Linked", "belongs to another user"},
      {"~/ReadOnly", "Permission denied"},
  };
  fs::create_directories(mine / "ReadOnly");
  ::chown((mine / "ReadOnly").c_str(), kNobody.Uid, kNobody.Uid);
  fs::permissions(mine / "ReadOnly", fs::perms::owner_read | fs::perms::owner_exec);
  for (const Case& c : cases) {
    WriteSettings(kNobody, "[Printer]\nOutputFolder=" + c.Folder + "\n");
    id = Print(kNobody, "Report", in / "report.txt");
    ASSERT_GT(id, 0);
    const std::string state = AwaitJob(id);
    EXPECT_NE(state.find("No PDF made: "), std::string::npos) << state;
    EXPECT_NE(state.find(c.Reason), std::string::npos) << c.Folder << "\n" << state;
  }
  EXPECT_TRUE(fs::is_empty(HomeOf(kRoot) / "PDF"));
  EXPECT_TRUE(fs::is_empty(mine / "ReadOnly"));
  // The queue takes the next job (its error policy aborts the job alone).
  WriteSettings(kNobody, "");
  id = Print(kNobody, "After", in / "report.txt");
  AwaitJob(id);
  EXPECT_TRUE(fs::exists(mine / "PDF" / "After.pdf"));
}

// The backend itself: an unknown user is refused before anything is made, and
// a job ended by SIGTERM (as cancel does) leaves no PDF and no job folder.
TEST_F(Printer, RefusesUnknownUsersAndCleansUpCancelledJobs) {
  MakeHome(kRoot);
  const std::vector<std::string> env = {"DEVICE_URI=" + DeviceUri()};
  const TRun unknown = RunAs(kRoot,
                             {Backend().string(), "1", "no-such-user-pq", "Report", "1", "",
                              (Examples() / "hello.ps").string()},
                             env);
  EXPECT_EQ(unknown.Status, 5);  // CUPS_BACKEND_CANCEL: no error policy tries it again
  const std::string reason =
      "No PDF made: the user \"no-such-user-pq\" who printed the job is unknown on this computer";
  EXPECT_EQ(unknown.Err, "ERROR: " + reason + "\n");
  // Through the server, the job's reason.
  const TRun lp = RunAs(kRoot, {"/usr/bin/lp", "-U", "no-such-user-pq", "-d", "Pelquin_Writer",
                                (Examples() / "hello.ps").string()});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lp.Out, m, std::regex("Pelquin_Writer-([0-9]+)"))) << lp.Err;
  EXPECT_NE(AwaitJob(std::stoi(m[1])).find("Status: " + reason), std::string::npos);

  // Runs until it is stopped.
  const fs::path endless = gCups->Home() / "endless.ps";
  test::WriteAll(endless, "%!PS\n{ 1 pop } loop\n");
  ::chmod(endless.c_str(), 0644);
  const pid_t pid =
      test::StartProgram({Backend().string(), "2", "root", "Endless", "1", "", endless.string()},
                         env, gCups->Home() / "cancel.out", gCups->Home() / "cancel.err");
  ASSERT_GT(pid, 0);
  // Not left running when a check fails (its conversion goes with it).
  struct Stop {
    pid_t Pid;
    ~Stop() {
      if (Pid > 0 && ::kill(Pid, SIGKILL) == 0) ::waitpid(Pid, nullptr, 0);
    }
  } stop{pid};
  for (int i = 0; i < 200 && JobFolders().empty(); ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(500ms);  // well into the conversion
  const std::vector<std::string> folders = JobFolders();
  ASSERT_EQ(folders.size(), 1u);
  ::kill(pid, SIGTERM);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  stop.Pid = 0;
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_TRUE(JobFolders().empty());
  EXPECT_EQ(ProcessesNaming(folders[0]), 0) << "the conversion of the job still runs";
  EXPECT_FALSE(fs::exists(HomeOf(kRoot) / "PDF" / "Endless.pdf"));
  EXPECT_NE(
      test::ReadAll(gCups->Home() / "cancel.err").find("ERROR: No PDF made: the job was cancelled"),
      std::string::npos);
}

// The result on the user's desktop: a notification on the session bus at
// /run/user/UID/bus, which the backend finds without any of the session's
// variables. A private bus there, watched by dbus-monitor.
TEST_F(Printer, TellsTheUserOnTheSessionBus) {
  if (const std::string why = Skip(kNobody); !why.empty()) GTEST_SKIP() << why;
  const fs::path runtime = "/run/user/" + std::to_string(kNobody.Uid);
  if (fs::exists(runtime)) GTEST_SKIP() << runtime << " is a real session's: not touched";
  if (!fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/bin/dbus-monitor"))
    GTEST_SKIP() << "no dbus-daemon";
  MakeHome(kNobody);
  fs::create_directories(runtime);
  ASSERT_EQ(::chown(runtime.c_str(), kNobody.Uid, kNobody.Uid), 0);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string address = "unix:path=" + (runtime / "bus").string();
  const std::string id = std::to_string(kNobody.Uid);
  auto asNobody = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return argv;
  };
  const fs::path log = gCups->Home() / "monitor.out";
  std::vector<pid_t> started;
  struct Stop {
    std::vector<pid_t>& pids;
    fs::path folder;
    ~Stop() {
      for (pid_t pid : pids) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } stop{started, runtime};
  started.push_back(test::StartProgram(
      asNobody({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + address}),
      {"PATH=/usr/bin:/bin"}, gCups->Home() / "bus.out", gCups->Home() / "bus.err"));
  for (int i = 0; i < 200 && !fs::exists(runtime / "bus"); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(runtime / "bus")) << test::ReadAll(gCups->Home() / "bus.err");
  started.push_back(test::StartProgram(asNobody({"/usr/bin/dbus-monitor", "--address", address,
                                                 "interface='org.freedesktop.Notifications'"}),
                                       {"PATH=/usr/bin:/bin"}, log, gCups->Home() / "monitor.err"));
  // It says so once it watches.
  for (int i = 0; i < 300 && test::ReadAll(log).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(test::ReadAll(log).empty()) << test::ReadAll(gCups->Home() / "monitor.err");

  const int job = Print(kNobody, "Notified", Inputs() / "hello.ps");
  ASSERT_GT(job, 0);
  AwaitJob(job);
  ASSERT_TRUE(fs::exists(HomeOf(kNobody) / "PDF" / "Notified.pdf"));
  const std::string said = "string \"PDF saved: ~/PDF/Notified.pdf\"";
  for (int i = 0; i < 300 && test::ReadAll(log).find(said) == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(test::ReadAll(log).find(said), std::string::npos) << test::ReadAll(log);
}

}  // namespace
}  // namespace pq
