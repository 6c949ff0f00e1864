// SPDX-License-Identifier: AGPL-3.0-or-later
// Jobs one after the other in one warm Ghostscript: each built to leak into the
// next, fail or crash; every following job's PDF equals its PDF made alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "engine/WarmGhostscript.h"
#include "tests/FileText.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::WriteAll;

// Wraps a path in single quotes so that blanks survive the shell; the fixture's folders, such as
// "/tmp/pq warm work XXXXXX", hold some. The path itself must hold no single quote, as that would
// end the quoting early.
std::string Sh(const fs::path& p) {
  std::string quoted = "'";
  quoted += p.string();
  quoted += "'";
  return quoted;
}

// Returns what the command prints and drops its exit status, so a failing tool shows up only
// through its text. The "2>&1" is appended to the end of the line and so covers just the last
// command of a pipeline. If popen fails, the result is empty.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  ::pclose(f);
  return out;
}

// What a reader sees of a PDF: its pages' text and sizes, its fonts, its
// document information and its outline (dates and ids aside).
std::string Seen(const fs::path& pdf) {
  std::string info;
  // The lambda splits pdfinfo's output at each line feed, and text after the last one is dropped.
  // The lines with dates and the file size are left out because they may differ between two
  // conversions of the same job.
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::string all = Shell("pdfinfo -f 1 -l 99 " + Sh(pdf)), l;
         for (char c : all)
           if (c == '\n')
             lines.push_back(l), l.clear();
           else
             l += c;
         return lines;
       }())
    if (line.find("Date") == std::string::npos && line.find("File size") == std::string::npos)
      info += line + "\n";
  // tail skips the two heading lines of pdffonts, and cut keeps the first 37 columns, so the
  // object numbers further right stay out of the comparison.
  const std::string fonts = Shell("pdffonts " + Sh(pdf) + " | tail -n +3 | cut -c1-37");
  const std::string outline = Shell("qpdf --json --json-key=outlines " + Sh(pdf));
  return Shell("pdftotext -layout " + Sh(pdf) + " -") + "\n--\n" + info + "--\n" + fonts + "--\n" +
         outline;
}

// Shows what an earlier job could have left: names, page size, a font of a
// common name, Distiller and user parameters, operators.
const char* const kProbe =
    "%!PS\n"
    "/Helvetica findfont 14 scalefont setfont\n"
    "72 700 moveto (probe) show\n"
    "72 680 moveto userdict /leak known { (userdict leak) } { (userdict clean) } ifelse show\n"
    "72 660 moveto globaldict /gleak known { (globaldict leak) } { (globaldict clean) } ifelse "
    "show\n"
    "72 640 moveto currentdistillerparams /ColorImageResolution get 20 string cvs show\n"
    "72 620 moveto currentuserparams /MaxOpStack get 20 string cvs show\n"
    "72 600 moveto rand 20 string cvs show\n"
    "72 580 moveto /showpage load type 20 string cvs show\n"
    "showpage\n";

// One job of the table: Converts is the result Convert must give, and Why is looked for only when
// that is false. Name also names the job's files and must appear in a failure's reason.
struct TStep {
  const char* Name;
  const char* Text;
  bool Converts;
  const char* Why;  // a part of the failure's reason
};

// The first jobs change just what kProbe prints: "redefines" sets /leak and /gleak, "letter"
// changes ColorImageResolution, MaxOpStack and the random seed. "redefines" must fetch showpage
// from systemdict, since its own definition in userdict does nothing. "loops" never ends by itself
// and relies on the limit of 2 seconds that the test passes. A new entry needs a name of its own,
// because files are named after it.
const TStep kLeakers[] = {
    {"redefines", R"(%!PS
/showpage { } def  userdict /leak 1 put
true setglobal globaldict /gleak 1 put false setglobal
/Helvetica findfont 14 scalefont setfont 72 700 moveto (leaker) show
systemdict /showpage get exec
)",
     true, ""},
    {"letter", R"(%!PS
<< /PageSize [612 792] >> setpagedevice
<< /ColorImageResolution 17 >> setdistillerparams
<< /MaxOpStack 1000 >> setuserparams  123 srand
/Helvetica findfont 14 scalefont setfont 72 700 moveto (letter) show showpage
)",
     true, ""},
    {"font", R"(%!PS
/Courier findfont dup length dict copy dup /FontName /Helvetica put
/Helvetica exch definefont pop
true setglobal /Courier findfont dup length dict copy /Helvetica exch definefont pop
false setglobal
/Helvetica findfont 14 scalefont setfont 72 700 moveto (font) show showpage
)",
     true, ""},
    {"marks", R"(%!PS
[ /Title (Leaked title) /Author (Leaked author) /DOCINFO pdfmark
[ /Title (Leaked entry) /Page 1 /OUT pdfmark
/Helvetica findfont 14 scalefont setfont 72 700 moveto (marks) show showpage
)",
     true, ""},
    {"stacks", R"(%!PS
/Helvetica findfont 14 scalefont setfont 72 700 moveto (stacks) show showpage
10 dict begin 20 dict begin [ 1 2 ] (left) clear 3 dict 4 dict
)",
     true, ""},
    {"quits",
     "%!PS\n/Helvetica findfont 14 scalefont setfont 72 700 moveto (quits) show showpage "
     "quit\n",
     true, ""},
    {"error", "%!PS\n/Helvetica findfont 14 scalefont setfont 72 700 moveto (x) show\nnosuchname\n",
     false, "could not convert"},
    {"output", R"(%!PS
<< /OutputFile (/proc/self/fd/6) >> setpagedevice
/Helvetica findfont 14 scalefont setfont 72 700 moveto (output) show showpage
)",
     false, ""},
    {"loops", "%!PS\n{ } loop\n", false, "within 2 seconds"},
};

class WarmEngine : public ::testing::Test {
 protected:
  // mkdtemp writes the final name into its argument, hence the local arrays. TMPDIR is set before
  // a test body runs, so the processes it starts inherit it.
  void SetUp() override {
    char t[] = "/tmp/pq warm tmp XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(t));
    tmp_ = t;
    char w[] = "/tmp/pq warm work XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(w));
    work_ = w;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  // The order matters: the shared pointer is taken back before warm_ stops, and the folders go
  // only after that. A test may already have done the first two steps itself, as the one below
  // does.
  void TearDown() override {
    SetWarmGhostscript(nullptr);
    warm_.Stop();
    ::unsetenv("TMPDIR");
    fs::remove_all(tmp_);
    fs::remove_all(work_);
  }

  // Converts Name (written with Text) to Name.pdf; the reason when it failed.
  bool Convert(const std::string& Name, const std::string& Text, std::string& Why,
               int TimeLimit = 0) {
    const fs::path ps = work_ / (Name + ".ps");
    WriteAll(ps, Text);
    TPostScriptToPDF c;
    c.SetGhostScriptPath("/usr/lib/x86_64-linux-gnu");
    c.SetPostScriptFileName(ps.string());
    // The test puts an older PDF in place before each job of kLeakers, so a conversion must be
    // allowed to replace it.
    c.SetReplaceExistingPDF(true);
    c.SetTimeLimit(TimeLimit);
    const bool ok = c.Execute();
    Why = c.LastError();
    return ok;
  }

  // Two folders, because the closing checks differ: tmp_ must end up empty, while work_ may keep
  // .ps and .pdf files.
  fs::path tmp_, work_;
  // SetWarmGhostscript receives the address of this member, so the pointer must be withdrawn
  // before the fixture is destroyed.
  TWarmGhostscript warm_;
};

TEST_F(WarmEngine, NoJobReachesTheNextAndEachFailureFailsOnlyItsFile) {
  std::string why;
  // Runs before SetWarmGhostscript, so this PDF is made without the warm instance and serves as
  // the yardstick for the rest.
  ASSERT_TRUE(Convert("alone", kProbe, why)) << why;
  const std::string alone = Seen(work_ / "alone.pdf");
  // Makes sure the yardstick holds the probe's real text; two equal error messages from the tools
  // would otherwise compare as equal.
  ASSERT_NE(std::string::npos, alone.find("userdict clean"));

  SetWarmGhostscript(&warm_);
  ASSERT_TRUE(Convert("first", kProbe, why)) << why;
  EXPECT_EQ(alone, Seen(work_ / "first.pdf"));
  for (const TStep& s : kLeakers) {
    SCOPED_TRACE(s.Name);
    WriteAll(work_ / (std::string(s.Name) + ".pdf"), "older PDF");
    EXPECT_EQ(s.Converts, Convert(s.Name, s.Text, why, 2)) << why;
    if (!s.Converts) {
      EXPECT_NE(std::string::npos, why.find(s.Why)) << why;
      EXPECT_NE(std::string::npos, why.find(s.Name)) << why;
      // A failed job must leave the PDF that was there before untouched.
      EXPECT_EQ("older PDF", test::ReadAll(work_ / (std::string(s.Name) + ".pdf")));
    }
    const std::string after = std::string(s.Name) + "-after";
    ASSERT_TRUE(Convert(after, kProbe, why)) << why;
    EXPECT_EQ(alone, Seen(work_ / (after + ".pdf")));
  }
  // A crash of Ghostscript in the middle of a job fails that job alone.
  std::thread crash([this] {
    // Waits at most 200 times 10 ms, or 2 seconds, for crash.ps, which Convert writes just before
    // it converts. The further 300 ms give the job time to enter its loop before the signal.
    for (int i = 0; i < 200 && !fs::exists(work_ / "crash.ps"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(warm_.Pid(), SIGSEGV);
  });
  // The limit of 20 seconds lies well above the thread's wait of about 2.3 seconds, so the signal
  // comes first. This is EXPECT and not ASSERT because leaving the test before join would destroy
  // a running thread and end the process.
  EXPECT_FALSE(Convert("crash", "%!PS\n{ } loop\n", why, 20));
  crash.join();
  EXPECT_NE(std::string::npos, why.find("Ghostscript crashed on ")) << why;
  EXPECT_NE(std::string::npos, why.find("crash.ps (signal 11)")) << why;
  ASSERT_TRUE(Convert("crash-after", kProbe, why)) << why;
  EXPECT_EQ(alone, Seen(work_ / "crash-after.pdf"));

  // Nothing of the jobs is left but their PDFs.
  for (const auto& e : fs::directory_iterator(work_))
    EXPECT_TRUE(e.path().extension() == ".pdf" || e.path().extension() == ".ps") << e.path();
  // tmp_ is checked only after Stop, so the check covers what remains once the warm instance has
  // ended.
  SetWarmGhostscript(nullptr);
  warm_.Stop();
  EXPECT_TRUE(fs::is_empty(tmp_));
}

}  // namespace
}  // namespace pq
