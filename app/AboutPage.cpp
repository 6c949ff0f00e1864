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

  // Dark blue on a light window; on a dark one (a dark desktop theme) it could
  // not be read, and a light blue takes its place.
  const bool DarkWindow = F.TSAbout->palette().color(QPalette::Window).lightness() < 128;
  const QColor Blue = DarkWindow ? QColor(150, 170, 255) : QColor(0, 0, 160);
  auto StyleAbout = [&](QLabel* Label, int PixelSize) {
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(PixelSize);
    Font.setBold(true);
    Label->setFont(Font);
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, Blue);
    Label->setPalette(Palette);
    Label->setAutoFillBackground(false);
    Label->setAlignment(Qt::AlignCenter);
  };
  F.LblProduct = NewLabel(QString::fromUtf8(kProductName), nullptr, "LblProduct");
  StyleAbout(F.LblProduct, 32);
  F.LblVersion = NewLabel(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion), nullptr,
                          "LblVersion");
  StyleAbout(F.LblVersion, 13);

  F.LblLicense = NewLabel(QStringLiteral("Free software under the GNU Affero General Public "
                                         "License,\nversion 3 or later (") +
                              QString::fromUtf8(kProductLicense) + QStringLiteral(")."),
                          nullptr, "LblLicense");
  F.LblLicense->setAlignment(Qt::AlignCenter);
  F.LblLicense->setWordWrap(true);

  Page->addStretch(2);
  Page->addWidget(F.LblProduct);
  Page->addSpacing(6);
  Page->addWidget(F.LblVersion);
  Page->addSpacing(12);
  Page->addWidget(F.LblLicense);
  Page->addStretch(3);

  F.PageControl->addTab(F.TSAbout, QStringLiteral("About"));
}

}  // namespace pq
