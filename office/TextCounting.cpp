// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/TextCounting.h"

namespace pq {

// Turns places in a paragraph between our characters, the suite's characters and cursor steps.
// AddPortion must get the portions in text order, because each special one records the lengths
// summed so far as its own place. Steps, SuiteWithin and OurWithin start from the given count and
// correct it for each special portion that begins before it, so they rely on that order to stop
// early.
void AddPortion(TCountedPara& P, TPortionKind Kind, std::int32_t SuiteLength,
                std::int32_t Objects) {
  switch (Kind) {
    case TPortionKind::pkText:
      P.Length += SuiteLength;
      break;
    case TPortionKind::pkField:
    case TPortionKind::pkNote:
      P.Special.push_back({P.Length, SuiteLength, SuiteLength, P.SuiteLength});
      P.Length += SuiteLength;
      break;
    case TPortionKind::pkObjects:
      // The suite's characters of the portion go with its first object.
      for (std::int32_t k = 0; k < std::max<std::int32_t>(Objects, 1); ++k) {
        P.Special.push_back({P.Length, 1, k == 0 ? SuiteLength : 0, P.SuiteLength});
        ++P.Length;
      }
      break;
  }
  P.SuiteLength += SuiteLength;
}

std::int32_t Steps(const TCountedPara& P, std::int32_t Within) {
  std::int32_t steps = Within;
  for (const TCountedPortion& s : P.Special) {
    if (s.At >= Within) break;
    // A field of 5 at 2 takes 4 off a Within of 10, giving 6 steps; a Within of 4 covers 2 of it,
    // giving 3.
    steps -= std::min(s.Length, Within - s.At) - 1;
  }
  return std::max(steps, 0);
}

std::int32_t SuiteWithin(const TCountedPara& P, std::int32_t Ours) {
  std::int32_t suite = Ours;
  for (const TCountedPortion& s : P.Special) {
    if (s.At >= Ours) break;
    suite -= std::min(s.Length, Ours - s.At) - s.SuiteLength;
  }
  return std::max(suite, 0);
}

std::int32_t OurWithin(const TCountedPara& P, std::int32_t Suite) {
  std::int32_t pos = Suite;
  for (const TCountedPortion& s : P.Special) {
    // A portion that begins exactly at Suite is not counted, so the result lies before it.
    if (s.SuiteAt >= Suite) break;
    pos += s.Length - s.SuiteLength;
  }
  return std::min(pos, P.Length);
}

std::int32_t StepFrom(const TCountedPara& P, std::int32_t Pos, std::int32_t Length, bool Right) {
  const std::int32_t within = Pos - P.Start;
  if (Right) {
    for (const TCountedPortion& s : P.Special)
      if (s.At == within) return std::min(Pos + std::max(s.Length, 1), Length);
    return std::min(Pos + 1, Length);
  }
  for (const TCountedPortion& s : P.Special)
    if (s.At + s.Length == within && s.Length > 0) return Pos - s.Length;
  return std::max(Pos - 1, 0);
}

}  // namespace pq
