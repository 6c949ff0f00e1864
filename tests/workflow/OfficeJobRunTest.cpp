// SPDX-License-Identifier: AGPL-3.0-or-later
// One Office conversion on the fake suite and the real Ghostscript: the marks
// go beside the printed PDF, whose pages, sizes and text come through as
// they are; the document's information wins over the printed PDF's own; the
// document leaves as it came; the paper check, the suite's errors and a kept
// PostScript file behave as the user expects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "PdfOutline.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "engine/CPostScriptToPDF.h"
#include "engine/GhostscriptLocation.h"
#include "office/PrintedPdf.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "tests/support/FakeOfficeSuite.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "workflow/ConverterSettings.h"
#include "workflow/OfficeJob.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// Stands in for the user during a job: errors and questions are stored for the test to read, and a
// question gets the value of Answer, yes unless a test changes it. Status and progress calls are
// dropped, as no test here looks at them.
class TFeedback final : public IRunFeedback {
 public:
  bool Answer = true;
  std::vector<std::string> Errors, Questions;
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  bool AskYesNo(const std::string& Text) override {
    Questions.push_back(Text);
    return Answer;
  }
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void ClearMessages() override {}
};

// A text document of two pages (A4 portrait, then A4 landscape) with two
// headings, a web link on page 2 and a link to a bookmark on page 1.
test::TFakeDocument TwoPages() {
  test::TFakeDocument d;
  d.Info.Title = "Quarterly report";
  d.Info.Author = "Ann";
  // Two different sizes, so a conversion that forced one size on the whole file would fail the
  // width checks of 595 and 842.
  d.Layout.Pages = {{595, 842}, {842, 595}};
  TLayoutHeading intro, details;
  intro.Style = "Heading 1";
  intro.Text = "Intro";
  intro.Page = 1;
  // The levels 1 and 2 match the ones the fixture gives these styles, so "Details" has to end up
  // nested under "Intro".
  intro.StyleOutlineLevel = 1;
  details.Style = "Heading 2";
  details.Text = "Details";
  details.Page = 2;
  details.StyleOutlineLevel = 2;
  d.Layout.Headings = {intro, details};
  TLayoutLink web;
  web.Page = 2;
  // Left, top, width and height in points, with the top counted down from the upper edge of the
  // page. PDF counts up from the lower edge, so 200 on this page of height 595 becomes 395.
  web.Rects = {{100, 200, 150, 12}};
  web.Address = "https://example.org/";
  TLayoutLink mark;
  mark.Page = 1;
  mark.Rects = {{72, 300, 60, 12}};
  // Address holds the name of a bookmark here, not a web address. It is resolved through
  // Layout.Bookmarks, where "Results" lies on page 2, so the link's own page (1) and its target
  // page differ and cannot be mixed up unnoticed.
  mark.Target = TLayoutTarget::ltBookmark;
  mark.Address = "Results";
  d.Layout.Links = {web, mark};
  d.Layout.Bookmarks = {{"Results", 2, 50}};
  return d;
}

// Prepares one job that the tests then bend to their case: a document the fake suite can open, a
// PDF path beside it, and a request with bookmarks and links switched on. Run hands this to
// RunOfficeJob; the tests then read the PDF with outside tools and the suite's Calls for what was
// asked of it and in which order.
class OfficeJobRun : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = DefaultSettings();
    // A fatal failure in SetUp keeps the test body from running, so without a usable Ghostscript
    // the test stops here and not at some later, misleading check.
    ASSERT_TRUE(CheckGhostscriptFolder(settings_.GhostDir, platform::SystemRegistry()));
    PrepareConverter(converter_, nullptr);
    doc_ = dir_.File("report.odt");
    test::WriteAll(doc_, "the document's own bytes");
    pdf_ = dir_.File("report.pdf");
    // The suite finds the document by its path, so this key has to equal request_.Document. Pages,
    // headings and links come from TwoPages; the bytes written to disk above play no part in them.
    suite_.Files[doc_] = TwoPages();
    request_.Document = doc_;
    request_.PdfFile = pdf_;
    request_.Marks.Bookmarks = true;
    request_.Marks.Links = true;
    // Style name, outline level, and whether the style is used for bookmarks. An entry with false
    // keeps its style out of the outline.
    request_.Marks.Styles = {{"Heading 1", 1, true}, {"Heading 2", 2, true}};
    request_.Marks.Appearance =
        GetLinkAppearance(TLinkRectangle::lrThin, TLinkLineStyle::lsSolid, std::nullopt);
    request_.View.Panel = TOpenPanel::opBookmarksAndPage;
  }

  TOfficeJobResult Run() {
    // The suite, converter and feedback belong to the fixture, so a second Run in the same test
    // still sees the calls, opened documents and errors of the first. Clear what a later check
    // counts.
    TOfficeJobContext context{suite_, spooler_, converter_, feedback_, services_, {}};
    return RunOfficeJob(request_, settings_, context);
  }
  // What a poppler tool prints for Pdf.
  std::string Tool(std::vector<std::string> Argv) {
    // Output goes through files in the test's folder and is read back before they are removed.
    const fs::path out = dir_.Path() / "tool.out", err = dir_.Path() / "tool.err";
    Argv[0] = "/usr/bin/" + Argv[0];
    // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in a
    // function returning a string.
    EXPECT_EQ(test::RunProgram(Argv, {}, out, err), 0);
    const std::string text = test::ReadAll(out);
    fs::remove(out);
    fs::remove(err);
    return text;
  }
  std::string Info(const std::string& Pdf) { return Tool({"pdfinfo", Pdf}); }
  // The job folders of this process, which must be gone after each job.
  std::vector<std::string> JobFolders() const {
    std::vector<std::string> found;
    // The process id keeps out the folders of other test processes running at the same time, and
    // the closing dash keeps ids apart: "pqjob471-" does not match a folder of process 4711.
    const std::string prefix = "pqjob" + std::to_string(::getpid()) + "-";
    for (const auto& e : fs::directory_iterator(platform::TempFolder()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
  }

  // Declared first and so destroyed last: the folder outlives the converter and the suite, which
  // work with files in it.
  test::TTempFolder dir_{"pq office job"};
  test::TFakeOfficeSuite suite_;
  platform::MemoryPrintSpooler spooler_;
  TPostScriptToPDF converter_;
  TFeedback feedback_;
  TConversionServices services_;
  TSettings settings_;
  TOfficeJobRequest request_;
  std::string doc_, pdf_;
};

TEST_F(OfficeJobRun, MarksGoBesideThePrintedPdfWhosePagesComeThroughAsTheyAre) {
  // Compared with the state before the job instead of with an empty list, so a folder left by
  // something earlier in this process is not blamed on this job.
  const std::vector<std::string> before = JobFolders();
  const TOfficeJobResult result = Run();
  // A job can fail without reporting an error, hence the check for an empty list before its first
  // entry is shown.
  ASSERT_TRUE(result.Produced) << (feedback_.Errors.empty() ? "" : feedback_.Errors[0]);
  EXPECT_TRUE(result.KeptPostScript.empty());
  EXPECT_FALSE(fs::exists(dir_.File("report.ps"))) << "nothing kept unless asked";

  const test::TPdfContent pdf = test::ReadPdfContent(pdf_, dir_.Path());
  ASSERT_EQ(pdf.Pages.size(), 2u);
  EXPECT_EQ(pdf.Pages[0].Width, 595);
  EXPECT_EQ(pdf.Pages[1].Width, 842) << "each page keeps its own size";
  // The "-" makes pdftotext write to standard output, which is what Tool captures.
  const std::string text = Tool({"pdftotext", pdf_, "-"});
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 2"), std::string::npos);

  // One root with one child: the level 2 heading follows the level 1 heading and becomes its kid,
  // not a second root.
  ASSERT_EQ(pdf.Outline.size(), 1u);
  EXPECT_EQ(pdf.Outline[0].Title, "Intro");
  ASSERT_EQ(pdf.Outline[0].Kids.size(), 1u);
  EXPECT_EQ(pdf.Outline[0].Kids[0].Title, "Details");
  EXPECT_EQ(pdf.Outline[0].Kids[0].Page, 2);

  ASSERT_EQ(pdf.Links.size(), 2u) << "links on their pages, though the marks came first";
  // The links are told apart by kind, so the test does not depend on the order in which they are
  // read back.
  for (const test::TPdfLink& link : pdf.Links) {
    if (link.Kind == test::TPdfLinkKind::URI) {
      EXPECT_EQ(link.Page, 2);
      EXPECT_EQ(link.Target, "https://example.org/");
      // 842 x 595 page: the top 200 from the top is 395 from the bottom.
      EXPECT_NEAR(link.Rect.Ury, 395, 1);
      EXPECT_NEAR(link.Rect.Llx, 100, 1);
    } else {
      EXPECT_EQ(link.Kind, test::TPdfLinkKind::Page);
      EXPECT_EQ(link.Page, 1);
      EXPECT_EQ(link.TargetPage, 2) << "a bookmark's link leads to its page";
    }
  }
  const std::string info = Info(pdf_);
  EXPECT_NE(info.find("Quarterly report"), std::string::npos) << info;
  // The fake's printed PDF carries a title of its own. Finding the document's title is not enough;
  // the printed one must also be gone.
  EXPECT_EQ(info.find(test::kFakePrintedTitle), std::string::npos)
      << "the document's information wins over the printed PDF's own";
  EXPECT_NE(info.find("Ann"), std::string::npos);
  // The opening view: the catalog asks for the outline panel.
  const fs::path qdf = dir_.Path() / "qdf.pdf";
  // qpdf's QDF form writes the objects uncompressed, so the catalog entry can be found by a plain
  // text search.
  ASSERT_EQ(test::RunProgram({"/usr/bin/qpdf", "--qdf", pdf_, qdf.string()}, {},
                             dir_.Path() / "q.out", dir_.Path() / "q.err"),
            0);
  EXPECT_NE(test::ReadAll(qdf).find("/PageMode /UseOutlines"), std::string::npos);
  for (const char* name : {"qdf.pdf", "q.out", "q.err"}) fs::remove(dir_.Path() / name);

  EXPECT_EQ(JobFolders(), before) << "the job's folder goes with it";
  EXPECT_TRUE(converter_.InputFiles().empty()) << "the next file of a run converts its own input";
  EXPECT_TRUE(suite_.OpenDocuments[TDocumentMode::dmWord].empty()) << "the job closes its document";
  // The whole list is compared, so an extra, missing or moved call fails. The turn is taken before
  // connecting and released last, the layout is read after the print, and the limit of 60 applies
  // just around Close before it returns to 0.
  EXPECT_EQ(suite_.Calls,
            (std::vector<std::string>{"TimeLimit 0", "TakeTurn 0", "Connect Word", "Open " + doc_,
                                      "Print", "Layout", "TimeLimit 60", "Close " + doc_,
                                      "TimeLimit 0", "ReleaseTurn"}));
}

// The layout is worth reading only if its page numbers fit the printed pages. The table expects it
// for a whole text and for slides, even with a page range, and not for part of a text, a sheet or
// handouts.
TEST_F(OfficeJobRun, WhatThePrintAndTheLayoutAreAskedDependsOnKindAndRange) {
  struct TCase {
    const char* What;
    TDocumentMode Kind;
    TPrintScope Range;
    TPrintContent Content;
    bool Layout;  // the layout is read
  } cases[] = {
      {"a whole text", TDocumentMode::dmWord, TPrintScope::psAll, TPrintContent::pcDocument, true},
      {"some pages", TDocumentMode::dmWord, TPrintScope::psPages, TPrintContent::pcDocument, false},
      {"a sheet", TDocumentMode::dmExcel, TPrintScope::psAll, TPrintContent::pcActiveSheet, false},
      {"slides", TDocumentMode::dmPowerPoint, TPrintScope::psPages, TPrintContent::pcSlides, true},
      {"handouts", TDocumentMode::dmPowerPoint, TPrintScope::psAll, TPrintContent::pcHandouts,
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The second slide has no title on purpose: its outline entry must stay, with an empty title,
    // so that entries and slides still correspond.
    suite_.Files[doc_].Layout.Slides = {{1, "First", false}, {2, "", false}};
    // Kind alone picks the program here; the path keeps its .odt ending in every case.
    request_.Kind = c.Kind;
    request_.Print.Range = c.Range;
    request_.Print.Content = c.Content;
    request_.Print.Copies = 2;
    // The suite is shared by all cases, so a "Layout" call left from an earlier one would satisfy
    // the search below.
    suite_.Calls.clear();
    const TOfficeJobResult result = Run();
    ASSERT_TRUE(result.Produced);
    const bool laidOut =
        std::find(suite_.Calls.begin(), suite_.Calls.end(), "Layout") != suite_.Calls.end();
    EXPECT_EQ(laidOut, c.Layout);
    const test::TPdfContent pdf = test::ReadPdfContent(pdf_, dir_.Path());
    // Two pages times two copies: the suite prints the copies itself, and the conversion must
    // neither drop nor repeat them.
    EXPECT_EQ(pdf.Pages.size(), 4u) << "the suite's copies come through";
    if (c.Kind == TDocumentMode::dmPowerPoint && c.Layout) {
      ASSERT_EQ(pdf.Outline.size(), 2u);
      EXPECT_EQ(pdf.Outline[0].Title, "First");
      EXPECT_EQ(pdf.Outline[1].Title, "") << "an untitled slide keeps its entry";
    } else if (!c.Layout) {
      // The fake document does have headings and slides, so an empty outline shows that they were
      // left out, not that there were none.
      EXPECT_TRUE(pdf.Outline.empty());
    }
  }
}

TEST_F(OfficeJobRun, ARunWithoutTheBookmarksPageAddsTheDocumentsBuiltInHeadings) {
  auto& styles = suite_.Files[doc_].Styles;
  // Deliberately not in level order, with a localized name ("Titre 3") that can be recognised as a
  // heading only by its level, and with "Standard" at level 0, which is no heading.
  styles = {{"Standard", 0, 0}, {"Titre 3", 3, 3}, {"Heading 2", 2, 2}, {"Heading 1", 1, 1}};
  // "heading 2" is stored as not wanted and in another case than the document's "Heading 2"; it
  // must still suppress that built-in heading.
  request_.Marks.Styles = {{"heading 2", 5, false}, {"Custom", 2, true}};
  // With links off, the headings are the sole reason left to read the layout.
  request_.Marks.Links = false;
  request_.BuiltInHeadings = false;
  ASSERT_TRUE(Run().Produced);
  request_.BuiltInHeadings = true;
  ASSERT_TRUE(Run().Produced);
  ASSERT_EQ(suite_.Opened.size(), 2u);
  ASSERT_EQ(suite_.Opened[0]->LayoutRequests.size(), 1u);
  EXPECT_EQ(suite_.Opened[0]->LayoutRequests[0].HeadingStyles,
            (std::vector<std::string>{"Custom"}));
  ASSERT_EQ(suite_.Opened[1]->LayoutRequests.size(), 1u);
  // The stored "Custom" comes first, then the added headings by level: "Heading 1" (1) and "Titre
  // 3" (3). "Heading 2" is dropped by the stored choice and "Standard" by its level 0.
  EXPECT_EQ(suite_.Opened[1]->LayoutRequests[0].HeadingStyles,
            (std::vector<std::string>{"Custom", "Heading 1", "Titre 3"}))
      << "in level order; a stored choice wins, whatever the case of its name";
}

TEST_F(OfficeJobRun, TheUsersOwnDocumentIsPrintedAsItStandsAndLeftOpenAndSaved) {
  test::TFakeDocument own = TwoPages();
  own.FileName = doc_;
  own.OwnedByUser = true;
  own.PrintModifies = true;
  auto open = suite_.AddOpen(own);
  // With no file left to open, the job can succeed only through the document that is already open.
  suite_.Files.clear();
  request_.UseActiveDocument = true;
  ASSERT_TRUE(Run().Produced);
  EXPECT_EQ(std::count(suite_.Calls.begin(), suite_.Calls.end(), "Open " + doc_), 0);
  EXPECT_FALSE(open->Closed);
  EXPECT_TRUE(open->Saved) << "a saved document stays marked as saved";
  ASSERT_EQ(open->Prints.size(), 1u);
  // Two steps up from the printed PDF: the first gives the job's folder, the second must be the
  // temporary folder itself.
  EXPECT_EQ(fs::path(open->Prints[0].PdfFile).parent_path().parent_path(),
            fs::path(platform::TempFolder()))
      << "printed into the job's own folder, never beside the document";
}

TEST_F(OfficeJobRun, FailuresLeaveTheOlderPdfAndCloseTheDocument) {
  test::WriteAll(pdf_, "older PDF");
  const std::vector<std::string> before = JobFolders();
  suite_.Files[doc_].PrintError = "General input/output error";
  // Errors of the suite leave RunOfficeJob as exceptions, while the missing target folder further
  // down is reported through the feedback and an unproduced result. Callers have to handle both.
  EXPECT_THROW(Run(), OfficeError);
  EXPECT_EQ(test::ReadAll(pdf_), "older PDF");
  EXPECT_EQ(JobFolders(), before);
  EXPECT_TRUE(suite_.OpenDocuments[TDocumentMode::dmWord].empty());

  // Printing comes before the layout, so the print error must be cleared or the job would never
  // reach the layout error.
  suite_.Files[doc_].PrintError.reset();
  suite_.Files[doc_].LayoutError = "The layout could not be read";
  EXPECT_THROW(Run(), OfficeError);
  EXPECT_EQ(test::ReadAll(pdf_), "older PDF");
  EXPECT_TRUE(suite_.OpenDocuments[TDocumentMode::dmWord].empty());

  // The target's folder is missing: said before the suite is asked anything.
  suite_.Calls.clear();
  request_.PdfFile = dir_.File("missing/report.pdf");
  EXPECT_FALSE(Run().Produced);
  EXPECT_TRUE(suite_.Calls.empty());
  ASSERT_FALSE(feedback_.Errors.empty());
  EXPECT_NE(feedback_.Errors.back().find("No such file or directory"), std::string::npos);
}

// The printer's 2794 by 2159 tenths of a millimetre are 279.4 x 215.9 mm, Letter, while the
// document's first page of 595 x 842 points is A4. The mismatch makes the job call Ask, and the
// answer paCancel ends it.
TEST_F(OfficeJobRun, APaperTheUserRefusesPrintsNothing) {
  // The printer's paper is Letter, the document's A4; links make it matter.
  spooler_.Printers = {{"Pelquin Writer", platform::DeviceMode{"", 1, 1, 2794, 2159}}};
  spooler_.Default = "Pelquin Writer";
  request_.Print.Printer = "Pelquin Writer";
  std::string asked;
  request_.Paper.Ask = [&](const std::string& Warning) {
    asked = Warning;
    return TPaperAnswer::paCancel;
  };
  const TOfficeJobResult result = Run();
  // Refused sets the user's own no apart from a failure; in both cases Produced is false.
  EXPECT_TRUE(result.Refused);
  EXPECT_FALSE(result.Produced);
  EXPECT_NE(asked.find("A4"), std::string::npos) << asked;
  EXPECT_TRUE(suite_.Files[doc_].Prints.empty());
  EXPECT_TRUE(suite_.OpenDocuments[TDocumentMode::dmWord].empty());
  EXPECT_FALSE(fs::exists(pdf_));
}

TEST_F(OfficeJobRun, AKeptPostScriptFileIsTheJobAsUsersHaveAlwaysHadIt) {
  request_.KeepPostScript = true;
  const TOfficeJobResult result = Run();
  ASSERT_TRUE(result.Produced);
  EXPECT_EQ(result.KeptPostScript, dir_.File("report.ps"));
  EXPECT_TRUE(IsPrintedPostScript(result.KeptPostScript));
  // Converted on its own, it gives the same outline, links and information.
  TPostScriptToPDF again;
  // A new converter knows nothing of the job, so the outline, links and information it produces
  // can come only from the kept file.
  PrepareConverter(again, nullptr);
  CopySettingsToConverter(settings_, TDocumentMode::dmPostScript, dir_.File("again.pdf"), again);
  again.SetPostScriptFileName(result.KeptPostScript);
  again.SetPDFFileName(dir_.File("again.pdf"));
  ASSERT_TRUE(again.Execute()) << again.LastError();
  const test::TPdfContent first = test::ReadPdfContent(pdf_, dir_.Path());
  const test::TPdfContent second = test::ReadPdfContent(dir_.File("again.pdf"), dir_.Path());
  EXPECT_EQ(second.Pages.size(), first.Pages.size());
  EXPECT_EQ(second.Links.size(), first.Links.size());
  ASSERT_EQ(second.Outline.size(), 1u);
  EXPECT_EQ(second.Outline[0].Title, "Intro");
  EXPECT_NE(Info(dir_.File("again.pdf")).find("Quarterly report"), std::string::npos);
}

TEST(OfficeJobRequest, ThePagesValuesReachTheRequest) {
  TSettings S = DefaultSettings();
  S.PrinterNames = {"Laser", "Pelquin Writer"};
  // An index into PrinterNames counted from 0, so 1 is "Pelquin Writer".
  S.PSPrinter = 1;
  S.PageRange = 3;
  S.Pages = "2-3";
  S.From = 2;
  S.To = 4;
  S.Copies = 3;
  S.Collate = false;
  // The meaning of this index depends on the program: for dmExcel, 1 is the whole workbook.
  S.PrintWhat = 1;
  S.Print = 2;
  S.SlidesPerPage = 3;  // six
  S.PPGrayscale = true;
  S.ProcessLinks = true;
  S.BookmarksFromHeadings = true;
  S.IncludeDocInfo = true;
  S.FullScreen = true;
  S.DisplayPage = 4;
  S.Magnification = 13;
  // The request holds the opposite: not deleting the file becomes KeepPostScript.
  S.DeletePS = false;
  S.Styles = {{"Custom", {2, true}}};
  // The true stands for a run without the window: it turns Interactive off and BuiltInHeadings on.
  // The last argument is the system's version code, which decides whether a printer is named when
  // none is chosen.
  const TOfficeJobRequest R = OfficeJobRequestFromSettings(S, TDocumentMode::dmExcel,
                                                           "/d/book.xlsx", "/d/book.pdf", true, 10);
  EXPECT_EQ(R.Kind, TDocumentMode::dmExcel);
  EXPECT_EQ(R.Document, "/d/book.xlsx");
  EXPECT_EQ(R.PdfFile, "/d/book.pdf");
  EXPECT_EQ(R.PrinterIndex, 1);
  EXPECT_EQ(R.Print.Printer, "Pelquin Writer");
  EXPECT_EQ(R.Print.Range, TPrintScope::psPages);
  EXPECT_EQ(R.Print.Pages, "2-3");
  EXPECT_EQ(R.Print.From, 2);
  EXPECT_EQ(R.Print.To, 4);
  EXPECT_EQ(R.Print.Copies, 3);
  EXPECT_FALSE(R.Print.Collate);
  EXPECT_EQ(R.Print.Content, TPrintContent::pcWorkbook);
  EXPECT_EQ(R.Print.Parity, TPageParity::ppEven);
  EXPECT_EQ(R.Print.SlidesPerPage, 6);
  EXPECT_TRUE(R.Print.Grayscale);
  EXPECT_TRUE(R.Marks.Links && R.Marks.Bookmarks && R.DocumentInfo && R.KeepPostScript);
  EXPECT_EQ(R.Marks.Styles, (std::vector<THeadingStyle>{{"Custom", 2, true}}));
  EXPECT_TRUE(R.BuiltInHeadings && R.Marks.OutlineLevels) << "a run without the Bookmarks page";
  EXPECT_FALSE(R.Interactive);
  EXPECT_EQ(R.View.Panel, TOpenPanel::opFullScreen);
  EXPECT_EQ(R.View.Page, 4);
  EXPECT_EQ(R.View.Magnification, 13);

  // No printer chosen: the one the document goes to; no range: all; the
  // window's run lists its own styles.
  S.PSPrinter = -1;
  // -1 means nothing selected. Pages, From and To still hold their values from above, yet the
  // range must become psAll.
  S.PageRange = -1;
  S.PrintWhat = -1;
  const TOfficeJobRequest W = OfficeJobRequestFromSettings(S, TDocumentMode::dmPowerPoint,
                                                           "/d/a.odp", "/d/a.pdf", false, 10);
  EXPECT_EQ(W.PrinterIndex, -1);
  // The index stays -1 while the name is filled in, so the two fields may disagree and
  // PrinterIndex cannot be used to look up the name.
  EXPECT_EQ(W.Print.Printer, "Pelquin Writer");
  EXPECT_EQ(W.Print.Range, TPrintScope::psAll);
  EXPECT_EQ(W.Print.Content, TPrintContent::pcSlides);
  EXPECT_FALSE(W.BuiltInHeadings);
  EXPECT_TRUE(W.Interactive);
  EXPECT_EQ(
      OfficeJobRequestFromSettings(S, TDocumentMode::dmWord, "a", "b", false, 6).Print.Printer, "")
      << "the systems of version codes 6 and 7 name no printer";
}

}  // namespace
}  // namespace pq
