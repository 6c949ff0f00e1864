// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Printing an Office document into a PostScript file beside it, with the
// options of the Printing page, and putting the mark blocks into that file.
// Plain code: the window (or an unattended run) fills TPrintOptions and
// supplies the message boxes and the scanners.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/OfficeAutomation.h"
#include "office/PaperCheck.h"
#include "core/ProgressEvents.h"
#include "pdfmarks/DocMarks.h"
#include "pdfmarks/LinkMarks.h"
#include "platform/PrintSpooler.h"

namespace pq {

// The range radio buttons; rbNone when none is selected.
enum class TPrintRange : std::uint8_t { rbAll, rbCurrent, rbSelection, rbPages, rbNone };

struct TPrintOptions {
  TDocumentMode Mode = TDocumentMode::dmPostScript;
  std::string DocumentFile;  // EditFileToConvert
  // Where the document is printed to; empty: PostScriptFileName(DocumentFile).
  std::string PostScriptFile;
  // CBPrinters: the selected index and its text; -1 when nothing is selected.
  std::int32_t PrinterIndex = -1;
  std::string PrinterName;
  std::int32_t WindowsVersionCode = 10;
  std::int32_t Copies = 1;  // EditCopies
  bool Collate = true;      // CBCollate
  TPrintRange Range = TPrintRange::rbAll;
  std::string Pages;      // EditPages (Word)
  std::int32_t From = 1;  // EditFrom, EditTo (Excel, PowerPoint)
  std::int32_t To = 1;
  std::optional<std::int32_t> PrintWhat = 0;  // CBPrintWhat index; none: no selection
  std::int32_t PageType = 0;                  // CBPrint index (Word)
  // PowerPoint check boxes and CBSlidesPerPage ("2", "3", "4", "6", "9").
  bool Grayscale = false;
  bool PureBlackAndWhite = false;
  bool ScaleToFit = false;
  bool FrameSlides = false;
  bool PrintHidden = false;
  std::string SlidesPerPage = "2";
  bool ProcessLinks = false;     // CBLinks
  bool CreateBookmarks = false;  // CBBookmarks
  bool CommandLineRun = false;
  // The opening view and document information marks.
  TDocViewSettings DocView;
  bool IncludeDocInfo = true;
  TLinkAppearance LinkAppearance;  // GetLinkAppearance of the Display PDF page
};

// The scans that add their blocks in front of the printed document; each is
// left out when empty.
struct TPrintScans {
  // SyncStyleList, then ScanWordHeadings.
  std::function<void(const std::string& PostScriptFile)> WordHeadings;
  std::function<void(const std::string& PostScriptFile, std::int32_t PaperHeight,
                     std::int32_t PaperWidth, const TLinkAppearance& Appearance)>
      WordLinks;
  std::function<void(const std::string& PostScriptFile)> SlideTitles;
  // Lets pending window messages run.
  std::function<void()> ProcessMessages;
};

struct TPrintResult {
  // False only when the paper check refused; nothing was printed then.
  bool Printed = false;
  std::string PostScriptFile;
  // The printer used; when none was selected, the name to show in the list.
  std::string PrinterName;
};

// The chosen printer; with none chosen "Pelquin Writer", except on the systems
// of version codes 6 and 7, which get an empty name.
std::string PrinterNameFor(const TPrintOptions& Options);

// The PostScript file beside the document: its extension replaced by ".ps".
std::string PostScriptFileName(const std::string& DocumentFile);

// Errors of the Office program reach the caller as OfficeError; errors of the
// mark writers as PdfMarkError.
TPrintResult PrintToPostScript(const TPrintOptions& Options, IOfficeAutomation& Office,
                               platform::IPrintSpooler& Spooler, const TProgressEvents& Progress,
                               const TPaperQuestion& PaperQuestion, const TPrintScans& Scans);

}  // namespace pq
