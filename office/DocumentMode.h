#pragma once
#include <cstdint>

namespace pq {

// Which program the current document belongs to.
enum class TDocumentMode : std::uint8_t { dmPostScript, dmWord, dmExcel, dmPowerPoint };

}  // namespace pq
