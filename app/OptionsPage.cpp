// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/OptionsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "install/ButtonFace.h"
#include "Product.h"

namespace pq {

using namespace ui;

namespace {

// The 17 by 17 picture the installation puts on the Office toolbar buttons.
QPixmap ButtonPicture() {
  // The local string must hold the PNG bytes until loadFromData returns; the pixmap then has its
  // own decoded picture. If decoding fails the pixmap stays null and a label given it shows
  // nothing.
  const std::string png = ButtonFacePng();
  QPixmap Pixmap;
  Pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()),
                      "PNG");
  return Pixmap;
}

}  // namespace

// Stores the controls in the window's fields so that other code can reach them. They are made
// without a parent and get one when they enter a layout that sits on TSOptions or on the group
// box. PageControl must exist before the call.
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
  // The path field takes the spare width; the two buttons keep their natural size.
  Folder->setColumnStretch(0, 1);
  Page->addWidget(F.GBSystemFolder);

  F.CBExecute = NewCheck("CBExecute", QStringLiteral("Execute pdf-viewer upon completion"), true);
  F.CBDeletePS =
      NewCheck("CBDeletePS", QStringLiteral("Delete Postscript file upon completion"), true);
  Page->addSpacing(4);
  Page->addWidget(F.CBExecute);
  Page->addWidget(F.CBDeletePS);

  // The printer's PDFs: a key of the settings file the backend reads.
  F.EditPrintFolder = NewEdit("EditPrintFolder");
  // Shown only while the field is empty; text() still returns an empty string then, not "~/PDF".
  F.EditPrintFolder->setPlaceholderText(QStringLiteral("~/PDF"));
  Page->addSpacing(4);
  Page->addWidget(
      NewLabel(QStringLiteral("PDFs printed to \"Pelquin Writer\" go to:"), F.EditPrintFolder));
  Page->addWidget(F.EditPrintFolder);
  Page->addStretch(1);

  // This label enters no layout, so TSOptions is passed as parent to own it. Without hide() it
  // would appear with the page, on top of the other controls.
  F.BtnImage = new QLabel(F.TSOptions);
  F.BtnImage->setObjectName(QStringLiteral("BtnImage"));
  F.BtnImage->setPixmap(ButtonPicture());
  F.BtnImage->setFixedSize(17, 17);
  F.BtnImage->hide();

  F.PageControl->addTab(F.TSOptions, QStringLiteral("Options"));
}

}  // namespace pq
