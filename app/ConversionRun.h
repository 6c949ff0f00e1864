// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The window's conversion run: "Create PDF" and its end step, the copy of the
// pages into the converter, the progress shown and the converter's events.
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgressEvents.h"
#include "engine/PdfFinishing.h"
#include "settings/Settings.h"

class QObject;

namespace pq {

class TFMain;
class TPostScriptToPDF;

class TConversionRun {
 public:
  explicit TConversionRun(TFMain& Form);

  // The converter's settings as the window creates it, and its events bound here.
  void SetUpConverter();
  void ConvertBtnClick();
  // PDFFile: the target as given (names need not be UTF-8); empty: the PDF field's.
  bool CreatePDF(const std::string& Name, bool Interactive, const std::string& PDFFile = {});
  bool CheckActiveDocument(const std::string& Name);
  void FinishRun();
  void CopySettingsToConverter();
  void ShowProgress(const std::string& Text, std::int32_t Maximum);
  void StepProgress();
  bool FileIsLocked(const std::string& Name);
  std::int32_t PostScriptToPDFInputNeeded(TPostScriptToPDF* Sender, std::string& Buffer,
                                          std::int32_t Len);
  void PostScriptToPDFMessage(TPostScriptToPDF* Sender, const std::string& Buffer,
                              std::int32_t Len);
  void PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len);

  // The progress pair for the mark writers and the scanners.
  const TProgressEvents& ProgressEvents() const { return FProgressEvents; }

  // A run is between its start and its end step.
  bool Running() const { return FRunning; }
  // The window is to close while a run goes on: asks whether to stop it. Yes:
  // the Ghostscript job ends at once and the window closes after the end step.
  void CloseWhileRunning();

 private:
  // Ghostscript's job on a thread of its own while this thread serves the window.
  bool ExecuteApart(TPostScriptToPDF& Converter);
  void PageDone(std::int32_t Page);
  // Runs Work on the window's thread: at once there, queued from the job's thread.
  template <typename Work>
  void OnWindowThread(Work&& W);
  // Disables what must not change during a run (the About page, the tabs and
  // closing stay) and puts it back.
  void LockWindow(bool Locked);
  // The end of every run, also one that threw: cursor, status, controls, and the
  // close the user asked for meanwhile.
  void GiveWindowBack();
  // Takes the stop question away when the run ends unanswered.
  void WithdrawStopQuestion();
  // An encrypted PDF whose settings name no password files gets the window's
  // passwords: asked for at the first such run, then kept while the window is
  // open. False when the user cancels.
  bool PreparePasswords(const TSettings& Settings);
  // Says once the owner password made at random for the window's PDFs.
  void SayMadeOwnerPassword();

  TFMain& F;
  TProgressEvents FProgressEvents;
  bool FRunning = false;
  bool FCloseAfterRun = false;
  QPointer<QMessageBox> FStopQuestion;  // asked on close, open while the run goes on
  std::int32_t FPagesAnnounced = 0;     // 0: unknown, or no job running
  std::vector<std::pair<QObject*, bool>> FLocked;
  std::optional<TPdfProtection> FPasswords;
  bool FOwnerMade = false, FOwnerSaid = false;
};

}  // namespace pq
