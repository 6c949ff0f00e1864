// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The command line of the converter application: the document-kind word, file names
// joined across blanks, the switches, and the exit status an unattended run reports.
// The walk over the arguments is plain code driven through ICommandLineHost, so the
// window supplies the effects and tests supply a recording stand-in.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pq {

enum class TCommandLineSwitch : std::uint8_t {
  clCfg,
  clBookmarks,
  clNoBookmarks,
  clLinks,
  clNoLinks,
  clDocInfo,
  clNoDocInfo
};

// What the walk asks of the window.
class ICommandLineHost {
 public:
  virtual ~ICommandLineHost() = default;
  virtual void SetPostScriptMode() = 0;
  virtual bool SetWordMode() = 0;
  virtual bool SetExcelMode() = 0;
  virtual bool SetPowerPointMode() = 0;
  // 0 none, 1 Word, 2 Excel, 3 PowerPoint.
  virtual void SetCommandLineMode(std::uint8_t mode) = 0;
  // Both take a full path.
  virtual void LoadSettingsFile(const std::string& fileName) = 0;
  virtual void ConvertFile(const std::string& fileName) = 0;
  // clCfg never reaches the host: the walk keeps that flag itself.
  virtual void ApplySwitch(TCommandLineSwitch option) = 0;
  virtual void QuitOfficeApplication() = 0;
  // The arguments collected at the end that named no file and no switch, as given.
  virtual void ArgumentsUnused(const std::vector<std::string>& args) = 0;
};

// A switch of the files that follow it, as the walk, the usage text, a batch's
// runs and the manual name it. A row without help shares the previous row's line.
struct TFileSwitchInfo {
  std::string_view Name;
  TCommandLineSwitch Switch;
  const char* Value;  // the word it takes, or null
  const char* Help;
};
inline constexpr TFileSwitchInfo kFileSwitches[] = {
    {"/cfg", TCommandLineSwitch::clCfg, "FILE", "load FILE as settings (only the first such file)"},
    {"/bookmarks", TCommandLineSwitch::clBookmarks, nullptr,
     "create bookmarks from headings, or not"},
    {"/nobookmarks", TCommandLineSwitch::clNoBookmarks, nullptr, nullptr},
    {"/links", TCommandLineSwitch::clLinks, nullptr, "process hyperlinks, or not"},
    {"/nolinks", TCommandLineSwitch::clNoLinks, nullptr, nullptr},
    {"/docinfo", TCommandLineSwitch::clDocInfo, nullptr, "include document info, or not"},
    {"/nodocinfo", TCommandLineSwitch::clNoDocInfo, nullptr, nullptr},
};

// The switches, compared without regard to case.
std::optional<TCommandLineSwitch> MatchSwitch(std::string_view text);
// The switch as it is written on a command line.
std::string_view SwitchName(TCommandLineSwitch option);

// True when the name is an existing file (not a folder).
bool FileExistsAt(const std::string& name);

// The absolute, normalised form of a name, as the window shows it.
std::string FullPathName(const std::string& name);

// Walks the arguments (argument 0, the program, left out). True when at least one
// named file existed and was handled (loaded as settings or converted).
bool RunCommandLine(const std::vector<std::string>& args, ICommandLineHost& host);

// --help and --version as the first argument: prints to out and gives the exit
// status; nothing for any other command line.
std::optional<int> HandleInfoOption(const std::vector<std::string>& args, std::ostream& out);

// --help's text, from the tables of switches and run options.
std::string UsageText();

// Options of the run itself, taken from the front of the arguments before the walk.
struct TRunOptions {
  int TimeLimit = 0;     // seconds a conversion may take; 0 none
  int Jobs = 0;          // conversions at once for several files; 0 one per processor
  bool Watch = false;    // the arguments left are folders to watch
  bool Quiet = false;    // no progress line and no summary
  bool Verbose = false;  // Ghostscript's whole messages for a failed file
  // Files holding the passwords of encrypted PDFs (they stand in for the
  // settings' [Security] files); empty: the settings' own.
  std::string UserPasswordFile, OwnerPasswordFile;
};

// An option of the run, taken from the front of the command line: a whole
// number above 0 (Number) or a flag (Flag).
struct TRunOptionInfo {
  std::string_view Name;
  const char* Value;  // the word it takes ("SECONDS"), or null for a flag
  int TRunOptions::*Number;
  bool TRunOptions::*Flag;
  const char* Needs;  // what its number counts ("number of seconds"), or its word names
  bool WithWatch;     // offered beside --watch
  const char* Help;   // lines after the first start with a line break
  std::string TRunOptions::*Text = nullptr;  // one that takes a word (a file) instead
};
inline constexpr TRunOptionInfo kRunOptions[] = {
    {"--timeout", "SECONDS", &TRunOptions::TimeLimit, nullptr, "number of seconds", true,
     "stop a conversion that takes longer (it fails,\nan older PDF stays); first on the line"},
    {"--jobs", "N", &TRunOptions::Jobs, nullptr, "number", true,
     "convert at most N files at once, each in a run\nof its own (default: one per processor; 1: "
     "one\nafter the other in this run)"},
    {"--quiet", nullptr, nullptr, &TRunOptions::Quiet, nullptr, false,
     "no progress line on a terminal and no summary\nof several files"},
    {"--verbose", nullptr, nullptr, &TRunOptions::Verbose, nullptr, true,
     "Ghostscript's whole messages for a failed file\n(else one line with the reason)"},
    {"--user-password-file", "FILE", nullptr, nullptr, "file", false,
     "an encrypted PDF opens with the first line of\nFILE (yours, readable by nobody else)",
     &TRunOptions::UserPasswordFile},
    {"--owner-password-file", "FILE", nullptr, nullptr, "file", false,
     "its permissions are lifted with that of FILE\n(else one is made at random and said)",
     &TRunOptions::OwnerPasswordFile},
    {"--watch", "[FOLDER...]", nullptr, &TRunOptions::Watch, nullptr, true,
     "convert what is dropped into each FOLDER's In/\nto Out/ (failures to Errors/) until "
     "stopped;\nwithout FOLDER, those of [Watch] in the settings"},
};

// Takes the leading options of kRunOptions off args ("--watch" ends them). The
// message of a malformed option, or empty.
std::string TakeRunOptions(std::vector<std::string>& args, TRunOptions& options);

// Tally of the conversions a command line started, and the exit status for scripts.
struct TCommandLineOutcome {
  int Converted = 0;
  int Failed = 0;
  std::vector<std::string> Unused;  // arguments that named no file and no switch
};

// True when one of the arguments alone is an existing file.
bool AnyNamesAFile(const std::vector<std::string>& args);

// The message naming arguments left unused.
std::string UnusedArgumentsMessage(const std::vector<std::string>& args);

// 0 every named file was converted; 1 any conversion failed, or arguments were
// left unused while a file was converted or one of them is a file on its own;
// 2 when nothing existing was named and there is no display to leave the window on.
int CommandLineExitStatus(bool handled, const TCommandLineOutcome& outcome, bool hasDisplay);

}  // namespace pq
