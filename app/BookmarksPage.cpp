// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/BookmarksPage.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

void BuildBookmarksPage(TFMain& F) {
  F.TSBookmarks = new QWidget;
  F.TSBookmarks->setObjectName(QStringLiteral("TSBookmarks"));
  auto* Page = NewColumn(F.TSBookmarks);

  F.GBInclude = NewGroup("GBInclude", QStringLiteral("Include"));
  F.CBBuiltInHeadings = NewCheck("CBBuiltInHeadings", QStringLiteral("Built in headings"), true);
  F.CBOtherStyles = NewCheck("CBOtherStyles", QStringLiteral("Other styles"));
  auto* Include = NewRow(F.GBInclude);
  Include->addWidget(F.CBBuiltInHeadings);
  Include->addSpacing(16);
  Include->addWidget(F.CBOtherStyles);
  Include->addStretch(1);
  Page->addWidget(F.GBInclude);

  F.LVStyles = new QTreeWidget;
  F.LVStyles->setObjectName(QStringLiteral("LVStyles"));
  F.LVStyles->setColumnCount(2);
  F.LVStyles->setHeaderLabels({QStringLiteral("Include style"), QStringLiteral("Level")});
  F.LVStyles->setRootIsDecorated(false);
  F.LVStyles->setItemsExpandable(false);
  F.LVStyles->setUniformRowHeights(true);
  F.LVStyles->setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt's own cell editing is off because CBLevel takes that part.
  F.LVStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  F.LVStyles->setAllColumnsShowFocus(true);
  // The style list fits the columns to the names and the free width
  // (TStyleListEditor::FitColumns); 150 pixels is the names' least width.
  F.LVStyles->header()->setStretchLastSection(false);
  F.LVStyles->header()->setSectionsMovable(false);
  F.LVStyles->setColumnWidth(0, 150);
  Page->addWidget(F.LVStyles, 1);

  // The level editor lives over the list's cells and is shown only while a level
  // is being chosen.
  F.CBLevel = NewList("CBLevel",
                      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                       QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
                      -1);
  // As a child of the viewport, not of the tree, the combo box shares the coordinates that
  // visualItemRect gives, so a cell's rectangle can be used for it unchanged.
  F.CBLevel->setParent(F.LVStyles->viewport());
  F.CBLevel->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  // Ten is more than the nine levels, so the drop-down needs no scrolling.
  F.CBLevel->setMaxVisibleItems(10);
  F.CBLevel->hide();

  F.PageControl->addTab(F.TSBookmarks, QStringLiteral("Bookmarks"));
}

}  // namespace pq
