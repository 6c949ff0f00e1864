// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The office suite on LibreOffice: Writer for text documents, Calc for
// workbooks, Impress for presentations, one soffice process for all three.
// The UNO types stay inside this folder's sources.
#include <memory>
#include <string>
#include <vector>

#include "core/OfficeDocument.h"
#include "office/libreoffice/LibreOfficeConnection.h"

namespace pq::lo {

struct TSuiteState;

class TLibreOfficeSuite : public IOfficeSuite {
 public:
  explicit TLibreOfficeSuite(TOfficeStartOptions Options = {});
  ~TLibreOfficeSuite() override;
  TLibreOfficeSuite(const TLibreOfficeSuite&) = delete;
  TLibreOfficeSuite& operator=(const TLibreOfficeSuite&) = delete;

  void Connect(TDocumentMode Kind) override;
  void Disconnect(TDocumentMode Kind, bool Quit) override;
  bool Connected(TDocumentMode Kind) override;
  std::string ProgramName(TDocumentMode Kind) override;
  std::string Version(TDocumentMode Kind) override;
  std::unique_ptr<IOfficeDocument> Open(TDocumentMode Kind, const std::string& File) override;
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Kind) override;
  std::int32_t DocumentCount(TDocumentMode Kind) override;
  std::unique_ptr<IOfficeToolbars> Toolbars(TDocumentMode Kind) override;
  TOfficeEventQueue& Events() override;
  void SetTimeLimit(int Seconds) override;
  std::unique_ptr<IOfficeTurn> TakeTurn(int Seconds) override;
  void Abandon() override;
  void Release() override;

  // LibreOffice's own PDF export of the kind's active document (benchmarks and
  // tests compare against it); with ContentsLinked, a text document's tables
  // of contents are exported with links, updated, as the layout pass reads
  // them, and put back afterwards.
  void ExportPdf(TDocumentMode Kind, const std::string& PdfFile, bool ContentsLinked = false);
  // The titles of the undo history of the kind's active document, the newest
  // first (tests check that a run leaves it as the user had it).
  std::vector<std::string> UndoTitles(TDocumentMode Kind);
  // Process id of the suite this object started; 0 when it attached to one
  // that was running.
  int StartedProcess() const;
  // Ends the suite this object started (tests): asks it to terminate, waits,
  // and kills it by its process id when it does not end in time.
  void StopStartedProcess();

 private:
  std::unique_ptr<TSuiteState> state_;
};

}  // namespace pq::lo
