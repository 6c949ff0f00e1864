// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The start and the end of the program, the same for the window and the
// unattended run: the default settings file and the first-run decision, settings
// that cannot be saved, the first-run installation, the command line and its exit
// status, the close question, and what is written at exit. What the two hosts do
// differently (boxes or standard error, controls or a settings value) comes
// through IStartHost.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "settings/Settings.h"
#include "workflow/CommandLine.h"

namespace pq {

// The data folder lookup (install/Folders.h's GetDataFolder, or a test's).
using TDataFolderLookup = std::function<std::string(const std::string& Name, bool Create)>;
// GetDataFolder itself.
TDataFolderLookup SystemDataFolder();

// What a start tells its caller, the same from the window and the unattended run.
// The first start converted none of the named files.
extern const char* const kFirstRunNoConversionText;
extern const char* const kWriteAccessDenyText;
extern const char* const kIncompleteInstallationText;
// Nothing named exists: Arguments says whether anything was named.
const char* NothingNamedText(bool Arguments);
// The default settings file cannot be written (Why); Defaults: the defaults are used.
std::string SettingsUnwritableText(const std::string& FileName, const std::string& Why,
                                   bool Defaults);
// The line that tells a script that FileName gave no PDF and why: Errors are
// the run's own messages, Messages Ghostscript's (as its callbacks gave them),
// whose whole text follows (each line prefixed) only when Verbose.
std::string NoPdfMadeText(const std::string& FileName, const std::vector<std::string>& Messages,
                          const std::vector<std::string>& Errors = {}, bool Verbose = false);

// True when the default settings file's Version asks for the first start's setup.
bool IsFirstRun(const std::string& DefaultSettingsVersion);

// A command-line switch on the settings (clCfg changes none).
void ApplyCommandLineSwitch(TSettings& Settings, TCommandLineSwitch Option);

// The office program a command-line file leaves to quit: the one the mode word
// named, else the one its extension chose (Current).
TDocumentMode OfficeModeToQuit(std::uint8_t CommandLineMode, TDocumentMode Current);

enum class TStartAnswer { saYes, saNo, saCancel };

struct TFileOutcome {
  bool Produced = false;
  std::vector<std::string> Messages;  // the converter's, when nothing was produced
  std::vector<std::string> Errors;    // the run's own reasons, when nothing was produced
  bool Verbose = false;               // Messages are said in full
};

// What the window and the unattended run do differently at start and exit.
class IStartHost {
 public:
  virtual ~IStartHost() = default;
  // A message for the user (Error: an error, else a notice).
  virtual void Report(const std::string& Text, bool Error) = 0;
  virtual TStartAnswer Ask(const std::string& Question) = 0;
  // The first start's installation; throws when it stops with an error.
  virtual void InstallComponents() = 0;

  // The settings the run works with, as a value.
  virtual TSettings CurrentSettings() const = 0;
  virtual void ShowSettings(const TSettings& Settings) = 0;
  // Loads a settings file onto the settings (values it refuses are reported).
  virtual void LoadSettings(const std::string& FileName) = 0;
  // Every setting written to the file, the Ghostscript folder checked first;
  // throws SettingsError.
  virtual void SaveSettings(const std::string& FileName) = 0;
  // The "All-round" preset with every page's defaults.
  virtual void UseDefaults() = 0;

  // The command line's steps (see ICommandLineHost).
  virtual bool SetMode(TDocumentMode Mode) = 0;
  virtual void SetCommandLineMode(std::uint8_t Mode) = 0;
  // Converts one named file and quits the office program it needed.
  virtual TFileOutcome ConvertFile(const std::string& FileName) = 0;
  virtual void QuitOfficeApplication() = 0;
};

class TStartFlow {
 public:
  // Lines for the caller (a script) go to Caller.
  TStartFlow(IStartHost& Host, TDataFolderLookup DataFolder, std::ostream& Caller);

  // The default settings file read, the first-run decision made, settings that
  // cannot be saved said (the defaults used when nothing current could be read).
  void Start();
  // The first start's installation or the command line. The exit status; none
  // when nothing named exists and a display can show the window (nothing has
  // been changed then).
  std::optional<int> Decide(const std::vector<std::string>& Args, bool HasDisplay);
  // The walk over the arguments with the tally of the conversions; true when a
  // named file existed and was handled.
  bool ProcessCommandLine(const std::vector<std::string>& Args);
  // Says that Ghostscript is missing.
  void ReportGhostscript(bool Found);
  // The close question about unsaved settings; Save saves them and says whether it did.
  bool MayClose(bool Modified, const std::string& SettingsFileName,
                const std::function<bool()>& Save);
  // The defaults written with the version after a first start, and the printer.
  void Finish();

  const std::string& DefaultSettingsFileName() const { return FDefaultSettingsFileName; }
  bool HasDataFolder() const { return FHasDataFolder; }
  bool FirstRun() const { return FFirstRun; }
  int ExitStatus() const { return FExitStatus; }
  // The words of the last walk that named no file and no switch.
  const std::vector<std::string>& UnusedArguments() const { return FOutcome.Unused; }

 private:
  class TCommandLine;

  IStartHost& FHost;
  TDataFolderLookup FDataFolder;
  std::ostream& FCaller;
  std::string FDefaultSettingsFileName;
  bool FHasDataFolder = false;
  bool FFirstRun = false;
  // Decided at start: a file that could not be written then is not written at exit.
  bool FSettingsWritable = true;
  // The Version the default settings file carried at start.
  std::string FStartSettingsVersion;
  TCommandLineOutcome FOutcome;
  int FExitStatus = 0;
};

}  // namespace pq
