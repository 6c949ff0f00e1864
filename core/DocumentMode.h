// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The kinds of document the program converts, in one table: each layer takes
// what it needs of a kind from here instead of a switch of its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pq {

// Which program the current document belongs to.
enum class TDocumentMode : std::uint8_t { dmPostScript, dmWord, dmExcel, dmPowerPoint };

struct TDocumentKind {
  TDocumentMode Mode;
  std::string_view Word;         // first word of the command line that chooses it
  std::string_view ProgramName;  // as messages name the kind
  std::string_view SuiteName;    // the LibreOffice program that opens it
  std::string_view Service;      // its LibreOffice document service; empty for PostScript
  std::string_view FilterName;   // the open dialog's name for its files
  std::string_view Extension;    // the open dialog's default extension
  // The extensions that open as this kind (lower case, with the dot): Office's
  // own and those LibreOffice reads for them.
  std::array<std::string_view, 10> Extensions;
};

// In the order of the modes' ordinals.
inline constexpr std::array<TDocumentKind, 4> kDocumentKinds{{
    {TDocumentMode::dmPostScript,
     "ps",
     "PostScript",
     "LibreOffice",
     "",
     "Postscript files",
     "ps",
     {".ps"}},
    {TDocumentMode::dmWord,
     "doc",
     "Word",
     "LibreOffice Writer",
     "com.sun.star.text.TextDocument",
     "Word Documents",
     "doc",
     {".doc", ".dot", ".rtf", ".txt", ".docx", ".docm", ".dotx", ".odt", ".ott", ".fodt"}},
    {TDocumentMode::dmExcel,
     "xls",
     "Excel",
     "LibreOffice Calc",
     "com.sun.star.sheet.SpreadsheetDocument",
     "Excel Workbooks",
     "xls",
     {".xls", ".xlsx", ".xlsm", ".xltx", ".ods", ".ots", ".fods"}},
    {TDocumentMode::dmPowerPoint,
     "ppt",
     "PowerPoint",
     "LibreOffice Impress",
     "com.sun.star.presentation.PresentationDocument",
     "PowerPoint Presentations",
     "ppt",
     {".ppt", ".pptx", ".pptm", ".potx", ".odp", ".otp", ".fodp"}},
}};

inline const TDocumentKind& DocumentKind(TDocumentMode Mode) {
  const auto I = static_cast<std::size_t>(Mode);
  return kDocumentKinds[I < kDocumentKinds.size() ? I : 0];
}

// The kind a command line's first word names; null for none.
inline const TDocumentKind* DocumentKindForWord(std::string_view Word) {
  for (const TDocumentKind& K : kDocumentKinds)
    if (K.Word == Word) return &K;
  return nullptr;
}

// "Word", "Excel", "PowerPoint" or "PostScript", as messages name the kinds.
inline std::string OfficeProgramName(TDocumentMode Mode) {
  return std::string(DocumentKind(Mode).ProgramName);
}

}  // namespace pq
