// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/DocumentPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "Product.h"

namespace pq {

using namespace ui;

// Builds the window's first tab from top to bottom: printer list, input and PDF name rows, preset
// with the convert button, then four check boxes in a grid. Each control that other parts need is
// stored in a public member of the window, so this must run before anything reads or connects
// those members. Nothing is connected here; TFMain::ConnectCommands wires the buttons and file
// fields later.
void BuildDocumentPage(TFMain& F) {
  F.TSDocument = new QWidget;
  F.TSDocument->setObjectName(QStringLiteral("TSDocument"));
  auto* Page = NewColumn(F.TSDocument);

  F.CBPrinters = NewList("CBPrinters", {}, -1);
  // Sizes the list for about 20 characters instead of its longest entry, so a long printer name
  // cannot widen the page and with it the window's minimum size.
  F.CBPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  F.CBPrinters->setMinimumContentsLength(20);
  Page->addWidget(NewLabel(QStringLiteral("Postscript printer:"), F.CBPrinters));
  Page->addWidget(F.CBPrinters);

  F.EditFileToConvert = NewEdit("EditFileToConvert");
  F.BrowseWordBtn = NewBrowseButton("BrowseWordBtn");
  F.LblFileToConvert = NewLabel(QStringLiteral("PostScript file to convert:"), F.EditFileToConvert,
                                "LblFileToConvert");
  Page->addSpacing(2);
  Page->addWidget(F.LblFileToConvert);
  Page->addLayout(RowOf({F.EditFileToConvert, F.BrowseWordBtn}));

  F.EditPDFFile = NewEdit("EditPDFFile");
  F.BrowsePDFBtn = NewBrowseButton("BrowsePDFBtn");
  Page->addSpacing(2);
  Page->addWidget(NewLabel(QStringLiteral("Name of resulting PDF file:"), F.EditPDFFile));
  Page->addLayout(RowOf({F.EditPDFFile, F.BrowsePDFBtn}));

  // The start index 1 selects "All-round"; index 0 is "Custom".
  F.CBConfiguration =
      NewList("CBConfiguration",
              {QStringLiteral("Custom"), QStringLiteral("All-round"), QStringLiteral("Screen"),
               QStringLiteral("Printer"), QStringLiteral("Press")},
              1);
  F.ConvertBtn = NewButton("ConvertBtn", QStringLiteral("Create PDF"));
  F.ConvertBtn->setDefault(true);
  // With this flag Enter presses the button while it has the focus. A QMainWindow, unlike a
  // QDialog, gives a default button no Enter from other fields, so ConnectCommands wires the two
  // file fields itself.
  F.ConvertBtn->setAutoDefault(true);
  F.ConvertBtn->setMinimumWidth(110);
  Page->addSpacing(2);
  Page->addWidget(NewLabel(QStringLiteral("Optimize PDF for:"), F.CBConfiguration));
  Page->addLayout(RowOf({F.CBConfiguration, nullptr, F.ConvertBtn}));

  F.CBLinks = NewCheck("CBLinks", QStringLiteral("Process hyperlinks"), true);
  F.CBIncDocInfo = NewCheck("CBIncDocInfo", QStringLiteral("Include document info"), true);
  F.CBBookmarks = NewCheck("CBBookmarks", QStringLiteral("Create bookmarks from headings"), true);
  F.CheckBox1 = NewCheck(
      "CheckBox1",
      QStringLiteral("Close ") + QString::fromUtf8(kProductName) + QStringLiteral(" when done"),
      true);
  auto* Options = NewGrid();
  Options->addWidget(F.CBLinks, 0, 0);
  Options->addWidget(F.CBIncDocInfo, 1, 0);
  Options->addWidget(F.CBBookmarks, 0, 1);
  Options->addWidget(F.CheckBox1, 1, 1);
  Page->addSpacing(6);
  Page->addLayout(Options);
  Page->addStretch(1);

  // Ghostscript's messages are collected here and never shown.
  F.MemoMessages = new QPlainTextEdit(F.TSDocument);
  F.MemoMessages->setObjectName(QStringLiteral("MemoMessages"));
  F.MemoMessages->setReadOnly(true);
  // The memo is a child of the page but in no layout; unhidden, it would lie over the controls in
  // the page's corner.
  F.MemoMessages->hide();

  F.PageControl->addTab(F.TSDocument, QStringLiteral("Document"));
}

}  // namespace pq
