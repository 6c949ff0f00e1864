// SPDX-License-Identifier: AGPL-3.0-or-later
// The "Pelquin Writer" queue as the first start makes it, on a private CUPS
// server with the stock policies and the built backend: a job's PDF goes to the
// user who really sent it, and no job holds the queue (the device URI's time
// and size limits, a stopped or killed job's processes and folder).
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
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
using Clock = std::chrono::steady_clock;

using test::AwaitJob;
using test::Backend;
using test::Examples;
using test::gCups;
using test::HomeOf;
using test::JobId;
using test::kRoot;
using test::Print;
using test::RunAs;
using test::TRun;
using test::TUser;

const TUser kNobody{"nobody", test::kNobody};
const TUser kDaemon{"daemon", 1};  // another user, whose name the others claim

constexpr int kTimeLimit = 10;
const std::string kLimits = "time=" + std::to_string(kTimeLimit) + "&size=1";
std::string DeviceUri() { return gCups->DeviceUri(kLimits); }

// The queue as the first start adds it, with the limits.
[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TPrinterEnvironment(kLimits, true));

// A Print-Job request from nobody that names another user in
// requesting-user-name; the job's id, or 0 when refused.
int PrintClaiming(const std::string& Claimed, const std::string& Title, const fs::path& File) {
  int pipe[2];
  if (::pipe(pipe) != 0) return 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody.Uid) != 0 || ::setuid(kNobody.Uid) != 0)
      ::_exit(1);
    cupsSetUser(kNobody.Name);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/printers/Pelquin_Writer");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 Claimed.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/postscript");
    ipp_t* response =
        cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, "/printers/Pelquin_Writer", File.c_str());
    ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    const int job = id ? ippGetInteger(id, 0) : 0;
    [[maybe_unused]] const ssize_t n = ::write(pipe[1], &job, sizeof job);
    ::_exit(0);
  }
  ::close(pipe[1]);
  int job = 0;
  if (pid < 0 || ::read(pipe[0], &job, sizeof job) != sizeof job) job = 0;
  ::close(pipe[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return job;
}

std::vector<std::string> Arguments(pid_t Pid) {
  const std::string text = test::ReadAll("/proc/" + std::to_string(Pid) + "/cmdline");
  std::vector<std::string> args;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\0', start);
    args.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

// The parent of a process and its state letter; 0 when it is gone.
pid_t ParentOf(pid_t Pid, char* State = nullptr) {
  const std::string stat = test::ReadAll("/proc/" + std::to_string(Pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  char state = 0;
  int parent = 0;
  if (close == std::string::npos ||
      std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2)
    return 0;
  if (State) *State = state;
  return parent;
}

bool Gone(pid_t Pid) {
  char state = 0;
  return ParentOf(Pid, &state) == 0 || state == 'Z';
}

std::vector<pid_t> ChildrenOf(pid_t Parent) {
  std::vector<pid_t> children;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (ParentOf(pid) == Parent) children.push_back(pid);
  }
  return children;
}

// The processes of a running job: the backend CUPS started (as root), its
// part that runs as the job's user, and that part's conversion.
struct TJobProcesses {
  pid_t Backend = 0, Job = 0, Conversion = 0;
  fs::path Folder;  // the job's folder
};

TJobProcesses AwaitConversion(int Id) {
  TJobProcesses p;
  for (auto until = Clock::now() + 20s; Clock::now() < until; std::this_thread::sleep_for(20ms)) {
    // CUPS starts a backend with the device URI as its name, then the job's id;
    // its part that runs as the user, a copy of it, has the same arguments.
    std::vector<pid_t> named;
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::vector<std::string> args = Arguments(std::stoi(name));
      if (args.size() >= 2 && args[0] == DeviceUri() && args[1] == std::to_string(Id))
        named.push_back(std::stoi(name));
    }
    for (pid_t pid : named)
      if (std::find(named.begin(), named.end(), ParentOf(pid)) == named.end()) p.Backend = pid;
    if (p.Backend == 0) continue;
    for (pid_t job : ChildrenOf(p.Backend))
      for (pid_t conversion : ChildrenOf(job)) {
        const std::vector<std::string> args = Arguments(conversion);
        if (args.size() >= 3 && args[1] == "--print-job") {
          p.Job = job;
          p.Conversion = conversion;
          p.Folder = fs::path(args[2]).parent_path();
          return p;
        }
      }
  }
  return {};
}

double SecondsSince(Clock::time_point T) {
  return std::chrono::duration<double>(Clock::now() - T).count();
}

class PrinterLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the printer's jobs change users: needs root";
    if (const std::string why = test::WhyOrdinaryUserCannotRunTheBuild(); !why.empty())
      GTEST_SKIP() << why;
    for (const TUser& u : {kRoot, kNobody, kDaemon}) {
      fs::remove_all(HomeOf(u));
      fs::create_directories(HomeOf(u));
      ASSERT_EQ(::chown(HomeOf(u).c_str(), u.Uid, u.Uid), 0);
      fs::permissions(HomeOf(u), fs::perms::owner_all);
    }
  }
  static std::vector<std::string> Pdfs(const TUser& U) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(HomeOf(U) / "PDF", ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The job's input files, readable by every user.
  static fs::path Input(const std::string& Name) {
    const fs::path in = gCups->Home() / "inputs";
    if (!fs::exists(in)) {
      fs::create_directories(in);
      fs::copy_file(Examples() / "hello.ps", in / "hello.ps");
      test::WriteAll(in / "endless.ps", "%!PS\n{ 1 pop } loop\n");
      // A few kilobytes that make a PDF of several megabytes.
      test::WriteAll(in / "pages.ps",
                     "%!PS\n/Helvetica findfont 12 scalefont setfont\n"
                     "1 1 8000 { 72 72 moveto 20 string cvs show showpage } for\n");
      // Over a megabyte of PostScript that draws nothing.
      test::WriteAll(in / "large.ps", "%!PS\n" + std::string(1200000, '%') + "\nshowpage\n");
      for (const auto& e : fs::directory_iterator(in)) ::chmod(e.path().c_str(), 0644);
    }
    return in / Name;
  }
};

// A job's user is who sent it: nobody's "lp -U" of another user is refused, and
// a request naming another user in requesting-user-name is nobody's job; only
// nobody's folder gets PDFs, and printing as oneself works as ever.
TEST_F(PrinterLimits, APdfGoesToTheUserWhoSentTheJobNeverToTheOneItNames) {
  for (const TUser& victim : {kRoot, kDaemon}) {
    const TRun r = RunAs(kNobody, {"/usr/bin/lp", "-U", victim.Name, "-d", "Pelquin_Writer", "-t",
                                   "Spoofed", Input("hello.ps").string()});
    EXPECT_NE(r.Status, 0) << victim.Name << ": " << r.Out;
    const int claimed =
        PrintClaiming(victim.Name, std::string("Claimed ") + victim.Name, Input("hello.ps"));
    ASSERT_GT(claimed, 0);
    AwaitJob(claimed);
  }
  const int mine = Print(kNobody, "Mine", Input("hello.ps"));
  ASSERT_GT(mine, 0);
  AwaitJob(mine);
  const int roots = Print(kRoot, "Root's own", Input("hello.ps"));
  ASSERT_GT(roots, 0);
  AwaitJob(roots);
  EXPECT_EQ(Pdfs(kNobody),
            (std::vector<std::string>{"Claimed daemon.pdf", "Claimed root.pdf", "Mine.pdf"}));
  EXPECT_EQ(Pdfs(kRoot), std::vector<std::string>{"Root's own.pdf"});
  EXPECT_TRUE(Pdfs(kDaemon).empty());
}

// An endless job whose user stopped its conversion and asked for a longer
// limit ends at the queue's limit with its reason, and the next user's job
// queued behind it is done right after.
TEST_F(PrinterLimits, AnEndlessStoppedJobEndsAtTheLimitAndTheNextJobFollows) {
  const auto start = Clock::now();
  const int endless =
      Print(kNobody, "Endless", Input("endless.ps"), {"-o", "job-cancel-after=2000000000"});
  ASSERT_GT(endless, 0);
  const int next = Print(kRoot, "Next", Input("hello.ps"));
  ASSERT_GT(next, 0);
  const TJobProcesses p = AwaitConversion(endless);
  ASSERT_GT(p.Conversion, 0);
  ASSERT_EQ(::kill(p.Conversion, SIGSTOP), 0);

  const std::string state = AwaitJob(endless);
  const double ended = SecondsSince(start);
  EXPECT_NE(state.find("No PDF made: the conversion ran longer than 10 seconds"), std::string::npos)
      << state;
  EXPECT_LE(ended, 15.0);
  EXPECT_GE(ended, kTimeLimit - 0.5);
  AwaitJob(next);
  EXPECT_LE(SecondsSince(start) - ended, 5.0);
  EXPECT_EQ(Pdfs(kRoot), std::vector<std::string>{"Next.pdf"});
  EXPECT_TRUE(Pdfs(kNobody).empty());
  EXPECT_TRUE(Gone(p.Conversion));
  EXPECT_FALSE(fs::exists(p.Folder));
}

// A user who stops every process of their job that they may signal (its part
// running as them and its conversion) holds the queue a few seconds longer at
// most: the root part ends both and removes the job's folder.
TEST_F(PrinterLimits, AJobWhoseUserStopsAllItsProcessesIsEndedByTheRootPart) {
  const auto start = Clock::now();
  const int endless = Print(kNobody, "Stopped", Input("endless.ps"));
  ASSERT_GT(endless, 0);
  const TJobProcesses p = AwaitConversion(endless);
  ASSERT_GT(p.Conversion, 0);
  ASSERT_EQ(::kill(p.Job, SIGSTOP), 0);
  ASSERT_EQ(::kill(p.Conversion, SIGSTOP), 0);

  const std::string state = AwaitJob(endless);
  EXPECT_NE(state.find("No PDF made: the conversion ran longer than 10 seconds"), std::string::npos)
      << state;
  EXPECT_LE(SecondsSince(start), kTimeLimit + 9.0);
  EXPECT_TRUE(Gone(p.Job));
  EXPECT_TRUE(Gone(p.Conversion));
  EXPECT_FALSE(fs::exists(p.Folder));
}

// A PDF over the size limit, and a document over it, give no PDF and say why;
// neither is tried again.
TEST_F(PrinterLimits, AJobOverTheSizeLimitFailsClearly) {
  struct Case {
    const char* File;
    std::string Reason;
  };
  const Case cases[] = {
      {"pages.ps", "No PDF made: the PDF would be larger than 1 MB"},
      {"large.ps", "No PDF made: the job's document is larger than 1 MB"},
  };
  for (const Case& c : cases) {
    const int id = Print(kNobody, "Large", Input(c.File));
    ASSERT_GT(id, 0);
    const std::string state = AwaitJob(id);
    EXPECT_NE(state.find(c.Reason), std::string::npos) << c.File << "\n" << state;
  }
  EXPECT_TRUE(Pdfs(kNobody).empty());
  const int next = Print(kNobody, "Small", Input("hello.ps"));
  AwaitJob(next);
  EXPECT_EQ(Pdfs(kNobody), std::vector<std::string>{"Small.pdf"});
}

// A conversion that crashes is told as a batch tells it, with the signal.
TEST_F(PrinterLimits, ACrashedConversionIsToldWithItsSignal) {
  const int id = Print(kNobody, "Crash", Input("endless.ps"));
  ASSERT_GT(id, 0);
  const TJobProcesses p = AwaitConversion(id);
  ASSERT_GT(p.Conversion, 0);
  ASSERT_EQ(::kill(p.Conversion, SIGSEGV), 0);
  const std::string state = AwaitJob(id);
  EXPECT_NE(state.find("No PDF made: Ghostscript crashed on \"Crash\" (signal 11)"),
            std::string::npos)
      << state;
  EXPECT_FALSE(fs::exists(p.Folder));
}

// A backend killed with SIGKILL (as CUPS does to one that does not end) takes
// its conversion with it, and the next job removes the folder it left.
TEST_F(PrinterLimits, AKilledBackendLeavesNoConversionAndTheNextJobRemovesItsFolder) {
  const int endless = Print(kNobody, "Killed", Input("endless.ps"));
  ASSERT_GT(endless, 0);
  const TJobProcesses p = AwaitConversion(endless);
  ASSERT_GT(p.Conversion, 0);
  ASSERT_EQ(::kill(p.Backend, SIGKILL), 0);
  for (int i = 0; i < 300 && !(Gone(p.Job) && Gone(p.Conversion)); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(Gone(p.Job));
  EXPECT_TRUE(Gone(p.Conversion));
  EXPECT_TRUE(fs::exists(p.Folder));
  AwaitJob(endless);

  const int next = Print(kRoot, "Next", Input("hello.ps"));
  ASSERT_GT(next, 0);
  AwaitJob(next);
  EXPECT_EQ(Pdfs(kRoot), std::vector<std::string>{"Next.pdf"});
  EXPECT_FALSE(fs::exists(p.Folder));
  std::error_code ec;
  fs::remove_all(p.Folder, ec);  // when the test failed
}

}  // namespace
}  // namespace pq
