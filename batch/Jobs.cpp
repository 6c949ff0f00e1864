// SPDX-License-Identifier: AGPL-3.0-or-later
#include "batch/Jobs.h"

#include "workflow/CommandLine.h"
#include "workflow/OfficeConversion.h"

namespace pq::batch {

namespace {

// Records what the walk does instead of doing it.
class TRecorder final : public ICommandLineHost {
 public:
  explicit TRecorder(const std::vector<std::string>& Args) {
    // The kind word has to lead FApplied, since each job's Args begin with a copy of it.
    if (!Args.empty() && DocumentKindForWord(Args[0])) FApplied.push_back(Args[0]);
  }
  void SetPostScriptMode() override {}
  bool SetWordMode() override { return true; }
  bool SetExcelMode() override { return true; }
  bool SetPowerPointMode() override { return true; }
  // Replaces the earlier mode, so it counts only for files converted after this call.
  void SetCommandLineMode(std::uint8_t Mode) override { FMode = Mode; }
  void LoadSettingsFile(const std::string& FileName) override {
    FApplied.emplace_back(SwitchName(TCommandLineSwitch::clCfg));
    FApplied.push_back(FileName);
  }
  void ConvertFile(const std::string& FileName) override {
    // FApplied is copied and the file name added to the copy alone, so no job names another's
    // file: switch S, a.ps, switch T, b.ps give {S, a.ps} and {S, T, b.ps}.
    TJob Job{FileName, FApplied, ModeForNamedFile(FMode, FileName)};
    Job.Args.push_back(FileName);
    Result.Jobs.push_back(std::move(Job));
  }
  void ApplySwitch(TCommandLineSwitch Option) override {
    FApplied.emplace_back(SwitchName(Option));
  }
  void QuitOfficeApplication() override {}
  void ArgumentsUnused(const std::vector<std::string>& Args) override { Result.Unused = Args; }

  TSplitCommandLine Result;

 private:
  // Only grows during the walk; a later file keeps what applied to earlier ones.
  std::vector<std::string> FApplied;
  std::uint8_t FMode = 0;
};

}  // namespace

TSplitCommandLine SplitCommandLine(const std::vector<std::string>& Args) {
  TRecorder Recorder(Args);
  RunCommandLine(Args, Recorder);
  // A member is not moved implicitly on return; without std::move the job lists would be copied.
  return std::move(Recorder.Result);
}

}  // namespace pq::batch
