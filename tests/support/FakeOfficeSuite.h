// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// An office suite in memory for tests: documents with information, paragraph
// styles, paper, a printer, a layout and view state, filled by the test. A
// print writes a small real PDF (one page per layout page, at its size, with
// the text "Page N" on it, each copy in turn), so Ghostscript can convert it.
// Everything the code under test asks for is recorded.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/OfficeDocument.h"

namespace pq::test {

struct TFakeDocument {
  TDocumentMode Kind = TDocumentMode::dmWord;
  std::string FileName;
  TDocumentInfo Info;
  std::vector<TParagraphStyle> Styles = {
      {"Standard", 0, 0}, {"Heading 1", 1, 1}, {"Heading 2", 2, 2}, {"Heading 3", 3, 3}};
  TDocumentPaper Paper{595, 842, false, "A4"};
  std::string Printer = "Office Default Printer";
  // One A4 page when the test gives none.
  TLayout Layout;
  TViewState View;
  bool Saved = true;
  bool OwnedByUser = false;  // open before the test: Close leaves it open
  // Print raises OfficeError with this text.
  std::optional<std::string> PrintError;
  // Print changes the document (as a suite's field update may).
  bool PrintModifies = false;
  // Layout raises OfficeError with this text.
  std::optional<std::string> LayoutError;

  // What happened to it.
  std::vector<TPrintRequest> Prints;
  std::vector<TLayoutRequest> LayoutRequests;
  bool Closed = false;
};

class TFakeOfficeSuite : public IOfficeSuite {
 public:
  // Documents Open finds, by file name.
  std::map<std::string, TFakeDocument> Files;
  // Each kind's open documents, the active one last.
  std::map<TDocumentMode, std::vector<std::shared_ptr<TFakeDocument>>> OpenDocuments;
  // Every document Open opened, closed or not, in order.
  std::vector<std::shared_ptr<TFakeDocument>> Opened;
  std::string VersionText = "7.4.7.2";
  bool Installed = true;                 // false: Connect raises
  std::optional<std::string> OpenError;  // Open raises with this text
  bool TurnFails = false;                // TakeTurn raises
  // Every call that changes something, in order ("Connect Word",
  // "Open /x/a.odt", "Print", "Layout", "Close /x/a.odt", "TakeTurn 30",
  // "ReleaseTurn", "TimeLimit 30", "Disconnect Word quit", "Abandon", "Release").
  std::vector<std::string> Calls;
  std::map<TDocumentMode, bool> Connections;

  void Connect(TDocumentMode Kind) override;
  void Disconnect(TDocumentMode Kind, bool Quit) override;
  bool Connected(TDocumentMode Kind) override;
  std::string ProgramName(TDocumentMode Kind) override;
  std::string Version(TDocumentMode Kind) override;
  std::unique_ptr<IOfficeDocument> Open(TDocumentMode Kind, const std::string& File) override;
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Kind) override;
  std::int32_t DocumentCount(TDocumentMode Kind) override;
  std::unique_ptr<IOfficeToolbars> Toolbars(TDocumentMode Kind) override;
  TOfficeEventQueue& Events() override { return events_; }
  void SetTimeLimit(int Seconds) override;
  std::unique_ptr<IOfficeTurn> TakeTurn(int Seconds) override;
  void Abandon() override;
  void Release() override;

  // The document of File as the suite has it open; null when it is not.
  std::shared_ptr<TFakeDocument> OpenDocument(const std::string& File);
  // Puts Document open in its program as the active one (a user's document).
  std::shared_ptr<TFakeDocument> AddOpen(TFakeDocument Document);

 private:
  TOfficeEventQueue events_;
};

// The title a fake print gives its PDF's own information.
inline constexpr char kFakePrintedTitle[] = "Printed by the suite";

// Writes a PDF of Pages (each with its size and the text "Page N"), Copies
// times, collated or each page in turn. Raises std::runtime_error when the
// file cannot be written.
void WriteFakePdf(const std::string& File, const std::vector<TLayoutPage>& Pages,
                  std::int32_t Copies = 1, bool Collate = true);

}  // namespace pq::test
