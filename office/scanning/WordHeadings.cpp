// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/scanning/WordHeadings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "office/scanning/ScanMarks.h"
#include "office/scanning/ScreenUpdating.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {

namespace {

// Without characters of code 32 or below at either end (the paragraph mark
// among them).
std::string TrimControls(const std::string& Text) {
  // The cast keeps bytes above 127 large. As negative chars they would count as controls, and a
  // title ending in a non-ASCII letter would lose it.
  auto keep = [](char c) { return static_cast<unsigned char>(c) > 32; };
  const auto first = std::find_if(Text.begin(), Text.end(), keep);
  const auto last = std::find_if(Text.rbegin(), Text.rend(), keep).base();
  // In a text of controls only, first is the end and last the beginning, which is no valid range
  // to build a string from.
  return first < last ? std::string(first, last) : std::string();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Walks the main text with Find, one found range after the other, and adds an
// entry at Level for each that Take accepts; false when Word raised an error
// (the entries added before it stay).
template <class TFind, class TTake>
bool WalkHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress, std::int32_t Level,
                  THeadingList& Headings, TFind Find, TTake Take) {
  try {
    auto document = Word.ActiveWordDocument();
    // The selection is set anew for each search, so neither the user's selection nor the end of
    // the previous walk limits it.
    document->Range(0, 0)->Select();
    document->Content()->Select();
    auto selection = Word.WordSelection();
    while (Find(*selection)) {
      if (Take(*selection)) {
        THeadingInfo entry;
        entry.Page = static_cast<std::int32_t>(selection->Information(wdActiveEndPageNumber));
        // The title is the whole first paragraph, even where the found range covers less or more
        // than that.
        entry.Title = TrimControls(selection->FirstParagraph()->Text());
        entry.Level = Level;
        entry.Position = selection->Start();
        Headings.push_back(std::move(entry));
      }
      // Collapses the selection behind the hit, so that the next Find goes on from there instead
      // of meeting the same text again.
      selection->SetStart(selection->End());
      Progress.DoStep();
    }
    return true;
  } catch (const OfficeError&) {
    return false;
  }
}

}  // namespace

// Plain subtraction is enough as long as positions are not negative; the difference then cannot
// overflow.
std::int32_t CompareHeadingPositions(const THeadingInfo& a, const THeadingInfo& b) {
  return a.Position - b.Position;
}

bool FindStyleHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                       const std::string& Style, std::int32_t Level, THeadingList& Headings) {
  return WalkHeadings(
      Word, Progress, Level, Headings, [&](IWordRange& r) { return r.FindStyle(Style); },
      [](IWordRange&) { return true; });
}

bool FindOutlineHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                         std::int32_t Level, const std::vector<THeadingStyle>& StyleList,
                         THeadingList& Headings) {
  // A sorted copy of the positions known before this walk, as binary_search needs it. Entries the
  // walk itself adds are not in it.
  std::vector<std::int32_t> found;
  found.reserve(Headings.size());
  for (const THeadingInfo& h : Headings) found.push_back(h.Position);
  std::sort(found.begin(), found.end());
  return WalkHeadings(
      Word, Progress, Level, Headings, [&](IWordRange& r) { return r.FindOutlineLevel(Level); },
      [&](IWordRange& r) {
        // A paragraph found by its style stays once.
        if (std::binary_search(found.begin(), found.end(), r.Start())) return false;
        // A listed style that makes outline levels itself decides for its
        // paragraphs, ticked or not.
        if (r.StyleOutlineLevel() <= 0) return true;
        // Reached only when the style itself sets a level. With a listed but unticked style of
        // level 2, the name matches here and the paragraph stays out of the outline.
        const std::string style = r.ParagraphStyleName();
        return std::none_of(StyleList.begin(), StyleList.end(),
                            [&](const THeadingStyle& s) { return EqualNoCase(s.Name, style); });
      });
}

// Works in two passes: the first sorts and fills level gaps, the second counts children. The count
// relies on the fillers, since it looks for a parent exactly one level up.
THeadingList BuildOutline(THeadingList Headings, const TProgressEvents& Progress) {
  // Stable, so entries at the same position keep the order in which the searches added them.
  std::stable_sort(Headings.begin(), Headings.end(),
                   [](const auto& a, const auto& b) { return CompareHeadingPositions(a, b) < 0; });

  THeadingList outline;
  outline.reserve(Headings.size());
  std::int32_t previous = 0;
  for (THeadingInfo& entry : Headings) {
    // Starting from previous = 0, headings of levels 1, 3, 2 become 1, filler 2, 3, 2, and a first
    // heading of level 3 gets fillers for 1 and 2. A filler takes page and position of the heading
    // that follows it.
    for (std::int32_t level = previous + 1; level < entry.Level; ++level)
      outline.push_back({0, entry.Page, {}, level, entry.Position});
    previous = entry.Level;
    outline.push_back(std::move(entry));
  }

  // Index of the latest entry at each level, -1 for none yet. Levels are used as subscripts
  // directly, so they must lie between 1 and 9.
  std::array<std::int32_t, 10> last;
  last.fill(-1);
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const std::int32_t level = outline[i].Level;
    last[static_cast<std::size_t>(level)] = static_cast<std::int32_t>(i);
    // The parent is the latest entry one level up. Levels 1, 2, 3, 2 give the counts 2, 1, 0, 0.
    if (level > 1 && last[static_cast<std::size_t>(level - 1)] >= 0)
      ++outline[static_cast<std::size_t>(last[static_cast<std::size_t>(level - 1)])].ChildCount;
    Progress.DoStep();
  }
  return outline;
}

TMarkBlock WordHeadingMarks(IOfficeAutomation& Word, const TProgressEvents& Progress,
                            const std::vector<THeadingStyle>& StyleList, bool OutlineLevels) {
  Progress.DoStart("Scanning headings...", 20);
  THeadingList headings;
  {
    // Lives only as long as the searches; building the outline and its marks no longer needs Word.
    TScreenUpdatingOff quiet(Word);
    for (const THeadingStyle& style : StyleList) {
      // A settings file may hold any level; the outline knows nine.
      if (style.Checked)
        FindStyleHeadings(Word, Progress, style.Name, std::clamp(style.Level, 1, 9), headings);
      Progress.DoStep();
    }
    // Must follow the style searches: FindOutlineHeadings leaves out the paragraphs already in
    // headings. The results of both kinds of search are ignored, so one that fails does not stop
    // the next.
    if (OutlineLevels)
      for (std::int32_t level = 1; level <= 9; ++level)
        FindOutlineHeadings(Word, Progress, level, StyleList, headings);
  }

  const THeadingList outline = BuildOutline(std::move(headings), Progress);
  TMarkBlock block;
  // The level is not handed on. Nesting is carried by the order of the marks and their child
  // counts, so neither may change here.
  for (const THeadingInfo& entry : outline) {
    WriteWordOutlineMark(block, entry.Title, entry.Page, entry.ChildCount);
    Progress.DoStep();
  }
  return block;
}

void ScanWordHeadings(IOfficeAutomation& Word, const TProgressEvents& Progress,
                      const std::vector<THeadingStyle>& StyleList,
                      const std::string& PostScriptFile, bool OutlineLevels) {
  TScanRequest request;
  request.Kind = TScanKind::skWordHeadings;
  request.Styles = StyleList;
  request.OutlineLevels = OutlineLevels;
  PrependMarks(PostScriptFile, RunScan(Word, request, Progress));
}

}  // namespace pq
