// SPDX-License-Identifier: AGPL-3.0-or-later
// The Office stand-in answers as Office does.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/OfficeStandIn.h"

namespace pq {
namespace {

TEST(OfficeStandIn, PropertiesReadAsTextOrDateAndFailLikeOffice) {
  TOfficeStandIn office;
  TOfficeStandIn::TDocument doc;
  // A property can hold text, a date or nothing. Property 10 is present but empty, and reading it
  // must throw just as the absent 99 does.
  doc.Properties = {{1, std::string("Title")},
                    {11, TOfficeDateTime{2006, 3, 15, 14, 30, 5}},
                    {10, std::monostate()}};
  // Only Word is installed here, so the Excel calls at the end must throw.
  office.Programs[TDocumentMode::dmWord] = {std::string("11.0"), doc};
  auto d = office.ActiveDocument(TDocumentMode::dmWord);
  EXPECT_EQ(d->BuiltInDocumentPropertyText(1), "Title");
  EXPECT_EQ(d->BuiltInDocumentPropertyDate(11).Second, 5);
  // Conversion goes one way: a date can be read as text, but text read as a date throws.
  EXPECT_EQ(d->BuiltInDocumentPropertyText(11), "2006-03-15 14:30:05");
  EXPECT_THROW(d->BuiltInDocumentPropertyDate(1), OfficeError);
  EXPECT_THROW(d->BuiltInDocumentPropertyText(10), OfficeError);
  EXPECT_THROW(d->BuiltInDocumentPropertyText(99), OfficeError);
  EXPECT_EQ(office.Version(TDocumentMode::dmWord), "11.0");
  EXPECT_THROW(office.Version(TDocumentMode::dmExcel), OfficeError);
  EXPECT_THROW(office.CreateOleObject("Excel.Application"), OfficeError);
}

}  // namespace
}  // namespace pq

namespace pq {
namespace {

// Events raised on other threads wait, in order, for the window's thread.
TEST(OfficeEventQueue, EventsFromOtherThreadsArriveInOrderWithAWakeUp) {
  TOfficeEventQueue queue;
  std::atomic<int> wakeUps{0};
  queue.SetWakeUp([&] { ++wakeUps; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&queue, t] {
      // Each event carries its thread and number, such as "2:57", so the order can be checked
      // afterwards.
      for (int i = 0; i < 100; ++i)
        queue.Push({TDocumentMode::dmWord, TOfficeEventKind::ekDocumentChange,
                    std::to_string(t) + ":" + std::to_string(i)});
    });
  // Joining first makes sure that all 4 x 100 events are queued before the drain.
  for (auto& th : threads) th.join();
  std::vector<TOfficeEvent> all = queue.Drain();
  EXPECT_EQ(all.size(), 400u);
  EXPECT_EQ(wakeUps, 400);
  std::map<std::string, int> last;
  for (const TOfficeEvent& e : all) {
    const auto colon = e.Document.find(':');
    const int i = std::stoi(e.Document.substr(colon + 1));
    const std::string thread = e.Document.substr(0, colon);
    // Threads may interleave freely, so only the order within a thread is checked: it starts at 0,
    // and "2:57" must be followed by "2:58" among the events of thread 2.
    EXPECT_EQ(i, last.count(thread) ? last[thread] + 1 : 0);
    last[thread] = i;
  }
  EXPECT_FALSE(queue.Pop());
}

TEST(OfficeStandIn, OpenMakesTheFileActiveAndQuitIsRecorded) {
  TOfficeStandIn office;
  office.Programs[TDocumentMode::dmWord] = {std::string("11.0"), std::nullopt};
  EXPECT_THROW(office.Application(TDocumentMode::dmExcel), OfficeError);
  office.Connect(TDocumentMode::dmWord);
  TOfficeStandIn::TDocument doc;
  // Files plays the disk: Open finds the paths listed in it and throws for others.
  office.Files["/d/report.docx"] = doc;
  IOfficeApplication& word = office.Application(TDocumentMode::dmWord);
  EXPECT_EQ(word.DocumentsCount(), 0);
  EXPECT_THROW(word.Open("/d/missing.docx"), OfficeError);
  word.Open("/d/report.docx");
  // The count of 1 also shows that the failed Open added nothing.
  EXPECT_EQ(word.DocumentsCount(), 1);
  EXPECT_EQ(office.ActiveWordDocument()->FullName(), "/d/report.docx");
  office.Disconnect(TDocumentMode::dmWord, true);
  EXPECT_TRUE(office.Programs[TDocumentMode::dmWord].Quit);
  EXPECT_FALSE(office.Connected(TDocumentMode::dmWord));
}

// Printed lines: Information(10) counts lines from the top of each page,
// Information(12) answers whether the place is in a table, and a range's
// statistic counts the lines it touches.
TEST(OfficeStandIn, WordRangesReportTheirPrintedLines) {
  TOfficeStandIn office;
  TOfficeStandIn::TDocument doc;
  TOfficeStandIn::TParagraph wrapped, cell, next;
  wrapped.Text = std::string(29, 'x');  // 30 places with the mark: lines of 20 and 10
  wrapped.CharsPerLine = 20;
  cell.Text = "cell";
  cell.InTable = true;
  next.Text = "next page";
  next.Page = 2;
  doc.Paragraphs = {wrapped, cell, next};
  office.Programs[TDocumentMode::dmWord] = {std::string("11.0"), doc};
  auto d = office.ActiveWordDocument();
  // With its mark, the first paragraph takes places 0 to 29, the cell 30 to 34 and the last 35 to
  // 44. The end of a range is exclusive: 20 to 30 touches one line, 19 to 21 touches two, and an
  // empty range none. True is -1, as in Office.
  const struct {
    std::int32_t Start, End;
    double Line, InTable;
    std::int32_t Lines;
  } cases[] = {
      {0, 0, 1, 0, 0},    {19, 21, 1, 0, 2}, {20, 30, 2, 0, 1},
      {30, 35, 3, -1, 1}, {35, 40, 1, 0, 1}, {0, 44, 1, 0, 4},
  };
  for (const auto& c : cases) {
    auto r = d->Range(c.Start, c.End);
    EXPECT_EQ(r->Information(wdFirstCharacterLineNumber), c.Line) << c.Start;
    EXPECT_EQ(r->Information(wdWithInTable), c.InTable) << c.Start;
    EXPECT_EQ(r->ComputeStatistics(1), c.Lines) << c.Start << "-" << c.End;
  }
  // The selection is live, and the walk to a line's end stops on its last place.
  d->Range(5, 5)->Select();
  auto selection = office.WordSelection();
  selection->MoveToLineEnd();
  EXPECT_EQ(office.SelectionStart, 19);
  EXPECT_EQ(selection->Information(wdHorizontalPositionRelativeToPage), 72 + 19 * 5);
  selection->MoveRight(1);
  // One step right from place 19 reaches place 20, the start of the second line, so the height
  // grows by 12.
  EXPECT_EQ(selection->Information(wdVerticalPositionRelativeToPage), 72 + 12);
}

}  // namespace
}  // namespace pq
