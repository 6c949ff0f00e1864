// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The three Office programs as one automation object: connecting and
// disconnecting each program, its application object, its active document,
// a late-bound Excel object, and the events the programs raise. Every failed
// call raises OfficeError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "core/OfficeError.h"
#include "core/OfficeEvents.h"
#include "core/OfficeObjects.h"
#include "core/ProgressEvents.h"
#include "core/SuiteScan.h"

namespace pq {

// An application object created late-bound by its programmatic identifier.
class ILateBoundApplication {
 public:
  virtual ~ILateBoundApplication() = default;
  // The program's name for the creator line ("Microsoft Excel").
  virtual std::string Name() = 0;
  virtual std::string Version() = 0;
  virtual std::string StartupPath() = 0;
  virtual void Quit() = 0;
};

// Word, Excel or PowerPoint itself.
class IOfficeApplication {
 public:
  virtual ~IOfficeApplication() = default;
  // The program's name for the creator line ("LibreOffice Writer").
  virtual std::string Name() = 0;
  virtual std::string Version() = 0;
  // Documents, Workbooks or Presentations: Count and Open. The opened document
  // becomes the active one.
  virtual std::int32_t DocumentsCount() = 0;
  virtual void Open(const std::string& FileName) = 0;
  virtual std::string ActivePrinter() = 0;
  virtual void SetActivePrinter(const std::string& Name) = 0;
  virtual std::string StartupPath() = 0;
  // 0 normal, 1 maximised, 2 minimised.
  virtual std::int32_t WindowState() = 0;
  virtual void SetWindowState(std::int32_t State) = 0;
  // Closes the documents this program opened, unsaved, and ends the program
  // only when nothing else is open in it.
  virtual void Quit() = 0;
};

class IOfficeAutomation {
 public:
  virtual ~IOfficeAutomation() = default;

  // Attaches to the mode's program, starting it when none runs.
  virtual void Connect(TDocumentMode Mode) = 0;
  // Releases the program; quits it first when Quit is set.
  virtual void Disconnect(TDocumentMode Mode, bool Quit) = 0;
  virtual bool Connected(TDocumentMode Mode) = 0;
  // The connected application of the mode's program.
  virtual IOfficeApplication& Application(TDocumentMode Mode) = 0;

  virtual std::unique_ptr<IWordDocument> ActiveWordDocument() = 0;
  virtual std::unique_ptr<IWordRange> WordSelection() = 0;
  virtual std::unique_ptr<IExcelWorkbook> ActiveWorkbook() = 0;
  virtual std::unique_ptr<IPowerPointPresentation> ActivePresentation() = 0;

  // Where the programs' events wait for the window's thread.
  virtual TOfficeEventQueue& Events() = 0;

  // Version of the attached application of the mode's program.
  virtual std::string Version(TDocumentMode Mode) = 0;
  // ActiveDocument (Word), ActiveWorkbook (Excel) or ActivePresentation
  // (PowerPoint) of the attached application.
  virtual std::unique_ptr<IAutomationDocument> ActiveDocument(TDocumentMode Mode) = 0;
  // A new application object ("Excel.Application"); null when the result is empty.
  virtual std::unique_ptr<ILateBoundApplication> CreateOleObject(const std::string& ProgId) = 0;
  // CommandBars and AddIns of the attached application of the mode's program.
  virtual std::unique_ptr<ICommandBars> CommandBars(TDocumentMode Mode) = 0;
  virtual std::unique_ptr<IOfficeAddIns> AddIns(TDocumentMode Mode) = 0;

  // Runs a scan of the active document inside the suite's own process and
  // gives its mark lines; nothing when the suite cannot, and the caller then
  // scans through this object. The scan's errors raise OfficeError.
  // From now on no wait on the office programs goes on past Seconds (0: each
  // call only has the program's own limit); a wait that would raises OfficeError.
  virtual void SetTimeLimit(int Seconds) { (void)Seconds; }

  // Waits at most Seconds (0: as long as it takes) for a turn at the suite;
  // OfficeError when the time is up. Nothing when turns are not needed.
  virtual std::unique_ptr<IOfficeTurn> TakeTurn(int Seconds) {
    (void)Seconds;
    return nullptr;
  }

  // Another thread's last word before the process ends on a signal: close
  // what this object opened and end the suite it started, within seconds.
  virtual void Abandon() {}

  // The window's end: in a suite this object started, the documents it opened
  // close (unless changed since), and the suite ends when nothing else is open
  // in it. A suite it only attached to is left as it is. Never raises.
  virtual void Release() {}

  virtual std::optional<std::vector<std::string>> ScanInSuite(const TScanRequest& Request,
                                                              const TProgressEvents& Progress) {
    (void)Request;
    (void)Progress;
    return std::nullopt;
  }
};

}  // namespace pq
