// SPDX-License-Identifier: AGPL-3.0-or-later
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
#include "app/PageHelpers.h"
#include "app/FileFilters.h"
#include "app/OfficeModes.h"
#include "workflow/OfficeConversion.h"

namespace pq {

namespace {

bool SameNameIgnoringCase(const QString& A, const QString& B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

}  // namespace

TDocumentModes::TDocumentModes(TFMain& Form) : F(Form) {}

std::string TDocumentModes::PDFNameFor(const std::string& FileName) {
  // Only the last extension goes: report.v2.docx gives report.v2.pdf, and a name without one, such
  // as notes, gives notes.pdf.
  return std::filesystem::path(FileName).replace_extension(".pdf").string();
}

void TDocumentModes::SetPostScriptMode() {
  F.DocumentMode = TDocumentMode::dmPostScript;
  F.EditFileToConvert->clear();
  F.EditPDFFile->clear();
  F.LblFileToConvert->setText(QStringLiteral("PostScript file to convert:"));
  ui::GiveMnemonics(F.TSDocument);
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

bool TDocumentModes::SetWordMode() { return F.OfficeModes().SetMode(TDocumentMode::dmWord); }

bool TDocumentModes::SetExcelMode() { return F.OfficeModes().SetMode(TDocumentMode::dmExcel); }

bool TDocumentModes::SetPowerPointMode() {
  return F.OfficeModes().SetMode(TDocumentMode::dmPowerPoint);
}

bool TDocumentModes::OpenDocument(const std::string& FileName) {
  // The link of the current mode goes; its program keeps running.
  F.OfficeModes().Disconnect(F.DocumentMode);
  F.DocumentMode = TDocumentMode::dmPostScript;
  const TDocumentMode Kind = ModeForNamedFile(FCommandLineMode, FileName);
  if (Kind == TDocumentMode::dmPostScript) {
    SetPostScriptMode();
    F.EditFileToConvert->setText(QString::fromStdString(FileName));
    return true;
  }
  const bool attached = Kind == TDocumentMode::dmWord    ? SetWordMode()
                        : Kind == TDocumentMode::dmExcel ? SetExcelMode()
                                                         : SetPowerPointMode();
  if (!attached) {
    SetPostScriptMode();
    return false;
  }
  F.OfficeModes().Open(Kind, FileName);
  return true;
}

void TDocumentModes::RefreshFromOffice() {
  F.ConvertBtn->setEnabled(false);
  struct EnableAtEnd {
    TFMain& Form;
    // Also runs when reading the document throws, and leaves the button off while Ghostscript has
    // not been found.
    ~EnableAtEnd() { Form.ConvertBtn->setEnabled(Form.GhostscriptFound); }
  } enableAtEnd{F};
  std::string notedPrinter;
  if (const auto Active = F.OfficeModes().ReadActiveDocument(notedPrinter))
    F.EditFileToConvert->setText(QString::fromStdString(*Active));
  FillPDFName();
  // The noted printer is a suggestion for an empty choice: a printer already picked stays, and a
  // name not in the list gives -1 and changes nothing.
  if (!notedPrinter.empty() && F.CBPrinters->currentIndex() < 0) {
    const int i = F.CBPrinters->findText(QString::fromStdString(notedPrinter));
    if (i >= 0) F.CBPrinters->setCurrentIndex(i);
  }
}

void TDocumentModes::BrowseWordBtnClick() {
  static const QString kAll = QStringLiteral("|All files - i.e. postscript files (*.*)|*.*");
  // "Name (*.a;*.b)|*.a;*.b" for one kind.
  auto Filter = [](const TDocumentKind& Kind) {
    QStringList Patterns;
    for (std::string_view Extension : Kind.Extensions)
      if (!Extension.empty())
        Patterns << QStringLiteral("*") +
                        QString::fromUtf8(Extension.data(), static_cast<int>(Extension.size()));
    const QString Joined = Patterns.join(';');
    return QString::fromUtf8(Kind.FilterName.data(), static_cast<int>(Kind.FilterName.size())) +
           QStringLiteral(" (") + Joined + QStringLiteral(")|") + Joined;
  };
  // The current kind first, then the Office kinds, then PostScript files.
  const TDocumentKind& Current = DocumentKind(F.DocumentMode);
  QString filter = Filter(Current);
  for (const TDocumentKind& Kind : kDocumentKinds)
    if (Kind.Mode != Current.Mode && Kind.Mode != TDocumentMode::dmPostScript)
      filter += '|' + Filter(Kind);
  if (Current.Mode != TDocumentMode::dmPostScript)
    filter += '|' + Filter(DocumentKind(TDocumentMode::dmPostScript));
  const QString extension =
      QString::fromUtf8(Current.Extension.data(), static_cast<int>(Current.Extension.size()));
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
  FillPDFName();
}

void TDocumentModes::FillPDFName() {
  const QString file = F.EditFileToConvert->text();
  if (file.trimmed().isEmpty()) return;
  const QString pdf = QString::fromStdString(PDFNameFor(file.toStdString()));
  if (!SameNameIgnoringCase(F.EditPDFFile->text(), pdf)) F.EditPDFFile->setText(pdf);
}

void TDocumentModes::EditFileToConvertExit() { FillPDFName(); }

void TDocumentModes::BrowsePDFBtnClick() {
  const QStringList filters =
      QtNameFilters(QStringLiteral("Portable Document Files (*.pdf)|*.pdf"));
  // The dialog is shared with BrowseWordBtnClick, so mode, filters and suffix are set anew each
  // time; AnyFile lets the user name a PDF that does not exist yet.
  F.OpenDialog->setFileMode(QFileDialog::AnyFile);
  F.OpenDialog->setNameFilters(filters);
  F.OpenDialog->selectNameFilter(filters.front());
  F.OpenDialog->setDefaultSuffix(QStringLiteral("pdf"));
  F.OpenDialog->selectFile(F.EditPDFFile->text());
  if (F.OpenDialog->exec() == QDialog::Accepted && !F.OpenDialog->selectedFiles().isEmpty())
    F.EditPDFFile->setText(F.OpenDialog->selectedFiles().front());
}

}  // namespace pq
