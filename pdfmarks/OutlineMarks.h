// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Outline entries (bookmarks), one pdfmark line each, in document order.
#include <cstdint>
#include <string>

#include "pdfmarks/MarkBlock.h"

namespace pq {

// A Word heading; an entry with children starts closed (negative count).
void WriteWordOutlineMark(TMarkBlock& Block, const std::string& Title, std::int32_t Page,
                          std::int32_t ChildCount);

// A PowerPoint slide; an untitled slide gives an empty title.
void WriteSlideOutlineMark(TMarkBlock& Block, const std::string& Title, std::int32_t SlideNumber);

}  // namespace pq
