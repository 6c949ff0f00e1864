// The "Options" and "About" pages.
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
  // A new pixmap has undefined contents, so it must be cleared before drawing; the corners outside
  // the rounded shape stay transparent.
  Pixmap.fill(Qt::transparent);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(120, 20, 20), 1));
  P.setBrush(QColor(200, 30, 30));
  // The half-pixel offset centres the one-pixel pen on whole pixels. The outline runs from 1.5 to
  // 15.5 and covers pixels 1 to 15, leaving a clear border of one pixel on each side of the 17.
  P.drawRoundedRect(QRectF(1.5, 1.5, 14, 14), 2, 2);
  QFont Font = P.font();
  Font.setBold(true);
  // A pixel size keeps the text inside the fixed picture whatever the screen's resolution.
  Font.setPixelSize(8);
  P.setFont(Font);
  P.setPen(Qt::white);
  P.drawText(QRectF(1.5, 1.5, 14, 14), Qt::AlignCenter, QStringLiteral("PDF"));
  return Pixmap;
}

}  // namespace

void TFMain::CreateOptionsPage() {
  TSOptions = new QWidget;
  TSOptions->setObjectName(QStringLiteral("TSOptions"));
  auto* Page = NewColumn(TSOptions);

  GBSystemFolder = NewGroup("GBSystemFolder", QString());
  auto* Folder = NewGrid(GBSystemFolder);
  EditConverterPath = NewEdit("EditConverterPath");
  BrowseBtn = NewBrowseButton("BrowseBtn");
  FindBtn = NewButton("FindBtn", QStringLiteral("Find"));
  // The caption spans the three columns used below it by the path field and its two buttons.
  Folder->addWidget(NewLabel(QStringLiteral("System Folder:"), EditConverterPath), 0, 0, 1, 3);
  Folder->addWidget(EditConverterPath, 1, 0);
  Folder->addWidget(BrowseBtn, 1, 1);
  Folder->addWidget(FindBtn, 1, 2);
  Folder->setColumnStretch(0, 1);
  Page->addWidget(GBSystemFolder);

  CBExecute = NewCheck("CBExecute", QStringLiteral("Execute pdf-viewer upon completion"), true);
  CBDeletePS = NewCheck("CBDeletePS", QStringLiteral("Delete Postscript file upon completion"), true);
  Page->addSpacing(4);
  Page->addWidget(CBExecute);
  Page->addWidget(CBDeletePS);
  Page->addStretch(1);

  // The parent is given here because the label joins no layout. It holds the picture and stays
  // hidden.
  BtnImage = new QLabel(TSOptions);
  BtnImage->setObjectName(QStringLiteral("BtnImage"));
  BtnImage->setPixmap(ButtonPicture());
  BtnImage->setFixedSize(17, 17);
  BtnImage->hide();

  PageControl->addTab(TSOptions, QStringLiteral("Options"));
}

void TFMain::CreateAboutPage() {
  TSAbout = new QWidget;
  TSAbout->setObjectName(QStringLiteral("TSAbout"));
  auto* Page = NewColumn(TSAbout);

  const QColor DarkBlue(0, 0, 160);
  // Each label's own palette is copied and just its text colour replaced. The lambda captures
  // locals by reference, so it must not outlive this method.
  auto StyleAbout = [&](QLabel* Label, int PixelSize) {
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(PixelSize);
    Font.setBold(true);
    Label->setFont(Font);
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, DarkBlue);
    Label->setPalette(Palette);
    Label->setAutoFillBackground(false);
    Label->setAlignment(Qt::AlignCenter);
  };
  LblProduct = NewLabel(QString::fromUtf8(kProductName), nullptr, "LblProduct");
  StyleAbout(LblProduct, 32);
  LblVersion = NewLabel(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion), nullptr, "LblVersion");
  StyleAbout(LblVersion, 13);

  // Spare height is split 2 to 3, which places the text slightly above the middle: of 500 spare
  // pixels, 200 go above and 300 below.
  Page->addStretch(2);
  Page->addWidget(LblProduct);
  Page->addSpacing(6);
  Page->addWidget(LblVersion);
  Page->addStretch(3);

  PageControl->addTab(TSAbout, QStringLiteral("About"));
}

}  // namespace pq
