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
  clCfg, clBookmarks, clNoBookmarks, clLinks, clNoLinks, clDocInfo, clNoDocInfo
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
};

// The seven switches, compared without regard to case.
std::optional<TCommandLineSwitch> MatchSwitch(std::string_view text);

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

extern const char* const kUsageText;

// Tally of the conversions a command line started, and the exit status for scripts.
struct TCommandLineOutcome {
  int Converted = 0;
  int Failed = 0;
};

// 0 every named file was converted, 1 any conversion failed, 2 when no named file
// existed and there is no display to leave the window on.
int CommandLineExitStatus(bool handled, const TCommandLineOutcome& outcome, bool hasDisplay);

}  // namespace pq
