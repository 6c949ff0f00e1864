// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Word headings to outline entries: the paragraphs of the chosen styles, in
// document order, as a tree whose level gaps are filled with untitled entries.
#include <cstdint>
#include <string>
#include <vector>

#include "core/OfficeAutomation.h"
#include "core/ProgressEvents.h"
#include "core/SuiteScan.h"

namespace pq {

// One outline entry.
struct THeadingInfo {
  std::int32_t ChildCount = 0;
  std::int32_t Page = 0;
  std::string Title;  // empty for fillers
  std::int32_t Level = 1;
  std::int32_t Position = 0;  // start of the heading in the main text
  bool operator==(const THeadingInfo&) const = default;
};

using THeadingList = std::vector<THeadingInfo>;

// Searches the ticked styles, builds the outline and puts it in front of the
// PostScript file. With OutlineLevels, paragraphs that have an outline level
// are headings at that level too, unless a listed style gives them that level
// (its row decides). A search that fails is skipped; a file that cannot be
// written raises PdfMarkError and nothing is written.
void ScanWordHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                      const std::vector<THeadingStyle>& StyleList,
                      const std::string& PostScriptFile, bool OutlineLevels = false);

// Appends every heading of one style; false when Word raised an error (the
// entries found before it stay).
bool FindStyleHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                       const std::string& Style, std::int32_t Level, THeadingList& Headings);

// Appends the paragraphs at one outline level that no listed style accounts
// for and that are not in Headings yet; false when Word raised an error.
bool FindOutlineHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                         std::int32_t Level, const std::vector<THeadingStyle>& StyleList,
                         THeadingList& Headings);

// The order of the heading list: negative when a comes first.
std::int32_t CompareHeadingPositions(const THeadingInfo& a, const THeadingInfo& b);

// Sorted headings with fillers for skipped levels and each entry's count of
// direct children, as written into the outline; a Step per entry counted.
THeadingList BuildOutline(THeadingList Headings, const TProgressEvents& Progress = {});

}  // namespace pq
