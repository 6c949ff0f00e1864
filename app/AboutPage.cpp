// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/AboutPage.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "Product.h"

namespace pq {

using namespace ui;

void BuildAboutPage(TFMain& F) {
  F.TSAbout = new QWidget;
  F.TSAbout->setObjectName(QStringLiteral("TSAbout"));
  auto* Page = NewColumn(F.TSAbout);

  const QColor DarkBlue(0, 0, 160);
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
  F.LblProduct = NewLabel(QString::fromUtf8(kProductName), nullptr, "LblProduct");
  StyleAbout(F.LblProduct, 32);
  F.LblVersion = NewLabel(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion), nullptr,
                          "LblVersion");
  StyleAbout(F.LblVersion, 13);

  Page->addStretch(2);
  Page->addWidget(F.LblProduct);
  Page->addSpacing(6);
  Page->addWidget(F.LblVersion);
  Page->addStretch(3);

  F.PageControl->addTab(F.TSAbout, QStringLiteral("About"));
}

}  // namespace pq
