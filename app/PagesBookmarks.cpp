// The "Bookmarks" page: which Word styles become bookmarks, and at which level.
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

// Builds the tab from top to bottom and adds it to PageControl, which must exist by then. The
// style list starts without rows.
void TFMain::CreateBookmarksPage() {
  TSBookmarks = new QWidget;
  TSBookmarks->setObjectName(QStringLiteral("TSBookmarks"));
  auto* Page = NewColumn(TSBookmarks);

  GBInclude = NewGroup("GBInclude", QStringLiteral("Include"));
  CBBuiltInHeadings = NewCheck("CBBuiltInHeadings", QStringLiteral("Built in headings"), true);
  CBOtherStyles = NewCheck("CBOtherStyles", QStringLiteral("Other styles"));
  auto* Include = NewRow(GBInclude);
  Include->addWidget(CBBuiltInHeadings);
  Include->addSpacing(16);
  Include->addWidget(CBOtherStyles);
  Include->addStretch(1);
  Page->addWidget(GBInclude);

  LVStyles = new QTreeWidget;
  LVStyles->setObjectName(QStringLiteral("LVStyles"));
  LVStyles->setColumnCount(2);
  LVStyles->setHeaderLabels({QStringLiteral("Include style"), QStringLiteral("Level")});
  LVStyles->setRootIsDecorated(false);
  LVStyles->setItemsExpandable(false);
  LVStyles->setUniformRowHeights(true);
  LVStyles->setSelectionMode(QAbstractItemView::SingleSelection);
  // The cells themselves can't be edited; a level is picked through CBLevel instead.
  LVStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVStyles->setAllColumnsShowFocus(true);
  LVStyles->header()->setStretchLastSection(true);
  LVStyles->header()->setSectionsMovable(false);
  LVStyles->setColumnWidth(0, 150);
  // The stretch factor of 1 gives the list the page's spare height.
  Page->addWidget(LVStyles, 1);

  // The level editor lives over the list's cells and is shown only while a level
  // is being chosen.
  CBLevel = NewList("CBLevel",
                    {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                     QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
                    -1);
  // As a child of the viewport, the editor uses the same coordinates as the cells' visual
  // rectangles and is clipped to the list. The entry at index i stands for level i + 1, so index 2
  // is level 3, and -1 means none chosen.
  CBLevel->setParent(LVStyles->viewport());
  CBLevel->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  // Ten exceeds the nine levels, so the drop-down opens without scrolling.
  CBLevel->setMaxVisibleItems(10);
  // An explicit hide keeps the editor from appearing together with its parent.
  CBLevel->hide();

  PageControl->addTab(TSBookmarks, QStringLiteral("Bookmarks"));
}

}  // namespace pq
