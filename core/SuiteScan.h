// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A scan (Word headings, Word links, slide titles) as one request, so that an
// automation object can run it inside the office suite's own process, where
// reading the layout costs no round trip.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "core/OfficeDocument.h"

namespace pq {

// How the printing route puts a landscape page on the printer's portrait
// paper: turned onto it, or kept upright on paper as high as the paper is wide
// (LibreOffice prints the page as it stands; that is this platform's route).
enum class TLandscapePages : std::uint8_t { lpUpright, lpTurned };

enum class TScanKind : std::uint8_t { skWordHeadings, skWordLinks, skSlideTitles };

// The program whose active document a scan reads.
inline TDocumentMode ScanMode(TScanKind Kind) {
  return Kind == TScanKind::skSlideTitles ? TDocumentMode::dmPowerPoint : TDocumentMode::dmWord;
}

struct TScanRequest {
  TScanKind Kind = TScanKind::skWordHeadings;
  std::vector<THeadingStyle> Styles;  // headings
  bool OutlineLevels = false;         // headings: paragraphs' outline levels count too
  std::int32_t PaperHeight = 0;       // links: the printer paper in points
  std::int32_t PaperWidth = 0;
  std::string Color, Border;
  TLandscapePages Landscape = TLandscapePages::lpUpright;
};

}  // namespace pq
