// SPDX-License-Identifier: AGPL-3.0-or-later
// Opening view and document information marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "tests/support/OfficeStandIn.h"
#include "pdfmarks/DocMarks.h"
#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {
namespace {

using Lines = std::vector<std::string>;
using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;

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
  for (int m = 0; m < 14; ++m)
    EXPECT_EQ(DocViewBlock(792, {TOpenPanel::opPageOnly, 1, m}).Lines(),
              (Lines{"[ /PageMode /UseNone", "  /Page  1", views[m], "/DOCVIEW pdfmark"}))
        << m;
}

TEST(DocView, PanelsPageHeightZeroAndNoMagnification) {
  EXPECT_EQ(DocViewBlock(0, {TOpenPanel::opBookmarksAndPage, 16777215, 0}).Lines(),
            (Lines{"[ /PageMode /UseOutlines", "  /Page  16777215", "  /View [/XYZ null 4 0.25]",
                   "/DOCVIEW pdfmark"}));
  EXPECT_EQ(DocViewBlock(842, {TOpenPanel::opFullScreen, 2, 13}).Lines()[2],
            "  /View [/XYZ null null null]");
  for (std::optional<int> none :
       {std::optional<int>(), std::optional<int>(14), std::optional<int>(-1)})
    EXPECT_EQ(DocViewBlock(792, {TOpenPanel::opPageOnly, 1, none}).Lines(),
              (Lines{"[ /PageMode /UseNone", "  /Page  1", "/DOCVIEW pdfmark"}));
}

TEST(FormatPdfDate, DigitsRunTogetherWithLeadingZeros) {
  EXPECT_EQ(FormatPdfDate({2006, 3, 15, 14, 30, 5}), "D:20060315143005");
  EXPECT_EQ(FormatPdfDate({987, 1, 2, 0, 4, 9}), "D:09870102000409");
}

// A Word document with every property set.
TOfficeStandIn WordWithDocument() {
  TOfficeStandIn office;
  TOfficeStandIn::TDocument doc;
  doc.Properties = {{1, std::string("Report (draft) \\ v2")},
                    {2, std::string("Subject")},
                    {3, std::string("Ann Author")},
                    {4, std::string("")},
                    {11, TOfficeDateTime{2006, 3, 15, 14, 30, 5}},
                    {12, TOfficeDateTime{2007, 12, 1, 9, 0, 0}}};
  office.Programs[TDocumentMode::dmWord] = {std::string("11.0"), doc};
  return office;
}

struct ProgressLog {
  std::vector<std::string> events;
  TProgressEvents Events() {
    return {[this](const std::string& t, std::int32_t max) {
              events.push_back("start " + t + " " + std::to_string(max));
            },
            [this] { events.push_back("step"); }};
  }
};

TEST(DocInfo, WordDocumentAppendedAfterThePrintedPages) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "%!PS\nshowpage");
  TOfficeStandIn office = WordWithDocument();
  ProgressLog log;
  WriteDocInfo(ps, true, TDocumentMode::dmWord, office, log.Events());
  EXPECT_EQ(ReadAll(ps), std::string("%!PS\nshowpage\r\n"
                                     "[ /Creator (Microsoft Word 11.0)\r\n"
                                     "/Producer (Pelquin Writer - ") +
                             kMakerWebAddress +
                             ")\r\n"
                             "/Author (Ann Author)\r\n"
                             "/Title (Report \\(draft\\) \\\\ v2)\r\n"
                             "/Subject (Subject)\r\n"
                             "/Keywords ()\r\n"
                             "/CreationDate (D:20060315143005)\r\n"
                             "/ModDate (D:20071201090000)\r\n"
                             "/DOCINFO pdfmark\r\n");
  EXPECT_EQ(log.events, (std::vector<std::string>{"start Creating document info... 6", "step",
                                                  "step", "step", "step", "step", "step"}));
}

TEST(DocInfo, UnreadablePropertyLeavesOutOnlyItsLine) {
  TOfficeStandIn office = WordWithDocument();
  auto& props = office.Programs[TDocumentMode::dmWord].ActiveDocument->Properties;
  props.erase(11);                             // no such property
  props[12] = std::string("yesterday");        // not a date
  props[2] = std::monostate();                 // no value
  props[3] = std::string("Ann\r\n\tAuthor ");  // one line in the entry
  ProgressLog log;
  TMarkBlock block = DocInfoBlock(TDocumentMode::dmWord, office, log.Events());
  EXPECT_EQ(block.Lines(),
            (Lines{"[ /Creator (Microsoft Word 11.0)",
                   std::string("/Producer (Pelquin Writer - ") + kMakerWebAddress + ")",
                   "/Author (Ann Author)", "/Title (Report \\(draft\\) \\\\ v2)", "/Keywords ()",
                   "/DOCINFO pdfmark"}));
  EXPECT_EQ(log.events.size(), 7u);  // every attempt still steps
}

TEST(DocInfo, NonAsciiValuesBecomeUtf16HexStrings) {
  TOfficeStandIn office = WordWithDocument();
  office.Programs[TDocumentMode::dmWord].ActiveDocument->Properties[3] =
      std::string("J\xC3\xBCrgen");
  TMarkBlock block = DocInfoBlock(TDocumentMode::dmWord, office, {});
  EXPECT_EQ(block.Lines()[2], "/Author <FEFF004A00FC007200670065006E>");
}

TEST(DocInfo, PowerPointAndExcelCreators) {
  TOfficeStandIn office;
  TOfficeStandIn::TDocument empty;
  office.Programs[TDocumentMode::dmPowerPoint] = {std::string("9.0"), empty};
  office.Programs[TDocumentMode::dmExcel] = {std::string("attached"), empty};
  office.Objects["Excel.Application"] = {TOfficeStandIn::TCreation::crCreated, std::string("10.0")};

  EXPECT_EQ(DocInfoBlock(TDocumentMode::dmPowerPoint, office, {}).Lines()[0],
            "[ /Creator (Microsoft PowerPoint 9.0)");
  // Excel's version comes from a new object, which is then told to quit.
  EXPECT_EQ(DocInfoBlock(TDocumentMode::dmExcel, office, {}).Lines()[0],
            "[ /Creator (Microsoft Excel 10.0)");
  EXPECT_EQ(office.ObjectsCreated, 1);
  EXPECT_EQ(office.ObjectsQuit, 1);
  // An empty result gives the creator without version.
  office.Objects["Excel.Application"].Creation = TOfficeStandIn::TCreation::crEmpty;
  EXPECT_EQ(DocInfoBlock(TDocumentMode::dmExcel, office, {}).Lines(),
            (Lines{"[ /Creator (Microsoft Excel)",
                   std::string("/Producer (Pelquin Writer - ") + kMakerWebAddress + ")",
                   "/DOCINFO pdfmark"}));
}

TEST(DocInfo, FailuresOutsideThePropertiesRaiseAndWriteNothing) {
  struct Case {
    const char* what;
    TDocumentMode mode;
    void (*spoil)(TOfficeStandIn&);
  } cases[] = {
      {"no version", TDocumentMode::dmWord,
       [](TOfficeStandIn& o) { o.Programs[TDocumentMode::dmWord].Version.reset(); }},
      {"no document", TDocumentMode::dmWord,
       [](TOfficeStandIn& o) { o.Programs[TDocumentMode::dmWord].ActiveDocument.reset(); }},
      {"program not attached", TDocumentMode::dmPowerPoint, [](TOfficeStandIn&) {}},
      {"Excel cannot be created", TDocumentMode::dmExcel,
       [](TOfficeStandIn& o) {
         o.Programs[TDocumentMode::dmExcel] = {std::string("x"), TOfficeStandIn::TDocument{}};
         o.Objects["Excel.Application"] = {TOfficeStandIn::TCreation::crFails, std::nullopt};
       }},
      {"Excel version unreadable", TDocumentMode::dmExcel,
       [](TOfficeStandIn& o) {
         o.Programs[TDocumentMode::dmExcel] = {std::string("x"), TOfficeStandIn::TDocument{}};
         o.Objects["Excel.Application"] = {TOfficeStandIn::TCreation::crCreated, std::nullopt};
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string ps = dir.File("doc.ps");
    WriteAll(ps, "%!PS");
    TOfficeStandIn office = WordWithDocument();
    c.spoil(office);
    EXPECT_THROW(WriteDocInfo(ps, true, c.mode, office, {}), OfficeError) << c.what;
    EXPECT_EQ(ReadAll(ps), "%!PS") << c.what;
    // A created Excel never stays running.
    EXPECT_EQ(office.ObjectsCreated, office.ObjectsQuit) << c.what;
  }
}

TEST(DocInfo, NotTickedOrPostScriptWritesNothingWhileTheViewIsWritten) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "%!PS");
  TOfficeStandIn office = WordWithDocument();
  ProgressLog log;
  WriteDocView(ps, 792, {TOpenPanel::opPageOnly, 1, 3});
  WriteDocInfo(ps, false, TDocumentMode::dmWord, office, log.Events());
  WriteDocInfo(ps, true, TDocumentMode::dmPostScript, office, log.Events());
  EXPECT_EQ(
      ReadAll(ps),
      "[ /PageMode /UseNone\r\n  /Page  1\r\n  /View [/XYZ null 796 1]\r\n/DOCVIEW pdfmark\r\n"
      "%!PS");
  EXPECT_TRUE(log.events.empty());
}

TEST(DocInfo, UnwritableFileRaisesOutOfWriteDocInfo) {
  ScratchDir dir;
  TOfficeStandIn office = WordWithDocument();
  EXPECT_THROW(WriteDocInfo(dir.File("gone.ps"), true, TDocumentMode::dmWord, office, {}),
               PdfMarkError);
  EXPECT_EQ(dir.Count(), 0u);
}

TEST(DocInfo, FromTheDocumentsInformation) {
  TDocumentInfo info;
  info.Title = "Report (draft) \\ v2";
  info.Author = "Ann\r\n\tAuthor ";  // one line in the entry
  info.Subject = "Subject";
  info.Created = TOfficeDateTime{2006, 3, 15, 14, 30, 5};
  info.Modified = TOfficeDateTime{2007, 12, 1, 9, 0, 0};
  info.Creator = "LibreOffice Writer 7.4.7.2";
  ProgressLog log;
  const std::string producer = std::string("/Producer (Pelquin Writer - ") + kMakerWebAddress + ")";
  EXPECT_EQ(DocInfoBlock(info, log.Events()).Lines(),
            (Lines{"[ /Creator (LibreOffice Writer 7.4.7.2)", producer, "/Author (Ann Author)",
                   "/Title (Report \\(draft\\) \\\\ v2)", "/Subject (Subject)", "/Keywords ()",
                   "/CreationDate (D:20060315143005)", "/ModDate (D:20071201090000)",
                   "/DOCINFO pdfmark"}));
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
  EXPECT_EQ(none.events.size(), 7u) << "every entry still steps";
}

TEST(MarkOrder, WordConversionFileReadsOutlineLinksViewDocumentInfo) {
  ScratchDir dir;
  const std::string ps = dir.File("doc.ps");
  WriteAll(ps, "%!PS-Adobe-3.0\n%%EOF\n");
  TOfficeStandIn office = WordWithDocument();
  WriteDocView(ps, 792, {TOpenPanel::opBookmarksAndPage, 1, 10});
  WriteDocInfo(ps, true, TDocumentMode::dmWord, office, {});
  TMarkBlock links;
  WriteLinkMark(links, 1, 2, 3, 4, 1, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkPage, "1");
  PrependMarks(ps, links);
  TMarkBlock outline;
  WriteWordOutlineMark(outline, "H", 1, 0);
  PrependMarks(ps, outline);

  const std::string text = ReadAll(ps);
  const std::size_t outlineAt = text.find("/OUT pdfmark");
  const std::size_t linkAt = text.find("/LNK pdfmark");
  const std::size_t viewEnd = text.find("/DOCVIEW pdfmark\r\n");
  const std::size_t docAt = text.find("%!PS-Adobe-3.0\n%%EOF\n");
  const std::size_t infoAt = text.find("[ /Creator");
  EXPECT_EQ(text.rfind("[ /Title (H)", 0), 0u);
  EXPECT_LT(outlineAt, linkAt);
  EXPECT_LT(linkAt, viewEnd);
  EXPECT_EQ(viewEnd + std::string("/DOCVIEW pdfmark\r\n").size(), docAt);
  EXPECT_LT(docAt, infoAt);
  EXPECT_EQ(text.substr(text.size() - 18), "/DOCINFO pdfmark\r\n");
}

}  // namespace
}  // namespace pq
