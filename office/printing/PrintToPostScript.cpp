// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/printing/PrintToPostScript.h"

#include <filesystem>

#include "office/PaperInfo.h"

namespace pq {

namespace {

// Prints the active document to a PostScript file through its Office program, then adds marks to
// that file. PrintToPostScript settles the file, printer and paper in a TContext, remembers
// whether the document was saved and picks the step for the mode. Each step sets the program's
// print options, prints, and only then has the view, information and scan marks written, since
// these need the finished file. The context holds references to the caller's objects and is meant
// for one call only.
struct TContext {
  const TPrintOptions& O;
  IOfficeAutomation& Office;
  const TProgressEvents& Progress;
  const TPrintScans& Scans;
  std::string Ps;
  std::string Printer;
  std::int32_t PaperWidth = 0;
  std::int32_t PaperHeight = 0;
};

void WriteViewAndInfo(TContext& C) {
  WriteDocView(C.Ps, C.PaperHeight, C.O.DocView);
  WriteDocInfo(C.Ps, C.O.IncludeDocInfo, C.O.Mode, C.Office, C.Progress);
}

// Returns false only when the paper check refuses, which happens before anything is printed.
bool PrintWord(TContext& C, platform::IPrintSpooler& Spooler, const TPaperQuestion& Question) {
  C.Progress.DoStart("Reading Word file...", 20);
  if (!C.Printer.empty()) {
    const TWordPageSetup setup = C.Office.ActiveWordDocument()->FirstSectionPageSetup();
    // Orientation 0 is portrait. Landscape sides are swapped so that the check gets the upright
    // sheet: 842 wide by 595 high becomes width 595, height 842.
    const bool portrait = setup.Orientation == 0;
    const std::int32_t height = RoundPoints(portrait ? setup.PageHeight : setup.PageWidth);
    const std::int32_t width = RoundPoints(portrait ? setup.PageWidth : setup.PageHeight);
    if (!CheckPaperSize(width, height, C.O.ProcessLinks, C.O.PrinterIndex, Spooler, C.Office,
                        Question))
      return false;
  }

  TWordPrintOut a;
  // In the foreground Word returns only after printing, so the marks below find a finished file.
  a.Background = false;
  a.Append = false;
  switch (C.O.Range) {
    case TPrintRange::rbAll:
      a.Range = wdPrintAllDocument;
      break;
    case TPrintRange::rbCurrent:
      a.Range = wdPrintCurrentPage;
      break;
    case TPrintRange::rbSelection:
      a.Range = wdPrintSelection;
      break;
    // Takes rbPages and rbNone; for rbNone the page list below stays empty.
    default:
      a.Range = wdPrintRangeOfPages;
      break;
  }
  a.OutputFileName = C.Ps;
  a.From = "";
  a.To = "";
  a.Item = C.O.PrintWhat.value_or(0);
  a.Copies = C.O.Copies;
  a.Pages = C.O.Range == TPrintRange::rbPages ? C.O.Pages : "";
  a.PageType = C.O.PageType;
  a.PrintToFile = true;
  a.Collate = C.O.Collate;
  a.ManualDuplexPrint = false;

  IOfficeApplication& word = C.Office.Application(TDocumentMode::dmWord);
  // The active printer belongs to the whole Word application, not to this print, so the earlier
  // one is put back afterwards.
  const std::string noted = word.ActivePrinter();
  word.SetActivePrinter(C.Printer);
  C.Office.ActiveWordDocument()->PrintOut(a);
  word.SetActivePrinter(noted);

  if (!C.O.CommandLineRun) {
    // Word keeps the last print's settings; a print of page 0 resets them.
    try {
      // The real print is over by now, so an OfficeError from this one is dropped.
      TWordPrintOut reset;
      reset.Range = wdPrintRangeOfPages;
      reset.Pages = "0";
      reset.PrintToFile = false;
      C.Office.ActiveWordDocument()->PrintOut(reset);
    } catch (const OfficeError&) {
    }
  }

  WriteViewAndInfo(C);
  // Every branch of the switch above sets a.Range, so it can be dereferenced. Links and headings
  // are scanned only when the whole document was the range.
  if (*a.Range == wdPrintAllDocument && C.O.ProcessLinks && C.Scans.WordLinks)
    C.Scans.WordLinks(C.Ps, C.PaperHeight, C.PaperWidth, C.O.LinkAppearance);
  if (*a.Range == wdPrintAllDocument && C.O.CreateBookmarks && C.Scans.WordHeadings)
    C.Scans.WordHeadings(C.Ps);
  return true;
}

void PrintExcel(TContext& C) {
  C.Progress.DoStart("Reading Excel file...", 20);
  TExcelPrintOut a;
  // For other ranges From and To stay unset, which Excel takes as no page limit.
  if (C.O.Range == TPrintRange::rbPages) {
    a.From = C.O.From;
    a.To = C.O.To;
  }
  a.Copies = C.O.Copies;
  a.Preview = false;
  a.ActivePrinter = C.Printer;
  a.PrintToFile = true;
  a.Collate = C.O.Collate;
  a.PrToFileName = C.Ps;
  if (C.O.PrintWhat == 0)
    C.Office.ActiveWorkbook()->PrintOutActiveSheet(a);
  else if (C.O.PrintWhat == 1)
    C.Office.ActiveWorkbook()->PrintOut(a);
  WriteViewAndInfo(C);
}

// PowerPoint's output types; four and nine slides per page use its own layouts.
std::int32_t HandoutType(const std::string& SlidesPerPage) {
  // The results are PowerPoint's codes, not slide counts: "4" gives 8, and 4 means six slides.
  // Text not matched here ends up as six.
  if (SlidesPerPage == "2") return 2;
  if (SlidesPerPage == "3") return 3;
  if (SlidesPerPage == "4") return 8;
  if (SlidesPerPage == "9") return 9;
  return 4;  // six
}

void PrintPowerPoint(TContext& C) {
  C.Progress.DoStart("Reading PowerPoint file...", 20);
  auto presentation = C.Office.ActivePresentation();
  TPowerPointPrintOptions p = presentation->PrintOptions();
  // The later line wins: with both boxes ticked the print is pure black and white.
  p.PrintColorType = 1;
  if (C.O.Grayscale) p.PrintColorType = 2;
  if (C.O.PureBlackAndWhite) p.PrintColorType = 3;
  // Office writes true as -1 and false as 0.
  p.Collate = C.O.Collate ? -1 : 0;
  p.FitToPage = C.O.ScaleToFit ? -1 : 0;
  p.FrameSlides = C.O.FrameSlides ? -1 : 0;
  p.NumberOfCopies = C.O.Copies;
  // With nothing selected, or a value not listed, the presentation keeps its own output type.
  if (C.O.PrintWhat) {
    switch (*C.O.PrintWhat) {
      case 0:
        p.OutputType = 1;
        break;
      case 1:
        p.OutputType = HandoutType(C.O.SlidesPerPage);
        break;
      case 2:
        p.OutputType = 5;
        break;
      case 3:
        p.OutputType = 6;
        break;
      default:
        break;
    }
  }
  p.PrintHiddenSlides = C.O.PrintHidden ? -1 : 0;
  // Printing in the foreground, so the file is complete before the marks go in.
  p.PrintInBackground = 0;
  // The codes do not follow the order of TPrintRange: the current slide is 3 and the selection 2.
  // rbNone leaves the range as it was.
  switch (C.O.Range) {
    case TPrintRange::rbAll:
      p.RangeType = 1;
      break;
    case TPrintRange::rbCurrent:
      p.RangeType = 3;
      break;
    case TPrintRange::rbSelection:
      p.RangeType = 2;
      break;
    case TPrintRange::rbPages:
      p.RangeType = 4;
      break;
    case TPrintRange::rbNone:
      break;
  }
  const bool pages = C.O.Range == TPrintRange::rbPages;
  const std::string noted = p.ActivePrinter;
  p.ActivePrinter = C.Printer;
  presentation->SetPrintOptions(p);
  // -1 leaves From and To open, so RangeType decides what is printed.
  presentation->PrintOut(pages ? C.O.From : -1, pages ? C.O.To : -1, C.Ps, C.O.Copies, C.O.Collate);
  p.ActivePrinter = noted;
  presentation->SetPrintOptions(p);

  WriteViewAndInfo(C);
  // PrintWhat 0 prints the slides themselves. On handouts with two per page, slide 5 would be on
  // page 3, so slide numbers would no longer serve as page numbers.
  if (C.O.PrintWhat == 0 && C.O.CreateBookmarks && C.Scans.SlideTitles) C.Scans.SlideTitles(C.Ps);
  if (C.O.PrintWhat == 0 && C.O.ProcessLinks && C.Scans.ProcessMessages) C.Scans.ProcessMessages();
}

}  // namespace

std::string PostScriptFileName(const std::string& DocumentFile) {
  // Only the last extension goes: "report.v2.docx" becomes "report.v2.ps". A name without one gets
  // ".ps" added.
  return std::filesystem::path(DocumentFile).replace_extension(".ps").string();
}

std::string PrinterNameFor(const TPrintOptions& Options) {
  // Index 0 is a real choice; only a negative index leads to the default names.
  if (Options.PrinterIndex >= 0) return Options.PrinterName;
  if (Options.WindowsVersionCode <= 5 || Options.WindowsVersionCode >= 8) return "Pelquin Writer";
  return {};
}

TPrintResult PrintToPostScript(const TPrintOptions& Options, IOfficeAutomation& Office,
                               platform::IPrintSpooler& Spooler, const TProgressEvents& Progress,
                               const TPaperQuestion& PaperQuestion, const TPrintScans& Scans) {
  // There are no short names on this system: the file name is used as it is.
  if (Options.Mode == TDocumentMode::dmPostScript) return {true, Options.DocumentFile, {}};

  TContext c{Options,
             Office,
             Progress,
             Scans,
             Options.PostScriptFile.empty() ? PostScriptFileName(Options.DocumentFile)
                                            : Options.PostScriptFile,
             {},
             0,
             0};
  c.Printer = PrinterNameFor(Options);
  GetPrinterPaper(Spooler, Options.PrinterIndex, c.PaperWidth, c.PaperHeight);

  // Printing and scanning leave a document that was saved marked as saved: it
  // may be the user's own, open in the program.
  struct TKeepSaved {
    std::unique_ptr<IAutomationDocument> Document;
    bool Saved = false;
    // Runs on a normal return and when a print step throws. An OfficeError must not leave a
    // destructor, as that would end the program.
    ~TKeepSaved() {
      try {
        if (Document && Saved && !Document->Saved()) Document->SetSaved(true);
      } catch (const OfficeError&) {
      }
    }
  } keep;
  try {
    keep.Document = Office.ActiveDocument(Options.Mode);
    // Read before printing, as printing can itself mark the document as changed. If this call
    // fails, the reset below turns the destructor's work off.
    keep.Saved = keep.Document->Saved();
  } catch (const OfficeError&) {
    // No document to print: the printing step itself says so.
    keep.Document.reset();
  }

  // Printed starts out true; PrintWord is the one step that can change it.
  TPrintResult result{true, c.Ps, c.Printer};
  switch (Options.Mode) {
    case TDocumentMode::dmWord:
      result.Printed = PrintWord(c, Spooler, PaperQuestion);
      break;
    case TDocumentMode::dmExcel:
      PrintExcel(c);
      break;
    case TDocumentMode::dmPowerPoint:
      PrintPowerPoint(c);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace pq
