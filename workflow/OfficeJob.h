// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// One Office conversion, top to bottom: a turn at the suite, the document
// opened (or the one the user has open), its paper checked, printed to a PDF
// in a folder of the job's own, its layout read for the marks, the marks and
// the printed PDF converted by Ghostscript, the PostScript file kept when the
// user wants it, the document closed. The window and the unattended run only
// supply the suite and the feedback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/OfficeDocument.h"
#include "office/PaperCheck.h"
#include "office/marks/LayoutMarks.h"
#include "pdfmarks/DocMarks.h"
#include "platform/SignalCleanup.h"
#include "settings/Settings.h"
#include "workflow/Conversion.h"
#include "workflow/RunFeedback.h"

namespace pq {

class TPostScriptToPDF;
namespace platform {
class IPrintSpooler;
}

// What one Office conversion is asked to do.
struct TOfficeJobRequest {
  std::string Document;  // the document's file
  TDocumentMode Kind = TDocumentMode::dmWord;
  std::string PdfFile;  // the PDF to make
  // The program's active document is printed as it stands and stays open (the
  // window's attach mode); otherwise Document is opened, and closed at the end.
  bool UseActiveDocument = false;
  TPrintRequest Print;  // PdfFile: the job sets it to a file of its folder
  TMarkChoices Marks;   // DocumentFile: the job sets it to Document
  // The document's built-in headings join Marks.Styles at their own level
  // unless listed there (runs without the Bookmarks page).
  bool BuiltInHeadings = false;
  TDocViewSettings View;
  bool DocumentInfo = true;
  // The PostScript file beside the document, for a PDF made.
  bool KeepPostScript = false;
  // Interactive runs ask before replacing a file; others take the default answer.
  bool Interactive = false;
  // The printer list's index of Print.Printer (-1 the default), for the
  // paper check of a text document.
  std::int32_t PrinterIndex = -1;
  TPaperQuestion Paper;
  // Seconds the whole job may take, the suite's part and Ghostscript's; 0 none.
  int TimeLimit = 0;
};

struct TOfficeJobResult {
  bool Produced = false;       // a new PDF is under PdfFile
  bool Refused = false;        // the paper check said no: nothing was printed
  std::string KeptPostScript;  // the PostScript file kept beside the document
};

// A new, unconnected office suite.
using TSuiteFactory = std::function<std::unique_ptr<IOfficeSuite>()>;

// The job's surroundings; none is owned. Progress shows the suite's steps.
struct TOfficeJobContext {
  IOfficeSuite& Suite;
  platform::IPrintSpooler& Spooler;
  TPostScriptToPDF& Converter;
  IRunFeedback& Feedback;
  const TConversionServices& Services;
  TProgressEvents Progress;
  // A turn at the suite the caller took already (to attach the program under
  // it); the job gives it up with its own part, before Ghostscript's.
  std::unique_ptr<IOfficeTurn> Turn = nullptr;
};

// The request the pages' values (Settings) make for Document of Kind.
// CommandLineRun: a run without a window (no Bookmarks page: the document's
// built-in headings count). WindowsVersionCode picks the default printer's name.
TOfficeJobRequest OfficeJobRequestFromSettings(const TSettings& Settings, TDocumentMode Kind,
                                               const std::string& Document,
                                               const std::string& PdfFile, bool CommandLineRun,
                                               std::int32_t WindowsVersionCode);

// Runs the job with Settings' job options. The suite's errors (OfficeError)
// and those of writing the job's files (std::runtime_error) reach the caller;
// the job's folder is gone and the document it opened closed by then.
// Ghostscript's failures are told through Context.Feedback.
TOfficeJobResult RunOfficeJob(const TOfficeJobRequest& Request, const TSettings& Settings,
                              TOfficeJobContext& Context);

// ---------------------------------------------------------------- parts

// Where an Office document is printed to: a folder of the job's own that only
// this user can enter, so no file of the user's (nor one planted there) is
// written through; and the PostScript file the user keeps, put beside the
// document only when the conversion succeeded.

class TOfficeJobFolder {
 public:
  // Throws std::system_error with the system's reason.
  TOfficeJobFolder();
  ~TOfficeJobFolder();
  TOfficeJobFolder(const TOfficeJobFolder&) = delete;
  TOfficeJobFolder& operator=(const TOfficeJobFolder&) = delete;

  // The file the document is printed to, inside the folder.
  const std::string& PostScriptFile() const { return FPostScriptFile; }
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FFolder;
  std::string FPostScriptFile;
  platform::TSignalCleanupPath FCleanup;
};

// True when File is a PostScript job this program printed.
bool IsPrintedPostScript(const std::string& File);

// Copies Printed beside DocumentFile under its name with ".ps", with the
// document's rights. An earlier run's file of that name is replaced; any other
// file stays (unless the user, asked, says to overwrite it) and the copy takes
// the next free name, "report (2).ps" (or an earlier run's file of such a
// name, which it replaces). Returns the name used; empty, with the
// reason shown, when nothing could be written.
std::string KeepPostScript(const std::string& Printed, const std::string& DocumentFile,
                           bool Interactive, IRunFeedback& Feedback);

}  // namespace pq
