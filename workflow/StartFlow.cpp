// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/StartFlow.h"

#include <exception>
#include <filesystem>

#include "Product.h"
#include "install/Folders.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "workflow/OfficeConversion.h"
#include "workflow/RunReport.h"

namespace pq {

TDataFolderLookup SystemDataFolder() {
  return [](const std::string& Name, bool Create) { return GetDataFolder(Name, Create); };
}

const char* const kFirstRunNoConversionText =
    "pelquin: first start after setup; the settings were written and no file was converted. "
    "Run the command again.";
const char* const kWriteAccessDenyText = "Write Access Deny!";
const char* const kIncompleteInstallationText =
    "Incomplete installation, please install the software again.";

const char* NothingNamedText(bool Arguments) {
  return Arguments ? "pelquin: no named file exists"
                   : "pelquin: no display and no file named; see pelquin --help";
}

// With Defaults the text ends "; the default settings are used and no setting is saved."; without
// it the last words follow Why directly.
std::string SettingsUnwritableText(const std::string& FileName, const std::string& Why,
                                   bool Defaults) {
  return "The settings file " + FileName + " cannot be written: " + Why +
         (Defaults ? "; the default settings are used" : "") + " and no setting is saved.";
}

// The first line is there in both cases, ended by "\n"; the raw messages are an addition for
// Verbose. The reason and the verbose lines are taken from the same joined text, so a message
// split over callbacks reads the same in both.
std::string NoPdfMadeText(const std::string& FileName, const std::vector<std::string>& Messages,
                          const std::vector<std::string>& Errors, bool Verbose) {
  const std::string Dump = GhostscriptText(Messages);
  std::string Text = FailureLine(FileName, Errors, GhostscriptReason(Dump)) + "\n";
  if (!Verbose) return Text;
  std::size_t From = 0;
  while (From < Dump.size()) {
    std::size_t End = Dump.find('\n', From);
    if (End == std::string::npos) End = Dump.size();
    // Empty lines are dropped. For "a\n\nb" From goes 0, 2, 3 and then 5, past the size of 4,
    // which ends the loop also when the last line has no "\n".
    if (End > From) Text += "pelquin:   " + Dump.substr(From, End - From) + "\n";
    From = End + 1;
  }
  return Text;
}

// Tests for a difference, not an order: a file of a newer version counts as a first run just as an
// older one does.
bool IsFirstRun(const std::string& DefaultSettingsVersion) {
  return DefaultSettingsVersion != kSettingsVersion;
}

void ApplyCommandLineSwitch(TSettings& S, TCommandLineSwitch Option) {
  switch (Option) {
    case TCommandLineSwitch::clBookmarks:
      S.BookmarksFromHeadings = true;
      break;
    case TCommandLineSwitch::clNoBookmarks:
      S.BookmarksFromHeadings = false;
      break;
    case TCommandLineSwitch::clLinks:
      S.ProcessLinks = true;
      break;
    case TCommandLineSwitch::clNoLinks:
      S.ProcessLinks = false;
      break;
    case TCommandLineSwitch::clDocInfo:
      S.IncludeDocInfo = true;
      break;
    case TCommandLineSwitch::clNoDocInfo:
      S.IncludeDocInfo = false;
      break;
    case TCommandLineSwitch::clCfg:
      break;
  }
}

TDocumentMode OfficeModeToQuit(std::uint8_t CommandLineMode, TDocumentMode Current) {
  // 0 means that no mode word was given.
  return CommandLineMode != 0 ? DocumentModeForKind(CommandLineMode) : Current;
}

// The walk's steps: the host's, with the tally and the lines for the caller here.
class TStartFlow::TCommandLine final : public ICommandLineHost {
 public:
  explicit TCommandLine(TStartFlow& Flow) : S(Flow), H(Flow.FHost) {}
  void SetPostScriptMode() override { H.SetMode(TDocumentMode::dmPostScript); }
  bool SetWordMode() override { return H.SetMode(TDocumentMode::dmWord); }
  bool SetExcelMode() override { return H.SetMode(TDocumentMode::dmExcel); }
  bool SetPowerPointMode() override { return H.SetMode(TDocumentMode::dmPowerPoint); }
  void SetCommandLineMode(std::uint8_t Mode) override { H.SetCommandLineMode(Mode); }
  // A settings file that fails to load is reported and the walk goes on, so the files named after
  // it are still converted.
  void LoadSettingsFile(const std::string& FileName) override {
    try {
      H.LoadSettings(FileName);
    } catch (const std::exception& E) {
      H.Report(E.what(), true);
    }
  }
  // CurrentSettings gives a copy, so the changed value has to be handed back through ShowSettings
  // or the switch would have no effect.
  void ApplySwitch(TCommandLineSwitch Option) override {
    TSettings Settings = H.CurrentSettings();
    ApplyCommandLineSwitch(Settings, Option);
    H.ShowSettings(Settings);
  }
  // The two counts feed the exit status that Decide works out. A failure is written and flushed at
  // once, so the caller reads it before the next file is started.
  void ConvertFile(const std::string& FileName) override {
    const TFileOutcome Outcome = H.ConvertFile(FileName);
    if (Outcome.Produced) {
      ++S.FOutcome.Converted;
      return;
    }
    ++S.FOutcome.Failed;
    S.FCaller << NoPdfMadeText(FileName, Outcome.Messages, Outcome.Errors, Outcome.Verbose);
    S.FCaller.flush();
  }
  void QuitOfficeApplication() override { H.QuitOfficeApplication(); }
  void ArgumentsUnused(const std::vector<std::string>& Args) override { S.FOutcome.Unused = Args; }

 private:
  TStartFlow& S;
  IStartHost& H;
};

// Host and Caller are kept as references and must outlive this object. TUnattendedRun passes
// itself while it is still being constructed, so nothing here may call the host yet.
TStartFlow::TStartFlow(IStartHost& Host, TDataFolderLookup DataFolder, std::ostream& Caller)
    : FHost(Host), FDataFolder(std::move(DataFolder)), FCaller(Caller) {}

// Must run before Decide and Finish, which rely on the first-run decision, the writable flag and
// the version recorded here.
void TStartFlow::Start() {
  const std::string Folder = FDataFolder("PDF", true);
  std::error_code Error;
  // The error_code form keeps a failed lookup from throwing; it counts as having no data folder.
  FHasDataFolder = !Folder.empty() && std::filesystem::is_directory(Folder, Error);
  if (FHasDataFolder) {
    // The name is joined without a separator, so the folder has to come with its final "/".
    FDefaultSettingsFileName = Folder + "pelquin.ini";
    FHost.LoadSettings(FDefaultSettingsFileName);
    FFirstRun = IsFirstRun(FHost.CurrentSettings().Version);
  } else {
    FHost.Report(kWriteAccessDenyText, true);
    // Without a data folder the name is relative to the working directory, and no settings are
    // loaded from it.
    FDefaultSettingsFileName = "pelquin.ini";
  }
  // Taken before UseDefaults or a settings file from the command line can change the current
  // version; Finish decides by this copy.
  FStartSettingsVersion = FHost.CurrentSettings().Version;

  // Settings that cannot be saved: no first-run setup that would only be lost,
  // and the run goes on with what could be read, or the defaults.
  const std::string Why = SettingsFileUnwritable(FDefaultSettingsFileName);
  FSettingsWritable = Why.empty();
  if (!FSettingsWritable) {
    // Asks the version again instead of using FFirstRun, which is not set when there is no data
    // folder.
    const bool Defaults = IsFirstRun(FHost.CurrentSettings().Version);
    FHost.Report(SettingsUnwritableText(FDefaultSettingsFileName, Why, Defaults), true);
    if (Defaults) FHost.UseDefaults();
    // Makes Decide go on to the command line instead of installing and stopping.
    FFirstRun = false;
  }
}

std::optional<int> TStartFlow::Decide(const std::vector<std::string>& Args, bool HasDisplay) {
  FExitStatus = 0;
  if (FFirstRun) {
    // A failed installation is reported like any error, and the first start
    // still ends: an unattended one must not wait for a window nobody sees.
    try {
      FHost.InstallComponents();
    } catch (const std::exception& E) {
      FHost.Report(E.what(), true);
      FExitStatus = 1;
    }
    if (!Args.empty()) {
      // The named files were not converted: a script must not take this for success.
      FCaller << kFirstRunNoConversionText << "\n";
      FExitStatus = 1;
    }
    // A first start ends with a status even when a display is there, and the command line is not
    // walked.
    return FExitStatus;
  }
  const bool Handled = ProcessCommandLine(Args);
  // Leaves before anything is written to the caller; TUnattendedRun::Run then prints the unused
  // words itself.
  if (!Handled && HasDisplay) return std::nullopt;
  if (!FOutcome.Unused.empty()) FCaller << UnusedArgumentsMessage(FOutcome.Unused) << "\n";
  FExitStatus = CommandLineExitStatus(Handled, FOutcome, HasDisplay);
  // An unhandled command line gets this far only without a display, which is why the text for no
  // arguments can say so.
  if (!Handled && FExitStatus == 2) FCaller << NothingNamedText(!Args.empty()) << "\n";
  FCaller.flush();
  return FExitStatus;
}

bool TStartFlow::ProcessCommandLine(const std::vector<std::string>& Args) {
  TCommandLine CommandLine(*this);
  return RunCommandLine(Args, CommandLine);
}

void TStartFlow::ReportGhostscript(bool Found) {
  if (!Found) FHost.Report(kIncompleteInstallationText, false);
}

// True lets the window close. After Yes the result of Save decides, so a save that fails keeps it
// open, as Cancel does.
bool TStartFlow::MayClose(bool Modified, const std::string& SettingsFileName,
                          const std::function<bool()>& Save) {
  if (!Modified) return true;
  switch (FHost.Ask("Save changes to " + SettingsFileName + "?")) {
    case TStartAnswer::saYes:
      return Save();
    case TStartAnswer::saNo:
      return true;
    case TStartAnswer::saCancel:
      break;
  }
  return false;
}

// SaveSettings can throw, and the printer is then not written either. TUnattendedRun::Run catches
// this and keeps the exit status of the conversions.
void TStartFlow::Finish() {
  if (!FSettingsWritable) return;
  // The defaults are written with the version only when the default settings file
  // itself had no current version. Deciding by the file loaded last would let an
  // older settings file opened during the run wipe the user's defaults at exit.
  if (IsFirstRun(FStartSettingsVersion)) {
    FHost.UseDefaults();
    FHost.SaveSettings(FDefaultSettingsFileName);
  }
  const TSettings Settings = FHost.CurrentSettings();
  // An index outside the list, such as -1 for no printer or 2 with two names, gives the product's
  // name instead.
  const std::string Printer =
      Settings.PSPrinter >= 0 && Settings.PSPrinter < static_cast<int>(Settings.PrinterNames.size())
          ? Settings.PrinterNames[static_cast<std::size_t>(Settings.PSPrinter)]
          : std::string(kProductName);
  // Loaded after SaveSettings, so that writing the printer adds to the defaults just saved instead
  // of replacing them with older contents.
  IniFile Ini = IniFile::Load(FDefaultSettingsFileName);
  // A file that already says so is left as it is (no rewrite on every run).
  std::error_code Error;
  if (!std::filesystem::exists(FDefaultSettingsFileName, Error) ||
      Ini.ReadString("General", "PSPrinter") != Printer) {
    // This one key is all that is changed here: what command-line switches set for the run does
    // not reach the file.
    Ini.WriteString("General", "PSPrinter", Printer);
    Ini.Save(FDefaultSettingsFileName);
  }
}

}  // namespace pq
