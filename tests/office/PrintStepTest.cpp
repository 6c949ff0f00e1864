// SPDX-License-Identifier: AGPL-3.0-or-later
// The printing step on the Office stand-in: what each program is asked to
// print, in which order the mark blocks land in the file, and the paper check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "tests/TempFolder.h"
#include "tests/support/OfficeStandIn.h"
#include "office/printing/PrintToPostScript.h"
#include "pdfmarks/MarkBlock.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

using platform::DeviceMode;
using platform::MemoryPrintSpooler;

// Width and length are in tenths of a millimetre, as in the Windows DEVMODE. The table in
// ToleranceOfOnePointAndCustomPaper fills them in for code 256; codes such as 9 (A4) and 1
// (Letter) leave them at 0.
DeviceMode Paper(std::int16_t Code, std::int16_t Width = 0, std::int16_t Length = 0) {
  DeviceMode dm;
  dm.dmPaperSize = Code;
  dm.dmPaperWidth = Width;
  dm.dmPaperLength = Length;
  return dm;
}

// gtest builds a new fixture for each test, so nothing carries over from one test to the next.
// Within one test the options, the documents and the spooler keep their state between Print calls,
// and several tests count on that or clear it by hand.
class PrintStep : public ::testing::Test {
 protected:
  PrintStep() {
    // The default printer and the chosen one differ, so a test can tell whether a print went to
    // the chosen printer and whether the program's own printer came back afterwards. The order
    // matters too: PrinterIndex is 1, and the paper tests change Printers[1].
    spooler_.Printers = {{"Office Default Printer", Paper(9)}, {"Pelquin Writer", Paper(9)}};
    spooler_.Default = "Office Default Printer";
    TOfficeStandIn::TDocument doc;
    doc.Properties = {{1, std::string("Title")}};
    doc.Slides = {std::string("One"), std::nullopt};
    for (TDocumentMode m :
         {TDocumentMode::dmWord, TDocumentMode::dmExcel, TDocumentMode::dmPowerPoint}) {
      office_.Programs[m] = {std::string("11.0"), doc};
      office_.Programs[m].Connected = true;
    }
    // PowerPoint's printer is kept in the document's print options, so it gets its starting value
    // here; PowerPointPrintOptions expects to find the same name again after each print.
    office_.Programs[TDocumentMode::dmPowerPoint].ActiveDocument->PrintOptions.ActivePrinter =
        "Office Default Printer";
    office_.Objects["Excel.Application"] = {TOfficeStandIn::TCreation::crCreated,
                                            std::string("11.0")};
    // The output name is derived from this one, so all three programs print to report.ps in the
    // temporary folder.
    options_.DocumentFile = dir_.File("report.docx");
    options_.PrinterIndex = 1;
    options_.PrinterName = "Pelquin Writer";
    // Each scan puts a recognisable block in front, as the real ones do.
    scans_.WordHeadings = [this](const std::string& ps) { Block(ps, "% headings"); };
    // Height arrives before width. The pair is stored as width, height, so a swap of the two
    // arguments shows up as 842, 595 in FileLayoutsPerProgram.
    scans_.WordLinks = [this](const std::string& ps, std::int32_t h, std::int32_t w,
                              const TLinkAppearance&) {
      linkPaper_ = {w, h};
      Block(ps, "% links");
    };
    scans_.SlideTitles = [this](const std::string& ps) { Block(ps, "% slides"); };
  }

  // Because a block goes in front of what the file already holds, the block written last stands
  // first. "% headings" before "% links" in a layout therefore means that the heading scan ran
  // after the link scan.
  void Block(const std::string& ps, const std::string& line) {
    TMarkBlock b;
    b.Add(line);
    PrependMarks(ps, b);
  }

  // Sets nothing but the mode; the other options are whatever the fixture or the previous step of
  // the test left in options_.
  TPrintResult Print(TDocumentMode Mode) {
    options_.Mode = Mode;
    return PrintToPostScript(options_, office_, spooler_, {}, question_, scans_);
  }

  // Returns a reference, so a test can prepare the document (a print error, a page setup) before a
  // print and read the recorded prints after it.
  TOfficeStandIn::TDocument& Doc(TDocumentMode Mode) { return office_.ActiveOf(Mode); }

  // The marks and the printed document in the order they stand in the file.
  std::vector<std::string> Layout() {
    // Finds the first position of each key, drops keys that are absent and sorts by position.
    // Comparing the result with a list thus checks presence, absence and order at once, but a
    // block written twice would not be noticed.
    const std::string text = test::ReadAll(dir_.File("report.ps"));
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const char* key :
         {"% headings", "% links", "% slides", "/DOCVIEW", "Printed by the stand-in", "/DOCINFO"}) {
      std::size_t at = text.find(key);
      if (at != std::string::npos) found.emplace_back(at, key);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> order;
    for (auto& f : found) order.push_back(f.second);
    return order;
  }

  test::TTempFolder dir_{"pqprint"};
  TOfficeStandIn office_;
  MemoryPrintSpooler spooler_;
  TPrintOptions options_;
  TPrintScans scans_;
  TPaperQuestion question_;
  std::pair<std::int32_t, std::int32_t> linkPaper_;
};

TEST_F(PrintStep, FileLayoutsPerProgram) {
  // Both switches stay on for all three programs. That PowerPoint has no links block, and Excel
  // neither links nor bookmarks, must therefore come from the mode and not from the options.
  options_.ProcessLinks = options_.CreateBookmarks = true;
  options_.DocView.Magnification = 0;
  struct TCase {
    TDocumentMode Mode;
    std::vector<std::string> Layout;
  } cases[] = {
      {TDocumentMode::dmWord,
       {"% headings", "% links", "/DOCVIEW", "Printed by the stand-in", "/DOCINFO"}},
      {TDocumentMode::dmPowerPoint,
       {"% slides", "/DOCVIEW", "Printed by the stand-in", "/DOCINFO"}},
      {TDocumentMode::dmExcel, {"/DOCVIEW", "Printed by the stand-in", "/DOCINFO"}},
  };
  for (const TCase& c : cases) {
    // All cases share one output file; removing it keeps blocks from the previous program out of
    // this case's layout.
    std::filesystem::remove(dir_.File("report.ps"));
    TPrintResult r = Print(c.Mode);
    EXPECT_TRUE(r.Printed);
    EXPECT_EQ(r.PostScriptFile, dir_.File("report.ps"));
    EXPECT_EQ(Layout(), c.Layout) << static_cast<int>(c.Mode);
  }
  // A4 is 210 x 297 mm, which is 595.28 x 841.89 points, so the height must be rounded and not cut
  // off to 841. The Word case set the pair; the later cases run no link scan and leave it alone.
  EXPECT_EQ(linkPaper_, std::make_pair(595, 842)) << "the links get the printer's paper";
}

// Range numbers are Word's own: 0 whole document, 1 selection, 2 current page, 4 given pages.
// Options.Pages holds "2-4" in all rows, yet it may reach Word just for rbPages; the other rows
// expect an empty string.
TEST_F(PrintStep, WordPrintOutArguments) {
  struct TCase {
    TPrintRange Range;
    std::int32_t WhatIndex, PageType, Copies;
    bool Collate;
    std::int32_t ExpectRange;
    std::string ExpectPages;
    bool Scans;  // links and bookmarks only for the whole document
  } cases[] = {
      {TPrintRange::rbAll, 0, 0, 1, true, 0, "", true},
      {TPrintRange::rbCurrent, 0, 1, 2, false, 2, "", false},
      {TPrintRange::rbSelection, 3, 2, 1, true, 1, "", false},
      {TPrintRange::rbPages, 5, 0, 3, true, 4, "2-4", false},
  };
  options_.ProcessLinks = options_.CreateBookmarks = true;
  options_.Pages = "2-4";
  for (const TCase& c : cases) {
    // Without this the count of two below, the print itself and the reset after it, would grow
    // with each row.
    Doc(TDocumentMode::dmWord).WordPrints.clear();
    options_.Range = c.Range;
    options_.PrintWhat = c.WhatIndex;
    options_.PageType = c.PageType;
    options_.Copies = c.Copies;
    options_.Collate = c.Collate;
    Print(TDocumentMode::dmWord);
    TWordPrintOut want{false, false,       c.ExpectRange, dir_.File("report.ps"), "",
                       "",    c.WhatIndex, c.Copies,      c.ExpectPages,          c.PageType,
                       true,  c.Collate,   false};
    ASSERT_EQ(Doc(TDocumentMode::dmWord).WordPrints.size(), 2u);
    EXPECT_EQ(Doc(TDocumentMode::dmWord).WordPrints[0], want) << static_cast<int>(c.Range);
    // The file is not removed between rows. The rbCurrent row follows one that wrote links and
    // headings, so finding neither also shows that the new print replaced the old file.
    const std::string text = test::ReadAll(dir_.File("report.ps"));
    EXPECT_EQ(text.find("% links") != std::string::npos, c.Scans);
    EXPECT_EQ(text.find("% headings") != std::string::npos, c.Scans);
    EXPECT_NE(text.find("/DOCVIEW"), std::string::npos);
  }
}

// Word's active printer is switched for the print and put back before the reset, which is why the
// second entry in PrintedOn is the default printer again.
TEST_F(PrintStep, WordPrintsOnTheChosenPrinterAndResetsOnlyInTheWindow) {
  Print(TDocumentMode::dmWord);
  EXPECT_EQ(Doc(TDocumentMode::dmWord).PrintedOn.front(), "Pelquin Writer");
  EXPECT_EQ(office_.Programs[TDocumentMode::dmWord].ActivePrinter, "Office Default Printer");
  // The reset is a second PrintOut for page "0" that does not go to a file. It follows the real
  // print in a window run and is left out when CommandLineRun is set.
  TWordPrintOut reset;
  reset.Range = 4;
  reset.Pages = "0";
  reset.PrintToFile = false;
  ASSERT_EQ(Doc(TDocumentMode::dmWord).WordPrints.size(), 2u);
  EXPECT_EQ(Doc(TDocumentMode::dmWord).WordPrints[1], reset);
  EXPECT_EQ(Doc(TDocumentMode::dmWord).PrintedOn[1], "Office Default Printer");

  Doc(TDocumentMode::dmWord).WordPrints.clear();
  options_.CommandLineRun = true;
  Print(TDocumentMode::dmWord);
  EXPECT_EQ(Doc(TDocumentMode::dmWord).WordPrints.size(), 1u);

  // No printer chosen: "Pelquin Writer", and the window shows that name.
  options_.PrinterIndex = -1;
  // An index of -1 together with an empty name means no choice was made. Both runs below still
  // have CommandLineRun set from the step above.
  options_.PrinterName.clear();
  EXPECT_EQ(Print(TDocumentMode::dmWord).PrinterName, "Pelquin Writer");
  // With this version code the same missing choice reports an empty name instead of the fallback.
  options_.WindowsVersionCode = 6;
  EXPECT_EQ(Print(TDocumentMode::dmWord).PrinterName, "");
}

TEST_F(PrintStep, AFailedPrintLeavesTheErrorAndNoMarks) {
  Doc(TDocumentMode::dmWord).PrintError = "The printer is off line";
  try {
    Print(TDocumentMode::dmWord);
    // Without this line a print that raised nothing would pass the test, since the catch block
    // would not run.
    ADD_FAILURE() << "no error";
  } catch (const OfficeError& e) {
    EXPECT_STREQ(e.what(), "The printer is off line");
  }
  // The error has to leave the print step before any mark writer runs, so no file may appear.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("report.ps")));
}

TEST_F(PrintStep, ExcelPrintsSheetOrWorkbookWithRangeOnlyForPages) {
  options_.Range = TPrintRange::rbPages;
  options_.From = 2;
  options_.To = 3;
  options_.PrintWhat = 1;
  options_.Copies = 2;
  Print(TDocumentMode::dmExcel);
  TExcelPrintOut want{
      2, 3, 2, false, std::string("Pelquin Writer"), true, true, dir_.File("report.ps")};
  ASSERT_EQ(Doc(TDocumentMode::dmExcel).ExcelPrints.size(), 1u);
  EXPECT_EQ(Doc(TDocumentMode::dmExcel).ExcelPrints[0], (TOfficeStandIn::TExcelPrint{false, want}));

  options_.Range = TPrintRange::rbAll;
  options_.PrintWhat = 0;
  Print(TDocumentMode::dmExcel);
  // From and To are still 2 and 3 in the options, but with rbAll they must not reach Excel.
  // PrintWhat 0 also turns the first member of the recorded print from false to true.
  want.From = want.To = std::nullopt;
  EXPECT_EQ(Doc(TDocumentMode::dmExcel).ExcelPrints[1], (TOfficeStandIn::TExcelPrint{true, want}));
  // Excel takes the printer name as an argument of the print call, so its ActivePrinter is neither
  // set nor restored, unlike Word's.
  for (const std::string& call : office_.Calls)
    EXPECT_EQ(call.find("ActivePrinter"), std::string::npos) << "Excel's printer was changed";

  // Any other choice prints nothing, and the first mark writer finds no file.
  std::filesystem::remove(dir_.File("report.ps"));
  // The file from the earlier prints has to be gone first, or the mark writer would find it and no
  // PdfMarkError would be raised.
  options_.PrintWhat = std::nullopt;
  EXPECT_THROW(Print(TDocumentMode::dmExcel), PdfMarkError);
  EXPECT_EQ(Doc(TDocumentMode::dmExcel).ExcelPrints.size(), 2u);
}

// PureBlackAndWhite wins over Grayscale (3 over 2; 1 is colour). PrintWhat 1 means handouts, whose
// output type depends on SlidesPerPage and does not follow the count: 6 per page is 4, 4 per page
// is 8. From and To stay -1 except for rbPages. The rows must keep their order, because the last
// one expects the output type 6 and range type 1 left by the row before it.
TEST_F(PrintStep, PowerPointPrintOptions) {
  struct TCase {
    bool Gray, Pure;
    std::optional<std::int32_t> What;
    std::string PerPage;
    TPrintRange Range;
    std::int32_t Color, Output, RangeType, From, To;
    bool Bookmarks;
  } cases[] = {
      {true, true, 0, "2", TPrintRange::rbAll, 3, 1, 1, -1, -1, true},
      {true, false, 1, "6", TPrintRange::rbPages, 2, 4, 4, 2, 3, false},
      {false, false, 1, "2", TPrintRange::rbCurrent, 1, 2, 3, -1, -1, false},
      {false, false, 1, "3", TPrintRange::rbSelection, 1, 3, 2, -1, -1, false},
      {false, false, 1, "4", TPrintRange::rbAll, 1, 8, 1, -1, -1, false},
      {false, false, 1, "9", TPrintRange::rbAll, 1, 9, 1, -1, -1, false},
      {false, true, 2, "2", TPrintRange::rbAll, 3, 5, 1, -1, -1, false},
      {false, false, 3, "2", TPrintRange::rbAll, 1, 6, 1, -1, -1, false},
      // No selection leaves the previous output type and range as they were.
      {false, false, std::nullopt, "2", TPrintRange::rbNone, 1, 6, 1, -1, -1, false},
  };
  options_.CreateBookmarks = true;
  options_.ScaleToFit = options_.PrintHidden = true;
  options_.Collate = false;
  options_.From = 2;
  options_.To = 3;
  for (const TCase& c : cases) {
    options_.Grayscale = c.Gray;
    options_.PureBlackAndWhite = c.Pure;
    options_.PrintWhat = c.What;
    options_.SlidesPerPage = c.PerPage;
    options_.Range = c.Range;
    Print(TDocumentMode::dmPowerPoint);
    const auto& p = Doc(TDocumentMode::dmPowerPoint).PowerPointPrints.back();
    EXPECT_EQ(p.Options.PrintColorType, c.Color) << c.PerPage;
    EXPECT_EQ(p.Options.OutputType, c.Output) << c.PerPage;
    EXPECT_EQ(p.Options.RangeType, c.RangeType) << c.PerPage;
    // Office writes true as -1 and false as 0, so these are compared as numbers and not as bool.
    EXPECT_EQ(p.Options.FitToPage, -1);
    EXPECT_EQ(p.Options.FrameSlides, 0);
    EXPECT_EQ(p.Options.PrintHiddenSlides, -1);
    EXPECT_EQ(p.Options.Collate, 0);
    // Background printing may return before the file is complete, and the marks are added to that
    // file right after the print.
    EXPECT_EQ(p.Options.PrintInBackground, 0);
    EXPECT_EQ(p.From, c.From);
    EXPECT_EQ(p.To, c.To);
    EXPECT_EQ(p.Printer, "Pelquin Writer");
    EXPECT_FALSE(p.Collate);
    EXPECT_EQ(Doc(TDocumentMode::dmPowerPoint).PrintOptions.ActivePrinter,
              "Office Default Printer");
    // Bookmarks point at slides, so they are expected in the first row alone, where slides are
    // printed (PrintWhat 0) and the range is the whole presentation.
    EXPECT_EQ(test::ReadAll(dir_.File("report.ps")).find("% slides") != std::string::npos,
              c.Bookmarks)
        << c.PerPage;
    std::filesystem::remove(dir_.File("report.ps"));
  }
}

// A PostScript input is handed back as its own result without one call to an Office program. For
// other names the last extension is replaced, and a dot in a folder name does not count:
// "/d.x/report" gains ".ps" instead of losing ".x/report".
TEST_F(PrintStep, PostScriptModeAndFileNames) {
  options_.DocumentFile = "/some folder/in.ps";
  TPrintResult r = Print(TDocumentMode::dmPostScript);
  EXPECT_TRUE(r.Printed);
  EXPECT_EQ(r.PostScriptFile, "/some folder/in.ps");
  EXPECT_TRUE(office_.Calls.empty());
  EXPECT_EQ(PostScriptFileName("/d/report.docx"), "/d/report.ps");
  EXPECT_EQ(PostScriptFileName("/d.x/report"), "/d.x/report.ps");
  EXPECT_EQ(PostScriptFileName("/d/a.b.xlsx"), "/d/a.b.ps");
}

// ---------------------------------------------------------------- paper check

class PaperCheck : public PrintStep {
 protected:
  // ProcessLinks must be on, because the paper check is skipped without it. The callbacks record
  // what they are given, and answer_ is read at the moment of the question, so a test can change
  // it between prints.
  PaperCheck() {
    options_.ProcessLinks = true;
    question_.Ask = [this](const std::string& w) {
      warnings_.push_back(w);
      return answer_;
    };
    question_.Show = [this](const std::string& t) { instructions_.push_back(t); };
  }
  // Cancel as the starting answer makes an asked question visible in the result too: the print is
  // refused.
  TPaperAnswer answer_ = TPaperAnswer::paCancel;
  std::vector<std::string> warnings_, instructions_;
};

// Sizes are compared in points with a difference of 1 allowed: A4 is 595 x 842, so 596 x 843
// passes and a width of 597 asks. Custom paper is converted first: 2100 x 2970 tenths of a
// millimetre is A4, while 2159 x 2794 is 612 x 792 points, 17 wider than the document.
TEST_F(PaperCheck, ToleranceOfOnePointAndCustomPaper) {
  struct TCase {
    DeviceMode Printer;
    double W, H;
    std::int32_t Orientation;
    bool Asks;
  } cases[] = {
      {Paper(9), 595.3, 841.9, 0, false},  // A4 on A4
      {Paper(9), 841.9, 595.3, 1, false},  // landscape A4 counts as portrait
      {Paper(9), 596, 843, 0, false},      // 1 point larger both ways
      {Paper(9), 597, 842, 0, true},       // 2 points wider
      {Paper(1), 595.3, 841.9, 0, true},   // A4 on Letter
      {Paper(256, 2100, 2970), 595, 842, 0, false},
      {Paper(256, 2159, 2794), 595, 842, 0, true},
  };
  for (const TCase& c : cases) {
    warnings_.clear();
    spooler_.Printers[1].Defaults = c.Printer;
    // Orientation, width and height come first; the last number is the paper value that the
    // messages turn into a name, such as 2 for Letter.
    Doc(TDocumentMode::dmWord).PageSetup = {c.Orientation, c.W, c.H, 72, 7};
    const bool printed = Print(TDocumentMode::dmWord).Printed;
    EXPECT_EQ(warnings_.size(), c.Asks ? 1u : 0u)
        << c.W << "x" << c.H << " on " << c.Printer.dmPaperSize;
    EXPECT_EQ(printed, !c.Asks);
  }
  // The list is cleared for each row, so this is the warning of the last one, the custom paper
  // that does not fit.
  EXPECT_NE(warnings_.at(0).find("\n\r    Custom size\n\r"), std::string::npos);
}

TEST_F(PaperCheck, AnswersAndMessages) {
  spooler_.Printers[1].Defaults = Paper(9);
  // 612 x 792 points against A4's 595 x 842 is far beyond the tolerance, so all three prints below
  // ask.
  Doc(TDocumentMode::dmWord).PageSetup = {0, 612, 792, 72, 2};  // Letter

  answer_ = TPaperAnswer::paCancel;
  EXPECT_FALSE(Print(TDocumentMode::dmWord).Printed);
  EXPECT_TRUE(instructions_.empty());
  EXPECT_TRUE(Doc(TDocumentMode::dmWord).WordPrints.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("report.ps"))) << "marks after a refusal";

  // OK shows the instructions but still prints nothing; the user is expected to change the printer
  // and start again.
  answer_ = TPaperAnswer::paOK;
  EXPECT_FALSE(Print(TDocumentMode::dmWord).Printed);
  ASSERT_EQ(instructions_.size(), 1u);
  EXPECT_EQ(instructions_[0],
            "To change the default paper size of the printer, open the\n\rPrinters folder "
            "(Start|Settings|Printers menu) and right-click on:\n\r   Pelquin Writer\n\r\n\r"
            "Select the \"Properties\" menu and you will see the configuration\n\rdialog of the "
            "printer.\n\r\n\rThe next choice depends on your operating system:\n\r\n\rWindows XP"
            "\n\r  Select the \"Printing preferences\" button\n\r  and click the <Advanced> "
            "button. You should now\n\r  be able to change the default paper size\n\r\n\r"
            "Windows 2000,NT\n\r  I think it's similar to XP\n\r\n\rWindows ME,98,95\n\r  I think "
            "it depends on the driver you have installed - \n\r  you should propably look for a "
            "page called \"Paper\"");

  answer_ = TPaperAnswer::paIgnore;
  EXPECT_TRUE(Print(TDocumentMode::dmWord).Printed);
  // Exactly two, because the cancelled and the OK run added no print.
  EXPECT_EQ(Doc(TDocumentMode::dmWord).WordPrints.size(), 2u);  // print and reset

  // The texts are compared character for character, including the "\n\r" order and the paper names
  // filled in. Entry 0 comes from the cancelled run, as warnings_ is not cleared in this test.
  EXPECT_EQ(warnings_.at(0),
            "The default paper size of the selected printer\n\ris not equal to the paper size of "
            "the document\n\ryou are converting!\n\r\n\rThe default paper size of the printer is "
            "currently set to:\n\r    A4 210 x 297 mm\n\rThe paper size of the document is:\n\r"
            "    Letter\n\r\n\rThis means that links will NOT be placed correctly\n\rin the PDF "
            "document. You should do one of the following:\n\r\n\r- Press <OK>, to get "
            "information on how to change the default\n\rpaper size of the printer. Make the "
            "changes and try again.\n\r\n\r- Press <Cancel>, change the default paper size of "
            "the printer\n\rand try again.\n\r\n\r- Press <Ignore> to create the PDF file anyway, "
            "but the links will NOT\n\rbe placed properly, and margins, images etc. might be "
            "distorted - \n\runcheck \"Process Links\" to create the PDF file without links.");
}

TEST_F(PaperCheck, SkippedWithoutLinksOrPrinterSettingsAndUnattendedIgnores) {
  Doc(TDocumentMode::dmWord).PageSetup = {0, 612, 792, 72, 99};
  // With no settings there is no paper size to compare, so the print goes ahead unasked. answer_
  // is still Cancel here, so a question would have made Printed false.
  spooler_.Printers[1].Defaults = std::nullopt;  // settings cannot be read
  EXPECT_TRUE(Print(TDocumentMode::dmWord).Printed);
  spooler_.Printers[1].Defaults = Paper(9);
  options_.ProcessLinks = false;
  EXPECT_TRUE(Print(TDocumentMode::dmWord).Printed);
  EXPECT_TRUE(warnings_.empty());

  options_.ProcessLinks = true;
  std::ostringstream err;
  // The replacement writes its note to err during Print and lets the print continue, as Ignore
  // does. err has to outlive that call.
  question_ = UnattendedPaperQuestion(err);
  EXPECT_TRUE(Print(TDocumentMode::dmWord).Printed);
  // One line, not the window's warning and instructions (paper value 99).
  EXPECT_EQ(err.str(),
            "Note: the printer's default paper is A4 210 x 297 mm, the document's Unknown; the PDF "
            "keeps the document's page sizes.\n");
}

}  // namespace
}  // namespace pq
