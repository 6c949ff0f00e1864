// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The window's document modes: the PostScript mode, choosing the mode for a file,
// the browse buttons and the refresh from the attached Office program. The Office
// modes come in window files of their own; SetWordMode and its siblings are where
// they are reached.
#include <cstdint>
#include <string>

namespace pq {

class TFMain;

class TDocumentModes {
 public:
  explicit TDocumentModes(TFMain& Form);

  void SetPostScriptMode();
  bool SetWordMode();
  bool SetExcelMode();
  bool SetPowerPointMode();
  // Opens a file in the mode its extension (or the command line's mode) names.
  bool OpenDocument(const std::string& FileName);
  void RefreshFromOffice();
  void BrowseWordBtnClick();
  void BrowsePDFBtnClick();
  // The input name was typed: the PDF name follows it, as after browsing.
  void EditFileToConvertExit();
  // Puts the input name with ".pdf" into the PDF field unless the field already
  // holds that name (case aside); an empty input name leaves the field alone.
  void FillPDFName();
  // The mode the command line asks for, 0 for none (then the extension decides).
  void SetCommandLineMode(std::uint8_t Mode) { FCommandLineMode = Mode; }
  std::uint8_t CommandLineMode() const { return FCommandLineMode; }

  // Name of the PDF for a document: its extension replaced by ".pdf".
  static std::string PDFNameFor(const std::string& FileName);

 private:
  TFMain& F;
  std::uint8_t FCommandLineMode = 0;
};

}  // namespace pq
