// SPDX-License-Identifier: AGPL-3.0-or-later
// Ghostscript's text made into one line, the summary of several files and the
// progress line, on Ghostscript's own outputs as its callbacks delivered them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "workflow/RunReport.h"
#include "workflow/StartFlow.h"

namespace {

// What libgs 10.00 hands its callbacks for a failed job: the error split from its
// command, the banner in four pieces.
std::vector<std::string> Failure(const std::string& Error, const std::string& Command) {
  return {"Error: " + Error,
          " in " + Command,
          "\nOperand stack:\n\n",
          "Execution stack:\n   %interp_exit   .runexec2   --nostringval--\n",
          "Dictionary stack:\n   --dict:815/1123(ro)(G)--\n",
          "Current allocation mode is local\n",
          "GPL Ghostscript ",
          "10.00.0",
          ": ",
          "Unrecoverable error, exit code 1\n"};
}

TEST(GhostscriptReason, NamesTheErrorAndTheCommandInWords) {
  const struct {
    std::vector<std::string> Chunks;
    std::string Reason;
  } Cases[] = {
      {Failure("/undefined", "foo"), "/undefined in foo (a name that is not defined)"},
      {Failure("/syntaxerror", "/----nostringval----"),
       "/syntaxerror in /----nostringval---- (the PostScript is malformed (an unclosed string or "
       "bracket, say))"},
      {Failure("/ioerror", "--showpage--"),
       "/ioerror in --showpage-- (reading or writing a file failed)"},
      {Failure("/undefinedresult", "--div--"),
       "/undefinedresult in --div-- (a calculation without a result (a division by zero, say))"},
      // A name without words of ours is still named.
      {Failure("/newerror", "--x--"), "/newerror in --x--"},
      // Only the end: the banner joined across its pieces.
      {{"GPL Ghostscript ", "10.00.0", ": ", "Unrecoverable error, exit code 1\r\n"},
       "unrecoverable error, exit code 1"},
      {{"   **** Unable to open the initial device, quitting.\n"},
       "Unable to open the initial device, quitting."},
      {{"GPL Ghostscript 10.00.0 (2022-09-21)\n", "Copyright (C) 2022 Artifex\n"}, ""},
      {{}, ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(pq::GhostscriptReason(pq::GhostscriptText(C.Chunks)), C.Reason) << C.Chunks.size();
}

TEST(GhostscriptText, JoinsTheCallbacksWithPlainLineEnds) {
  EXPECT_EQ(pq::GhostscriptText({"GPL Ghostscript ", "10.00.0", ": ", "Unrecoverable\r\n", "a\rb"}),
            "GPL Ghostscript 10.00.0: Unrecoverable\na\nb");
}

TEST(NoPdfMadeText, OneLineWithTheReasonAndTheWholeTextOnlyWhenVerbose) {
  const std::vector<std::string> Chunks = Failure("/undefined", "foo");
  const std::string Line =
      "pelquin: no PDF was made from a.ps: Ghostscript: /undefined in foo (a name that is not "
      "defined)\n";
  // The converter's general words give way to Ghostscript's reason.
  EXPECT_EQ(pq::NoPdfMadeText("a.ps", Chunks, {"Ghostscript could not convert a.ps"}), Line);
  const std::string Verbose =
      pq::NoPdfMadeText("a.ps", Chunks, {"Ghostscript could not convert a.ps"}, true);
  ASSERT_EQ(Verbose.rfind(Line, 0), 0u) << Verbose;
  EXPECT_NE(Verbose.find("pelquin:   Operand stack:\n"), std::string::npos) << Verbose;
  EXPECT_NE(Verbose.find("pelquin:   GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1\n"),
            std::string::npos)
      << Verbose;
  std::istringstream Lines(Verbose);
  for (std::string L; std::getline(Lines, L);) EXPECT_EQ(L.rfind("pelquin: ", 0), 0u) << L;

  // The run's own reasons, prefixed or not, in one line; nothing said: the bare line.
  EXPECT_EQ(
      pq::NoPdfMadeText("b.ps", {}, {"pelquin: Could not write the PDF-file b.pdf:\nNo space"}),
      "pelquin: no PDF was made from b.ps: Could not write the PDF-file b.pdf: No space\n");
  EXPECT_EQ(pq::NoPdfMadeText("c.ps", {"Error: /ioerror", " in --showpage--\n"},
                              {"Could not write the PDF-file c.pdf: Disk quota exceeded"}),
            "pelquin: no PDF was made from c.ps: Could not write the PDF-file c.pdf: Disk quota "
            "exceeded; Ghostscript: /ioerror in --showpage-- (reading or writing a file failed)\n");
  EXPECT_EQ(pq::NoPdfMadeText("d.ps", {}), "pelquin: no PDF was made from d.ps\n");
}

TEST(SummaryLine, CountsAndNamesTheFailures) {
  EXPECT_EQ(pq::SummaryLine(198, {"a.ps", "b.docx"}),
            "pelquin: 198 PDFs made, 2 failed: a.ps, b.docx");
  EXPECT_EQ(pq::SummaryLine(1, {}), "pelquin: 1 PDF made");
  EXPECT_EQ(pq::SummaryLine(0, {"a.ps"}), "pelquin: 0 PDFs made, 1 failed: a.ps");
  EXPECT_EQ(pq::SummaryLine(3, {"x.ps"}, true, 1),
            "pelquin: stopped; 3 PDFs made, 1 failed: x.ps; 1 file not converted");
  EXPECT_EQ(pq::ShownName("/w/sub/a.ps", "/w"), "sub/a.ps");
  EXPECT_EQ(pq::ShownName("/wx/a.ps", "/w"), "/wx/a.ps");
}

TEST(ProgressLine, WritesOverItselfAndLeavesACleanLine) {
  std::ostringstream Out;
  pq::TProgressLine Line(Out, true);
  Line.SetFile(2, 5, "a.ps");
  Line.SetPages(3, 10);
  EXPECT_EQ(Line.Text(), "pelquin: 2 of 5 done, a.ps, page 3 of 10");
  Line.SetPages(12, 10);  // more pages than announced: the count alone
  EXPECT_EQ(Line.Text(), "pelquin: 2 of 5 done, a.ps, page 12");
  Line.Clear();
  EXPECT_EQ(Out.str(),
            "\rpelquin: 2 of 5 done, a.ps\033[K\rpelquin: 2 of 5 done, a.ps, page 3 of 10\033[K"
            "\rpelquin: 2 of 5 done, a.ps, page 12\033[K\r\033[K");
  // One file: no count of files.
  Line.SetFile(0, 1, "b.ps");
  EXPECT_EQ(Line.Text(), "pelquin: b.ps");

  std::ostringstream Silent;
  pq::TProgressLine Off(Silent, false);
  Off.SetFile(0, 2, "a.ps");
  Off.SetPages(1, 2);
  Off.Clear();
  EXPECT_EQ(Silent.str(), "");
}

}  // namespace
