// The "Printing" page: what the Office program prints into the PostScript file.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

// Arranges two halves side by side at the top, page range against copies and print choice, and two
// at the bottom, slide options against handouts. The tab is then added to PageControl, which must
// exist already.
void TFMain::CreatePrintingPage() {
  TSPrinting = new QWidget;
  TSPrinting->setObjectName(QStringLiteral("TSPrinting"));
  auto* Page = NewColumn(TSPrinting);
  // Used as the upper limit where the page sets no bound of its own on page numbers or copies.
  constexpr int kIntMax = std::numeric_limits<int>::max();

  GBPageRange = NewGroup("GBPageRange", QStringLiteral("Page range"));
  auto* Range = NewGrid(GBPageRange);
  // The & marks the shortcut letter, here Alt+A. The four range buttons share GBPageRange as
  // parent, so choosing one clears the others.
  RBAll = NewRadio("RBAll", QStringLiteral("&All"), true);
  RBCurrent = NewRadio("RBCurrent", QStringLiteral("Curr&ent Page"));
  RBSelection = NewRadio("RBSelection", QStringLiteral("Selection"));
  RBPages = NewRadio("RBPages", QStringLiteral("Pages:"));
  EditPages = NewEdit("EditPages");
  // Starts disabled to match the initial choice of "All"; the field belongs to "Pages:".
  EditPages->setEnabled(false);
  EditFrom = NewSpin("EditFrom", 1, kIntMax, 1);
  EditTo = NewSpin("EditTo", 1, kIntMax, 1);
  // The spin boxes are created first because each caption takes its own as buddy.
  LblFrom = NewLabel(QStringLiteral("From:"), EditFrom, "LblFrom");
  LblTo = NewLabel(QStringLiteral("To"), EditTo, "LblTo");
  Range->addWidget(RBAll, 0, 0, 1, 2);
  Range->addWidget(RBCurrent, 1, 0, 1, 2);
  Range->addWidget(RBSelection, 2, 0, 1, 2);
  Range->addWidget(RBPages, 3, 0);
  Range->addWidget(EditPages, 3, 1);
  // The row spans both columns, so its width doesn't force the "Pages:" caption column wider.
  Range->addLayout(RowOf({LblFrom, EditFrom, LblTo, EditTo, nullptr}), 4, 0, 1, 2);
  Range->setColumnStretch(1, 1);

  GBCopies = NewGroup("GBCopies", QStringLiteral("Copies"));
  auto* Copies = NewGrid(GBCopies);
  EditCopies = NewSpin("EditCopies", 1, kIntMax, 1);
  CBCollate = NewCheck("CBCollate", QStringLiteral("Colla&te"), true);
  // The shortcut Alt+C moves the focus to EditCopies through the buddy link.
  Copies->addWidget(NewLabel(QStringLiteral("Number of &copies:"), EditCopies), 0, 0);
  Copies->addWidget(EditCopies, 0, 1);
  Copies->addWidget(CBCollate, 1, 0, 1, 2);
  // Row 2 is empty and takes the spare height, which keeps the controls at the top of the group.
  Copies->setRowStretch(2, 1);

  // Starts empty with no choice; the entries are supplied elsewhere.
  CBPrintWhat = NewList("CBPrintWhat", {}, -1);
  CBPrintWhat->setMinimumContentsLength(14);
  // The width follows the 14-character minimum instead of the entries, so filling the list later
  // doesn't shift the layout.
  CBPrintWhat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  LblPrintWhat = NewLabel(QStringLiteral("Print &what:"), CBPrintWhat, "LblPrintWhat");
  CBPrint = NewList("CBPrint",
                    {QStringLiteral("All pages in range"), QStringLiteral("Odd pages"),
                     QStringLiteral("Even pages")},
                    0);
  auto* What = NewGrid();
  What->addWidget(LblPrintWhat, 0, 0);
  What->addWidget(CBPrintWhat, 0, 1);
  What->addWidget(NewLabel(QStringLiteral("P&rint:"), CBPrint), 1, 0);
  What->addWidget(CBPrint, 1, 1);
  What->setColumnStretch(1, 1);

  auto* Right = NewColumn();
  Right->setContentsMargins(0, 0, 0, 0);
  Right->addWidget(GBCopies);
  Right->addLayout(What);
  Right->addStretch(1);

  auto* Top = NewRow();
  // Equal factors share the width evenly between the two halves; the Bottom row uses the same
  // split.
  Top->addWidget(GBPageRange, 1);
  Top->addLayout(Right, 1);
  Page->addLayout(Top);

  CBPPGrayscale = NewCheck("CBPPGrayscale", QStringLiteral("Grayscale"));
  CBPPPureblackandwhite = NewCheck("CBPPPureblackandwhite", QStringLiteral("Pure black and white"));
  CBPPIncAnimations = NewCheck("CBPPIncAnimations", QStringLiteral("Include animations"));
  CBPPScaleToFit = NewCheck("CBPPScaleToFit", QStringLiteral("Scale to fit paper"));
  CBPPFrameSlides = NewCheck("CBPPFrameSlides", QStringLiteral("Frame slides"));
  CBPPPrintHidden = NewCheck("CBPPPrintHidden", QStringLiteral("Print hidden slides"));
  // "Include animations" belongs to the page but is never shown.
  CBPPIncAnimations->setParent(TSPrinting);
  // It is left out of the Slides grid, so it needs its own parent and an explicit hide to stay out
  // of sight.
  CBPPIncAnimations->hide();
  auto* Slides = NewGrid();
  Slides->addWidget(CBPPGrayscale, 0, 0);
  Slides->addWidget(CBPPPureblackandwhite, 1, 0);
  Slides->addWidget(CBPPScaleToFit, 2, 0);
  Slides->addWidget(CBPPFrameSlides, 3, 0);
  Slides->addWidget(CBPPPrintHidden, 4, 0);
  Slides->setRowStretch(5, 1);

  GBHandouts = NewGroup("GBHandouts", QStringLiteral("Handouts"));
  auto* Handouts = NewGrid(GBHandouts);
  // The index isn't the slide count: index 0 means 2 slides, while index 3 means 6 and index 4
  // means 9, because 5, 7 and 8 are not offered.
  CBSlidesPerPage = NewList("CBSlidesPerPage",
                            {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("6"), QStringLiteral("9")},
                            0);
  RBPPHorizontal = NewRadio("RBPPHorizontal", QStringLiteral("Horizontal"));
  RBPPVertical = NewRadio("RBPPVertical", QStringLiteral("Vertical"), true);
  Handouts->addWidget(NewLabel(QStringLiteral("Slides per page:"), CBSlidesPerPage), 0, 0);
  Handouts->addWidget(CBSlidesPerPage, 0, 1);
  Handouts->addWidget(NewLabel(QStringLiteral("Order:")), 1, 0);
  Handouts->addWidget(RBPPHorizontal, 1, 1);
  Handouts->addWidget(RBPPVertical, 2, 1);
  Handouts->setColumnStretch(2, 1);
  Handouts->setRowStretch(3, 1);
  // Both order buttons start disabled, matching the initial 2 slides per page. "Vertical" keeps
  // its check mark while disabled.
  RBPPHorizontal->setEnabled(false);
  RBPPVertical->setEnabled(false);

  auto* Bottom = NewRow();
  Bottom->addLayout(Slides, 1);
  Bottom->addWidget(GBHandouts, 1);
  Page->addLayout(Bottom);
  Page->addStretch(1);

  PageControl->addTab(TSPrinting, QStringLiteral("Printing"));
}

}  // namespace pq
