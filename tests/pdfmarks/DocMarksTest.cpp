// SPDX-License-Identifier: AGPL-3.0-or-later
// Opening view and document information marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "pdfmarks/DocMarks.h"
#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {
namespace {

using Lines = std::vector<std::string>;
using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;

// The opening view block goes in front of the existing bytes, so the file's own %!PS line ends up
// after it. Magnification 11 picks /FitH, whose top edge is the page height plus 4: 792 gives 796.
TEST(DocView, FullScreenFitWidthOnLetter) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "%!PS\n");
  WriteDocView(ps, 792, {TOpenPanel::opFullScreen, 3, 11});
  EXPECT_EQ(ReadAll(ps),
            "[ /PageMode /FullScreen\r\n"
            "  /Page  3\r\n"
            "  /View [/FitH 796]\r\n"
            "/DOCVIEW pdfmark\r\n"
            "%!PS\n");
}

TEST(DocView, EveryMagnificationOnLetter) {
  // A row's position is the magnification number passed in: 0 to 9 are zoom factors from 0.25 to
  // 16, 10 to 12 fit the page or its width, and 13 writes null for all three values. Reordering
  // rows would break the match with the codes.
  const char* views[] = {
      "  /View [/XYZ null 796 0.25]",
      "  /View [/XYZ null 796 0.5]",
      "  /View [/XYZ null 796 0.75]",
      "  /View [/XYZ null 796 1]",
      "  /View [/XYZ null 796 1.25]",
      "  /View [/XYZ null 796 1.5]",
      "  /View [/XYZ null 796 2]",
      "  /View [/XYZ null 796 4]",
      "  /View [/XYZ null 796 8]",
      "  /View [/XYZ null 796 16]",
      "  /View [/Fit]",
      "  /View [/FitH 796]",
      "  /View [/FitBH 796]",
      "  /View [/XYZ null null null]",
  };
  // The failing magnification number is printed, since the same expectation runs for all 14 rows.
  for (int m = 0; m < 14; ++m)
    EXPECT_EQ(DocViewBlock(792, {TOpenPanel::opPageOnly, 1, m}).Lines(),
              (Lines{"[ /PageMode /UseNone", "  /Page  1", views[m], "/DOCVIEW pdfmark"}))
        << m;
}

TEST(DocView, PanelsPageHeightZeroAndNoMagnification) {
  // Height 0 still gets the 4 added, giving a top edge of 4, and a large page number is written
  // out in plain digits.
  EXPECT_EQ(DocViewBlock(0, {TOpenPanel::opBookmarksAndPage, 16777215, 0}).Lines(),
            (Lines{"[ /PageMode /UseOutlines", "  /Page  16777215", "  /View [/XYZ null 4 0.25]",
                   "/DOCVIEW pdfmark"}));
  // Magnification 13 ignores the page height: 842 would otherwise show up as 846.
  EXPECT_EQ(DocViewBlock(842, {TOpenPanel::opFullScreen, 2, 13}).Lines()[2],
            "  /View [/XYZ null null null]");
  // An unset value and the numbers just outside 0 to 13 drop the /View line, so the block has
  // three lines instead of four.
  for (std::optional<int> none :
       {std::optional<int>(), std::optional<int>(14), std::optional<int>(-1)})
    EXPECT_EQ(DocViewBlock(792, {TOpenPanel::opPageOnly, 1, none}).Lines(),
              (Lines{"[ /PageMode /UseNone", "  /Page  1", "/DOCVIEW pdfmark"}));
}

TEST(FormatPdfDate, DigitsRunTogetherWithLeadingZeros) {
  // Each field after the year is padded to two digits: month 3 becomes 03 and second 5 becomes 05.
  EXPECT_EQ(FormatPdfDate({2006, 3, 15, 14, 30, 5}), "D:20060315143005");
  // The year is padded to four digits, so 987 becomes 0987, and hour 0 becomes 00.
  EXPECT_EQ(FormatPdfDate({987, 1, 2, 0, 4, 9}), "D:09870102000409");
}

// A Word document with every property set.
struct ProgressLog {
  std::vector<std::string> events;
  // The returned callbacks capture this, so the log has to outlive them and must not be moved
  // while they are in use.
  TProgressEvents Events() {
    return {[this](const std::string& t, std::int32_t max) {
              events.push_back("start " + t + " " + std::to_string(max));
            },
            [this] { events.push_back("step"); }};
  }
};

TEST(DocInfo, NonAsciiValuesBecomeUtf16HexStrings) {
  TDocumentInfo info;
  // One character outside ASCII turns the whole value into hex: the FEFF mark first, then four
  // digits per character here, with ü (C3 BC in UTF-8) as 00FC.
  info.Author = "J\xC3\xBCrgen";
  const TMarkBlock block = DocInfoBlock(info);
  bool found = false;
  // Searching all lines keeps this test independent of where the author stands in the block.
  for (const std::string& line : block.Lines())
    found = found || line == "/Author <FEFF004A00FC007200670065006E>";
  EXPECT_TRUE(found);
}

TEST(DocInfo, FromTheDocumentsInformation) {
  TDocumentInfo info;
  info.Title = "Report (draft) \\ v2";
  // The run of CR, LF and tab becomes one blank and the trailing blank goes, which leaves "Ann
  // Author".
  info.Author = "Ann\r\n\tAuthor ";  // one line in the entry
  info.Subject = "Subject";
  info.Created = TOfficeDateTime{2006, 3, 15, 14, 30, 5};
  info.Modified = TOfficeDateTime{2007, 12, 1, 9, 0, 0};
  info.Creator = "LibreOffice Writer 7.4.7.2";
  ProgressLog log;
  const std::string producer = std::string("/Producer (Pelquin Writer - ") + kMakerWebAddress + ")";
  // Keywords was never set and still gives an empty entry; the backslash and both parentheses in
  // the title come out escaped.
  EXPECT_EQ(DocInfoBlock(info, log.Events()).Lines(),
            (Lines{"[ /Creator (LibreOffice Writer 7.4.7.2)", producer, "/Author (Ann Author)",
                   "/Title (Report \\(draft\\) \\\\ v2)", "/Subject (Subject)", "/Keywords ()",
                   "/CreationDate (D:20060315143005)", "/ModDate (D:20071201090000)",
                   "/DOCINFO pdfmark"}));
  // The announced maximum of 6 matches the six steps, although the block holds eight entries, so
  // steps do not map one to one to lines.
  EXPECT_EQ(log.events, (std::vector<std::string>{"start Creating document info... 6", "step",
                                                  "step", "step", "step", "step", "step"}));

  // Dates the document does not hold leave out their lines only; empty texts
  // stay as empty entries; other scripts become UTF-16.
  ProgressLog none;
  TDocumentInfo empty;
  empty.Creator = "LibreOffice Impress 7.4";
  empty.Author = "J\xC3\xBCrgen";
  EXPECT_EQ(DocInfoBlock(empty, none.Events()).Lines(),
            (Lines{"[ /Creator (LibreOffice Impress 7.4)", producer,
                   "/Author <FEFF004A00FC007200670065006E>", "/Title ()", "/Subject ()",
                   "/Keywords ()", "/DOCINFO pdfmark"}));
  // Seven events are one start plus six steps, the same as for the document with both dates.
  EXPECT_EQ(none.events.size(), 7u) << "every entry still steps";
}

}  // namespace
}  // namespace pq
