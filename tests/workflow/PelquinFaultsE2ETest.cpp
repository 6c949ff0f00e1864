// SPDX-License-Identifier: AGPL-3.0-or-later
// Command lines that once lost files or reported failure as success, run through
// the built pelquin with the real Ghostscript, each in a world of its own. Every
// case states its exit status and what the work folder holds afterwards: new PDFs
// that pass qpdf's check, older files byte for byte, and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using pq::test::ReadAll;
using pq::test::TPelquinCase;
using pq::test::WriteAll;

namespace {

// Runs the built program on awkward command lines and compares its exit status, its standard error
// and the names and contents left in the work folder with what each case states. The first test
// walks the table from Cases(), giving each row a fresh world: a first start, then the row's
// setup, then one run, then the checks. The other two tests need steps that a row cannot express:
// another program, and signals sent during a conversion. The signal test keeps one world for all
// its rounds, so what a killed run leaves is still there when the next one starts.
const std::string kOldPdf = "%PDF-1.4\n% the user's older PDF\n%%EOF\n";
const char* const kNewPdf = "<new>";  // stands for a new PDF that passes qpdf's check

// A job that runs far longer than the moments it is ended at, then draws its page.
const std::string kSlowJob =
    "%!PS\n0 1 2000000000 { pop } for\n"
    "/Helvetica findfont 20 scalefont setfont 72 72 moveto (slow) show showpage\n";

struct TCase {
  const char* what;
  std::function<void(TPelquinCase&)> setUp;  // files in the work folder
  std::vector<std::string> args;
  int status;
  std::map<std::string, std::string> files;  // the work folder afterwards (all of it)
  std::vector<std::string> said;             // on standard error; none: it stays empty
  bool exact = false;                        // said[0] is all of standard error
};

void Old(TPelquinCase& c, const std::string& name) { WriteAll(c.work / name, kOldPdf); }

// Linux allows 255 bytes in a file name, so only 11 remain beside the PDF's name; a working name
// made by adding a longer suffix to it would not fit.
const std::string kLong = std::string(240, 'n');  // with ".pdf", 244 bytes

std::vector<TCase> Cases() {
  auto hello = [](const char* name) {
    return [name](TPelquinCase& c) { c.Sample("hello.ps", c.work / name); };
  };
  const std::string ps = ReadAll(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples/hello.ps");
  return {
      {"a missing name in the middle: the first is converted, the rest is named, status 1",
       [&](TPelquinCase& c) {
         hello("real.ps")(c);
         hello("second.ps")(c);
       },
       {"real.ps", "missing.ps", "second.ps"},
       1,
       {{"real.ps", ps}, {"second.ps", ps}, {"real.pdf", kNewPdf}},
       {"'missing.ps' 'second.ps'"}},
      {"a missing name first hides the real file: named, status 1",
       hello("real.ps"),
       {"missing.ps", "real.ps"},
       1,
       {{"real.ps", ps}},
       {"'missing.ps' 'real.ps'"}},
      {"only missing names: status 2", nullptr, {"missing.ps"}, 2, {}, {"no named file exists"}},
      {"an unreadable input fails naming it, the old PDF stays",
       [&](TPelquinCase& c) {
         hello("a.ps")(c);
         Old(c, "a.pdf");
         fs::permissions(c.work / "a.ps", fs::perms::none);
       },
       {"a.ps"},
       1,
       {{"a.ps", ""}, {"a.pdf", kOldPdf}},
       {"a.ps cannot be read: Permission denied"}},
      {"a FIFO is not a regular file",
       [](TPelquinCase& c) {
         ASSERT_EQ(mkfifo((c.work / "f.ps").c_str(), 0644), 0);
         Old(c, "f.pdf");
       },
       {"f.ps"},
       1,
       {{"f.ps", ""}, {"f.pdf", kOldPdf}},
       {"f.ps is not a regular file"}},
      {"an empty input is a failure and writes no PDF",
       [](TPelquinCase& c) {
         WriteAll(c.work / "e.ps", "");
         Old(c, "e.pdf");
       },
       {"e.ps"},
       1,
       {{"e.ps", ""}, {"e.pdf", kOldPdf}},
       {"e.ps is empty"}},
      {"a job that draws no page",
       [](TPelquinCase& c) {
         WriteAll(c.work / "n.ps", "%!PS\n1 1 add pop\n");
         Old(c, "n.pdf");
       },
       {"n.ps"},
       1,
       {{"n.ps", "%!PS\n1 1 add pop\n"}, {"n.pdf", kOldPdf}},
       {"n.ps draws no page"}},
      {"a PDF given as input is no PostScript and stays as it was",
       [](TPelquinCase& c) { Old(c, "in.pdf"); },
       {"in.pdf"},
       1,
       {{"in.pdf", kOldPdf}},
       {"in.pdf is a PDF file, not PostScript"}},
      {"a read-only folder: the reason from the system, the old PDF stays",
       [&](TPelquinCase& c) {
         c.Sample("hello.ps", c.work / "ro" / "a.ps");
         WriteAll(c.work / "ro" / "a.pdf", kOldPdf);
         fs::permissions(c.work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
       },
       {"ro/a.ps"},
       1,
       {{"ro", ""}},
       {"Could not write the PDF-file", "Permission denied"}},
      {"a folder in the way of the PDF",
       [&](TPelquinCase& c) {
         hello("d.ps")(c);
         fs::create_directory(c.work / "d.pdf");
       },
       {"d.ps"},
       1,
       {{"d.ps", ps}, {"d.pdf", ""}},
       {"Could not write the PDF-file", "Is a directory"}},
      {"a name of 244 bytes and more is replaced like any other",
       [&](TPelquinCase& c) {
         hello((kLong + ".ps").c_str())(c);
         Old(c, kLong + ".pdf");
       },
       {kLong + ".ps"},
       0,
       {{kLong + ".ps", ps}, {kLong + ".pdf", kNewPdf}},
       {}},
      {"a file named like an option, and a name that is not UTF-8, byte for byte",
       [&](TPelquinCase& c) {
         hello("-reverse")(c);
         hello("\xdc.ps")(c);
         Old(c, "\xdc.pdf");
       },
       {"\xdc.ps", "-reverse"},
       0,
       {{"-reverse", ps}, {"-reverse.pdf", kNewPdf}, {"\xdc.ps", ps}, {"\xdc.pdf", kNewPdf}},
       // Two files: their summary, nothing else.
       {"pelquin: 2 PDFs made\n"},
       true},
      {"a job that never ends is stopped at the time limit, nothing lost",
       [](TPelquinCase& c) {
         WriteAll(c.work / "loop.ps", "%!PS\n{} loop\n");
         Old(c, "loop.pdf");
       },
       {"--timeout", "2", "loop.ps"},
       1,
       {{"loop.ps", "%!PS\n{} loop\n"}, {"loop.pdf", kOldPdf}},
       {"did not finish", "within 2 seconds"}},
      {"a malformed time limit converts nothing",
       hello("a.ps"),
       {"--timeout", "soon", "a.ps"},
       1,
       {{"a.ps", ps}},
       {"--timeout"}},
      {"a threshold Ghostscript cannot take is refused naming the key; the run goes on",
       [&](TPelquinCase& c) {
         hello("a.ps")(c);
         WriteAll(c.work / "s.cfg", "[ColorImages]\r\nColorImageDownsampleTreshold=1e39\r\n");
       },
       {"/cfg", "s.cfg", "a.ps"},
       0,
       {{"a.ps", ps},
        {"s.cfg", "[ColorImages]\r\nColorImageDownsampleTreshold=1e39\r\n"},
        {"a.pdf", kNewPdf}},
       {"ColorImageDownsampleTreshold", "'1e39'"}},
      {"a settings file that is a folder: said, and the conversion runs with the defaults",
       [&](TPelquinCase& c) {
         hello("a.ps")(c);
         fs::remove(c.Settings());
         fs::create_directory(c.Settings());
       },
       {"a.ps"},
       0,
       {{"a.ps", ps}, {"a.pdf", kNewPdf}},
       {"pelquin.ini cannot be written: Is a directory"}},
  };
}

TEST(PelquinFaults, EachCaseEndsWithItsStatusAndFiles) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TPelquinCase world;
    world.FirstStart();
    if (c.setUp) c.setUp(world);
    if (HasFatalFailure()) return;
    const pq::test::TRunResult r = world.Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.said.empty()) {
      EXPECT_EQ(r.err, "") << "only our messages and Ghostscript's belong there";
    }
    if (c.exact) {
      EXPECT_EQ(r.err, c.said.at(0));
    }
    for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;

    std::set<std::string> expected;
    for (const auto& [name, content] : c.files) {
      expected.insert(name);
      const fs::path file = world.work / name;
      const bool readable = fs::is_regular_file(file) && (fs::status(file).permissions() &
                                                          fs::perms::owner_read) != fs::perms::none;
      if (content == kNewPdf) {
        EXPECT_TRUE(pq::test::QpdfCheckPasses(file)) << name;
      } else if (readable) {
        EXPECT_EQ(ReadAll(file), content) << name;
      }
    }
    EXPECT_EQ(TPelquinCase::Names(world.work), expected);
    // A nested folder holds its inputs and the old PDF only.
    if (fs::is_directory(world.work / "ro")) {
      EXPECT_EQ(TPelquinCase::Names(world.work / "ro"), (std::set<std::string>{"a.pdf", "a.ps"}));
    }
    if (fs::exists(world.work / "ro" / "a.pdf")) {
      EXPECT_EQ(ReadAll(world.work / "ro" / "a.pdf"), kOldPdf);
    }
    if (fs::is_directory(world.work / "d.pdf")) {
      EXPECT_TRUE(fs::is_empty(world.work / "d.pdf"));
    }
    EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty()) << "left in TMPDIR";
  }
}

// The window program takes the arguments byte for byte as well, and says no more
// than pelquin on standard error.
TEST(PelquinFaults, WindowProgramTakesRawArgumentsAndStaysQuiet) {
  TPelquinCase world;
  world.FirstStart();
  world.Sample("hello.ps", world.work / "-reverse");
  world.Sample("hello.ps", world.work / "\xdc.ps");
  // Changed after the first start, so the default settings are still written by pelquin and only
  // the run under test uses the window program.
  world.program = fs::path(world.program).parent_path() / "pelquin-window";
  const pq::test::TRunResult r = world.Run({"\xdc.ps", "-reverse"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / "\xdc.pdf"));
  EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / "-reverse.pdf"));
  // Two inputs and their two PDFs.
  EXPECT_EQ(TPelquinCase::Names(world.work).size(), 4u);
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
}

// A long conversion ended at a random moment: the older PDF is never touched;
// after SIGTERM nothing temporary remains, after SIGKILL the next run clears it.
TEST(PelquinFaults, KilledConversionLosesNothing) {
  TPelquinCase world;
  world.FirstStart();
  WriteAll(world.work / "slow.ps", kSlowJob);
  Old(world, "slow.pdf");
  std::mt19937 random(std::random_device{}());
  // Both ends are included. The job counts to two billion before it draws, so these moments are
  // meant to fall within the conversion.
  std::uniform_int_distribution<int> moment(200, 1500);
  // The signals alternate on purpose: a round ended by SIGTERM checks the folders for leftovers,
  // so from the third round on it also shows that those of the SIGKILL before it are gone. The
  // last SIGKILL is left for the run after the loop.
  for (const int signal : {SIGTERM, SIGKILL, SIGTERM, SIGKILL, SIGTERM, SIGKILL}) {
    const int after = moment(random);
    SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(after) + " ms");
    const pid_t pid = world.Start({"slow.ps"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadAll(world.work / "slow.pdf"), kOldPdf);
    if (signal == SIGTERM) {
      // Ended by its handler (128 + 15), or finished before it was asked to.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
      EXPECT_EQ(TPelquinCase::Names(world.work), (std::set<std::string>{"slow.pdf", "slow.ps"}));
      EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
    } else {
      // SIGKILL cannot be handled, so the process has no chance to tidy up, and the folders are
      // not checked in this branch.
      EXPECT_TRUE(WIFSIGNALED(status));
    }
  }
  // The next run into the same folder removes what the killed ones left.
  world.Sample("hello.ps", world.work / "quick.ps");
  // Uses another input than the killed runs, so clearing up must not depend on converting the same
  // file again.
  const pq::test::TRunResult r = world.Run({"quick.ps"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pq::test::QpdfCheckPasses(world.work / "quick.pdf"));
  EXPECT_EQ(ReadAll(world.work / "slow.pdf"), kOldPdf);
  EXPECT_EQ(TPelquinCase::Names(world.work),
            (std::set<std::string>{"quick.pdf", "quick.ps", "slow.pdf", "slow.ps"}));
  EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
}

}  // namespace
