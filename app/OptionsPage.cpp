#include "app/OptionsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "Product.h"

namespace pq {

using namespace ui;

namespace {

// The 17 by 17 picture the installation puts on the Office toolbar buttons.
QPixmap ButtonPicture() {
  QPixmap Pixmap(17, 17);
  Pixmap.fill(Qt::transparent);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(120, 20, 20), 1));
  P.setBrush(QColor(200, 30, 30));
  P.drawRoundedRect(QRectF(1.5, 1.5, 14, 14), 2, 2);
  QFont Font = P.font();
  Font.setBold(true);
  Font.setPixelSize(8);
  P.setFont(Font);
  P.setPen(Qt::white);
  P.drawText(QRectF(1.5, 1.5, 14, 14), Qt::AlignCenter, QStringLiteral("PDF"));
  return Pixmap;
}

}  // namespace

void BuildOptionsPage(TFMain& F) {
  F.TSOptions = new QWidget;
  F.TSOptions->setObjectName(QStringLiteral("TSOptions"));
  auto* Page = NewColumn(F.TSOptions);

  F.GBSystemFolder = NewGroup("GBSystemFolder", QString());
  auto* Folder = NewGrid(F.GBSystemFolder);
  F.EditConverterPath = NewEdit("EditConverterPath");
  F.BrowseBtn = NewBrowseButton("BrowseBtn");
  F.FindBtn = NewButton("FindBtn", QStringLiteral("Find"));
  Folder->addWidget(NewLabel(QStringLiteral("System Folder:"), F.EditConverterPath), 0, 0, 1, 3);
  Folder->addWidget(F.EditConverterPath, 1, 0);
  Folder->addWidget(F.BrowseBtn, 1, 1);
  Folder->addWidget(F.FindBtn, 1, 2);
  Folder->setColumnStretch(0, 1);
  Page->addWidget(F.GBSystemFolder);

  F.CBExecute = NewCheck("CBExecute", QStringLiteral("Execute pdf-viewer upon completion"), true);
  F.CBDeletePS =
      NewCheck("CBDeletePS", QStringLiteral("Delete Postscript file upon completion"), true);
  Page->addSpacing(4);
  Page->addWidget(F.CBExecute);
  Page->addWidget(F.CBDeletePS);
  Page->addStretch(1);

  F.BtnImage = new QLabel(F.TSOptions);
  F.BtnImage->setObjectName(QStringLiteral("BtnImage"));
  F.BtnImage->setPixmap(ButtonPicture());
  F.BtnImage->setFixedSize(17, 17);
  F.BtnImage->hide();

  F.PageControl->addTab(F.TSOptions, QStringLiteral("Options"));
}

}  // namespace pq
