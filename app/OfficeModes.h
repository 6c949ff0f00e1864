// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The window's three Office modes: attaching to the office suite, what each mode
// shows, opening documents, reading the active document, the styles of the
// Bookmarks page, the Word connection check, the suite's events (handed to the
// window's thread), and the Office steps of a conversion run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/DocumentMode.h"
#include "core/OfficeDocument.h"
#include "workflow/Conversion.h"
#include "workflow/RunFeedback.h"

namespace pq {

class TFMain;

class TOfficeModes {
 public:
  explicit TOfficeModes(TFMain& Form);
  ~TOfficeModes();
  TOfficeModes(const TOfficeModes&) = delete;
  TOfficeModes& operator=(const TOfficeModes&) = delete;

  // SetWordMode, SetExcelMode, SetPowerPointMode: false (in the PostScript mode,
  // without a message) when the program cannot be attached.
  bool SetMode(TDocumentMode Mode);
  // Releases the mode's link; the program keeps running.
  void Disconnect(TDocumentMode Mode);
  // Opens the file in the suite, then the fields (and for Word the styles) from
  // the new active document. Errors of the program pass on.
  void Open(TDocumentMode Mode, const std::string& FileName);
  // The active document's full name and the program's printer, when a document
  // is open in the current mode's program; none otherwise.
  std::optional<std::string> ReadActiveDocument(std::string& Printer);
  // True when the current mode's program reports its active document.
  bool HasActiveDocument();
  void RebuildStyleList();
  // A click on either "Include" box: errors while reading the styles are ignored.
  void IncludeClick();
  // PageControlChange in Word mode.
  void WordCheck();
  // QuitOfficeApplication for a mode: closes what this program opened; a window
  // in that mode is then in the PostScript mode, with nothing attached.
  void Quit(TDocumentMode Mode);
  // The window's end: a suite the window started goes when nothing of the
  // user's is open in it.
  void Release();
  // CreatePDF and FinishRun for a Word document the user attached: its window
  // is minimised while it prints, then window and selection are put back.
  void RememberWordState();
  void RestoreWordState();
  // The conversion run's Office job on the active document: true when a new
  // PDF is under PdfFile. The suite's errors pass on.
  bool Convert(const std::string& FileName, const std::string& PdfFile, bool Interactive,
               IRunFeedback& Feedback, const TConversionServices& Services);

 private:
  IOfficeSuite& Office();
  // The current mode's active document; OfficeError when none is open.
  std::unique_ptr<IOfficeDocument> Active();
  void DrainEvents();

  TFMain& F;
  std::unique_ptr<IOfficeSuite> FOffice;
  std::optional<TViewState> FWordState;  // while a run on the user's document goes on
};

}  // namespace pq
