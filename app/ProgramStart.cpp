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
#include <iostream>

#include "app/ConversionRun.h"
#include "app/DocumentModes.h"
#include "app/FMain.h"
#include "app/OfficeModes.h"
#include "workflow/OfficeConversion.h"
#include "app/FinishInstallDlg.h"
#include "app/MessageBox.h"
#include "install/Folders.h"
#include "install/WinInfo.h"
#include "platform/PrintSpooler.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "workflow/UnattendedRun.h"
#include "Product.h"

namespace pq {

namespace {

// Without a real display nobody could use a window left open.
bool QtHasDisplay() {
  const QString name = QGuiApplication::platformName();
  return !name.isEmpty() && name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

void ExitSoon(int Status) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [Status] { QCoreApplication::exit(Status); },
      Qt::QueuedConnection);
}

// The arguments after the program's name.
std::vector<std::string> Arguments(const std::optional<std::vector<std::string>>& Given) {
  if (Given) return *Given;
  std::vector<std::string> args;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toStdString());
  return args;
}

}  // namespace

TProgramStart::TProgramStart(TFMain& Form, TConversionRun& Run, TDocumentModes& Modes)
    : F(Form), Run(Run), Modes(Modes) {}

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

  platform::IPrintSpooler* Given = F.Services().PrintSpooler;
  platform::IPrintSpooler& spooler = Given ? *Given : platform::SystemPrintSpooler();
  F.CBPrinters->clear();
  for (const std::string& name : spooler.PrinterNames())
    F.CBPrinters->addItem(QString::fromStdString(name));
  F.CBPrinters->setCurrentIndex(-1);

  F.CBPrintWhat->setCurrentIndex(0);
  F.CBPrint->setCurrentIndex(0);
  F.CBSlidesPerPage->setCurrentIndex(0);
  F.CBLineColor->setCurrentIndex(0);
  F.CBMagnification->setCurrentIndex(13);

  const auto& DataFolder = F.Services().DataFolder;
  const std::string folder = DataFolder ? DataFolder("PDF", true) : GetDataFolder("PDF", true);
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
    F.DefaultSettingsFileName = folder + "pelquin.ini";
    FFirstRun = false;
    F.LoadSettings(F.DefaultSettingsFileName);
    FFirstRun = IsFirstRun(F.SettingsVersion);
    F.setWindowTitle(QString::fromUtf8(kProductName));
  } else {
    ShowErrorBox(&F, QStringLiteral("Write Access Deny!"));
    F.DefaultSettingsFileName = "pelquin.ini";
  }
  FStartSettingsVersion = F.SettingsVersion;

  // Settings that cannot be saved: no first-run setup that would only be lost,
  // and the window starts with what could be read, or the defaults.
  const std::string why = SettingsFileUnwritable(F.DefaultSettingsFileName);
  if (!why.empty()) {
    const bool defaults = F.SettingsVersion != kSettingsVersion;
    ShowErrorBox(&F, QString::fromStdString(
                         SettingsUnwritableText(F.DefaultSettingsFileName, why, defaults)));
    if (defaults) {
      F.CBConfiguration->setCurrentIndex(1);
      F.CBConfigurationChange();
      F.ApplyDefaults();
    }
    FFirstRun = false;
  }
}

void TProgramStart::FormShow() {
  F.LblVersion->setText(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion));
  F.GhostscriptFound = F.CheckGhostscript();
  F.EditConverterPath->setText(QString::fromStdString(F.GhostscriptFolder));
  F.DocumentMode = TDocumentMode::dmPostScript;

  const std::vector<std::string> args = Arguments(F.Services().CommandLineArguments);
  if (FFirstRun) {
    const TWindowServices& S = F.Services();
    if (S.InstallComponentsStep)
      S.InstallComponentsStep();
    else
      // A failed installation is reported like any error, and the first start
      // still ends: an unattended one must not wait for a window nobody sees.
      Guarded(&F, [this, &S] {
        FExitStatus = 1;
        RunFirstInstallation(S.PrintSpooler ? *S.PrintSpooler : platform::SystemPrintSpooler(),
                             S.Registry ? *S.Registry : platform::SystemRegistry(),
                             S.Conversion.SystemFacts
                                 ? GetWindowsVersionCode(*S.Conversion.SystemFacts)
                                 : GetWindowsVersionCode(),
                             Unattended() || !HasDisplay(), S.Office);
        FExitStatus = 0;
      })();
    if (!args.empty()) {
      // The named files were not converted: a script must not take this for success.
      std::cerr << kFirstRunNoConversionText << "\n";
      FExitStatus = 1;
    }
  } else if (ProcessCommandLine()) {
    if (!FCommandLineOutcome.Unused.empty())
      std::cerr << UnusedArgumentsMessage(FCommandLineOutcome.Unused) << "\n";
    FExitStatus = CommandLineExitStatus(true, FCommandLineOutcome, HasDisplay());
    ExitSoon(FExitStatus);
  } else if (!HasDisplay()) {
    if (!FCommandLineOutcome.Unused.empty())
      std::cerr << UnusedArgumentsMessage(FCommandLineOutcome.Unused) << "\n";
    FExitStatus = CommandLineExitStatus(false, FCommandLineOutcome, false);
    if (FExitStatus == 2) std::cerr << NothingNamedText(!args.empty()) << "\n";
    ExitSoon(FExitStatus);
  } else {
    // Nothing was converted: the window is the user's now.
    SetUnattended(false);
  }

  F.RefreshFromOffice();
  if (!F.GhostscriptFound)
    ShowInfoBox(&F, QStringLiteral("Incomplete installation, please install the software again."));
  if (FFirstRun) QTimer::singleShot(0, &F, [&Form = F] { Form.close(); });
  F.ApplyingDefaults = false;
}

bool TProgramStart::FormCloseQuery() {
  if (!F.Modified) return true;
  const QString question = QStringLiteral("Save changes to ") +
                           QString::fromStdString(F.SettingsFileName) + QStringLiteral("?");
  switch (AskYesNoCancel(&F, question)) {
    case TMsgAnswer::maYes:
      return F.SaveCurrentSettings();
    case TMsgAnswer::maNo:
      return true;
    default:
      return false;
  }
}

void TProgramStart::FormDestroy() {
  // Whatever the settings do below, no suite the window started stays behind
  // unseen.
  F.OfficeModes().Release();
  if (!SettingsFileUnwritable(F.DefaultSettingsFileName).empty()) {
    F.StyleList.clear();
    return;
  }
  // The defaults are written with the version only when the default settings file
  // itself had no current version. Deciding by the file loaded last would let an
  // older settings file opened during the run wipe the user's defaults at exit.
  if (FStartSettingsVersion != kSettingsVersion) {
    F.CBConfiguration->setCurrentIndex(1);
    F.CBConfigurationChange();
    F.ApplyDefaults();
    F.SaveSettings(F.DefaultSettingsFileName);
  }
  const std::string printer = F.CBPrinters->currentIndex() >= 0
                                  ? F.CBPrinters->currentText().toStdString()
                                  : std::string(kProductName);
  IniFile ini = IniFile::Load(F.DefaultSettingsFileName);
  // A file that already says so is left as it is (no rewrite on every run).
  std::error_code ec;
  if (!std::filesystem::exists(F.DefaultSettingsFileName, ec) ||
      ini.ReadString("General", "PSPrinter") != printer) {
    ini.WriteString("General", "PSPrinter", printer);
    ini.Save(F.DefaultSettingsFileName);
  }
  F.StyleList.clear();
}

void TProgramStart::FirstShowing() {
  if (FFormShown) return;
  FFormShown = true;
  if (!F.Services().StartUpOnFirstShow) return;
  // What escapes the start-up is reported like any handler's error.
  Guarded(&F, [this] { FormShow(); })();
}

// The command line's effects on this window.
class TProgramStart::TWindowCommandLine final : public ICommandLineHost {
 public:
  explicit TWindowCommandLine(TProgramStart& Start) : S(Start), F(Start.F) {}
  void SetPostScriptMode() override { F.SetPostScriptMode(); }
  bool SetWordMode() override { return F.SetWordMode(); }
  bool SetExcelMode() override { return F.SetExcelMode(); }
  bool SetPowerPointMode() override { return F.SetPowerPointMode(); }
  void SetCommandLineMode(std::uint8_t Mode) override { S.Modes.SetCommandLineMode(Mode); }
  void LoadSettingsFile(const std::string& FileName) override {
    Guarded(&F, [&] { F.LoadSettings(FileName); })();
  }
  void ApplySwitch(TCommandLineSwitch Option) override {
    switch (Option) {
      case TCommandLineSwitch::clBookmarks:
        F.CBBookmarks->setChecked(true);
        break;
      case TCommandLineSwitch::clNoBookmarks:
        F.CBBookmarks->setChecked(false);
        break;
      case TCommandLineSwitch::clLinks:
        F.CBLinks->setChecked(true);
        break;
      case TCommandLineSwitch::clNoLinks:
        F.CBLinks->setChecked(false);
        break;
      case TCommandLineSwitch::clDocInfo:
        F.CBIncDocInfo->setChecked(true);
        break;
      case TCommandLineSwitch::clNoDocInfo:
        F.CBIncDocInfo->setChecked(false);
        break;
      case TCommandLineSwitch::clCfg:
        break;
    }
  }
  void ConvertFile(const std::string& FileName) override {
    bool produced = false;
    Guarded(&F, [&] {
      S.FCommandLineRun = true;
      F.CommandLineRun = true;
      F.OpenedByProgram = true;
      F.CBExecute->setChecked(false);
      F.EditFileToConvert->setText(QString::fromStdString(FileName));
      F.OpenDocument(FileName);
      F.EditPDFFile->setText(QString::fromStdString(TDocumentModes::PDFNameFor(FileName)));
      produced = F.CreatePDF(FileName, false, TDocumentModes::PDFNameFor(FileName));
    })();
    if (produced) {
      ++S.FCommandLineOutcome.Converted;
    } else {
      ++S.FCommandLineOutcome.Failed;
      std::cerr << "pelquin: no PDF was made from " << FileName << "\n";
      const QString messages = F.MemoMessages->toPlainText();
      if (!messages.isEmpty()) std::cerr << messages.toStdString() << "\n";
    }
    Guarded(&F, [&] { F.QuitOfficeApplication(); })();
  }
  void QuitOfficeApplication() override {
    Guarded(&F, [&] { F.QuitOfficeApplication(); })();
  }
  void ArgumentsUnused(const std::vector<std::string>& Args) override {
    S.FCommandLineOutcome.Unused = Args;
  }

 private:
  TProgramStart& S;
  TFMain& F;
};

bool TProgramStart::ProcessCommandLine() {
  TWindowCommandLine host(*this);
  return RunCommandLine(Arguments(F.Services().CommandLineArguments), host);
}

void TProgramStart::QuitOfficeApplication() {
  // The mode word names the program; a document chosen by its extension quits its
  // own, so that nothing of ours stays open in the suite.
  const TDocumentMode Mode =
      Modes.CommandLineMode() != 0 ? DocumentModeForKind(Modes.CommandLineMode()) : F.DocumentMode;
  F.OfficeModes().Quit(Mode);
}

}  // namespace pq
