// SPDX-License-Identifier: AGPL-3.0-or-later
// What the built program says on standard error: a progress line only on a
// terminal (a pseudo-terminal of script(1)), the summary of several files also
// elsewhere and after Ctrl+C, one line per failed file, --quiet and --verbose;
// in one run (--jobs 1) and in a batch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/workflow/PelquinCase.h"

namespace fs = std::filesystem;
using pq::test::ReadAll;
using pq::test::TRunResult;

namespace {

std::string Quoted(const std::string& Word) {
  std::string Text = "'";
  for (char C : Word) Text += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Text + "'";
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// Every line of Text starts with the program's name.
void ExpectPrefixed(const std::string& Text) {
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);)
    EXPECT_EQ(Line.rfind("pelquin: ", 0), 0u) << Line << "\nin:\n" << Text;
}

class PelquinTerminal : public ::testing::Test, public pq::test::TPelquinCase {
 protected:
  void SetUp() override {
    FirstStart();
    std::ofstream(work / "bad.ps") << "%!PS\nfoo\nshowpage\n";
    Sample("pages.ps", work / "good.ps");  // announces its 3 pages
  }

  // The run on a pseudo-terminal: what it wrote there (line ends as "\r\n").
  TRunResult OnTerminal(const std::vector<std::string>& Args) {
    std::string Line;
    for (const std::string& Word : Argv(Args)) {
      if (!Line.empty()) Line += ' ';
      Line += Quoted(Word);
    }
    GiveAway();
    const fs::path Out = Root() / "tty.txt", Err = Root() / "tty-err.txt";
    TRunResult R;
    R.status = pq::test::RunProgram({"/usr/bin/script", "-qfec", Line, "/dev/null"}, Env(), Out,
                                    Err, work);
    R.out = ReadAll(Out);
    R.err = ReadAll(Err);
    fs::remove(Out);
    fs::remove(Err);
    return R;
  }

  std::string Bad() const { return (work / "bad.ps").string(); }
  std::string Good() const { return (work / "good.ps").string(); }
  std::string FailedLine() const {
    return "pelquin: no PDF was made from " + Bad() +
           ": Ghostscript: /undefined in foo (a name that is not defined)";
  }
};

TEST_F(PelquinTerminal, ProgressOnATerminalTheSummaryEverywhereQuietSilencesBoth) {
  for (const char* Jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + Jobs);
    const TRunResult T = OnTerminal({"--jobs", Jobs, Bad(), Good()});
    EXPECT_EQ(T.status, 1) << T.out << T.err;
    // The line names the file at work and is written over, then cleared.
    EXPECT_TRUE(Contains(T.out, "\rpelquin: 0 of 2 done, bad.ps\033[K")) << T.out;
    EXPECT_TRUE(Contains(T.out, "\r\033[K" + FailedLine() + "\r\n")) << T.out;
    const std::string Summary = "pelquin: 1 PDF made, 1 failed: bad.ps\r\n";
    ASSERT_GE(T.out.size(), Summary.size()) << T.out;
    EXPECT_EQ(T.out.substr(T.out.size() - Summary.size()), Summary) << T.out;
    EXPECT_TRUE(Contains(T.out, "\r\033[K" + Summary)) << T.out;
    // In one run the pages the file announced are counted.
    if (std::string(Jobs) == "1") {
      EXPECT_TRUE(Contains(T.out, "\rpelquin: 1 of 2 done, good.ps, page 3 of 3\033[K")) << T.out;
    }
    EXPECT_TRUE(pq::test::QpdfCheckPasses(work / "good.pdf"));
    fs::remove(work / "good.pdf");

    // Standard error to a file: the failure and the summary, nothing else.
    const TRunResult F = TPelquinCase::Run({"--jobs", Jobs, Bad(), Good()});
    EXPECT_EQ(F.status, 1);
    EXPECT_EQ(F.err, FailedLine() + "\npelquin: 1 PDF made, 1 failed: bad.ps\n");

    const TRunResult Q = OnTerminal({"--quiet", "--jobs", Jobs, Bad(), Good()});
    EXPECT_EQ(Q.status, 1);
    EXPECT_EQ(Q.out, FailedLine() + "\r\n");
    EXPECT_TRUE(pq::test::QpdfCheckPasses(work / "good.pdf"));

    // --verbose adds Ghostscript's whole text, each line prefixed, to the file's line.
    const TRunResult V = TPelquinCase::Run({"--verbose", "--jobs", Jobs, Bad(), Good()});
    EXPECT_EQ(V.status, 1);
    EXPECT_EQ(V.err.rfind(FailedLine() + "\npelquin:   Error: /undefined in foo\n", 0), 0u)
        << V.err;
    EXPECT_TRUE(Contains(V.err, "pelquin:   Operand stack:\n")) << V.err;
    EXPECT_TRUE(Contains(V.err, "Unrecoverable error, exit code 1\n")) << V.err;
    ExpectPrefixed(V.err);
    EXPECT_FALSE(Contains(F.err + Q.out, "Operand stack"));
  }

  // A single file: its pages on a terminal, no summary.
  const TRunResult One = OnTerminal({Good()});
  EXPECT_EQ(One.status, 0) << One.out;
  EXPECT_EQ(One.out,
            "\rpelquin: good.ps\033[K\rpelquin: good.ps, page 1 of 3\033[K\rpelquin: good.ps, page "
            "2 of 3\033[K\rpelquin: good.ps, page 3 of 3\033[K\r\033[K");
  EXPECT_EQ(TPelquinCase::Run({Good()}).err, "");
}

TEST_F(PelquinTerminal, ASignalSaysWhatWasFinished) {
  std::ofstream(work / "endless.ps") << "%!PS\n{} loop\n";
  for (const char* Jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + Jobs);
    fs::remove(work / "good.pdf");
    GiveAway();
    const fs::path Err = Root() / "stopped.txt";
    const pid_t Pid =
        pq::test::StartProgram(Argv({"--jobs", Jobs, Good(), (work / "endless.ps").string()}),
                               Env(), "/dev/null", Err, work);
    ASSERT_GT(Pid, 0);
    for (int I = 0; I < 600 && !fs::exists(work / "good.pdf"); ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(work / "good.pdf"));
    // The batch learns of the first run's end within its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(Pid, SIGINT);
    int St = 0;
    ASSERT_EQ(::waitpid(Pid, &St, 0), Pid);
    ASSERT_TRUE(WIFEXITED(St));
    EXPECT_EQ(WEXITSTATUS(St), 130);
    const std::string Said = ReadAll(Err);
    EXPECT_TRUE(Contains(Said, "pelquin: stopped; 1 PDF made; 1 file not converted\n")) << Said;
    EXPECT_FALSE(fs::exists(work / "endless.pdf"));
    fs::remove(Err);
  }
}

}  // namespace
