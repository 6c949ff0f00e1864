// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/ConversionRun.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <exception>
#include <thread>

#include "app/DocumentModes.h"
#include "app/FMain.h"
#include "app/OfficeModes.h"
#include "app/PasswordPrompt.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"
#include "workflow/CommandLine.h"
#include "workflow/Conversion.h"
#include "workflow/ConverterSettings.h"
#include "workflow/Workflow.h"
#include "engine/CPostScriptToPDF.h"
#include "engine/DscPages.h"
#include "platform/UserLocale.h"

namespace pq {

namespace {

std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

}  // namespace

TConversionRun::TConversionRun(TFMain& Form) : F(Form) {
  // Both callbacks hold this object's address, so copies of the pair must not be called after the
  // run object is gone.
  FProgressEvents.Start = [this](const std::string& Text, std::int32_t Maximum) {
    ShowProgress(Text, Maximum);
  };
  FProgressEvents.Step = [this] { StepProgress(); };
}

void TConversionRun::SetUpConverter() {
  if (!F.PostScriptToPDF) F.PostScriptToPDF = std::make_unique<TPostScriptToPDF>();
  TPostScriptToPDF& c = *F.PostScriptToPDF;
  PrepareConverter(c, F.Services().Registry);
  c.OnInputNeeded = [this](TPostScriptToPDF* Sender, std::string& Buffer, std::int32_t Len) {
    return PostScriptToPDFInputNeeded(Sender, Buffer, Len);
  };
  c.OnMessage = [this](TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len) {
    PostScriptToPDFMessage(Sender, Buffer, Len);
  };
  c.OnError = [this](TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len) {
    PostScriptToPDFError(Sender, Buffer, Len);
  };
  c.OnPageDone = [this](TPostScriptToPDF*, std::int32_t Page) {
    OnWindowThread([this, Page] { PageDone(Page); });
  };
}

template <typename Work>
void TConversionRun::OnWindowThread(Work&& W) {
  if (QThread::currentThread() == F.thread())
    W();
  else
    QMetaObject::invokeMethod(&F, std::forward<Work>(W), Qt::QueuedConnection);
}

void TConversionRun::ConvertBtnClick() {
  // The window closes afterwards whatever the outcome, also when the run throws.
  struct CloseAfter {
    TFMain& Form;
    // Runs once CreatePDF has returned or thrown, so the cursor and button are back before close()
    // asks closeEvent, which can still refuse.
    ~CloseAfter() {
      if (Form.CheckBox1->isChecked()) Form.close();
    }
  } closeAfter{F};
  CreatePDF(Text(F.EditFileToConvert), true);
}

namespace {

// The run's feedback on this window.
class TWindowFeedback final : public IRunFeedback {
 public:
  TWindowFeedback(TFMain& Form, TConversionRun& Run) : F(Form), R(Run) {}
  void ShowError(const std::string& Text) override {
    ShowErrorBox(&F, QString::fromStdString(Text));
  }
  bool AskYesNo(const std::string& Text) override {
    return pq::AskYesNo(&F, QString::fromStdString(Text)) == TMsgAnswer::maYes;
  }
  void ShowStatus(const std::string& Text) override {
    F.LblStatus->setText(QString::fromStdString(Text));
  }
  void ShowProgress(const std::string& Text, int Maximum) override {
    R.ShowProgress(Text, Maximum);
  }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void ClearMessages() override { F.MemoMessages->clear(); }

 private:
  TFMain& F;
  TConversionRun& R;
};

}  // namespace

bool TConversionRun::CreatePDF(const std::string& Name, bool Interactive,
                               const std::string& PDFFile) {
  if (!FileExistsAt(Name)) {
    ShowErrorBox(
        &F, QStringLiteral("Could not find file to convert:\n\r") + F.EditFileToConvert->text());
    return false;
  }
  // No PDF name: the input's name with ".pdf", as browsing for the input gives.
  std::string Target = PDFFile.empty() ? Text(F.EditPDFFile) : PDFFile;
  if (QString::fromStdString(Target).trimmed().isEmpty()) {
    Target = TDocumentModes::PDFNameFor(Name);
    F.EditPDFFile->setText(QString::fromStdString(Target));
  }
  if (!F.CheckActiveDocument(Name)) return false;
  if (!PreparePasswords(SettingsFromWindow(F))) return false;
  F.ConvertBtn->setEnabled(false);
  FRunning = true;
  LockWindow(true);
  F.GhostscriptFolder = Text(F.EditConverterPath);
  F.CheckGhostscript();
  F.setCursor(Qt::WaitCursor);

  try {
    // A suite that fails here fails the run, which gives the window back.
    F.OfficeModes().RememberWordState();
    TWindowFeedback Feedback(F, *this);
    TConversionServices Services = F.Services().Conversion;
    Services.ExecuteConverter = [this](TPostScriptToPDF& Converter) {
      return ExecuteApart(Converter);
    };
    // An Office document is one job on the suite; a PostScript file is converted.
    const bool Produced =
        F.DocumentMode == TDocumentMode::dmPostScript
            ? RunConversion(SettingsFromWindow(F), F.DocumentMode, Name, Target, Interactive,
                            *F.PostScriptToPDF, Feedback, Services)
            : F.OfficeModes().Convert(Name, Target, Interactive, Feedback, Services);
    FinishRun();
    if (Produced) SayMadeOwnerPassword();
    return Produced;
  } catch (...) {
    // A threshold that is no number, or an error from a step of the run: give the
    // window back before the error is shown, and the user's document its window.
    try {
      F.OfficeModes().RestoreWordState();
    } catch (const std::exception&) {
      // The suite itself failed: there is nothing to put back.
    }
    GiveWindowBack();
    throw;
  }
}

bool TConversionRun::PreparePasswords(const TSettings& S) {
  TPostScriptToPDF& Converter = *F.PostScriptToPDF;
  if (!S.Encrypt || !S.UserPasswordFile.empty() || !S.OwnerPasswordFile.empty()) {
    Converter.SetPasswords(nullptr);
    return true;
  }
  if (!FPasswords) {
    const std::optional<TPdfPasswords> Typed = AskPdfPasswords(&F);
    if (!Typed) return false;
    TPdfProtection P;
    P.UserPassword = Typed->User;
    P.OwnerPassword = Typed->Owner;
    // One made now serves every PDF of this window, so it is said once.
    FOwnerMade = P.OwnerPassword.empty();
    if (FOwnerMade) P.OwnerPassword = RandomPassword();
    FPasswords = P;
  }
  Converter.SetPasswords(&*FPasswords);
  return true;
}

void TConversionRun::SayMadeOwnerPassword() {
  if (!FOwnerMade || FOwnerSaid || !FPasswords) return;
  FOwnerSaid = true;
  ShowInfoBox(&F, QStringLiteral("The PDF's owner password was made at random:\n\r") +
                      QString::fromStdString(FPasswords->OwnerPassword) +
                      QStringLiteral("\n\rKeep it to change the PDF's permissions; it is not "
                                     "stored anywhere."));
}

bool TConversionRun::ExecuteApart(TPostScriptToPDF& Converter) {
  FPagesAnnounced = AnnouncedPages(Converter.PostScriptFileName());
  // Pages known: the bar counts them; else it shows that work goes on.
  ShowProgress("Creating PDF...", FPagesAnnounced);
  Converter.SetStoppable(true);
  bool Result = false;
  std::exception_ptr Error;
  QEventLoop Loop;
  std::thread Job([&] {
    try {
      Result = Converter.Execute();
    } catch (...) {
      Error = std::current_exception();
    }
    // Queued after every event of the job, so that all of them are shown first.
    QMetaObject::invokeMethod(&Loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  Loop.exec();
  Job.join();
  // Nothing is left to stop: no question about it may stay over the viewer.
  WithdrawStopQuestion();
  Converter.SetStoppable(false);
  FPagesAnnounced = 0;
  if (Error) std::rethrow_exception(Error);
  return Result;
}

void TConversionRun::PageDone(std::int32_t Page) {
  if (!FRunning) return;
  QString Text = QStringLiteral("Creating PDF... page %1").arg(Page);
  if (FPagesAnnounced > 0) {
    Text += QStringLiteral(" of %1").arg(FPagesAnnounced);
    F.ProgressBar->setValue(std::min(Page, FPagesAnnounced));
  }
  F.LblStatus->setText(Text);
}

void TConversionRun::CloseWhileRunning() {
  if (FCloseAfterRun) return;
  if (FStopQuestion) {
    FStopQuestion->raise();
    return;
  }
  // The question leaves the run going: a run that ends first takes it away.
  FStopQuestion = AskYesNoOpen(&F,
                               QStringLiteral("A PDF is still being created.\n\rDo you want to "
                                              "stop the conversion and close the window?"),
                               TMsgAnswer::maNo, [this](TMsgAnswer Answer) {
                                 if (Answer != TMsgAnswer::maYes || !FRunning) return;
                                 FCloseAfterRun = true;
                                 if (F.PostScriptToPDF) F.PostScriptToPDF->Stop();
                               });
}

void TConversionRun::WithdrawStopQuestion() {
  WithdrawQuestion(FStopQuestion);
  FStopQuestion = nullptr;
}

void TConversionRun::LockWindow(bool Locked) {
  if (Locked) {
    FLocked.clear();
    auto Keep = [this](QObject* O, bool Enabled) { FLocked.emplace_back(O, Enabled); };
    for (int I = 0; I < F.PageControl->count(); ++I) {
      QWidget* Page = F.PageControl->widget(I);
      if (Page == F.TSAbout) continue;
      Keep(Page, Page->isEnabled());
      Page->setEnabled(false);
    }
    for (QAction* A : F.ActionList->actions()) {
      if (A == F.CloseCmd) continue;
      Keep(A, A->isEnabled());
      A->setEnabled(false);
    }
    return;
  }
  for (auto& [O, Enabled] : FLocked) {
    if (auto* W = qobject_cast<QWidget*>(O))
      W->setEnabled(Enabled);
    else if (auto* A = qobject_cast<QAction*>(O))
      A->setEnabled(Enabled);
  }
  FLocked.clear();
}

bool TConversionRun::CheckActiveDocument(const std::string& Name) {
  if (F.DocumentMode == TDocumentMode::dmPostScript) return true;
  if (F.OfficeModes().HasActiveDocument()) return true;
  // No document open, or the program gone: open the file in its mode.
  return F.OpenDocument(Name);
}

void TConversionRun::FinishRun() {
  F.OfficeModes().RestoreWordState();
  GiveWindowBack();
}

void TConversionRun::GiveWindowBack() {
  F.unsetCursor();
  ShowProgress("Ready.", 20);
  LockWindow(false);
  FRunning = false;
  WithdrawStopQuestion();
  F.ConvertBtn->setEnabled(true);
  // The user asked to close while the run went on.
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    QMetaObject::invokeMethod(
        &F, [this] { F.close(); }, Qt::QueuedConnection);
  }
}

void TConversionRun::CopySettingsToConverter() {
  pq::CopySettingsToConverter(SettingsFromWindow(F), F.DocumentMode, Text(F.EditPDFFile),
                              *F.PostScriptToPDF);
}

void TConversionRun::ShowProgress(const std::string& Text, std::int32_t Maximum) {
  // Back to 0 before the range changes, so a value such as 80 from an old range of 100 is not
  // measured against a new maximum of 20.
  F.ProgressBar->setValue(0);
  F.ProgressBar->setMaximum(Maximum);
  F.ProgressBar->setValue(0);
  F.LblStatus->setText(QString::fromStdString(Text));
  F.LblStatus->repaint();
  // Delivers user input too, so window handlers can run in the middle of a conversion.
  QCoreApplication::processEvents();
}

void TConversionRun::StepProgress() {
  // Pages counted: they move the bar, not the messages.
  if (FPagesAnnounced > 0) return;
  // Like a step past the end of a Windows progress bar: it starts over.
  int next = F.ProgressBar->value() + 1;
  if (next > F.ProgressBar->maximum()) next = F.ProgressBar->minimum();
  F.ProgressBar->setValue(next);
}

bool TConversionRun::FileIsLocked(const std::string& Name) { return pq::FileIsLocked(Name); }

std::int32_t TConversionRun::PostScriptToPDFInputNeeded(TPostScriptToPDF*, std::string&,
                                                        std::int32_t) {
  return 0;
}

void TConversionRun::PostScriptToPDFMessage(TPostScriptToPDF*, const std::string& Buffer,
                                            std::int32_t) {
  OnWindowThread([this, Entry = QString::fromStdString(MessageEntry(Buffer))] {
    F.MemoMessages->appendPlainText(Entry);
    StepProgress();
  });
}

void TConversionRun::PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer,
                                          std::int32_t Len) {
  // Errors go down the message path, so they are logged in MemoMessages and advance the bar as
  // well.
  PostScriptToPDFMessage(Sender, Buffer, Len);
}

}  // namespace pq
