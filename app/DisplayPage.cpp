// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/DisplayPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

void BuildDisplayPage(TFMain& F) {
  F.TSDisplay = new QWidget;
  F.TSDisplay->setObjectName(QStringLiteral("TSDisplay"));
  auto* Page = NewColumn(F.TSDisplay);

  F.GBLinks = NewGroup("GBLinks", QStringLiteral("Links appearance"));
  auto* Links = NewGrid(F.GBLinks);
  F.RBNoRect = NewRadio("RBNoRect", QStringLiteral("Invisible rectangle"), true);
  F.RBThinRect = NewRadio("RBThinRect", QStringLiteral("Thin rectangle"));
  F.RBThickRect = NewRadio("RBThickRect", QStringLiteral("Thick rectangle"));
  auto* Rects = NewColumn();
  // Nested in the grid, the column adds no margins of its own.
  Rects->setContentsMargins(0, 0, 0, 0);
  Rects->addWidget(F.RBNoRect);
  Rects->addWidget(F.RBThinRect);
  Rects->addWidget(F.RBThickRect);
  Rects->addStretch(1);
  Links->addLayout(Rects, 0, 0);

  // Radio buttons exclude one another within one parent widget, so the separate box lets a line
  // style be chosen without clearing the rectangle choice.
  F.GBLineStyle = NewGroup("GBLineStyle", QStringLiteral("Line style"));
  auto* LineStyle = NewColumn(F.GBLineStyle);
  F.RBSolid = NewRadio("RBSolid", QStringLiteral("Solid"), true);
  F.RBDashed = NewRadio("RBDashed", QStringLiteral("Dashed"));
  LineStyle->addWidget(F.RBSolid);
  LineStyle->addWidget(F.RBDashed);

  F.CBLineColor =
      NewList("CBLineColor",
              {QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Cyan"),
               QStringLiteral("Green"), QStringLiteral("Magenta"), QStringLiteral("Red"),
               QStringLiteral("Yellow"), QStringLiteral("White")},
              0);
  LineStyle->addLayout(
      RowOf({NewLabel(QStringLiteral("Color:"), F.CBLineColor), F.CBLineColor, nullptr}));
  Links->addWidget(F.GBLineStyle, 0, 1);
  Links->setColumnStretch(1, 1);
  Page->addWidget(F.GBLinks);

  F.GBOpenView = NewGroup("GBOpenView", QStringLiteral("When PDF file opens then display:"));
  auto* View = NewGrid(F.GBOpenView);
  F.RBPage = NewRadio("RBPage", QStringLiteral("Page only"));
  F.RBBookmarks = NewRadio("RBBookmarks", QStringLiteral("Bookmarks and page"), true);
  F.RBFullScreen = NewRadio("RBFullScreen", QStringLiteral("Full screen"));
  View->addWidget(F.RBPage, 0, 0);
  View->addWidget(F.RBBookmarks, 1, 0);
  View->addWidget(F.RBFullScreen, 2, 0);
  F.EditDisplayPage = NewSpin("EditDisplayPage", 1, 16777215, 1);
  // The last argument is the place of "Default", counted from 0: ten percentages take 0 to 9, the
  // three fits 10 to 12, and "Default" 13. An entry added before it shifts that number.
  F.CBMagnification = NewList(
      "CBMagnification",
      {QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100"),
       QStringLiteral("125"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("400"),
       QStringLiteral("800"), QStringLiteral("1600"), QStringLiteral("Fit in window"),
       QStringLiteral("Fit width"), QStringLiteral("Fit visible"), QStringLiteral("Default")},
      13);
  View->addWidget(NewLabel(QStringLiteral("Display page number:"), F.EditDisplayPage), 0, 1);
  View->addWidget(F.EditDisplayPage, 0, 2);
  View->addWidget(NewLabel(QStringLiteral("Magnification:"), F.CBMagnification), 1, 1);
  View->addWidget(F.CBMagnification, 1, 2);
  // The radio column takes the spare width, which keeps the labels and their fields together at
  // the right.
  View->setColumnStretch(0, 1);
  Page->addWidget(F.GBOpenView);
  Page->addStretch(1);

  F.PageControl->addTab(F.TSDisplay, QStringLiteral("Display PDF"));
}

}  // namespace pq
