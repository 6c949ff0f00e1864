#include "workflow/UnattendedRun.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "Product.h"
#include "engine/GhostscriptLocation.h"
#include "install/Components.h"
#include "install/Folders.h"
#include "install/OfficeComponents.h"
#include "install/WinInfo.h"
#include "office/PaperCheck.h"
#include "platform/PrintSpooler.h"
#include "platform/SignalCleanup.h"
#include "platform/UserLocale.h"
#include "platform/Registry.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "workflow/ConverterSettings.h"
#include "workflow/PrintScans.h"

namespace pq {

namespace {
// Closing a document after its conversion may take this long, whatever the
// time limit of the conversion.
constexpr int kCloseSeconds = 60;
}  // namespace

const char* const kFirstRunNoConversionText =
    "pelquin: first start after setup; the settings were written and no file was converted. "
    "Run the command again.";

const char* NothingNamedText(bool Arguments) {
  return Arguments ? "pelquin: no named file exists"
                   : "pelquin: no display and no file named; see pelquin --help";
}

std::string SettingsUnwritableText(const std::string& FileName, const std::string& Why,
                                   bool Defaults) {
  return "The settings file " + FileName + " cannot be written: " + Why +
         (Defaults ? "; the default settings are used" : "") + " and no setting is saved.";
}

bool IsFirstRun(const std::string& DefaultSettingsVersion) {
  return DefaultSettingsVersion != kSettingsVersion;
}

// Nobody can answer: every text goes to standard error, every question takes its
// default answer.
class TUnattendedRun::TFeedback final : public IRunFeedback {
 public:
  explicit TFeedback(TUnattendedRun& Run) : R(Run) {}
  void ShowError(const std::string& Text) override { R.Report(Text); }
  bool AskYesNo(const std::string& Text) override {
    R.Report(Text);
    return true;
  }
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void ClearMessages() override { R.FMessages.clear(); }

 private:
  TUnattendedRun& R;
};

TUnattendedRun::TUnattendedRun(TUnattendedServices Services, std::ostream& Errors)
    : FServices(std::move(Services)), FErrors(Errors) {
  PrepareConverter(FConverter, FServices.Registry);
  FConverter.SetTimeLimit(FServices.TimeLimit);
  auto Collect = [this](TPostScriptToPDF*, const std::string& Buffer, std::int32_t) {
    FMessages.push_back(MessageEntry(Buffer));
  };
  FConverter.OnMessage = Collect;
  FConverter.OnError = Collect;
}

// A signal from here on finds no automation object to abandon.
TUnattendedRun::~TUnattendedRun() {
  // A run asked to end goes no further: the signal's hook ends the process.
  platform::AwaitSignalEnd();
  platform::SetSignalHook({});
}

void TUnattendedRun::Report(const std::string& Text) {
  FErrors << Text;
  if (Text.empty() || Text.back() != '\n') FErrors << '\n';
  FErrors.flush();
}

void TUnattendedRun::Start() {
  platform::IPrintSpooler& Spooler =
      FServices.PrintSpooler ? *FServices.PrintSpooler : platform::SystemPrintSpooler();
  FSettings.PrinterNames = Spooler.PrinterNames();
  FSettings.PSPrinter = -1;

  const std::string Folder =
      FServices.DataFolder ? FServices.DataFolder("PDF", true) : GetDataFolder("PDF", true);
  std::error_code Error;
  if (!Folder.empty() && std::filesystem::is_directory(Folder, Error)) {
    FDefaultSettingsFileName = Folder + "pelquin.ini";
    for (const std::string& Message : LoadSettings(FDefaultSettingsFileName, FSettings, false))
      Report("pelquin: " + FDefaultSettingsFileName + ": " + Message);
    ReadUnattendedKeys(FDefaultSettingsFileName);
    FFirstRun = IsFirstRun(FSettings.Version);
  } else {
    Report("Write Access Deny!");
    FDefaultSettingsFileName = "pelquin.ini";
  }
  FStartSettingsVersion = FSettings.Version;

  // Settings that cannot be saved: no first-run setup that would only be lost,
  // and the conversions run with what could be read, or the defaults.
  const std::string Why = SettingsFileUnwritable(FDefaultSettingsFileName);
  FSettingsWritable = Why.empty();
  if (!FSettingsWritable) {
    const bool Defaults = IsFirstRun(FSettings.Version);
    Report("pelquin: " + SettingsUnwritableText(FDefaultSettingsFileName, Why, Defaults));
    if (Defaults) {
      FSettings.Configuration = 1;
      ApplyDefaults(FSettings);
    }
    FFirstRun = false;
  }
}

bool TUnattendedRun::CheckGhostscript() {
  platform::IRegistry& Registry =
      FServices.Registry ? *FServices.Registry : platform::SystemRegistry();
  return CheckGhostscriptFolder(FSettings.GhostDir, Registry);
}

bool TUnattendedRun::InstallComponents() {
  platform::IPrintSpooler& Spooler =
      FServices.PrintSpooler ? *FServices.PrintSpooler : platform::SystemPrintSpooler();
  platform::IRegistry& Registry =
      FServices.Registry ? *FServices.Registry : platform::SystemRegistry();
  const int Code = FServices.Conversion.SystemFacts
                       ? GetWindowsVersionCode(*FServices.Conversion.SystemFacts)
                       : GetWindowsVersionCode();
  TNoInstallProgress Progress;
  try {
    InstallForThisUser(
        Spooler, Registry, Code, Progress,
        [this](const std::string& Line) { Report("pelquin: " + Line); },
        OfficeInstallSteps(FServices.Office, Registry));
    return true;
  } catch (const std::exception& E) {
    Report(std::string("pelquin: ") + E.what());
    return false;
  }
}

std::optional<int> TUnattendedRun::Run(const std::vector<std::string>& Args) {
  Start();
  const bool GhostscriptFound = CheckGhostscript();
  FSettings.ConverterPath = FSettings.GhostDir;
  FMode = TDocumentMode::dmPostScript;

  int Status = 0;
  if (FFirstRun) {
    if (FServices.InstallComponents) {
      FServices.InstallComponents();
    } else if (!InstallComponents()) {
      Status = 1;
    }
    if (!Args.empty()) {
      // The named files were not converted: a script must not take this for success.
      Report(kFirstRunNoConversionText);
      Status = 1;
    }
  } else if (RunCommandLine(Args, *this)) {
    if (!FOutcome.Unused.empty()) Report(UnusedArgumentsMessage(FOutcome.Unused));
    Status = CommandLineExitStatus(true, FOutcome, FServices.HasDisplay);
  } else if (FServices.HasDisplay) {
    return std::nullopt;
  } else {
    if (!FOutcome.Unused.empty()) Report(UnusedArgumentsMessage(FOutcome.Unused));
    Status = CommandLineExitStatus(false, FOutcome, false);
    if (Status == 2) Report(NothingNamedText(!Args.empty()));
  }
  if (!GhostscriptFound) Report("Incomplete installation, please install the software again.");

  // The settings written at exit do not change what the conversions achieved.
  try {
    Finish();
  } catch (const std::exception& E) {
    Report(std::string("pelquin: ") + E.what());
  }
  return Status;
}

void TUnattendedRun::Finish() {
  if (!FSettingsWritable) return;
  // The defaults are written with the version only when the default settings file
  // itself had no current version.
  if (IsFirstRun(FStartSettingsVersion)) {
    FSettings.Configuration = 1;
    ApplyDefaults(FSettings);
    CheckThresholds(FSettings, platform::UserDecimalSeparator());
    FSettings.GhostDir = FSettings.ConverterPath;
    CheckGhostscript();
    SaveSettings(FDefaultSettingsFileName, FSettings);
  }
  const std::string Printer =
      FSettings.PSPrinter >= 0 &&
              FSettings.PSPrinter < static_cast<int>(FSettings.PrinterNames.size())
          ? FSettings.PrinterNames[static_cast<std::size_t>(FSettings.PSPrinter)]
          : std::string(kProductName);
  IniFile Ini = IniFile::Load(FDefaultSettingsFileName);
  // A file that already says so is left as it is (no rewrite on every run).
  std::error_code Error;
  if (!std::filesystem::exists(FDefaultSettingsFileName, Error) ||
      Ini.ReadString("General", "PSPrinter") != Printer) {
    Ini.WriteString("General", "PSPrinter", Printer);
    Ini.Save(FDefaultSettingsFileName);
  }
}

void TUnattendedRun::SetPostScriptMode() { FMode = TDocumentMode::dmPostScript; }
bool TUnattendedRun::SetWordMode() { return AttachOffice(TDocumentMode::dmWord); }
bool TUnattendedRun::SetExcelMode() { return AttachOffice(TDocumentMode::dmExcel); }
bool TUnattendedRun::SetPowerPointMode() { return AttachOffice(TDocumentMode::dmPowerPoint); }

// A suite that is missing or does not answer leaves the PostScript mode, without
// a message; the reason is kept for the document that needed it.
bool TUnattendedRun::AttachOffice(TDocumentMode Mode) {
  SetPostScriptMode();
  if (!FServices.Office) {
    FOfficeFailure = "no office suite is available";
    return false;
  }
  try {
    if (!FOffice) FOffice = FServices.Office();
    FOffice->Connect(Mode);
  } catch (const std::exception& E) {
    FOfficeFailure = E.what();
    return false;
  }
  FMode = Mode;
  // The Office modes start with the first "Print what" item and two slides per page;
  // a settings file may ask for every sheet of a workbook.
  FSettings.PrintWhat = Mode == TDocumentMode::dmExcel && FWholeWorkbook ? 1 : 0;
  if (Mode == TDocumentMode::dmPowerPoint) FSettings.SlidesPerPage = 0;
  return true;
}

bool TUnattendedRun::OpenDocument(const std::string& FileName) {
  if (FOffice && FMode != TDocumentMode::dmPostScript) FOffice->Disconnect(FMode, false);
  FMode = TDocumentMode::dmPostScript;
  const TDocumentMode Kind =
      FCommandLineMode != 0 ? DocumentModeForKind(FCommandLineMode) : DocumentModeForFile(FileName);
  if (Kind == TDocumentMode::dmPostScript) return true;
  if (!AttachOffice(Kind)) return false;
  FOffice->Application(Kind).Open(FileName);
  return true;
}

// Closes only what this run opened (the suite ends only when nothing else is
// open in it). A document chosen by its extension quits its own program too, so
// that no document of ours stays open in a suite nobody sees.
void TUnattendedRun::QuitOfficeApplication() {
  const TDocumentMode Mode = FCommandLineMode != 0 ? DocumentModeForKind(FCommandLineMode) : FMode;
  if (!FOffice || Mode == TDocumentMode::dmPostScript || !FOffice->Connected(Mode)) return;
  FOffice->Disconnect(Mode, true);
}

void TUnattendedRun::ConvertOfficeFile(const std::string& FileName, TDocumentMode Kind) {
  platform::AwaitSignalEnd();
  bool Produced = false;
  FMessages.clear();
  const int Limit = FServices.TimeLimit;
  const auto Began = std::chrono::steady_clock::now();
  // One conversion at a time works with the suite; Ghostscript's part runs
  // without the turn.
  std::unique_ptr<IOfficeTurn> Turn;
  try {
    FSettings.Execute = false;
    if (!FOffice && FServices.Office) {
      FOffice = FServices.Office();
      IOfficeAutomation* Office = FOffice.get();
      platform::SetSignalHook([Office] { Office->Abandon(); });
    }
    if (FOffice) {
      FOffice->SetTimeLimit(Limit);
      Turn = FOffice->TakeTurn(Limit);
    }
    if (!OpenDocument(FileName)) {
      Report("pelquin: " + FileName + " is a " + OfficeProgramName(Kind) +
             " document, and the office suite cannot be reached: " + FOfficeFailure);
    } else {
      const std::string PDFFile =
          std::filesystem::path(FileName).replace_extension(".pdf").string();
      FSettings.GhostDir = FSettings.ConverterPath;
      CheckGhostscript();
      TConversionServices Conversion = FServices.Conversion;
      Conversion.PrintOfficeDocument =
          [&](const std::string& PostScriptFile) -> std::optional<std::string> {
        const int Code = Conversion.SystemFacts ? GetWindowsVersionCode(*Conversion.SystemFacts)
                                                : GetWindowsVersionCode();
        platform::IPrintSpooler& Spooler =
            FServices.PrintSpooler ? *FServices.PrintSpooler : platform::SystemPrintSpooler();
        // No Bookmarks page here: the document's headings join the settings' styles,
        // and with them paragraphs that have an outline level.
        const TPrintScans Scans = MakePrintScans(
            *FOffice, {},
            [this] { return DocumentStyleList(FSettings, *FOffice->ActiveWordDocument()); }, {},
            [this] { return FSettings.BuiltInHeadings; });
        TPrintOptions Options = PrintOptionsFromSettings(FSettings, FMode, FileName, true, Code);
        Options.PostScriptFile = PostScriptFile;
        const TPrintResult Result = PrintToPostScript(Options, *FOffice, Spooler, {},
                                                      UnattendedPaperQuestion(FErrors), Scans);
        Turn.reset();
        // Ghostscript has what is left of the time limit.
        if (Limit > 0) {
          const auto Spent = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - Began)
                                 .count();
          FConverter.SetTimeLimit(std::max<int>(1, Limit - static_cast<int>(Spent)));
        }
        if (!Result.Printed) return std::nullopt;
        return Result.PostScriptFile;
      };
      TFeedback Feedback(*this);
      Produced = RunConversion(FSettings, FMode, FileName, PDFFile, false, FConverter, Feedback,
                               Conversion);
    }
  } catch (const std::exception& E) {
    Report(E.what());
  } catch (...) {
    Report("Unknown error");
  }
  FConverter.SetTimeLimit(Limit);
  platform::AwaitSignalEnd();
  try {
    // Closing is bounded on its own: a slow conversion still closes its document.
    if (FOffice) {
      FOffice->SetTimeLimit(kCloseSeconds);
      if (!Turn) Turn = FOffice->TakeTurn(kCloseSeconds);
    }
    QuitOfficeApplication();
    // Later waits (the next file, the end of the program) have only their own limit.
    if (FOffice) FOffice->SetTimeLimit(0);
  } catch (const std::exception& E) {
    Report(std::string("pelquin: ") + E.what());
  }
  Turn.reset();
  if (Produced) {
    ++FOutcome.Converted;
    return;
  }
  ++FOutcome.Failed;
  FErrors << "pelquin: no PDF was made from " << FileName << "\n";
  for (const std::string& Message : FMessages) FErrors << Message << "\n";
  FErrors.flush();
}

void TUnattendedRun::LoadSettingsFile(const std::string& FileName) {
  try {
    for (const std::string& Message : LoadSettings(FileName, FSettings, false))
      Report("pelquin: " + FileName + ": " + Message);
    ReadUnattendedKeys(FileName);
  } catch (const std::exception& E) {
    Report(E.what());
  }
}

void TUnattendedRun::ReadUnattendedKeys(const std::string& FileName) {
  try {
    FWholeWorkbook =
        IniFile::Load(FileName).ReadBool("Unattended", "WholeWorkbook", FWholeWorkbook);
  } catch (const std::exception&) {
    // An unreadable file was reported by the settings' own reading.
  }
}

void TUnattendedRun::ApplySwitch(TCommandLineSwitch Option) {
  switch (Option) {
    case TCommandLineSwitch::clBookmarks:
      FSettings.BookmarksFromHeadings = true;
      break;
    case TCommandLineSwitch::clNoBookmarks:
      FSettings.BookmarksFromHeadings = false;
      break;
    case TCommandLineSwitch::clLinks:
      FSettings.ProcessLinks = true;
      break;
    case TCommandLineSwitch::clNoLinks:
      FSettings.ProcessLinks = false;
      break;
    case TCommandLineSwitch::clDocInfo:
      FSettings.IncludeDocInfo = true;
      break;
    case TCommandLineSwitch::clNoDocInfo:
      FSettings.IncludeDocInfo = false;
      break;
    case TCommandLineSwitch::clCfg:
      break;
  }
}

void TUnattendedRun::ConvertFile(const std::string& FileName) {
  const TDocumentMode Kind =
      FCommandLineMode != 0 ? DocumentModeForKind(FCommandLineMode) : DocumentModeForFile(FileName);
  if (Kind != TDocumentMode::dmPostScript) return ConvertOfficeFile(FileName, Kind);
  bool Produced = false;
  try {
    FSettings.Execute = false;
    FMode = TDocumentMode::dmPostScript;
    const std::string PDFFile = std::filesystem::path(FileName).replace_extension(".pdf").string();
    FSettings.GhostDir = FSettings.ConverterPath;
    CheckGhostscript();
    TFeedback Feedback(*this);
    Produced = RunConversion(FSettings, FMode, FileName, PDFFile, false, FConverter, Feedback,
                             FServices.Conversion);
  } catch (const std::exception& E) {
    Report(E.what());
  } catch (...) {
    Report("Unknown error");
  }
  if (Produced) {
    ++FOutcome.Converted;
  } else {
    ++FOutcome.Failed;
    FErrors << "pelquin: no PDF was made from " << FileName << "\n";
    std::string All;
    for (std::size_t I = 0; I < FMessages.size(); ++I) All += (I ? "\n" : "") + FMessages[I];
    if (!All.empty()) FErrors << All << "\n";
    FErrors.flush();
  }
}

}  // namespace pq
