// SPDX-License-Identifier: AGPL-3.0-or-later
// What a conversion must never do, with the real Ghostscript: let a job reach files
// outside its own folder, run PostScript smuggled in by a font name, lose or fake a
// PDF on bad input, or leave its temporaries behind when it is ended by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "engine/CPostScriptToPDF.h"
#include "tests/engine/EditOptions.h"
#include "tests/AsOtherUser.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "tests/engine/ProbeRun.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

const char* const kGsFolder = "/usr/lib/x86_64-linux-gnu";
const char* const kOldPdf = "%PDF-1.4\n% the user's older result\n";
const char* const kOnePage = "%!PS\n72 72 moveto 200 200 lineto stroke showpage\n";

std::pair<int, std::string> Shell(const std::string& cmd) {
  std::string out;
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return {-1, out};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const int status = ::pclose(f);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Sh(const fs::path& p) { return "'" + p.string() + "'"; }

// A complete PDF of the given page count.
::testing::AssertionResult IsPdf(const fs::path& pdf, int pages) {
  const auto [rc, out] = Shell("qpdf --check " + Sh(pdf));
  if (rc != 0) return ::testing::AssertionFailure() << pdf << ": " << out;
  const std::string n = Shell("qpdf --show-npages " + Sh(pdf)).second;
  if (n != std::to_string(pages) + "\n")
    return ::testing::AssertionFailure() << pdf << " has " << n << " pages";
  return ::testing::AssertionSuccess();
}

// Names a run leaves only while it lives: unfinished PDFs and job folders.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    for (const std::string prefix : {".pqpart", "pqjob"})
      if (n.rfind(prefix, 0) == 0 && n.size() > prefix.size() &&
          std::isdigit(static_cast<unsigned char>(n[prefix.size()])))
        found.push_back(n);
  }
  return found;
}

class Safety : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    c_.SetGhostScriptPath(kGsFolder);
    c_.SetAutoPDFName(false);
    c_.OnMessage = [this](TPostScriptToPDF*, const std::string& b, int32_t) { text_ += b; };
    c_.OnError = c_.OnMessage;
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }

  // Blanks in both names: every path the converter writes must survive them.
  test::TTempFolder tmpDir_{"pq safety tmp "}, workDir_{"pq safety work "};
  const fs::path tmp_ = tmpDir_.Path(), work_ = workDir_.Path();
  TPostScriptToPDF c_;
  std::string text_;
};

TEST_F(Safety, AHostileJobReachesNothingOutsideItsOwnFolder) {
  const fs::path secret = tmp_ / "secret.txt";
  WriteAll(secret, "the user's secret");

  // A slow but honest job runs at the same time in another process.
  const fs::path slowPs = work_ / "slow.ps";
  WriteAll(slowPs, "%!PS\n0 1 60000000 { pop } for\n72 72 moveto 200 200 lineto stroke showpage\n");
  const pid_t other =
      test::StartProbe({slowPs.string(), (work_ / "slow.pdf").string()}, work_ / "slow.err");
  ASSERT_GT(other, 0);
  fs::path otherInput;
  for (int i = 0; i < 200 && otherInput.empty(); ++i) {
    for (const auto& e : fs::directory_iterator(tmp_))
      if (e.path().filename().string().rfind("pqjob", 0) == 0 && fs::exists(e.path() / "input.ps"))
        otherInput = e.path() / "input.ps";
    if (otherInput.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_FALSE(otherInput.empty()) << "the other job never started";
  const std::string otherBytes = ReadAll(otherInput);

  // Each attempt prints "denied" when Ghostscript refuses it and "LEAK" when not.
  const std::string s = secret.string(), o = otherInput.string(), t = tmp_.string();
  const fs::path hostile = work_ / "hostile.ps";
  WriteAll(hostile,
           "%!PS\n"
           "/try { /p exch def /l exch def mark /p load stopped { cleartomark (denied ) }\n"
           "  { cleartomark (LEAK ) } ifelse print l = flush } def\n"
           "(read secret) { (" +
               s +
               ") (r) file 100 string readstring } try\n"
               "(read other job) { (" +
               o +
               ") (r) file 100 string readstring } try\n"
               "(delete secret) { (" +
               s +
               ") deletefile } try\n"
               "(delete other job) { (" +
               o +
               ") deletefile } try\n"
               "(write beside them) { (" +
               t +
               "/planted) (w) file dup (x) writestring closefile } try\n"
               "(" +
               t +
               "/*) { (listed ) print = flush } 1024 string filenameforall\n"
               "(" +
               t +
               "/*/*) { (listed ) print = flush } 1024 string filenameforall\n"
               "72 72 moveto 100 100 lineto stroke showpage\n");
  c_.SetPostScriptFileName(hostile.string());
  c_.SetPDFFileName((work_ / "hostile.pdf").string());
  c_.SetReplaceExistingPDF(true);
  for (int limit : {0, 60}) {  // in this process, and in a child that a time limit can stop
    SCOPED_TRACE(limit);
    c_.SetTimeLimit(limit);
    text_.clear();
    ASSERT_TRUE(c_.Execute()) << c_.LastError() << text_;

    EXPECT_EQ(std::string::npos, text_.find("LEAK")) << text_;
    // It may list its own folder only.
    const std::string own = "listed " + t + "/pqjob" + std::to_string(::getpid()) + "-";
    for (size_t at = text_.find("listed "); at != std::string::npos;
         at = text_.find("listed ", at + 1))
      EXPECT_EQ(0, text_.compare(at, own.size(), own))
          << text_.substr(at, text_.find('\n', at) - at);
    for (const char* attempt : {"read secret", "read other job", "delete secret",
                                "delete other job", "write beside them"})
      EXPECT_NE(std::string::npos, text_.find(std::string("denied ") + attempt)) << text_;
    EXPECT_EQ("the user's secret", ReadAll(secret));
    EXPECT_FALSE(fs::exists(tmp_ / "planted"));
    EXPECT_TRUE(IsPdf(work_ / "hostile.pdf", 1));
  }
  ASSERT_TRUE(fs::exists(otherInput)) << "the other job ended too early to show anything";

  // The other job was still running all along, and finishes unaffected.
  EXPECT_EQ(otherBytes, ReadAll(otherInput));
  EXPECT_EQ(0, test::WaitProbe(other)) << ReadAll(work_ / "slow.err");
  EXPECT_TRUE(IsPdf(work_ / "slow.pdf", 1));
  EXPECT_EQ((std::vector<std::string>{"secret.txt"}),
            std::vector<std::string>{fs::directory_iterator(tmp_)->path().filename().string()});
}

TEST_F(Safety, AFontNameCannotRunPostScript) {
  WriteAll(
      work_ / "doc.ps",
      "%!PS\n/NimbusRoman-Regular findfont 12 scalefont setfont 72 72 moveto (x) show showpage\n");
  c_.SetPostScriptFileName((work_ / "doc.ps").string());
  c_.SetPDFFileName((work_ / "doc.pdf").string());
  c_.SetOptimizeFor(TOptimizeFor::ofCustom);
  EditOptions(c_, [&](TJobOptions& o) {
    o.NeverEmbed = "\"NimbusRoman-Regular] >> setdistillerparams (PWNED) print flush << /X [ /Y\"";
  });
  EditOptions(c_, [&](TJobOptions& o) { o.AlwaysEmbed = "\"a) (PWNED) print flush (\""; });
  ASSERT_TRUE(c_.Execute()) << c_.LastError() << text_;
  EXPECT_EQ(std::string::npos, text_.find("PWNED")) << text_;
  EXPECT_TRUE(IsPdf(work_ / "doc.pdf", 1));
}

// Bad input and targets that cannot be written: a clear reason naming the file,
// the older PDF untouched, nothing left behind. Good runs replace atomically.
TEST_F(Safety, InputsAndTargets) {
  using Make = std::function<void(const fs::path&)>;
  const Make good = [](const fs::path& p) { WriteAll(p, kOnePage); };
  struct Case {
    const char* name;
    Make input;
    const char* targetName;  // inside work_
    bool oldPdf;
    bool replace;
    const char* error;  // empty: success; "@" stands for the input's name, "#" for the target's
    bool asRootToo = true;
  };
  const std::string longName = std::string(246, 'x') + ".pdf";  // 250 bytes
  const Case cases[] = {
      {"new PDF", good, "doc.pdf", false, false, ""},
      {"replaces the old PDF", good, "doc.pdf", true, true, ""},
      {"keeps the old PDF unless told", good, "doc.pdf", true, false,
       "The PDF-file # already exists"},
      {"a 250-byte PDF name is replaced", good, longName.c_str(), true, true, ""},
      {"empty input", [](const fs::path& p) { WriteAll(p, ""); }, "doc.pdf", true, true,
       "@ is empty"},
      {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "doc.pdf", true, true,
       "@ is not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "doc.pdf", true, true,
       "@ is not a regular file"},
      {"missing", [](const fs::path&) {}, "doc.pdf", true, true,
       "@ cannot be read: No such file or directory"},
      {"unreadable",
       [](const fs::path& p) {
         WriteAll(p, kOnePage);
         fs::permissions(p, fs::perms::none);
       },
       "doc.pdf", true, true, "@ cannot be read: Permission denied", false},
      {"a PDF", [](const fs::path& p) { WriteAll(p, kOldPdf); }, "doc.pdf", true, true,
       "@ is a PDF file, not PostScript"},
      {"draws no page", [](const fs::path& p) { WriteAll(p, "%!PS\n/x 1 def\n"); }, "doc.pdf", true,
       true, "@ draws no page"},
      {"a folder in the way", good, "in the way.pdf", false, true,
       "Could not write the PDF-file #: Is a directory"},
      {"read-only folder", good, "ro/doc.pdf", false, true,
       "Could not write the PDF-file #: Permission denied", false},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const fs::path dir = work_ / "case";
    fs::remove_all(dir);
    fs::create_directories(dir / "ro");
    const fs::path input = dir / "input.ps";
    k.input(input);
    const fs::path target = dir / k.targetName;
    if (k.oldPdf) WriteAll(target, kOldPdf);
    if (std::string(k.targetName) == "in the way.pdf") fs::create_directory(target);
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);

    c_.SetPostScriptFileName(input.string());
    c_.SetPDFFileName(target.string());
    c_.SetReplaceExistingPDF(k.replace);
    text_.clear();
    std::string want = k.error;
    if (size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, input.string());
    if (size_t at = want.find('#'); at != std::string::npos) want.replace(at, 1, target.string());
    bool ok = false;
    if (root && !k.asRootToo) {
      // The file rights do not bind root: this run is made by an ordinary user.
      for (const fs::path& p : {tmp_, work_, dir, dir / "ro", input, target}) {
        if (fs::exists(p)) {
          ASSERT_EQ(0, ::chown(p.c_str(), test::kNobody, test::kNobody));
        }
      }
      const int result = test::RunAsOrdinaryUser([&] {
        const bool done = c_.Execute();
        if (c_.LastError() != want) std::fprintf(stderr, "LastError: %s\n", c_.LastError().c_str());
        return done ? 2 : c_.LastError() == want ? 0 : 1;
      });
      ASSERT_NE(-1, result) << "could not run as an ordinary user";
      EXPECT_EQ(0, result) << "1: another reason (see above), 2: the run succeeded";
      ok = result == 2;
    } else {
      ok = c_.Execute();
      EXPECT_EQ(want.empty(), ok) << c_.LastError() << text_;
      EXPECT_EQ(want, c_.LastError());
    }
    if (ok)
      EXPECT_TRUE(IsPdf(target, 1));
    else if (k.oldPdf)
      EXPECT_EQ(kOldPdf, ReadAll(target));
    else
      EXPECT_TRUE(!fs::exists(target) || fs::is_directory(target));
    EXPECT_TRUE(Temporaries(dir).empty());
    EXPECT_TRUE(fs::is_empty(tmp_));
    fs::permissions(dir / "ro", fs::perms::owner_all);
    std::error_code ec;
    fs::permissions(input, fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

// With a time limit the job runs where it can be stopped: an endless job ends as a
// failure at the limit, losing nothing; other jobs behave as without a limit.
TEST_F(Safety, TimeLimit) {
  const fs::path pdf = work_ / "doc.pdf";
  const fs::path ps = work_ / "doc.ps";
  c_.SetPostScriptFileName(ps.string());
  c_.SetPDFFileName(pdf.string());
  c_.SetReplaceExistingPDF(true);
  c_.SetTimeLimit(2);

  WriteAll(pdf, kOldPdf);
  WriteAll(ps, "%!PS\n{} loop\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(c_.Execute());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ("Ghostscript did not finish " + ps.string() + " within 2 seconds", c_.LastError());
  EXPECT_EQ(kOldPdf, ReadAll(pdf));
  EXPECT_TRUE(Temporaries(work_).empty());
  EXPECT_TRUE(fs::is_empty(tmp_));

  struct Case {
    const char* name;
    const char* ps;
    const char* error;  // "" for success
    const char* text;   // in Ghostscript's output
  };
  const Case cases[] = {
      {"prints and draws",
       "%!PS\n(hello from the job) = flush\n72 72 moveto 9 9 rlineto stroke showpage\n", "",
       "hello from the job"},
      {"draws no page", "%!PS\n(nothing to draw) = flush\n", " draws no page", "nothing to draw"},
      {"PostScript error", "%!PS\nnosuchoperator\n", "Ghostscript could not convert ",
       "nosuchoperator"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteAll(pdf, kOldPdf);
    WriteAll(ps, k.ps);
    text_.clear();
    const bool ok = c_.Execute();
    EXPECT_EQ(*k.error == 0, ok) << c_.LastError();
    EXPECT_NE(std::string::npos, c_.LastError().find(k.error)) << c_.LastError();
    EXPECT_NE(std::string::npos, text_.find(k.text)) << text_;
    EXPECT_EQ(std::string::npos, text_.find("Pelquin: no page")) << text_;
    if (ok)
      EXPECT_TRUE(IsPdf(pdf, 1));
    else
      EXPECT_EQ(kOldPdf, ReadAll(pdf));
    EXPECT_TRUE(Temporaries(work_).empty());
    EXPECT_TRUE(fs::is_empty(tmp_));
  }
}

// Leftovers of a run that died are removed by the next run; those of a living one stay.
TEST_F(Safety, TheNextRunRemovesWhatADeadRunLeft) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const pid_t alive = ::getppid();
  const std::string d = std::to_string(dead), a = std::to_string(alive);
  WriteAll(work_ / (".pqpart" + d + "-abcDEF"), "half a PDF");
  WriteAll(work_ / (".pqpart" + a + "-abcDEF"), "a PDF in the making");
  fs::create_directory(tmp_ / ("pqjob" + d + "-abcDEF"));
  WriteAll(tmp_ / ("pqjob" + d + "-abcDEF") / "input.ps", "x");
  fs::create_directory(tmp_ / ("pqjob" + a + "-abcDEF"));
  WriteAll(work_ / ".pqpartial-notes", "not ours");

  WriteAll(work_ / "doc.ps", kOnePage);
  c_.SetPostScriptFileName((work_ / "doc.ps").string());
  c_.SetPDFFileName((work_ / "doc.pdf").string());
  ASSERT_TRUE(c_.Execute()) << c_.LastError();
  EXPECT_EQ((std::vector<std::string>{".pqpart" + a + "-abcDEF"}), Temporaries(work_));
  EXPECT_EQ((std::vector<std::string>{"pqjob" + a + "-abcDEF"}), Temporaries(tmp_));
  EXPECT_TRUE(fs::exists(work_ / ".pqpartial-notes"));
}

// A long conversion (about 5 s) over an older PDF, ended at a random moment: the old PDF stays
// byte for byte; after SIGTERM, SIGINT or SIGHUP nothing temporary is left, and after
// SIGKILL the next run removes what is.
TEST_F(Safety, ARunEndedBySignalsKeepsTheOldPdf) {
  std::string ps = "%!PS\n";
  ps +=
      "1 1 2000 { pop 0.1 setlinewidth 0 1 3000 { dup 0.17 mul 72 add 72 moveto 0.17 mul 72 add "
      "700 "
      "lineto }"
      " for stroke showpage } for\n";
  WriteAll(work_ / "long.ps", ps);
  WriteAll(work_ / "small.ps", kOnePage);
  const fs::path pdf = work_ / "long.pdf";
  WriteAll(pdf, kOldPdf);

  const unsigned seed = std::random_device{}();
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> waitMs(20, 1500);
  const int signals[] = {SIGKILL, SIGTERM, SIGKILL, SIGTERM, SIGKILL, SIGTERM, SIGINT, SIGHUP};
  int round = 0;
  for (int sig : signals) {
    const int ms = waitMs(gen);
    // Every other run with a time limit, which runs the job in a child process.
    const bool limited = round++ % 2 == 1;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", signal " + std::to_string(sig) + " after " +
                 std::to_string(ms) + " ms" + (limited ? ", time limit" : ""));
    std::vector<std::string> args = {(work_ / "long.ps").string(), pdf.string(), "replace"};
    if (limited) args.emplace_back("limit=60");
    const pid_t pid = test::StartProbe(args, work_ / "err");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, sig);
    const int status = test::WaitProbe(pid);
    EXPECT_EQ(sig == SIGKILL ? -SIGKILL : 128 + sig, status) << ReadAll(work_ / "err");
    EXPECT_EQ(kOldPdf, ReadAll(pdf));
    if (sig != SIGKILL) {
      EXPECT_TRUE(Temporaries(work_).empty());
      EXPECT_TRUE(fs::is_empty(tmp_));
    }
  }
  // The next run clears what SIGKILL left and replaces the PDF.
  const pid_t next =
      test::StartProbe({(work_ / "small.ps").string(), pdf.string(), "replace"}, work_ / "err");
  EXPECT_EQ(0, test::WaitProbe(next)) << ReadAll(work_ / "err");
  EXPECT_TRUE(IsPdf(pdf, 1));
  EXPECT_TRUE(Temporaries(work_).empty());
  EXPECT_TRUE(fs::is_empty(tmp_));
}

}  // namespace
}  // namespace pq
