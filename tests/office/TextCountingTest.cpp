// SPDX-License-Identifier: AGPL-3.0-or-later
// Word's character positions on a Writer text: fields, notes and objects in the
// line counted as Word counts them, the suite's strings and the view cursor's
// steps, paragraphs in table cells, walks across paragraph marks.
#include "office/TextCounting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace pq {
namespace {

struct TPortion {
  TPortionKind Kind;
  std::int32_t SuiteLength;
  std::int32_t Objects = 0;
};

struct TParaRow {
  std::vector<TPortion> Portions;
  std::size_t TextIndex = 0;  // 0 the story's own text, others table cells
};

// A story laid out as the adapter reads one: positions run on over every
// paragraph and its mark, the suite's characters over those of one text only.
std::vector<TCountedPara> Story(std::initializer_list<TParaRow> Paras) {
  std::vector<TCountedPara> story;
  std::vector<std::int32_t> suite(8, 0);
  std::int32_t pos = 0;
  for (const TParaRow& row : Paras) {
    TCountedPara p;
    p.Start = pos;
    p.TextIndex = row.TextIndex;
    p.SuiteStart = suite[row.TextIndex];
    for (const TPortion& portion : row.Portions)
      AddPortion(p, portion.Kind, portion.SuiteLength, portion.Objects);
    pos += p.Length + 1;
    suite[row.TextIndex] += p.SuiteLength + 1;
    story.push_back(p);
  }
  CountSteps(story);
  return story;
}

std::int32_t StoryLength(const std::vector<TCountedPara>& Story) { return Story.back().End() + 1; }

constexpr TPortionKind kText = TPortionKind::pkText;
constexpr TPortionKind kField = TPortionKind::pkField;
constexpr TPortionKind kNote = TPortionKind::pkNote;
constexpr TPortionKind kObjects = TPortionKind::pkObjects;

// "Hello" {field "12"} "ab" {two pictures, one suite character} {note "1"}
// {an empty frame}: 13 of our characters, 11 of the suite's.
TCountedPara Mixed() {
  TCountedPara p;
  AddPortion(p, kText, 5);
  AddPortion(p, kField, 2);
  AddPortion(p, kText, 2);
  AddPortion(p, kObjects, 1, 2);
  AddPortion(p, kNote, 1);
  AddPortion(p, kObjects, 0, 0);
  return p;
}

TEST(TextCountingTest, PortionsCountAsWordCountsThem) {
  const TCountedPara p = Mixed();
  EXPECT_EQ(p.Length, 13);
  EXPECT_EQ(p.SuiteLength, 11);
  struct TExpected {
    std::int32_t At, Length, SuiteLength, SuiteAt;
  };
  const std::vector<TExpected> expected = {
      {5, 2, 2, 5},    // the field: its result, alike in both counts
      {9, 1, 1, 9},    // the first picture takes the portion's suite character
      {10, 1, 0, 9},   // the second one none
      {11, 1, 1, 10},  // the note
      {12, 1, 0, 11},  // an empty frame still counts one
  };
  ASSERT_EQ(p.Special.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.Special[i].At, expected[i].At);
    EXPECT_EQ(p.Special[i].Length, expected[i].Length);
    EXPECT_EQ(p.Special[i].SuiteLength, expected[i].SuiteLength);
    EXPECT_EQ(p.Special[i].SuiteAt, expected[i].SuiteAt);
  }
}

TEST(TextCountingTest, WithinAParagraph) {
  const TCountedPara p = Mixed();
  struct TCase {
    std::int32_t Ours, Steps, Suite;
  };
  // The view cursor crosses the field in one step; the second picture has no
  // character in the suite's string.
  const TCase cases[] = {
      {0, 0, 0},   {5, 5, 5},    {7, 6, 7},    {9, 8, 9},
      {10, 9, 10}, {11, 10, 10}, {12, 11, 11}, {13, 12, 11},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Ours);
    EXPECT_EQ(Steps(p, c.Ours), c.Steps);
    EXPECT_EQ(SuiteWithin(p, c.Ours), c.Suite);
  }
  struct TBack {
    std::int32_t Suite, Ours;
  };
  // From the suite's count back: a place after a picture without characters
  // lies after it; nothing lies past the paragraph's end.
  const TBack back[] = {{0, 0}, {5, 5}, {7, 7}, {9, 9}, {10, 11}, {11, 12}, {40, 13}};
  for (const TBack& b : back) {
    SCOPED_TRACE(b.Suite);
    EXPECT_EQ(OurWithin(p, b.Suite), b.Ours);
  }
}

TEST(TextCountingTest, ParagraphsOfAStory) {
  // "Hello" / "" / "ab{field 12}": starts 0, 6, 7.
  const auto story = Story({{{{kText, 5}}}, {{}}, {{{kText, 2}, {kField, 2}}}});
  ASSERT_EQ(story.size(), 3u);
  EXPECT_EQ(story[2].Start, 7);
  struct TCase {
    std::int32_t Pos;
    std::size_t Para;
    std::int64_t Steps;
  };
  const TCase cases[] = {
      {0, 0, 0},   {5, 0, 5},                           // a paragraph's mark belongs to it
      {6, 1, 6},   {7, 2, 7},  {9, 2, 9}, {11, 2, 10},  // past the field: one step for it
      {12, 2, 10},                                      // the last mark: no step past the text
      {99, 2, 10}, {-1, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pos);
    EXPECT_EQ(ParaAt(story, c.Pos), c.Para);
    if (c.Pos >= 0 && c.Pos <= StoryLength(story)) {
      EXPECT_EQ(StepsTo(story, c.Pos), c.Steps);
    }
  }
  EXPECT_EQ(story[1].StepStart, 6);
  EXPECT_EQ(story[2].StepStart, 7);
  EXPECT_THROW(ParaAt(std::vector<TCountedPara>{}, 0), OfficeError);
}

TEST(TextCountingTest, StepsOverFieldsAndObjects) {
  // "ab{field 123}c{picture}" / "d"
  const auto story =
      Story({{{{kText, 2}, {kField, 3}, {kText, 1}, {kObjects, 0, 1}}}, {{{kText, 1}}}});
  const std::int32_t length = StoryLength(story);
  ASSERT_EQ(length, 10);
  struct TCase {
    std::int32_t Pos;
    bool Right;
    std::int32_t To;
  };
  const TCase cases[] = {
      {0, true, 1},  {2, true, 5},    // over the field in one
      {5, false, 2},                  // and back
      {6, true, 7},  {7, false, 6},   // the picture is one character
      {7, true, 8},                   // over the mark
      {9, true, 10}, {10, true, 10},  // no further than the story's end
      {0, false, 0}, {8, false, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pos << (c.Right ? " right" : " left"));
    EXPECT_EQ(Step(story, length, c.Pos, c.Right), c.To);
  }
}

TEST(TextCountingTest, AdvanceCountsTheSuitesWalk) {
  // "abc" / "{picture, no suite character}de" / "{field 12}f": what the suite
  // passes walking from a place, mapped to our positions.
  const auto story =
      Story({{{{kText, 3}}}, {{{kObjects, 0, 1}, {kText, 2}}}, {{{kField, 2}, {kText, 1}}}});
  struct TCase {
    std::int32_t From, Suite, To;
  };
  const TCase cases[] = {
      {0, 0, 0},    {0, 3, 3},   // to the end of the first paragraph
      {0, 4, 4},                 // over its mark, before the picture
      {0, 5, 6},                 // the picture has no suite character
      {1, 2, 3},    {4, 2, 7},   // from the picture's place on
      {5, 2, 7},    {5, 3, 8},   // over the second mark
      {8, 2, 10},   {8, 3, 11},  // over the field's result
      {0, 100, 11},              // no further than the last paragraph's end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " + " << c.Suite);
    EXPECT_EQ(Advance(story, c.From, c.Suite), c.To);
  }
}

TEST(TextCountingTest, TablesCellsCountInTheirOwnText) {
  // "intro" / cell "ab" / cell "cde" / "after{field 12}"
  const auto story = Story(
      {{{{kText, 5}}, 0}, {{{kText, 2}}, 1}, {{{kText, 3}}, 2}, {{{kText, 5}, {kField, 2}}, 0}});
  EXPECT_EQ(story[3].Start, 13);
  EXPECT_EQ(story[3].SuiteStart, 6);  // the body's text knows nothing of the cells
  EXPECT_EQ(story[2].SuiteStart, 0);

  EXPECT_TRUE(SameText(story, 0, 5));
  EXPECT_TRUE(SameText(story, 12, 10));  // in one cell
  EXPECT_FALSE(SameText(story, 4, 7));   // into the table
  EXPECT_FALSE(SameText(story, 0, 14));  // across it
  EXPECT_FALSE(SameText(story, 7, 10));  // from one cell to the next

  struct TCase {
    std::size_t TextIndex;
    std::int32_t Suite;
    std::optional<std::int32_t> Ours;
  };
  const TCase cases[] = {
      {0, 0, 0},
      {0, 6, 13},
      {0, 13, 20},  // the body before and after the table
      {1, 1, 7},
      {2, 3, 12},            // in the cells
      {3, 0, std::nullopt},  // no such text
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.TextIndex << ": " << c.Suite);
    EXPECT_EQ(PositionIn(story, c.TextIndex, c.Suite), c.Ours);
  }
}

}  // namespace
}  // namespace pq
