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


#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"
#include "workflow/Conversion.h"
#include "workflow/ConverterSettings.h"
#include "engine/CPostScriptToPDF.h"
#include "platform/UserLocale.h"
#include "Product.h"

namespace pq {

namespace {

std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

}  // namespace

void TFMain::SetUpConverter() {
  // The converter is made once; a further call keeps the object and sets its fixed values and
  // handlers again. This must have run before CreatePDF, which dereferences the pointer.
  if (!PostScriptToPDF) PostScriptToPDF = std::make_unique<TPostScriptToPDF>();
  TPostScriptToPDF& c = *PostScriptToPDF;
  c.SetAutoPDFName(false);
  c.SetGhostScriptDll(kGhostscriptLibrary);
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
  // Without a registry handed to the window, the converter keeps the one it has.
  if (Registry) c.SetRegistry(Registry);
  // The handlers capture the window by pointer, which holds because the window owns the converter.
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
      // The box is read when the run ends, so a tick changed while the run processes events still
      // counts.
      if (Form->CheckBox1->isChecked()) Form->close();
    }
  } closeAfter{this};
  CreatePDF(Text(EditFileToConvert), true);
}

namespace {

// The run's feedback on this window.
class TWindowFeedback final : public IRunFeedback {
 public:
  explicit TWindowFeedback(TFMain& Form) : F(Form) {}
  void ShowError(const std::string& Text) override {
    ShowErrorBox(&F, QString::fromStdString(Text));
  }
  bool AskYesNo(const std::string& Text) override {
    // Any answer other than yes counts as no. The pq:: prefix is needed because this method hides
    // the free function of the same name.
    return pq::AskYesNo(&F, QString::fromStdString(Text)) == TMsgAnswer::maYes;
  }
  void ShowStatus(const std::string& Text) override {
    F.LblStatus->setText(QString::fromStdString(Text));
  }
  void ShowProgress(const std::string& Text, int Maximum) override { F.ShowProgress(Text, Maximum); }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void ClearMessages() override { F.MemoMessages->clear(); }

 private:
  TFMain& F;
};

}  // namespace

// Returns false for a file that is not found or a document that does not open. Both checks come
// before the button and cursor change, so these early exits have nothing to restore.
bool TFMain::CreatePDF(const std::string& Name, bool Interactive, const std::string& PDFFile) {
  if (!FileExistsAt(Name)) {
    ShowErrorBox(this, QStringLiteral("Could not find file to convert:\n\r") +
                           EditFileToConvert->text());
    return false;
  }
  if (!CheckActiveDocument(Name)) return false;
  // The run processes events, so an enabled button could start a second conversion inside the
  // first.
  ConvertBtn->setEnabled(false);
  GhostscriptFolder = Text(EditConverterPath);
  CheckGhostscript();
  setCursor(Qt::WaitCursor);

  try {
    TWindowFeedback Feedback(*this);
    // The settings are read inside the try because a bad threshold throws here too. An empty
    // PDFFile takes the output name from EditPDFFile.
    const bool Produced =
        RunConversion(SettingsFromWindow(*this), DocumentMode, Name,
                      PDFFile.empty() ? Text(EditPDFFile) : PDFFile,
                      Interactive, *PostScriptToPDF, Feedback,
                      {SystemFacts, ProcessStarter, BatchWaits});
    // Reached whether or not a PDF was produced; failure without an exception restores the window
    // the same way.
    FinishRun();
    return Produced;
  } catch (...) {
    // A threshold that is no number, or an error from a step of the run: give the
    // window back before the error is shown.
    unsetCursor();
    ShowProgress("Ready.", 20);
    ConvertBtn->setEnabled(true);
    // Rethrows the original exception, so the caller sees its own type and text.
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
  // ShowProgress processes waiting events, so clicks queued during the run meet a disabled button.
  // Enabling it before this call would let them start another run.
  ShowProgress("Ready.", 20);
  ConvertBtn->setEnabled(true);
}

void TFMain::CopySettingsToConverter() {
  // Without pq:: the name would resolve to this method, which takes no arguments.
  pq::CopySettingsToConverter(SettingsFromWindow(*this), DocumentMode, Text(EditPDFFile),
                              *PostScriptToPDF);
}

void TFMain::ShowProgress(const std::string& Text, std::int32_t Maximum) {
  // Going to 0 first keeps the value inside the new range, for instance when a bar at 80 of 100
  // gets a maximum of 20; a value beyond the range makes Qt reset the bar.
  ProgressBar->setValue(0);
  ProgressBar->setMaximum(Maximum);
  ProgressBar->setValue(0);
  LblStatus->setText(QString::fromStdString(Text));
  // The run occupies the event loop's thread, so the label is painted now rather than at the next
  // idle moment.
  LblStatus->repaint();
  QCoreApplication::processEvents();
}

void TFMain::StepProgress() {
  // Like a step past the end of a Windows progress bar: it starts over.
  int next = ProgressBar->value() + 1;
  // With a maximum of 20, a bar at 20 steps to 21 and returns to its minimum. The bar thus shows
  // activity, not the share of work done.
  if (next > ProgressBar->maximum()) next = ProgressBar->minimum();
  ProgressBar->setValue(next);
}

// An unqualified call would find this method again and recurse without end.
bool TFMain::FileIsLocked(const std::string& Name) { return pq::FileIsLocked(Name); }

std::int32_t TFMain::PostScriptToPDFInputNeeded(TPostScriptToPDF*, std::string&, std::int32_t) {
  // Supplies no input: Buffer stays untouched and the count is 0.
  return 0;
}

void TFMain::PostScriptToPDFMessage(TPostScriptToPDF*, const std::string& Buffer, std::int32_t) {
  // The text comes from the whole Buffer; the length argument is not used.
  MemoMessages->appendPlainText(QString::fromStdString(MessageEntry(Buffer)));
  StepProgress();
}

void TFMain::PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer,
                                  std::int32_t Len) {
  // An error is logged and steps the bar like a message; it opens no box and does not stop the run
  // here.
  PostScriptToPDFMessage(Sender, Buffer, Len);
}

}  // namespace pq
