// SPDX-License-Identifier: AGPL-3.0-or-later
// The Bookmarks page's style list and level editor, and the Printing page's rules.
#include <algorithm>
#include <QGroupBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "tests/app/WindowTestSupport.h"

namespace pq::test {
namespace {

// Entry K is the heading of level K + 1, and the tests lean on that order: kHeadings[4] is
// "Heading 5" and is expected at level 5.
const std::vector<std::string> kHeadings{"Heading 1", "Heading 2", "Heading 3",
                                         "Heading 4", "Heading 5", "Heading 6",
                                         "Heading 7", "Heading 8", "Heading 9"};
// A document's styles in collection order: headings among the others.
const std::vector<std::string> kAllStyles{"Normal",    "Heading 1", "Heading 2", "Title",
                                          "Heading 3", "Heading 4", "Heading 5", "Heading 6",
                                          "Heading 7", "Heading 8", "Heading 9", "Quote"};

// One row of the style list as plain values. The defaulted comparison lets a test check name, tick
// and level in one EXPECT_EQ.
struct TRow {
  std::string Name;
  bool Checked;
  int Level;
  bool operator==(const TRow&) const = default;
};

// Reads the widget's rows from top to bottom, not W->StyleList, so a test sees what the user
// would. A level text that is not a number comes out as 0.
std::vector<TRow> Rows(const TFMain* W) {
  std::vector<TRow> Result;
  for (int I = 0; I < W->LVStyles->topLevelItemCount(); ++I) {
    const QTreeWidgetItem* Item = W->LVStyles->topLevelItem(I);
    Result.push_back(
        {Item->text(0).toStdString(), Item->checkState(0) == Qt::Checked, Item->text(1).toInt()});
  }
  return Result;
}

// The page has to be current and the pending events handled before its widgets are clicked or
// measured.
void ShowBookmarks(TWindow& W) {
  W->PageControl->setCurrentWidget(W->TSBookmarks);
  QApplication::processEvents();
}

// All twelve styles are passed in, yet nine rows come out: as the window opens, only the box for
// built-in headings counts.
TEST(StyleList, BuiltInHeadingsAreTickedAtTheirLevel) {
  TWindow W;
  W->ShowStyles(kHeadings, kAllStyles);
  const auto R = Rows(W.Main.get());
  ASSERT_EQ(R.size(), 9u);
  for (int K = 0; K < 9; ++K) EXPECT_EQ(R[K], (TRow{kHeadings[K], true, K + 1}));
  // ShowStyles fills StyleList along with the widget, in the same order, so entry 4 is "Heading 5"
  // at level 5.
  ASSERT_EQ(W->StyleList.size(), 9u);
  EXPECT_EQ(W->StyleList[4].first, "Heading 5");
  EXPECT_EQ(W->StyleList[4].second.Level, 5);
}

// With the headings box off, headings get no special treatment: they keep their place in the
// collection and start unticked at level 1, as "Normal" does.
TEST(StyleList, OnlyOtherStylesListsHeadingsUntickedAtLevelOne) {
  TWindow W;
  ShowBookmarks(W);
  // These clicks toggle, so they count on the opening state, headings on and others off. The
  // assertion below confirms it for the first box.
  Click(W->CBBuiltInHeadings);
  Click(W->CBOtherStyles);
  ASSERT_FALSE(W->CBBuiltInHeadings->isChecked());
  W->ShowStyles(kHeadings, kAllStyles);
  const auto R = Rows(W.Main.get());
  ASSERT_EQ(R.size(), kAllStyles.size());
  for (std::size_t I = 0; I < kAllStyles.size(); ++I)
    EXPECT_EQ(R[I], (TRow{kAllStyles[I], false, 1}));
  // Neither box is a tracked setting.
  EXPECT_FALSE(W->Modified);
}

// Nine headings come first, then the three of the twelve styles that are not headings, in
// collection order: 9 + 3 = 12 rows. Listing headings twice would give 21.
TEST(StyleList, BothBoxesListHeadingsFirstAndTheOthersOnce) {
  TWindow W;
  ShowBookmarks(W);
  Click(W->CBOtherStyles);
  W->ShowStyles(kHeadings, kAllStyles);
  const auto R = Rows(W.Main.get());
  ASSERT_EQ(R.size(), 12u);
  EXPECT_EQ(R[8], (TRow{"Heading 9", true, 9}));
  EXPECT_EQ(R[9], (TRow{"Normal", false, 1}));
  EXPECT_EQ(R[10], (TRow{"Title", false, 1}));
  EXPECT_EQ(R[11], (TRow{"Quote", false, 1}));
}

// The third argument pairs a style with its outline level. "Title" moves ahead of "Normal" to row
// 9, ticked at level 2, while "Heading 3" adds no second row, so the count stays at 12.
TEST(StyleList, StylesWithAnOutlineLevelComeTickedAtItWithTheHeadings) {
  TWindow W;
  ShowBookmarks(W);
  Click(W->CBOtherStyles);
  W->ShowStyles(kHeadings, kAllStyles, {{"Title", 2}, {"Heading 3", 3}});
  const auto R = Rows(W.Main.get());
  ASSERT_EQ(R.size(), 12u);
  EXPECT_EQ(R[9], (TRow{"Title", true, 2}));
  EXPECT_EQ(R[10], (TRow{"Normal", false, 1})) << "listed once, with the headings";
  EXPECT_EQ(R[11], (TRow{"Quote", false, 1}));

  // Without the headings box they are other styles like any.
  Click(W->CBBuiltInHeadings);
  // Stored entries win over the defaults in a rebuild, so "Title" would come back ticked at level
  // 2 if the list were not emptied first.
  W->StyleList.clear();
  W->ShowStyles(kHeadings, kAllStyles, {});
  const auto Others = Rows(W.Main.get());
  EXPECT_NE(std::find(Others.begin(), Others.end(), TRow{"Title", false, 1}), Others.end());
}

// Entries already in StyleList decide tick and level, and names match whatever their case:
// "heading 2" sets the row "Heading 2" to unticked, level 7.
TEST(StyleList, StoredChoicesSurviveARebuild) {
  TWindow W;
  W->StyleList.push_back({"heading 2", TStyleInfo{7, false}});  // as loaded from a file
  W->StyleList.push_back({"Gone", TStyleInfo{3, true}});
  W->ShowStyles(kHeadings, kAllStyles);
  const auto R = Rows(W.Main.get());
  EXPECT_EQ(R[1], (TRow{"Heading 2", false, 7}));
  EXPECT_EQ(R[0], (TRow{"Heading 1", true, 1}));
  // The user's change, copied into the list, is shown by the next rebuild.
  W->LVStyles->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  // Copies the row's new tick into StyleList, which is where the rebuild on the next line takes
  // its state from.
  W->SyncStyleList();
  W->ShowStyles(kHeadings, kAllStyles);
  EXPECT_EQ(Rows(W.Main.get())[0], (TRow{"Heading 1", false, 1}));
  // Entries of styles this document lacks stay for the printing step and the file.
  ASSERT_GE(FindStyle(W->StyleList, "Gone"), 0);
  // Two entries were there at the start and eight headings were added, which makes 10. A match
  // that minded case would have added "Heading 2" as well and given 11.
  EXPECT_EQ(W->StyleList.size(), 10u);  // "heading 2" was found for "Heading 2"
}

TEST(StyleList, SyncCopiesTicksAndLevelsAndSkipsRowsWithoutEntry) {
  TWindow W;
  W->ShowStyles(kHeadings, {});
  // Passing the list as parent appends the row and makes the list its owner, so the test does not
  // delete it.
  auto* Extra = new QTreeWidgetItem(W->LVStyles);
  Extra->setText(0, QStringLiteral("Unlisted"));
  Extra->setText(1, QStringLiteral("4"));
  W->LVStyles->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  W->LVStyles->topLevelItem(2)->setText(1, QStringLiteral("6"));
  W->SyncStyleList();
  // Row 2 and entry 2 are the same style here because StyleList was empty before ShowStyles filled
  // both.
  EXPECT_FALSE(W->StyleList[2].second.Checked);
  EXPECT_EQ(W->StyleList[2].second.Level, 6);
  EXPECT_EQ(FindStyle(W->StyleList, "Unlisted"), -1);
}

// Names show whole, however long; with short names they take the list's free
// width, and "Level" stays in view beside them.
TEST(StyleList, NamesShowWholeAndTakeTheFreeWidth) {
  TWindow W;
  ShowBookmarks(W);
  QTreeWidget* List = W->LVStyles;
  const int Indicator = List->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const QFontMetrics Metrics(List->font());
  const std::string Long = "Complimentary Close With The Signature Block Below It";
  W->CBOtherStyles->setChecked(true);
  W->ShowStyles(kHeadings, {"Default Paragraph Style", Long});
  QApplication::processEvents();
  ASSERT_EQ(List->topLevelItemCount(), 11);
  for (int I = 0; I < List->topLevelItemCount(); ++I) {
    const QString Name = List->topLevelItem(I)->text(0);
    // The tick box shares the column with the name, so its width is added; a column as wide as the
    // text alone would still cut the name off.
    EXPECT_GE(List->columnWidth(0), Metrics.horizontalAdvance(Name) + Indicator)
        << Name.toStdString();
  }
  EXPECT_GE(List->columnWidth(1), Metrics.horizontalAdvance(QStringLiteral("Level")));

  // Short names: no scrolling sideways, the names across the free width.
  W->ShowStyles(kHeadings, {});
  QApplication::processEvents();
  // A sum equal to the viewport's width means both no sideways scrolling and no gap beside
  // "Level". The lambda runs once for each window width.
  auto Check = [List](const char* When) {
    EXPECT_EQ(List->columnWidth(0) + List->columnWidth(1), List->viewport()->width()) << When;
    EXPECT_GE(List->columnWidth(0), 150) << When;
  };
  Check("as shown");
  // The columns follow the new width only after the resize has been handled, hence the events
  // before the second check.
  W->resize(W->width() + 120, W->height());
  QApplication::processEvents();
  Check("in a wider window");
}

// The press lands 10 pixels past the name column, so in the level column. Row 2 is "Heading 3",
// which is why the editor opens with "3".
TEST(LevelEditor, PressInLevelColumnEditsThatRowsLevel) {
  TWindow W;
  ShowBookmarks(W);
  W->ShowStyles(kHeadings, {});
  QTreeWidget* List = W->LVStyles;
  const QRect Row = List->visualItemRect(List->topLevelItem(2));
  const int LevelX = List->columnWidth(0) + 10;
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(LevelX, Row.center().y()));
  ASSERT_TRUE(W->CBLevel->isVisible());
  // The editor covers exactly the pressed cell: left edge and width come from the column, top and
  // height from the row.
  EXPECT_EQ(W->CBLevel->geometry(),
            QRect(List->columnWidth(0), Row.top(), List->columnWidth(1), Row.height()));
  EXPECT_EQ(W->CBLevel->currentText(), QStringLiteral("3"));
  EXPECT_TRUE(W->CBLevel->view()->isVisible());  // dropped down

  // Choose "5" in the opened list.
  PickInOpenList(W->CBLevel, 4);
  // Entry 4, counted from zero, is "5". Picking it writes the row's level text and puts the editor
  // away.
  EXPECT_EQ(List->topLevelItem(2)->text(1), QStringLiteral("5"));
  EXPECT_FALSE(W->CBLevel->isVisible());
  // A stored choice: the close asks about it.
  EXPECT_TRUE(W->Modified);
}

TEST(LevelEditor, PressElsewhereHidesItAndBelowTheRowsDoesNothing) {
  TWindow W;
  ShowBookmarks(W);
  W->ShowStyles({"Heading 1", "Heading 2"}, {});
  QTreeWidget* List = W->LVStyles;
  const int LevelX = List->columnWidth(0) + 10;
  const QRect First = List->visualItemRect(List->topLevelItem(0));
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(LevelX, First.center().y()));
  ASSERT_TRUE(W->CBLevel->isVisible());
  // Closes the dropped list only; whether the editor itself goes is checked after the next press.
  W->CBLevel->hidePopup();
  // The same row as before, but x = 20 is in the name column.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(20, First.center().y()));
  EXPECT_FALSE(W->CBLevel->isVisible());

  const QRect Last = List->visualItemRect(List->topLevelItem(1));
  // The x is still that of the level column, so only the height, 30 pixels under the last row,
  // makes this press miss.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(LevelX, Last.bottom() + 30));
  EXPECT_FALSE(W->CBLevel->isVisible());

  // A redraw of the list (here: its rows change) hides the editor.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(LevelX, First.center().y()));
  ASSERT_TRUE(W->CBLevel->isVisible());
  W->CBLevel->hidePopup();
  W->ShowStyles({"Heading 1"}, {});
  EXPECT_FALSE(W->CBLevel->isVisible());
}

// The order can be chosen for 4 and 9 slides. With 3 both buttons are disabled and the vertical
// one is set.
TEST(PrintingPage, SlidesPerPageGovernsTheOrderButtons) {
  TWindow W;
  W->PageControl->setCurrentWidget(W->TSPrinting);
  QApplication::processEvents();
  ChooseText(W->CBSlidesPerPage, QStringLiteral("4"));
  EXPECT_TRUE(W->RBPPHorizontal->isEnabled());
  EXPECT_TRUE(W->RBPPVertical->isEnabled());
  // Horizontal is chosen first so that the forced change to vertical at 3 slides can be seen.
  Click(W->RBPPHorizontal);
  ChooseText(W->CBSlidesPerPage, QStringLiteral("3"));
  EXPECT_TRUE(W->RBPPVertical->isChecked());
  EXPECT_FALSE(W->RBPPHorizontal->isEnabled());
  EXPECT_FALSE(W->RBPPVertical->isEnabled());
  ChooseText(W->CBSlidesPerPage, QStringLiteral("9"));
  EXPECT_TRUE(W->RBPPVertical->isEnabled());
  EXPECT_FALSE(W->Modified);
}

// Typing in either range field selects the pages button, and the pages field is enabled just while
// that button is chosen.
TEST(PrintingPage, FromAndToChooseTheRangeAndPagesFieldFollowsIt) {
  TWindow W;
  W->PageControl->setCurrentWidget(W->TSPrinting);
  QApplication::processEvents();
  EXPECT_FALSE(W->EditPages->isEnabled());
  TypeValue(W->EditTo, 4);
  EXPECT_TRUE(W->RBPages->isChecked());
  EXPECT_TRUE(W->EditPages->isEnabled());
  // Back to "all" first, so that the From field has to switch the button by itself.
  Click(W->RBAll);
  EXPECT_FALSE(W->EditPages->isEnabled());
  TypeValue(W->EditFrom, 2);
  EXPECT_TRUE(W->RBPages->isChecked());
  Click(W->RBSelection);
  EXPECT_FALSE(W->EditPages->isEnabled());
  Click(W->RBPages);
  EXPECT_TRUE(W->EditPages->isEnabled());
}

TEST(PrintingPage, HandoutsFollowPrintWhatOnlyInPowerPointMode) {
  TWindow W;
  W->PageControl->setCurrentWidget(W->TSPrinting);
  QApplication::processEvents();
  W->CBPrintWhat->addItems({"Slides", "Handouts", "Notes Pages", "Outline View"});
  W->CBPrintWhat->setCurrentIndex(0);
  W->GBHandouts->setEnabled(false);

  // In this mode the choice must leave the group box as it was, which is disabled.
  W->DocumentMode = TDocumentMode::dmWord;
  ChooseText(W->CBPrintWhat, QStringLiteral("Handouts"));
  EXPECT_FALSE(W->GBHandouts->isEnabled());

  W->DocumentMode = TDocumentMode::dmPowerPoint;
  // The box still stands at "Handouts" from the Word case, so going to "Slides" first makes the
  // next choice a real change.
  ChooseText(W->CBPrintWhat, QStringLiteral("Slides"));
  EXPECT_FALSE(W->GBHandouts->isEnabled());
  ChooseText(W->CBPrintWhat, QStringLiteral("Handouts"));
  EXPECT_TRUE(W->GBHandouts->isEnabled());
  ChooseText(W->CBPrintWhat, QStringLiteral("Notes Pages"));
  EXPECT_FALSE(W->GBHandouts->isEnabled());
}

}  // namespace
}  // namespace pq::test
