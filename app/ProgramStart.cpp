// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/ProgramStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <cctype>
#include <iostream>

#include "app/ConversionRun.h"
#include "app/DocumentModes.h"
#include "app/FMain.h"
#include "app/FinishInstallDlg.h"
#include "app/MessageBox.h"
#include "app/OfficeModes.h"
#include "app/SettingsBinding.h"
#include "install/WinInfo.h"
#include "platform/PrintSpooler.h"
#include "Product.h"

namespace pq {

namespace {

// Without a real display nobody could use a window left open.
bool QtHasDisplay() {
  // The offscreen and minimal platform plugins of Qt put nothing on a screen, and the name is
  // empty while no GUI application exists.
  const QString name = QGuiApplication::platformName();
  return !name.isEmpty() && name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

// QCoreApplication::exit does nothing while no event loop is running, and the start-up may come
// before the loop. The queued call waits until the loop handles it, so the status is not lost.
void ExitSoon(int Status) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [Status] { QCoreApplication::exit(Status); },
      Qt::QueuedConnection);
}

// The end of the first start: the program is ready, and how it is started.
std::string SetUpText() {
  const std::filesystem::path Beside =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "pelquin";
  std::error_code Error;
  const std::string Command =
      std::filesystem::exists(Beside, Error) ? Beside.string() : std::string("pelquin");
  return std::string(kProductName) +
         " is set up.\n\rStart it from the desktop's menu, with \"Open with\" on a document, or "
         "in a terminal:\n\r" +
         Command + " FILE...  (a PDF beside each file)\n\r" + Command + "  (this window)";
}

// The arguments after the program's name.
std::vector<std::string> Arguments(const std::optional<std::vector<std::string>>& Given) {
  // A list that is given but empty still counts: it means no arguments, and the application's own
  // are not consulted.
  if (Given) return *Given;
  std::vector<std::string> args;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toStdString());
  return args;
}

}  // namespace

TProgramStart::TProgramStart(TFMain& Form, TConversionRun& ConversionRun,
                             TDocumentModes& DocumentModes)
    : F(Form),
      Run(ConversionRun),
      Modes(DocumentModes),
      FFlow(*this, Form.Services().DataFolder, std::cerr) {}

// An answer supplied by the services wins, even when it is false; Qt's platform is asked only when
// there is none.
bool TProgramStart::HasDisplay() const {
  const std::optional<bool>& Present = F.Services().DisplayPresent;
  return Present ? *Present : QtHasDisplay();
}

void TProgramStart::FormCreate() {
  F.StyleList.clear();
  Run.SetUpConverter();

  F.ApplyingDefaults = true;
  F.PageControl->setCurrentWidget(F.TSDocument);
  F.PageControlConverter->setCurrentWidget(F.TSGeneral);

  F.CBPrinters->clear();
  for (const std::string& name : F.Services().PrintSpooler->PrinterNames())
    F.CBPrinters->addItem(QString::fromStdString(name));
  F.CBPrinters->setCurrentIndex(-1);

  F.CBPrintWhat->setCurrentIndex(0);
  F.CBPrint->setCurrentIndex(0);
  F.CBSlidesPerPage->setCurrentIndex(0);
  F.CBLineColor->setCurrentIndex(0);
  F.CBMagnification->setCurrentIndex(13);

  FFlow.Start();
  F.DefaultSettingsFileName = FFlow.DefaultSettingsFileName();
  if (FFlow.HasDataFolder()) F.setWindowTitle(QString::fromUtf8(kProductName));
}

void TProgramStart::FormShow() {
  F.LblVersion->setText(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion));
  F.GhostscriptFound = F.CheckGhostscript();
  F.EditConverterPath->setText(QString::fromStdString(F.GhostscriptFolder));
  F.DocumentMode = TDocumentMode::dmPostScript;

  const std::optional<int> Status =
      FFlow.Decide(Arguments(F.Services().CommandLineArguments), HasDisplay());
  if (FFlow.FirstRun()) {
    FExitStatus = *Status;
  } else if (Status) {
    FExitStatus = *Status;
    ExitSoon(FExitStatus);
  } else {
    // Nothing was converted: the window is the user's now.
    SetUnattended(false);
  }

  F.RefreshFromOffice();
  FFlow.ReportGhostscript(F.GhostscriptFound);
  if (FFlow.FirstRun())
    QTimer::singleShot(0, &F, Guarded(&F, [this] {
                         // The window goes after the setup: its last word says how to come back.
                         if (HasDisplay() && !Unattended())
                           ShowInfoBox(&F, QString::fromStdString(SetUpText()));
                         F.close();
                       }));
  // A mistyped name left the window empty: its status line says which words
  // named nothing (pelquin said it on standard error before starting it).
  if (!Status && !FFlow.UnusedArguments().empty()) {
    std::string Text = UnusedArgumentsMessage(FFlow.UnusedArguments());
    if (Text.rfind("pelquin: ", 0) == 0) Text.erase(0, 9);
    if (!Text.empty())
      Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
    F.LblStatus->setText(QString::fromStdString(Text));
  }
  F.ApplyingDefaults = false;
}

bool TProgramStart::FormCloseQuery() {
  // No settings file opened: the changes belong to the default settings file,
  // which is read at the next start, so the question names it and Yes saves there.
  if (F.SettingsFileName.empty())
    return FFlow.MayClose(F.Modified, F.DefaultSettingsFileName, [this] {
      F.SaveSettings(F.DefaultSettingsFileName);
      return true;
    });
  return FFlow.MayClose(F.Modified, F.SettingsFileName, [this] { return F.SaveCurrentSettings(); });
}

void TProgramStart::FormDestroy() {
  // Whatever the settings do below, no suite the window started stays behind
  // unseen.
  F.OfficeModes().Release();
  FFlow.Finish();
  F.StyleList.clear();
}

void TProgramStart::FirstShowing() {
  if (FFormShown) return;
  // Set before the start-up runs, so another show event arriving during it, for instance while a
  // message box is open, does not start it again.
  FFormShown = true;
  if (!F.Services().StartUpOnFirstShow) return;
  // What escapes the start-up is reported like any handler's error.
  Guarded(&F, [this] { FormShow(); })();
}

bool TProgramStart::ProcessCommandLine() {
  return FFlow.ProcessCommandLine(Arguments(F.Services().CommandLineArguments));
}

void TProgramStart::QuitOfficeApplication() {
  // The mode word names the program; a document chosen by its extension quits its
  // own, so that nothing of ours stays open in the suite.
  F.OfficeModes().Quit(OfficeModeToQuit(Modes.CommandLineMode(), F.DocumentMode));
}

void TProgramStart::Report(const std::string& Text, bool Error) {
  if (Error)
    ShowErrorBox(&F, QString::fromStdString(Text));
  else
    ShowInfoBox(&F, QString::fromStdString(Text));
}

TStartAnswer TProgramStart::Ask(const std::string& Question) {
  switch (AskYesNoCancel(&F, QString::fromStdString(Question))) {
    case TMsgAnswer::maYes:
      return TStartAnswer::saYes;
    case TMsgAnswer::maNo:
      return TStartAnswer::saNo;
    default:
      return TStartAnswer::saCancel;
  }
}

void TProgramStart::InstallComponents() {
  const TWindowServices& S = F.Services();
  if (S.InstallComponentsStep) return S.InstallComponentsStep();
  RunFirstInstallation(*S.PrintSpooler, *S.Registry,
                       GetWindowsVersionCode(*S.Conversion.SystemFacts),
                       Unattended() || !HasDisplay(), S.Office);
}

TSettings TProgramStart::CurrentSettings() const { return SettingsFromWindow(F); }

void TProgramStart::ShowSettings(const TSettings& Settings) { pq::ShowSettings(F, Settings); }

void TProgramStart::LoadSettings(const std::string& FileName) { F.LoadSettings(FileName); }

void TProgramStart::SaveSettings(const std::string& FileName) { F.SaveSettings(FileName); }

void TProgramStart::UseDefaults() {
  F.CBConfiguration->setCurrentIndex(1);
  F.CBConfigurationChange();
  F.ApplyDefaults();
}

bool TProgramStart::SetMode(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return F.SetWordMode();
    case TDocumentMode::dmExcel:
      return F.SetExcelMode();
    case TDocumentMode::dmPowerPoint:
      return F.SetPowerPointMode();
    default:
      F.SetPostScriptMode();
      return true;
  }
}

void TProgramStart::SetCommandLineMode(std::uint8_t Mode) { Modes.SetCommandLineMode(Mode); }

TFileOutcome TProgramStart::ConvertFile(const std::string& FileName) {
  TFileOutcome Outcome;
  Guarded(&F, [&] {
    F.CommandLineRun = true;
    F.OpenedByProgram = true;
    F.CBExecute->setChecked(false);
    F.EditFileToConvert->setText(QString::fromStdString(FileName));
    F.OpenDocument(FileName);
    F.EditPDFFile->setText(QString::fromStdString(TDocumentModes::PDFNameFor(FileName)));
    Outcome.Produced = F.CreatePDF(FileName, false, TDocumentModes::PDFNameFor(FileName));
  })();
  if (!Outcome.Produced) Outcome.Messages = {F.MemoMessages->toPlainText().toStdString()};
  Guarded(&F, [&] { F.QuitOfficeApplication(); })();
  return Outcome;
}

}  // namespace pq
