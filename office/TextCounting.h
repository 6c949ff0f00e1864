// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// How Word's character positions fall on a Writer text, counted without the
// suite: one story (the body, or a frame's text) as its paragraphs, each with
// its length and the portions that count differently.
//
// Three counts meet here. Word's positions ("ours") count a paragraph's
// characters and one for its mark; a field counts the characters of its
// result, and an object in the line (a picture) counts one. The suite's
// strings give a field its result too but an object the characters of its
// anchor's string (often none). The view cursor crosses a field, a note or an
// object in one step. A story holds the paragraphs of its table cells too, in
// order, each cell counting the suite's characters in its own text.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/OfficeError.h"

namespace pq {

// A portion that the cursor crosses in one step but that counts Length of our
// characters; the suite's strings give it SuiteLength.
struct TCountedPortion {
  std::int32_t At = 0;  // in the paragraph, in our characters
  std::int32_t Length = 0;
  std::int32_t SuiteLength = 0;
  std::int32_t SuiteAt = 0;  // in the paragraph, in the suite's characters
};

struct TCountedPara {
  std::int32_t Start = 0;       // our characters before it in its story
  std::int32_t Length = 0;      // our characters in it, before its mark
  std::int32_t SuiteStart = 0;  // the suite's characters before it in its own text
  std::int32_t SuiteLength = 0;
  std::int64_t StepStart = 0;  // the view cursor's steps before it in its story
  std::size_t TextIndex = 0;   // the story's text that holds it: 0 its own, then table cells
  std::vector<TCountedPortion> Special;
  std::int32_t End() const { return Start + Length; }  // before the mark
};

enum class TPortionKind {
  pkText,     // plain text: counted alike everywhere
  pkField,    // a field's result
  pkNote,     // a footnote's or a comment's anchor
  pkObjects,  // objects in the line, one character each here
};

// Adds the paragraph's next portion, SuiteLength characters in the suite's
// string; Objects is the count of objects in the line (an empty frame counts
// as one).
void AddPortion(TCountedPara& P, TPortionKind Kind, std::int32_t SuiteLength,
                std::int32_t Objects = 0);

// Cursor steps from a paragraph's start to Within of our characters into it.
std::int32_t Steps(const TCountedPara& P, std::int32_t Within);
// The suite's count of characters for Ours into P.
std::int32_t SuiteWithin(const TCountedPara& P, std::int32_t Ours);
// Our count of characters for the suite's count Suite into P.
std::int32_t OurWithin(const TCountedPara& P, std::int32_t Suite);
// One character to the right or left of Pos, a place in P (a field or an
// object is one character); Length is the story's.
std::int32_t StepFrom(const TCountedPara& P, std::int32_t Pos, std::int32_t Length, bool Right);

template <class P>
concept CountedPara = std::derived_from<P, TCountedPara>;

// The paragraph that holds Pos (the last one for a place past the end).
template <CountedPara P>
std::size_t ParaAt(const std::vector<P>& Paras, std::int32_t Pos) {
  if (Paras.empty()) throw OfficeError("The text is empty");
  auto it = std::upper_bound(Paras.begin(), Paras.end(), Pos,
                             [](std::int32_t p, const P& q) { return p < q.Start; });
  return it == Paras.begin() ? 0 : static_cast<std::size_t>(it - Paras.begin() - 1);
}

// The view cursor's steps from the start of the story to Pos.
template <CountedPara P>
std::int64_t StepsTo(const std::vector<P>& Paras, std::int32_t Pos) {
  const P& p = Paras[ParaAt(Paras, Pos)];
  return p.StepStart + Steps(p, std::min(Pos - p.Start, p.Length));
}

// Whether the paragraphs from A to B all lie in one text (no table between).
template <CountedPara P>
bool SameText(const std::vector<P>& Paras, std::int32_t A, std::int32_t B) {
  const std::size_t from = ParaAt(Paras, std::min(A, B)), to = ParaAt(Paras, std::max(A, B));
  for (std::size_t i = from + 1; i <= to; ++i)
    if (Paras[i].TextIndex != Paras[from].TextIndex) return false;
  return true;
}

// The position Suite of the suite's characters after From (a paragraph's end
// counting one), as the suite counts a walk from From.
template <CountedPara P>
std::int32_t Advance(const std::vector<P>& Paras, std::int32_t From, std::int32_t Suite) {
  std::size_t i = ParaAt(Paras, From);
  std::int32_t within = SuiteWithin(Paras[i], From - Paras[i].Start);
  for (;;) {
    const P& p = Paras[i];
    const std::int32_t left = p.SuiteLength - within;
    if (Suite <= left || i + 1 >= Paras.size())
      return p.Start + OurWithin(p, std::min(within + Suite, p.SuiteLength));
    Suite -= left + 1;
    within = 0;
    ++i;
  }
}

// One character to the right or left of Pos in a story of Length characters.
template <CountedPara P>
std::int32_t Step(const std::vector<P>& Paras, std::int32_t Length, std::int32_t Pos, bool Right) {
  return StepFrom(Paras[ParaAt(Paras, Pos)], Pos, Length, Right);
}

// Our position of the place Suite of the suite's characters into the story's
// text TextIndex; none when no paragraph of that text begins at or before it.
template <CountedPara P>
std::optional<std::int32_t> PositionIn(const std::vector<P>& Paras, std::size_t TextIndex,
                                       std::int32_t Suite) {
  const P* found = nullptr;
  for (const P& p : Paras)
    if (p.TextIndex == TextIndex) {
      if (p.SuiteStart > Suite) break;
      found = &p;
    }
  if (!found) return std::nullopt;
  return found->Start + OurWithin(*found, Suite - found->SuiteStart);
}

// Each paragraph's StepStart from the steps of those before it.
template <CountedPara P>
void CountSteps(std::vector<P>& Paras) {
  std::int64_t steps = 0;
  for (P& p : Paras) {
    p.StepStart = steps;
    steps += Steps(p, p.Length) + 1;
  }
}

}  // namespace pq
