#include "app/DocumentModes.h"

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
#include "app/FileFilters.h"

namespace pq {

namespace {

bool SameNameIgnoringCase(const QString& A, const QString& B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

}  // namespace

TDocumentModes::TDocumentModes(TFMain& Form) : F(Form) {}

std::string TDocumentModes::PDFNameFor(const std::string& FileName) {
  return std::filesystem::path(FileName).replace_extension(".pdf").string();
}

void TDocumentModes::SetPostScriptMode() {
  F.DocumentMode = TDocumentMode::dmPostScript;
  F.EditFileToConvert->clear();
  F.EditPDFFile->clear();
  F.LblFileToConvert->setText(QStringLiteral("PostScript file to convert:"));
  F.PageControl->setTabVisible(F.PageControl->indexOf(F.TSDisplay), false);
  F.PageControl->setTabVisible(F.PageControl->indexOf(F.TSBookmarks), false);
  F.CBBookmarks->setEnabled(false);
  F.CBLinks->setEnabled(false);
  F.CBIncDocInfo->setEnabled(false);
  // A disabled tab shows its text in grey.
  F.PageControl->setTabEnabled(F.PageControl->indexOf(F.TSPrinting), false);
  F.CBDeletePS->setEnabled(false);
  F.LblFrom->setVisible(false);
  F.EditFrom->setVisible(false);
  F.LblTo->setVisible(false);
  F.EditTo->setVisible(false);
  F.EditPages->setVisible(true);
}

// No Office program can be attached yet: each mode falls back to the PostScript
// mode without a message, as for an Office program not installed.
bool TDocumentModes::SetWordMode() {
  SetPostScriptMode();
  return false;
}

bool TDocumentModes::SetExcelMode() {
  SetPostScriptMode();
  return false;
}

bool TDocumentModes::SetPowerPointMode() {
  SetPostScriptMode();
  return false;
}

bool TDocumentModes::OpenDocument(const std::string& FileName) {
  F.DocumentMode = TDocumentMode::dmPostScript;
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
  if (FCommandLineMode != 0) kind = FCommandLineMode;

  if (kind == 0) {
    SetPostScriptMode();
    F.EditFileToConvert->setText(QString::fromStdString(FileName));
    return true;
  }
  const bool attached = kind == 1   ? SetWordMode()
                        : kind == 2 ? SetExcelMode()
                                    : SetPowerPointMode();
  if (!attached) {
    SetPostScriptMode();
    return false;
  }
  return true;
}

void TDocumentModes::RefreshFromOffice() {
  F.ConvertBtn->setEnabled(false);
  struct EnableAtEnd {
    TFMain& Form;
    ~EnableAtEnd() { Form.ConvertBtn->setEnabled(Form.GhostscriptFound); }
  } enableAtEnd{F};
  // In the PostScript mode there is no Office program to read from; the Office
  // modes read the active document and printer here.
  std::string notedPrinter;
  const QString file = F.EditFileToConvert->text();
  if (!file.trimmed().isEmpty()) {
    const QString pdf = QString::fromStdString(PDFNameFor(file.toStdString()));
    if (!SameNameIgnoringCase(F.EditPDFFile->text(), pdf)) F.EditPDFFile->setText(pdf);
  }
  if (!notedPrinter.empty() && F.CBPrinters->currentIndex() < 0) {
    const int i = F.CBPrinters->findText(QString::fromStdString(notedPrinter));
    if (i >= 0) F.CBPrinters->setCurrentIndex(i);
  }
}

void TDocumentModes::BrowseWordBtnClick() {
  static const QString kAll = QStringLiteral("|All files - i.e. postscript files (*.*)|*.*");
  static const QString kPs = QStringLiteral("Postscript files (*.ps)|*.ps");
  static const QString kDoc =
      QStringLiteral("Word Documents (*.doc;*.dot;*.rtf;*.txt)|*.doc;*.dot;*.rtf;*.txt");
  static const QString kXls = QStringLiteral("Excel Workbooks (*.xls)|*.xls");
  static const QString kPpt = QStringLiteral("PowerPoint Presentations (*.ppt)|*.ppt");
  QString filter;
  QString extension;
  switch (F.DocumentMode) {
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
  F.OpenDialog->setFileMode(QFileDialog::ExistingFile);
  F.OpenDialog->setNameFilters(filters);
  F.OpenDialog->selectNameFilter(filters.front());
  F.OpenDialog->setDefaultSuffix(extension);
  F.OpenDialog->selectFile(F.EditFileToConvert->text());
  if (F.OpenDialog->exec() == QDialog::Accepted && !F.OpenDialog->selectedFiles().isEmpty()) {
    OpenDocument(F.OpenDialog->selectedFiles().front().toStdString());
    F.ConvertBtn->setEnabled(F.GhostscriptFound);
    F.OpenedByProgram = true;
  }
  const QString file = F.EditFileToConvert->text();
  if (!file.trimmed().isEmpty()) {
    const QString pdf = QString::fromStdString(PDFNameFor(file.toStdString()));
    if (!SameNameIgnoringCase(F.EditPDFFile->text(), pdf)) F.EditPDFFile->setText(pdf);
  }
}

void TDocumentModes::BrowsePDFBtnClick() {
  const QStringList filters =
      QtNameFilters(QStringLiteral("Portable Document Files (*.pdf)|*.pdf"));
  F.OpenDialog->setFileMode(QFileDialog::AnyFile);
  F.OpenDialog->setNameFilters(filters);
  F.OpenDialog->selectNameFilter(filters.front());
  F.OpenDialog->setDefaultSuffix(QStringLiteral("pdf"));
  F.OpenDialog->selectFile(F.EditPDFFile->text());
  if (F.OpenDialog->exec() == QDialog::Accepted && !F.OpenDialog->selectedFiles().isEmpty())
    F.EditPDFFile->setText(F.OpenDialog->selectedFiles().front());
}

}  // namespace pq
