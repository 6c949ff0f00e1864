// The conversion run of the main window: Create PDF, its end step, the copy of
// the settings pages into the converter, progress and the converter's events.
#include "workflow/Workflow.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"
#include "workflow/ConverterSettings.h"
#include "engine/CPostScriptToPDF.h"
#include "install/WinInfo.h"
#include "platform/Shell.h"
#include "platform/UserLocale.h"

namespace pq {

namespace {

std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

}  // namespace

void TFMain::SetUpConverter() {
  if (!PostScriptToPDF) PostScriptToPDF = std::make_unique<TPostScriptToPDF>();
  TPostScriptToPDF& c = *PostScriptToPDF;
  c.SetAutoPDFName(false);
  c.SetGhostScriptDll("libgs.so.10");
  c.SetGhostScriptExe("gs");
  c.SetExecuteViewer(false);
  c.SetOverPrintMode(TOverPrintMode::opmFull);
  c.SetStartPage(0);
  c.SetEndPage(0);
  c.SetZIPQualityColor(TZIPQuality::zip4Bit);
  c.SetZIPQualityGray(TZIPQuality::zip4Bit);
  c.SetDownsampleTresholdColor(1.5f);
  c.SetDownsampleTresholdGray(1.5f);
  c.SetDownsampleTresholdMono(1.5f);
  c.SetOptimizeFor(TOptimizeFor::ofCustom);
  if (Registry) c.SetRegistry(Registry);
  c.OnInputNeeded = [this](TPostScriptToPDF* Sender, std::string& Buffer, std::int32_t Len) {
    return PostScriptToPDFInputNeeded(Sender, Buffer, Len);
  };
  c.OnMessage = [this](TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len) {
    PostScriptToPDFMessage(Sender, Buffer, Len);
  };
  c.OnError = [this](TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len) {
    PostScriptToPDFError(Sender, Buffer, Len);
  };
}

void TFMain::ConvertBtnClick() {
  // The window closes afterwards whatever the outcome, also when the run throws.
  struct CloseAfter {
    TFMain* Form;
    ~CloseAfter() {
      if (Form->CheckBox1->isChecked()) Form->close();
    }
  } closeAfter{this};
  CreatePDF(Text(EditFileToConvert), true);
}

bool TFMain::CreatePDF(const std::string& Name, bool Interactive) {
  if (!FileExistsAt(Name)) {
    ShowErrorBox(this, QStringLiteral("Could not find file to convert:\n\r") +
                           EditFileToConvert->text());
    return false;
  }
  if (!CheckActiveDocument(Name)) return false;
  ConvertBtn->setEnabled(false);
  // Remembering Word's selection and window state belongs to the Word mode; it
  // arrives with the Office connection.
  GhostscriptFolder = Text(EditConverterPath);
  CheckGhostscript();
  setCursor(Qt::WaitCursor);

  try {
    const std::string pdf = Text(EditPDFFile);
    bool replace = true;
    if (Interactive) {
      LblStatus->setText(QStringLiteral("Checking for existing files..."));
      QCoreApplication::processEvents();
      std::error_code ec;
      if (std::filesystem::exists(pdf, ec)) {
        const QString question = QStringLiteral("The PDF-file:\n\r") + EditPDFFile->text() +
                                 QStringLiteral("\n\r") + QStringLiteral("already exists.") +
                                 QStringLiteral("\n\r") +
                                 QStringLiteral("Do you want to overwrite it?");
        replace = AskYesNo(this, question) == TMsgAnswer::maYes;
      }
    }
    if (!replace) {
      FinishRun();
      return false;
    }
    // The old PDF is only set aside here; it is put back unless a new one appears.
    TPdfReplacement replacement(pdf);
    MemoMessages->clear();

    // Printing an Office document to PostScript arrives with the Office modes; in
    // the PostScript mode the file itself is converted.
    if (DocumentMode != TDocumentMode::dmPostScript) {
      FinishRun();
      return false;
    }
    const std::string postScriptFile = Name;

    const int code = SystemFacts ? GetWindowsVersionCode(*SystemFacts) : GetWindowsVersionCode();
    bool produced = false;
    switch (RouteForVersionCode(code)) {
      case TConversionRoute::crBatchScript: {
        ShowProgress("Creating PDF...", 20);
        platform::IProcessStarter& starter =
            ProcessStarter ? *ProcessStarter : platform::SystemProcessStarter();
        const TBatchResult result = RunBatchScript(
            postScriptFile, pdf, starter, [] { QCoreApplication::processEvents(); }, BatchWaits);
        produced = replacement.Commit(result == TBatchResult::brFinished);
        if (result != TBatchResult::brFinished)
          ShowErrorBox(this, QString::fromStdString(BatchFailureMessage(result, pdf, BatchWaits)));
        if (produced) {
          if (CBDeletePS->isChecked() && DocumentMode != TDocumentMode::dmPostScript)
            std::remove(postScriptFile.c_str());
          if (CBExecute->isChecked()) platform::ShellOpen(pdf);
        }
        break;
      }
      case TConversionRoute::crNone:
        replacement.Commit(false);
        break;
      case TConversionRoute::crConverter: {
        PostScriptToPDF->SetPostScriptFileName(postScriptFile);
        CopySettingsToConverter();
        ShowProgress("Creating PDF...", 20);
        const bool ok = PostScriptToPDF->Execute();
        produced = replacement.Commit(ok);
        break;
      }
    }
    FinishRun();
    return produced;
  } catch (...) {
    // A threshold that is no number, or an error from a step of the run: give the
    // window back before the error is shown.
    unsetCursor();
    ShowProgress("Ready.", 20);
    ConvertBtn->setEnabled(true);
    throw;
  }
}

bool TFMain::CheckActiveDocument(const std::string& Name) {
  if (DocumentMode == TDocumentMode::dmPostScript) return true;
  // No Office program is attached on this system: open the file in its mode.
  return OpenDocument(Name);
}

void TFMain::FinishRun() {
  unsetCursor();
  ShowProgress("Ready.", 20);
  ConvertBtn->setEnabled(true);
}

void TFMain::CopySettingsToConverter() {
  pq::CopySettingsToConverter(SettingsFromWindow(*this), DocumentMode, Text(EditPDFFile),
                              *PostScriptToPDF);
}

void TFMain::ShowProgress(const std::string& Text, std::int32_t Maximum) {
  ProgressBar->setValue(0);
  ProgressBar->setMaximum(Maximum);
  ProgressBar->setValue(0);
  LblStatus->setText(QString::fromStdString(Text));
  LblStatus->repaint();
  QCoreApplication::processEvents();
}

void TFMain::StepProgress() {
  // Like a step past the end of a Windows progress bar: it starts over.
  int next = ProgressBar->value() + 1;
  if (next > ProgressBar->maximum()) next = ProgressBar->minimum();
  ProgressBar->setValue(next);
}

bool TFMain::FileIsLocked(const std::string& Name) { return pq::FileIsLocked(Name); }

std::int32_t TFMain::PostScriptToPDFInputNeeded(TPostScriptToPDF*, std::string&, std::int32_t) {
  return 0;
}

void TFMain::PostScriptToPDFMessage(TPostScriptToPDF*, const std::string& Buffer, std::int32_t) {
  std::string entry = NormalizeLineBreaks(Buffer);
  // The memo keeps lines; the entry's own last line break would add an empty one.
  if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\r\n") == 0)
    entry.resize(entry.size() - 2);
  MemoMessages->appendPlainText(
      QString::fromStdString(entry).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  StepProgress();
}

void TFMain::PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer,
                                  std::int32_t Len) {
  PostScriptToPDFMessage(Sender, Buffer, Len);
}

}  // namespace pq
