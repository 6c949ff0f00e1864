// Document modes of the main window: the PostScript mode, choosing the mode for a
// file, the browse buttons and the refresh from the attached Office program.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>

#include "app/FMain.h"

namespace pq {

namespace {

bool SameNameIgnoringCase(const QString& A, const QString& B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string TFMain::PDFNameFor(const std::string& FileName) {
  return std::filesystem::path(FileName).replace_extension(".pdf").string();
}

void TFMain::SetPostScriptMode() {
  DocumentMode = TDocumentMode::dmPostScript;
  EditFileToConvert->clear();
  EditPDFFile->clear();
  LblFileToConvert->setText(QStringLiteral("PostScript file to convert:"));
  PageControl->setTabVisible(PageControl->indexOf(TSDisplay), false);
  PageControl->setTabVisible(PageControl->indexOf(TSBookmarks), false);
  CBBookmarks->setEnabled(false);
  CBLinks->setEnabled(false);
  CBIncDocInfo->setEnabled(false);
  // A disabled tab shows its text in grey.
  PageControl->setTabEnabled(PageControl->indexOf(TSPrinting), false);
  CBDeletePS->setEnabled(false);
  LblFrom->setVisible(false);
  EditFrom->setVisible(false);
  LblTo->setVisible(false);
  EditTo->setVisible(false);
  EditPages->setVisible(true);
}

// The Office programs are reached through application links that arrive with the
// Office modes. Until then no program can be attached, and each mode falls back to
// the PostScript mode without a message, as for an Office program not installed.
bool TFMain::SetWordMode() {
  SetPostScriptMode();
  return false;
}

bool TFMain::SetExcelMode() {
  SetPostScriptMode();
  return false;
}

bool TFMain::SetPowerPointMode() {
  SetPostScriptMode();
  return false;
}

bool TFMain::OpenDocument(const std::string& FileName) {
  DocumentMode = TDocumentMode::dmPostScript;
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::uint8_t kind = 0;
  if (ext == ".doc" || ext == ".dot" || ext == ".rtf" || ext == ".txt")
    kind = 1;
  else if (ext == ".xls")
    kind = 2;
  else if (ext == ".ppt")
    kind = 3;
  if (CommandLineMode != 0) kind = CommandLineMode;

  if (kind == 0) {
    SetPostScriptMode();
    EditFileToConvert->setText(QString::fromStdString(FileName));
    return true;
  }
  const bool attached = kind == 1 ? SetWordMode() : kind == 2 ? SetExcelMode() : SetPowerPointMode();
  if (!attached) {
    SetPostScriptMode();
    return false;
  }
  return true;
}

void TFMain::RefreshFromOffice() {
  ConvertBtn->setEnabled(false);
  struct EnableAtEnd {
    TFMain* F;
    ~EnableAtEnd() { F->ConvertBtn->setEnabled(F->GhostscriptFound); }
  } enableAtEnd{this};
  // In the PostScript mode there is no Office program to read from; the Office
  // modes read the active document and printer here.
  std::string notedPrinter;
  const QString file = EditFileToConvert->text();
  if (!file.trimmed().isEmpty()) {
    const QString pdf = QString::fromStdString(PDFNameFor(file.toStdString()));
    if (!SameNameIgnoringCase(EditPDFFile->text(), pdf)) EditPDFFile->setText(pdf);
  }
  if (!notedPrinter.empty() && CBPrinters->currentIndex() < 0) {
    const int i = CBPrinters->findText(QString::fromStdString(notedPrinter));
    if (i >= 0) CBPrinters->setCurrentIndex(i);
  }
}

void TFMain::BrowseWordBtnClick() {
  static const QString kAll = QStringLiteral("|All files - i.e. postscript files (*.*)|*.*");
  static const QString kPs = QStringLiteral("Postscript files (*.ps)|*.ps");
  static const QString kDoc = QStringLiteral(
      "Word Documents (*.doc;*.dot;*.rtf;*.txt)|*.doc;*.dot;*.rtf;*.txt");
  static const QString kXls = QStringLiteral("Excel Workbooks (*.xls)|*.xls");
  static const QString kPpt = QStringLiteral("PowerPoint Presentations (*.ppt)|*.ppt");
  QString filter;
  QString extension;
  switch (DocumentMode) {
    case TDocumentMode::dmPostScript:
      filter = kPs + '|' + kDoc + '|' + kXls + '|' + kPpt;
      extension = QStringLiteral("ps");
      break;
    case TDocumentMode::dmWord:
      filter = kDoc + '|' + kXls + '|' + kPpt + '|' + kPs;
      extension = QStringLiteral("doc");
      break;
    case TDocumentMode::dmExcel:
      filter = kXls + '|' + kDoc + '|' + kPpt + '|' + kPs;
      extension = QStringLiteral("xls");
      break;
    case TDocumentMode::dmPowerPoint:
      filter = kPpt + '|' + kDoc + '|' + kXls + '|' + kPs;
      extension = QStringLiteral("ppt");
      break;
  }
  const QStringList filters = QtNameFilters(filter + kAll);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setNameFilters(filters);
  OpenDialog->selectNameFilter(filters.front());
  OpenDialog->setDefaultSuffix(extension);
  OpenDialog->selectFile(EditFileToConvert->text());
  if (OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty()) {
    OpenDocument(OpenDialog->selectedFiles().front().toStdString());
    ConvertBtn->setEnabled(GhostscriptFound);
    OpenedByProgram = true;
  }
  const QString file = EditFileToConvert->text();
  if (!file.trimmed().isEmpty()) {
    const QString pdf = QString::fromStdString(PDFNameFor(file.toStdString()));
    if (!SameNameIgnoringCase(EditPDFFile->text(), pdf)) EditPDFFile->setText(pdf);
  }
}

void TFMain::BrowsePDFBtnClick() {
  const QStringList filters =
      QtNameFilters(QStringLiteral("Portable Document Files (*.pdf)|*.pdf"));
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setNameFilters(filters);
  OpenDialog->selectNameFilter(filters.front());
  OpenDialog->setDefaultSuffix(QStringLiteral("pdf"));
  OpenDialog->selectFile(EditPDFFile->text());
  if (OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty())
    EditPDFFile->setText(OpenDialog->selectedFiles().front());
}

}  // namespace pq
