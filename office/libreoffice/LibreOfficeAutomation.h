// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// IOfficeAutomation on LibreOffice: Word is Writer, Excel is Calc, PowerPoint
// is Impress. One suite process serves the three programs; the UNO types stay
// inside this folder's sources.
#include <memory>
#include <string>
#include <vector>

#include "core/OfficeAutomation.h"
#include "office/libreoffice/LibreOfficeConnection.h"

namespace pq::lo {

struct TAutomationState;
struct TAutomationAccess;

class TLibreOfficeAutomation : public IOfficeAutomation {
 public:
  explicit TLibreOfficeAutomation(TOfficeStartOptions Options = {});
  ~TLibreOfficeAutomation() override;
  TLibreOfficeAutomation(const TLibreOfficeAutomation&) = delete;
  TLibreOfficeAutomation& operator=(const TLibreOfficeAutomation&) = delete;

  void Connect(TDocumentMode Mode) override;
  void Disconnect(TDocumentMode Mode, bool Quit) override;
  bool Connected(TDocumentMode Mode) override;
  IOfficeApplication& Application(TDocumentMode Mode) override;

  std::unique_ptr<IWordDocument> ActiveWordDocument() override;
  std::unique_ptr<IWordRange> WordSelection() override;
  std::unique_ptr<IExcelWorkbook> ActiveWorkbook() override;
  std::unique_ptr<IPowerPointPresentation> ActivePresentation() override;
  TOfficeEventQueue& Events() override;

  std::string Version(TDocumentMode Mode) override;
  std::unique_ptr<IAutomationDocument> ActiveDocument(TDocumentMode Mode) override;
  std::unique_ptr<ILateBoundApplication> CreateOleObject(const std::string& ProgId) override;
  std::unique_ptr<ICommandBars> CommandBars(TDocumentMode Mode) override;
  std::unique_ptr<IOfficeAddIns> AddIns(TDocumentMode Mode) override;
  std::optional<std::vector<std::string>> ScanInSuite(const TScanRequest& Request,
                                                      const TProgressEvents& Progress) override;

  void SetTimeLimit(int Seconds) override;
  std::unique_ptr<IOfficeTurn> TakeTurn(int Seconds) override;
  void Abandon() override;
  void Release() override;

  // LibreOffice's own PDF export of the mode's active document (benchmarks and
  // tests compare against it).
  void ExportPdf(TDocumentMode Mode, const std::string& PdfFile);

  // The titles of the undo history of the mode's active document, the newest
  // first (tests check that a run leaves it as the user had it).
  std::vector<std::string> UndoTitles(TDocumentMode Mode);

  // Process id of the suite this object started; 0 when it attached to one
  // that was running.
  int StartedProcess() const;
  // Ends the suite this object started (tests): asks it to terminate, waits,
  // and kills it by its process id when it does not end in time.
  void StopStartedProcess();

  // This folder's parts reach the shared state through it (AutomationState.h).
  friend struct TAutomationAccess;

 private:
  std::unique_ptr<TAutomationState> state_;
};

}  // namespace pq::lo
