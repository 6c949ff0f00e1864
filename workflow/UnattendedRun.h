#pragma once
// A run of the program with files named, without any window: the start-up (data
// folder, default settings, first-run decision, Ghostscript check), the command
// line, the conversions and the end (the default settings written back), as the
// window does them, on the settings value.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "office/DocumentMode.h"
#include "settings/Settings.h"
#include "workflow/CommandLine.h"
#include "workflow/Conversion.h"
#include "workflow/OfficeConversion.h"

namespace pq {

namespace platform {
class IPrintSpooler;
class IRegistry;
}  // namespace platform

struct TUnattendedServices {
  // The data folder lookup; empty: GetDataFolder.
  std::function<std::string(const std::string& Name, bool Create)> DataFolder;
  // The first-run installation; empty: the installation for this user, without a window.
  std::function<void()> InstallComponents;
  platform::IPrintSpooler* PrintSpooler = nullptr;  // null: the system's
  platform::IRegistry* Registry = nullptr;          // null: the system's
  TConversionServices Conversion;
  bool HasDisplay = false;
  int TimeLimit = 0;  // seconds a conversion may take; 0 none
  // The office suite for Word, Excel and PowerPoint documents; empty: none, so
  // those documents cannot be converted.
  TOfficeFactory Office;
};

// What a start tells its caller, the same from the window and the unattended run.
// The first start converted none of the named files.
extern const char* const kFirstRunNoConversionText;
// Nothing named exists: Arguments says whether anything was named.
const char* NothingNamedText(bool Arguments);
// The default settings file cannot be written (Why); Defaults: the defaults are used.
std::string SettingsUnwritableText(const std::string& FileName, const std::string& Why,
                                   bool Defaults);

// True when the default settings file's Version asks for the first start's setup.
bool IsFirstRun(const std::string& DefaultSettingsVersion);

class TUnattendedRun final : private ICommandLineHost {
 public:
  // Messages, and the texts of boxes nobody can answer, go to Errors.
  TUnattendedRun(TUnattendedServices Services, std::ostream& Errors);
  ~TUnattendedRun() override;
  TUnattendedRun(const TUnattendedRun&) = delete;
  TUnattendedRun& operator=(const TUnattendedRun&) = delete;

  // The exit status; none when nothing named exists and a window can be shown,
  // so the window should take over (nothing has been changed then).
  std::optional<int> Run(const std::vector<std::string>& Args);

  const TSettings& Settings() const { return FSettings; }

 private:
  class TFeedback;

  void Start();
  void Finish();
  bool CheckGhostscript();
  // False when the installation stopped with an error (reported).
  bool InstallComponents();
  void Report(const std::string& Text);
  void SetPostScriptMode() override;
  bool SetWordMode() override;
  bool SetExcelMode() override;
  bool SetPowerPointMode() override;
  void SetCommandLineMode(std::uint8_t Mode) override { FCommandLineMode = Mode; }
  void LoadSettingsFile(const std::string& FileName) override;
  // Keys only this run reads ([Unattended] WholeWorkbook: every sheet of a
  // workbook instead of the active one); the window has no control for them.
  void ReadUnattendedKeys(const std::string& FileName);
  void ConvertFile(const std::string& FileName) override;
  void ApplySwitch(TCommandLineSwitch Option) override;
  void QuitOfficeApplication() override;
  void ArgumentsUnused(const std::vector<std::string>& Args) override { FOutcome.Unused = Args; }
  // Connects the mode's program; false (and the reason kept) when it cannot be reached.
  bool AttachOffice(TDocumentMode Mode);
  // Chooses the mode for the file and opens it in its program; false when the
  // program cannot be attached. The program's errors while opening are raised.
  bool OpenDocument(const std::string& FileName);
  void ConvertOfficeFile(const std::string& FileName, TDocumentMode Kind);

  TUnattendedServices FServices;
  std::ostream& FErrors;
  TSettings FSettings;
  TPostScriptToPDF FConverter;
  TDocumentMode FMode = TDocumentMode::dmPostScript;
  std::uint8_t FCommandLineMode = 0;
  std::string FDefaultSettingsFileName;
  bool FWholeWorkbook = false;
  std::string FStartSettingsVersion;
  bool FFirstRun = false;
  bool FSettingsWritable = true;
  std::vector<std::string> FMessages;  // Ghostscript's messages of the current run
  TCommandLineOutcome FOutcome;
  std::unique_ptr<IOfficeAutomation> FOffice;
  std::string FOfficeFailure;  // why the suite could not be attached
};

}  // namespace pq
