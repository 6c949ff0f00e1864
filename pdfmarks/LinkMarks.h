// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Link annotations (pdfmark /ANN and /LNK) and their appearance.
#include <cstdint>
#include <optional>
#include <string>

#include "pdfmarks/MarkBlock.h"

namespace pq {

enum class TLinkKind : std::uint8_t { lkWebAddress, lkPage, lkFile };

// Display PDF choices for link rectangles.
enum class TLinkRectangle : std::uint8_t { lrInvisible, lrThin, lrThick };
enum class TLinkLineStyle : std::uint8_t { lsSolid, lsDashed };

struct TLinkAppearance {
  std::string Border;  // always set
  std::string Color;   // empty when no colour is selected
};

// Border and colour arrays. ColorIndex is the line colour list's index; none or
// a value outside 0 to 7 means no selection and gives no colour text.
TLinkAppearance GetLinkAppearance(TLinkRectangle Rectangle, TLinkLineStyle LineStyle,
                                  std::optional<int> ColorIndex);

// Adds one link mark to Block; nothing when a coordinate is negative. An empty
// Color leaves the colour line out. Target: web address, page number in decimal,
// or file path, by Kind.
void WriteLinkMark(TMarkBlock& Block, std::int32_t llx, std::int32_t lly, std::int32_t urx,
                   std::int32_t ury, std::int32_t SourcePage, const std::string& Border,
                   const std::string& Color, TLinkKind Kind, const std::string& Target);

}  // namespace pq
