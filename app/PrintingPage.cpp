// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/PrintingPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

// Builds the page that sets what gets printed: page range, copies, slide options and handouts. The
// controls go into the window's fields with their starting values, and no signals are connected
// here. Two rows are put together from nested layouts, range beside copies and slide options
// beside handouts, and the finished page is then added to PageControl, which must already exist.
void BuildPrintingPage(TFMain& F) {
  F.TSPrinting = new QWidget;
  F.TSPrinting->setObjectName(QStringLiteral("TSPrinting"));
  auto* Page = NewColumn(F.TSPrinting);
  // The spin boxes need some upper limit; the largest int means that only the type bounds page
  // numbers and copies.
  constexpr int kIntMax = std::numeric_limits<int>::max();

  F.GBPageRange = NewGroup("GBPageRange", QStringLiteral("Page range"));
  auto* Range = NewGrid(F.GBPageRange);
  // Radio buttons exclude one another among those with the same parent. Once in the layout these
  // four belong to GBPageRange, so choosing one leaves the Order buttons in GBHandouts alone.
  F.RBAll = NewRadio("RBAll", QStringLiteral("&All"), true);
  F.RBCurrent = NewRadio("RBCurrent", QStringLiteral("Curr&ent Page"));
  F.RBSelection = NewRadio("RBSelection", QStringLiteral("Selection"));
  F.RBPages = NewRadio("RBPages", QStringLiteral("Pages:"));
  F.EditPages = NewEdit("EditPages");
  // Matches the starting choice: RBAll is chosen, not RBPages.
  F.EditPages->setEnabled(false);
  F.EditFrom = NewSpin("EditFrom", 1, kIntMax, 1);
  F.EditTo = NewSpin("EditTo", 1, kIntMax, 1);
  F.LblFrom = NewLabel(QStringLiteral("From:"), F.EditFrom, "LblFrom");
  F.LblTo = NewLabel(QStringLiteral("To"), F.EditTo, "LblTo");
  Range->addWidget(F.RBAll, 0, 0, 1, 2);
  Range->addWidget(F.RBCurrent, 1, 0, 1, 2);
  Range->addWidget(F.RBSelection, 2, 0, 1, 2);
  Range->addWidget(F.RBPages, 3, 0);
  Range->addWidget(F.EditPages, 3, 1);
  // The null entry becomes a stretch at the end, which keeps the From and To fields together at
  // the left.
  Range->addLayout(RowOf({F.LblFrom, F.EditFrom, F.LblTo, F.EditTo, nullptr}), 4, 0, 1, 2);
  Range->setColumnStretch(1, 1);

  F.GBCopies = NewGroup("GBCopies", QStringLiteral("Copies"));
  auto* Copies = NewGrid(F.GBCopies);
  F.EditCopies = NewSpin("EditCopies", 1, kIntMax, 1);
  F.CBCollate = NewCheck("CBCollate", QStringLiteral("Colla&te"), true);
  Copies->addWidget(NewLabel(QStringLiteral("Number of &copies:"), F.EditCopies), 0, 0);
  Copies->addWidget(F.EditCopies, 0, 1);
  Copies->addWidget(F.CBCollate, 1, 0, 1, 2);
  // Rows 0 and 1 are filled; the empty row 2 takes spare height so that they stay at the top.
  Copies->setRowStretch(2, 1);

  // Starts with no entries, hence the index of -1.
  F.CBPrintWhat = NewList("CBPrintWhat", {}, -1);
  F.CBPrintWhat->setMinimumContentsLength(14);
  // Replaces the AdjustToContents policy set by NewList, so it has to come after that call. The
  // width now follows the 14 characters asked for above, and filling the list later does not
  // change the layout.
  F.CBPrintWhat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  F.LblPrintWhat = NewLabel(QStringLiteral("Print &what:"), F.CBPrintWhat, "LblPrintWhat");
  F.CBPrint = NewList("CBPrint",
                      {QStringLiteral("All pages in range"), QStringLiteral("Odd pages"),
                       QStringLiteral("Even pages")},
                      0);
  auto* What = NewGrid();
  What->addWidget(F.LblPrintWhat, 0, 0);
  What->addWidget(F.CBPrintWhat, 0, 1);
  What->addWidget(NewLabel(QStringLiteral("P&rint:"), F.CBPrint), 1, 0);
  What->addWidget(F.CBPrint, 1, 1);
  What->setColumnStretch(1, 1);

  auto* Right = NewColumn();
  // NewColumn sets margins even without a parent, unlike NewRow and NewGrid. This column is nested
  // in Top, so they are cleared to line its top up with the page range box.
  Right->setContentsMargins(0, 0, 0, 0);
  Right->addWidget(F.GBCopies);
  Right->addLayout(What);
  Right->addStretch(1);

  auto* Top = NewRow();
  // Equal stretch factors share out the spare width evenly; the bottom row does the same.
  Top->addWidget(F.GBPageRange, 1);
  Top->addLayout(Right, 1);
  Page->addLayout(Top);

  F.CBPPGrayscale = NewCheck("CBPPGrayscale", QStringLiteral("Grayscale"));
  F.CBPPPureblackandwhite =
      NewCheck("CBPPPureblackandwhite", QStringLiteral("Pure black and white"));
  F.CBPPIncAnimations = NewCheck("CBPPIncAnimations", QStringLiteral("Include animations"));
  F.CBPPScaleToFit = NewCheck("CBPPScaleToFit", QStringLiteral("Scale to fit paper"));
  F.CBPPFrameSlides = NewCheck("CBPPFrameSlides", QStringLiteral("Frame slides"));
  F.CBPPPrintHidden = NewCheck("CBPPPrintHidden", QStringLiteral("Print hidden slides"));
  // "Include animations" belongs to the page but is never shown.
  F.CBPPIncAnimations->setParent(F.TSPrinting);
  // The box is in no layout, so without an explicit hide it would appear with the page. Being
  // hidden also makes GiveMnemonics skip it, so it uses up no Alt letter.
  F.CBPPIncAnimations->hide();
  auto* Slides = NewGrid();
  Slides->addWidget(F.CBPPGrayscale, 0, 0);
  Slides->addWidget(F.CBPPPureblackandwhite, 1, 0);
  Slides->addWidget(F.CBPPScaleToFit, 2, 0);
  Slides->addWidget(F.CBPPFrameSlides, 3, 0);
  Slides->addWidget(F.CBPPPrintHidden, 4, 0);
  Slides->setRowStretch(5, 1);

  F.GBHandouts = NewGroup("GBHandouts", QStringLiteral("Handouts"));
  auto* Handouts = NewGrid(F.GBHandouts);
  // The index of an entry is not its number of slides: index 0 stands for 2, index 3 for 6 and
  // index 4 for 9. Code that reads the choice has to go by the text or map the index.
  F.CBSlidesPerPage = NewList("CBSlidesPerPage",
                              {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("6"), QStringLiteral("9")},
                              0);
  F.RBPPHorizontal = NewRadio("RBPPHorizontal", QStringLiteral("Horizontal"));
  F.RBPPVertical = NewRadio("RBPPVertical", QStringLiteral("Vertical"), true);
  Handouts->addWidget(NewLabel(QStringLiteral("Slides per page:"), F.CBSlidesPerPage), 0, 0);
  Handouts->addWidget(F.CBSlidesPerPage, 0, 1);
  // Has no buddy, since it describes two buttons, and so gets no Alt letter from GiveMnemonics.
  Handouts->addWidget(NewLabel(QStringLiteral("Order:")), 1, 0);
  Handouts->addWidget(F.RBPPHorizontal, 1, 1);
  Handouts->addWidget(F.RBPPVertical, 2, 1);
  Handouts->setColumnStretch(2, 1);
  Handouts->setRowStretch(3, 1);
  // Disabled buttons keep their state: Vertical stays chosen while neither can be clicked.
  F.RBPPHorizontal->setEnabled(false);
  F.RBPPVertical->setEnabled(false);

  auto* Bottom = NewRow();
  Bottom->addLayout(Slides, 1);
  Bottom->addWidget(F.GBHandouts, 1);
  Page->addLayout(Bottom);
  Page->addStretch(1);

  // The tab widget takes ownership of the page and, through it, of the controls placed on it.
  F.PageControl->addTab(F.TSPrinting, QStringLiteral("Printing"));
}

}  // namespace pq
