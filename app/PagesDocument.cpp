// The "Document" page: printer, file names, preset, "Create PDF" and the run options.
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

// Lays the controls out in the order they are used and adds the tab to PageControl, which must
// exist already. The file fields start empty.
void TFMain::CreateDocumentPage() {
  TSDocument = new QWidget;
  TSDocument->setObjectName(QStringLiteral("TSDocument"));
  auto* Page = NewColumn(TSDocument);

  // Starts without entries and without a choice; the printers are filled in elsewhere.
  CBPrinters = NewList("CBPrinters", {}, -1);
  // Replaces the policy set by NewList. The width now follows a minimum of 20 characters rather
  // than the longest entry, so a long printer name can't widen the window.
  CBPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBPrinters->setMinimumContentsLength(20);
  Page->addWidget(NewLabel(QStringLiteral("Postscript printer:"), CBPrinters));
  Page->addWidget(CBPrinters);

  EditFileToConvert = NewEdit("EditFileToConvert");
  BrowseWordBtn = NewBrowseButton("BrowseWordBtn");
  LblFileToConvert = NewLabel(QStringLiteral("PostScript file to convert:"), EditFileToConvert,
                              "LblFileToConvert");
  Page->addSpacing(2);
  Page->addWidget(LblFileToConvert);
  Page->addLayout(RowOf({EditFileToConvert, BrowseWordBtn}));

  EditPDFFile = NewEdit("EditPDFFile");
  BrowsePDFBtn = NewBrowseButton("BrowsePDFBtn");
  Page->addSpacing(2);
  Page->addWidget(NewLabel(QStringLiteral("Name of resulting PDF file:"), EditPDFFile));
  Page->addLayout(RowOf({EditPDFFile, BrowsePDFBtn}));

  // Index 1 selects "All-round"; index 0 is "Custom".
  CBConfiguration = NewList("CBConfiguration",
                            {QStringLiteral("Custom"), QStringLiteral("All-round"),
                             QStringLiteral("Screen"), QStringLiteral("Printer"),
                             QStringLiteral("Press")},
                            1);
  ConvertBtn = NewButton("ConvertBtn", QStringLiteral("Create PDF"));
  // As the window's default button, it responds to Enter.
  ConvertBtn->setDefault(true);
  ConvertBtn->setAutoDefault(true);
  ConvertBtn->setMinimumWidth(110);
  Page->addSpacing(2);
  Page->addWidget(NewLabel(QStringLiteral("Optimize PDF for:"), CBConfiguration));
  // The null entry in the middle becomes a stretch, which holds the list at the left and the
  // button at the right.
  Page->addLayout(RowOf({CBConfiguration, nullptr, ConvertBtn}));

  CBLinks = NewCheck("CBLinks", QStringLiteral("Process hyperlinks"), true);
  CBIncDocInfo = NewCheck("CBIncDocInfo", QStringLiteral("Include document info"), true);
  CBBookmarks = NewCheck("CBBookmarks", QStringLiteral("Create bookmarks from headings"), true);
  CheckBox1 = NewCheck("CheckBox1", QStringLiteral("Close ") + QString::fromUtf8(kProductName) + QStringLiteral(" when done"), true);
  // The four boxes fill a two by two grid column by column, so the two on the left are CBLinks and
  // CBIncDocInfo.
  auto* Options = NewGrid();
  Options->addWidget(CBLinks, 0, 0);
  Options->addWidget(CBIncDocInfo, 1, 0);
  Options->addWidget(CBBookmarks, 0, 1);
  Options->addWidget(CheckBox1, 1, 1);
  Page->addSpacing(6);
  Page->addLayout(Options);
  Page->addStretch(1);

  // Ghostscript's messages are collected here and never shown.
  MemoMessages = new QPlainTextEdit(TSDocument);
  MemoMessages->setObjectName(QStringLiteral("MemoMessages"));
  MemoMessages->setReadOnly(true);
  // The box has a parent but no place in a layout. Without the explicit hide it would show up over
  // the page's other controls when the page opens.
  MemoMessages->hide();

  PageControl->addTab(TSDocument, QStringLiteral("Document"));
}

}  // namespace pq
