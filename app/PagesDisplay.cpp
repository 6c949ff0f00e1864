// The "Display PDF" page: link appearance and the view the PDF opens with.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

// Fills two group boxes and adds the tab to PageControl, which must exist already. Radio buttons
// exclude each other by parent widget, so the rectangle choice in GBLinks, the line style in
// GBLineStyle and the opening view in GBOpenView are independent of each other.
void TFMain::CreateDisplayPage() {
  TSDisplay = new QWidget;
  TSDisplay->setObjectName(QStringLiteral("TSDisplay"));
  auto* Page = NewColumn(TSDisplay);

  GBLinks = NewGroup("GBLinks", QStringLiteral("Links appearance"));
  auto* Links = NewGrid(GBLinks);
  RBNoRect = NewRadio("RBNoRect", QStringLiteral("Invisible rectangle"), true);
  RBThinRect = NewRadio("RBThinRect", QStringLiteral("Thin rectangle"));
  RBThickRect = NewRadio("RBThickRect", QStringLiteral("Thick rectangle"));
  auto* Rects = NewColumn();
  // This column is nested in the grid, which has its own margins; keeping NewColumn's 6 pixels
  // would indent the buttons twice.
  Rects->setContentsMargins(0, 0, 0, 0);
  Rects->addWidget(RBNoRect);
  Rects->addWidget(RBThinRect);
  Rects->addWidget(RBThickRect);
  Rects->addStretch(1);
  Links->addLayout(Rects, 0, 0);

  GBLineStyle = NewGroup("GBLineStyle", QStringLiteral("Line style"));
  auto* LineStyle = NewColumn(GBLineStyle);
  RBSolid = NewRadio("RBSolid", QStringLiteral("Solid"), true);
  RBDashed = NewRadio("RBDashed", QStringLiteral("Dashed"));
  LineStyle->addWidget(RBSolid);
  LineStyle->addWidget(RBDashed);

  // Created before its caption because the caption takes it as buddy. The entries are identified
  // by position, with 0 for Black.
  CBLineColor = NewList("CBLineColor",
                        {QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Cyan"),
                         QStringLiteral("Green"), QStringLiteral("Magenta"),
                         QStringLiteral("Red"), QStringLiteral("Yellow"),
                         QStringLiteral("White")},
                        0);
  LineStyle->addLayout(RowOf({NewLabel(QStringLiteral("Color:"), CBLineColor), CBLineColor, nullptr}));
  Links->addWidget(GBLineStyle, 0, 1);
  // The line style box takes the spare width, while the rectangle buttons keep their natural
  // width.
  Links->setColumnStretch(1, 1);
  Page->addWidget(GBLinks);

  GBOpenView = NewGroup("GBOpenView", QStringLiteral("When PDF file opens then display:"));
  auto* View = NewGrid(GBOpenView);
  RBPage = NewRadio("RBPage", QStringLiteral("Page only"));
  RBBookmarks = NewRadio("RBBookmarks", QStringLiteral("Bookmarks and page"), true);
  RBFullScreen = NewRadio("RBFullScreen", QStringLiteral("Full screen"));
  View->addWidget(RBPage, 0, 0);
  View->addWidget(RBBookmarks, 1, 0);
  View->addWidget(RBFullScreen, 2, 0);
  // Page numbers count from 1, so zero can't be entered.
  EditDisplayPage = NewSpin("EditDisplayPage", 1, 16777215, 1);
  // Positions 0 to 9 are the percentages, 10 to 12 the fit modes and 13 is "Default", the starting
  // choice. Inserting an entry shifts the meaning of the indexes after it.
  CBMagnification = NewList(
      "CBMagnification",
      {QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100"),
       QStringLiteral("125"), QStringLiteral("150"), QStringLiteral("200"),
       QStringLiteral("400"), QStringLiteral("800"), QStringLiteral("1600"),
       QStringLiteral("Fit in window"), QStringLiteral("Fit width"),
       QStringLiteral("Fit visible"), QStringLiteral("Default")},
      13);
  View->addWidget(NewLabel(QStringLiteral("Display page number:"), EditDisplayPage), 0, 1);
  View->addWidget(EditDisplayPage, 0, 2);
  View->addWidget(NewLabel(QStringLiteral("Magnification:"), CBMagnification), 1, 1);
  View->addWidget(CBMagnification, 1, 2);
  // Spare width goes to the radio buttons, which pushes the captions and fields to the right.
  View->setColumnStretch(0, 1);
  Page->addWidget(GBOpenView);
  Page->addStretch(1);

  PageControl->addTab(TSDisplay, QStringLiteral("Display PDF"));
}

}  // namespace pq
