// Program start and end of the main window: creation, first showing, the close
// question and destruction, with the first-run decision and the exit status that
// an unattended run reports.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <iostream>

#include "app/FMain.h"
#include "settings/IniFile.h"
#include "app/MessageBox.h"
#include "settings/SettingKeys.h"
#include "install/Folders.h"
#include "platform/PrintSpooler.h"
#include "Product.h"

namespace pq {

namespace {

// Without a real display nobody could use a window left open.
bool QtHasDisplay() {
  const QString name = QGuiApplication::platformName();
  return !name.isEmpty() && name != QLatin1String("offscreen") &&
         name != QLatin1String("minimal");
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

bool TFMain::HasDisplay() const {
  return DisplayPresent ? *DisplayPresent : QtHasDisplay();
}

void TFMain::FormCreate() {
  // The Office application links arrive with the Office modes.
  StyleList.clear();
  ProgressEvents.Start = [this](const std::string& Text, std::int32_t Maximum) {
    ShowProgress(Text, Maximum);
  };
  ProgressEvents.Step = [this] { StepProgress(); };
  SetUpConverter();

  ApplyingDefaults = true;
  PageControl->setCurrentWidget(TSDocument);
  PageControlConverter->setCurrentWidget(TSGeneral);

  platform::IPrintSpooler& spooler = PrintSpooler ? *PrintSpooler : platform::SystemPrintSpooler();
  CBPrinters->clear();
  for (const std::string& name : spooler.PrinterNames())
    CBPrinters->addItem(QString::fromStdString(name));
  CBPrinters->setCurrentIndex(-1);

  CBPrintWhat->setCurrentIndex(0);
  CBPrint->setCurrentIndex(0);
  CBSlidesPerPage->setCurrentIndex(0);
  CBLineColor->setCurrentIndex(0);
  CBMagnification->setCurrentIndex(13);

  const std::string folder = DataFolder ? DataFolder("PDF", true) : GetDataFolder("PDF", true);
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
    DefaultSettingsFileName = folder + "pelquin.ini";
    FirstRun = false;
    LoadSettings(DefaultSettingsFileName);
    if (SettingsVersion != kSettingsVersion) FirstRun = true;
    setWindowTitle(QString::fromUtf8(kProductName));
  } else {
    ShowErrorBox(this, QStringLiteral("Write Access Deny!"));
    DefaultSettingsFileName = "pelquin.ini";
  }
  StartSettingsVersion = SettingsVersion;

  // Settings that cannot be saved: no first-run setup that would only be lost,
  // and the window starts with what could be read, or the defaults.
  const std::string why = SettingsFileUnwritable(DefaultSettingsFileName);
  if (!why.empty()) {
    const bool defaults = SettingsVersion != kSettingsVersion;
    ShowErrorBox(this, QString::fromStdString(
                           "The settings file " + DefaultSettingsFileName + " cannot be written: " +
                           why + (defaults ? "; the default settings are used" : "") +
                           " and no setting is saved."));
    if (defaults) {
      CBConfiguration->setCurrentIndex(1);
      CBConfigurationChange();
      ApplyDefaults();
    }
    FirstRun = false;
  }
}

void TFMain::FormShow() {
  LblVersion->setText(QStringLiteral("Version ") + QString::fromUtf8(kProductVersion));
  GhostscriptFound = CheckGhostscript();
  EditConverterPath->setText(QString::fromStdString(GhostscriptFolder));
  DocumentMode = TDocumentMode::dmPostScript;

  const std::vector<std::string> args = Arguments(CommandLineArguments);
  if (FirstRun) {
    if (InstallComponentsStep) InstallComponentsStep();
    if (!args.empty()) {
      // The named files were not converted: a script must not take this for success.
      std::cerr << "pelquin: first start after setup; the settings were written and no file "
                   "was converted. Run the command again.\n";
      ExitStatus = 1;
    }
  } else if (ProcessCommandLine()) {
    if (!CommandLineOutcome.Unused.empty())
      std::cerr << UnusedArgumentsMessage(CommandLineOutcome.Unused) << "\n";
    ExitStatus = CommandLineExitStatus(true, CommandLineOutcome, HasDisplay());
    ExitSoon(ExitStatus);
  } else if (!HasDisplay()) {
    if (!CommandLineOutcome.Unused.empty())
      std::cerr << UnusedArgumentsMessage(CommandLineOutcome.Unused) << "\n";
    ExitStatus = CommandLineExitStatus(false, CommandLineOutcome, false);
    if (ExitStatus == 2)
      std::cerr << (args.empty() ? "pelquin: no display and no file named; see pelquin --help\n"
                                 : "pelquin: no named file exists\n");
    ExitSoon(ExitStatus);
  } else {
    // Nothing was converted: the window is the user's now.
    SetUnattended(false);
  }

  RefreshFromOffice();
  if (!GhostscriptFound)
    ShowInfoBox(this, QStringLiteral("Incomplete installation, please install the software again."));
  if (FirstRun) QTimer::singleShot(0, this, [this] { close(); });
  ApplyingDefaults = false;
}

bool TFMain::FormCloseQuery() {
  if (!Modified) return true;
  const QString question = QStringLiteral("Save changes to ") +
                           QString::fromStdString(SettingsFileName) + QStringLiteral("?");
  switch (AskYesNoCancel(this, question)) {
    case TMsgAnswer::maYes:
      return SaveCurrentSettings();
    case TMsgAnswer::maNo:
      return true;
    default:
      return false;
  }
}

void TFMain::FormDestroy() {
  if (!SettingsFileUnwritable(DefaultSettingsFileName).empty()) {
    StyleList.clear();
    return;
  }
  // The defaults are written with the version only when the default settings file
  // itself had no current version. Deciding by the file loaded last would let an
  // older settings file opened during the run wipe the user's defaults at exit.
  if (StartSettingsVersion != kSettingsVersion) {
    CBConfiguration->setCurrentIndex(1);
    CBConfigurationChange();
    ApplyDefaults();
    SaveSettings(DefaultSettingsFileName);
  }
  const std::string printer = CBPrinters->currentIndex() >= 0
                                  ? CBPrinters->currentText().toStdString()
                                  : std::string(kProductName);
  IniFile ini = IniFile::Load(DefaultSettingsFileName);
  // A file that already says so is left as it is (no rewrite on every run).
  std::error_code ec;
  if (!std::filesystem::exists(DefaultSettingsFileName, ec) ||
      ini.ReadString("General", "PSPrinter") != printer) {
    ini.WriteString("General", "PSPrinter", printer);
    ini.Save(DefaultSettingsFileName);
  }
  StyleList.clear();
}

void TFMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FormShown) return;
  FormShown = true;
  // What escapes the start-up is reported like any handler's error.
  Guarded(this, [this] { FormShow(); })();
}

void TFMain::closeEvent(QCloseEvent* Event) {
  bool allowed = false;  // a failing question keeps the window
  Guarded(this, [&] { allowed = FormCloseQuery(); })();
  if (allowed)
    Event->accept();
  else
    Event->ignore();
}

// The command line's effects on this window.
class TWindowCommandLine final : public ICommandLineHost {
 public:
  explicit TWindowCommandLine(TFMain& Form) : F(Form) {}
  void SetPostScriptMode() override { F.SetPostScriptMode(); }
  bool SetWordMode() override { return F.SetWordMode(); }
  bool SetExcelMode() override { return F.SetExcelMode(); }
  bool SetPowerPointMode() override { return F.SetPowerPointMode(); }
  void SetCommandLineMode(std::uint8_t Mode) override { F.CommandLineMode = Mode; }
  void LoadSettingsFile(const std::string& FileName) override {
    Guarded(&F, [&] { F.LoadSettings(FileName); })();
  }
  void ApplySwitch(TCommandLineSwitch Option) override {
    switch (Option) {
      case TCommandLineSwitch::clBookmarks: F.CBBookmarks->setChecked(true); break;
      case TCommandLineSwitch::clNoBookmarks: F.CBBookmarks->setChecked(false); break;
      case TCommandLineSwitch::clLinks: F.CBLinks->setChecked(true); break;
      case TCommandLineSwitch::clNoLinks: F.CBLinks->setChecked(false); break;
      case TCommandLineSwitch::clDocInfo: F.CBIncDocInfo->setChecked(true); break;
      case TCommandLineSwitch::clNoDocInfo: F.CBIncDocInfo->setChecked(false); break;
      case TCommandLineSwitch::clCfg: break;
    }
  }
  void ConvertFile(const std::string& FileName) override {
    bool produced = false;
    Guarded(&F, [&] {
      F.CommandLineRun = true;
      F.OpenedByProgram = true;
      F.CBExecute->setChecked(false);
      F.EditFileToConvert->setText(QString::fromStdString(FileName));
      F.OpenDocument(FileName);
      F.EditPDFFile->setText(QString::fromStdString(TFMain::PDFNameFor(FileName)));
      produced = F.CreatePDF(FileName, false, TFMain::PDFNameFor(FileName));
    })();
    if (produced) {
      ++F.CommandLineOutcome.Converted;
    } else {
      ++F.CommandLineOutcome.Failed;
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
    F.CommandLineOutcome.Unused = Args;
  }

 private:
  TFMain& F;
};

bool TFMain::ProcessCommandLine() {
  TWindowCommandLine host(*this);
  return RunCommandLine(Arguments(CommandLineArguments), host);
}

void TFMain::QuitOfficeApplication() {
  // No Office program is attached, so there is nothing to quit.
}

}  // namespace pq
