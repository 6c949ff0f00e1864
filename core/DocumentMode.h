#pragma once
#include <cstdint>
#include <string>

namespace pq {

// Which program the current document belongs to.
enum class TDocumentMode : std::uint8_t { dmPostScript, dmWord, dmExcel, dmPowerPoint };

// "Word", "Excel", "PowerPoint" or "PostScript", as messages name the kinds.
inline std::string OfficeProgramName(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return "Word";
    case TDocumentMode::dmExcel:
      return "Excel";
    case TDocumentMode::dmPowerPoint:
      return "PowerPoint";
    default:
      return "PostScript";
  }
}

}  // namespace pq
