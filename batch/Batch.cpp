// SPDX-License-Identifier: AGPL-3.0-or-later
#include "batch/Batch.h"

#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Product.h"
#include "batch/WorkerPool.h"
#include "install/Folders.h"
#include "platform/ChildProcess.h"
#include "platform/EndedText.h"
#include "platform/TempFiles.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "workflow/CommandLine.h"
#include "workflow/RunReport.h"
#include "settings/Settings.h"
#include "workflow/StartFlow.h"

namespace pq::batch {

int WorkerCount(int Jobs) { return Jobs > 0 ? Jobs : platform::UsableProcessors(); }

std::string DefaultSettingsFile() { return GetDataFolder("PDF", false) + "/pelquin.ini"; }

bool WorkersMayStart(const std::string& DefaultSettingsFile) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(DefaultSettingsFile, Error)) return false;
  // A run that cannot save its settings says so at its start: once, in one run.
  if (!SettingsFileUnwritable(DefaultSettingsFile).empty()) return false;
  const IniFile Ini = IniFile::Load(DefaultSettingsFile);
  // An unattended run's end writes the printer's name when the file lacks it.
  return !IsFirstRun(Ini.ReadString("Initialize", "Version", "")) &&
         Ini.ReadString("General", "PSPrinter", "") == kProductName;
}

std::string WorkerEndedText(const TJob& Job, int Signal) {
  return "pelquin: " +
         platform::ConversionEndedText(Job.File, Signal, Job.Kind == TDocumentMode::dmPostScript);
}

namespace {

// A worker's file as one run says it: made, or why not (its failure line).
TNamedFileResult ResultOf(const TJob& Job, const TWorkerResult& R) {
  TNamedFileResult Result{Job.File,
                          std::filesystem::path(Job.File).replace_extension(".pdf").string(),
                          R.End.Status == 0,
                          {}};
  if (Result.Produced) return Result;
  const std::string Head = "pelquin: no PDF was made from " + Job.File + ": ";
  const std::size_t At = R.Err.find(Head);
  Result.Why = At == std::string::npos
                   ? "the conversion ended without a PDF"
                   : R.Err.substr(At + Head.size(), R.Err.find('\n', At) - At - Head.size());
  return Result;
}

bool NeedsOffice(const TSplitCommandLine& Split) {
  for (const TJob& Job : Split.Jobs)
    if (Job.Kind != TDocumentMode::dmPostScript) return true;
  return false;
}

}  // namespace

int RunBatch(const TSplitCommandLine& Split, const TBatchOptions& Options, std::ostream& Out,
             std::ostream& Err) {
  // Before any thread: the signals come through the pool's wait from here on.
  platform::TSignalReader Signals;
  std::vector<std::string> Extra;
  std::function<void()> ReleaseOffice;
  if (Options.HoldOffice && NeedsOffice(Split)) {
    try {
      ReleaseOffice = Options.HoldOffice();
      Extra.push_back(std::string(kSuiteKeptVariable) + "=1");
    } catch (const std::exception&) {
      // Each run then meets the suite on its own and says what is wrong.
    }
  }
  std::optional<int> Ended;
  TCommandLineOutcome Outcome;
  Outcome.Unused = Split.Unused;
  std::error_code Error;
  const std::string Folder = std::filesystem::current_path(Error).string();
  TProgressLine Progress(Err, Options.Terminal && !Options.Quiet);
  std::vector<std::string> Failed;
  std::string Summary;
  {
    TWorkerPool Pool(WorkerCount(Options.Jobs), Extra, Signals);
    Pool.RunInCopies(Options.RunHere);
    if (Options.Jobs > Pool.Max() && static_cast<std::size_t>(Pool.Max()) < Split.Jobs.size())
      Err << "pelquin: --jobs " << Options.Jobs
          << " is more than this system's limits on open files and processes allow; at most "
          << Pool.Max() << " files are converted at once\n";
    std::map<int, std::size_t> JobOf;  // worker id -> job
    std::vector<std::optional<TWorkerResult>> Results(Split.Jobs.size());
    std::size_t Next = 0, Printed = 0;
    std::pair<int, std::size_t> Shown{-1, 0};
    // The line names the first file still converting.
    auto ShowProgress = [&] {
      if (!Progress.Enabled() || Printed >= Split.Jobs.size()) return;
      int Done = 0;
      std::size_t Current = Results.size();
      for (std::size_t I = 0; I < Results.size(); ++I) {
        if (Results[I])
          ++Done;
        else if (Current == Results.size())
          Current = I;
      }
      const std::pair<int, std::size_t> Now{Done, Current};
      if (Now != Shown && Current < Results.size()) {
        Shown = Now;
        Progress.SetFile(Done, static_cast<int>(Split.Jobs.size()),
                         ShownName(Split.Jobs[Current].File, Folder));
      }
    };
    while (Printed < Split.Jobs.size()) {
      while (Next < Split.Jobs.size() && Pool.HasRoom()) {
        std::vector<std::string> Args;
        if (Options.Verbose) Args.push_back("--verbose");
        if (Options.TimeLimit > 0)
          Args.insert(Args.end(), {"--timeout", std::to_string(Options.TimeLimit)});
        if (!Options.PasswordFiles.first.empty())
          Args.insert(Args.end(), {"--user-password-file", Options.PasswordFiles.first});
        if (!Options.PasswordFiles.second.empty())
          Args.insert(Args.end(), {"--owner-password-file", Options.PasswordFiles.second});
        Args.insert(Args.end(), Split.Jobs[Next].Args.begin(), Split.Jobs[Next].Args.end());
        std::string Why;
        bool Later = false;
        const int Id = Pool.Start(Args, Why, Later);
        // Out of descriptors or processes for now: tried again when a run ends.
        if (Later) break;
        if (Id < 0)
          Results[Next] = TWorkerResult{-1,
                                        {},
                                        "pelquin: could not start the conversion of " +
                                            Split.Jobs[Next].File + ": " + Why + "\n",
                                        {}};
        else
          JobOf[Id] = Next;
        ++Next;
      }
      // Shown from the start: warm runs may all end before the first wait does.
      if (Shown.first < 0) ShowProgress();
      for (TWorkerResult& R : Pool.Wait(200)) Results[JobOf.at(R.Id)] = std::move(R);
      if (Pool.Signal()) {
        Pool.StopAll();
        Ended = 128 + Pool.Signal();
        // What was finished before the signal, whether its messages were said or not.
        int Made = 0, NotConverted = 0;
        std::vector<std::string> FailedNow;
        for (std::size_t I = 0; I < Results.size(); ++I) {
          // A run the signal ended (the terminal's Ctrl+C reaches every run) was not finished.
          if (!Results[I] ||
              (I >= Printed && (Results[I]->End.Signal != 0 || Results[I]->End.Status > 128)))
            ++NotConverted;
          else if (Results[I]->End.Status == 0)
            ++Made;
          else
            FailedNow.push_back(ShownName(Split.Jobs[I].File, Folder));
        }
        Summary = SummaryLine(Made, FailedNow, true, NotConverted);
        break;
      }
      if (Printed < Results.size() && Results[Printed]) Progress.Clear();
      for (; Printed < Results.size() && Results[Printed]; ++Printed) {
        const TJob& Job = Split.Jobs[Printed];
        const TWorkerResult& R = *Results[Printed];
        Out << R.Out;
        Out.flush();
        Err << R.Err;
        if (Options.Results) Options.Results->push_back(ResultOf(Job, R));
        if (R.End.Status == 0) {
          ++Outcome.Converted;
        } else {
          ++Outcome.Failed;
          Failed.push_back(ShownName(Job.File, Folder));
          // A worker's own handler exits with 128 + the signal.
          const int Signal = R.End.Signal         ? R.End.Signal
                             : R.End.Status > 128 ? R.End.Status - 128
                                                  : 0;
          if (Signal) {
            Err << NoPdfMadeText(Job.File, {}, {WorkerEndedText(Job, Signal)});
            // Its unfinished PDF beside the file (the older PDF stays as it was).
            platform::RemoveOrphans(std::filesystem::path(Job.File).parent_path().string(),
                                    ".pqpart");
          }
        }
        Err.flush();
      }
      ShowProgress();
    }
  }
  Progress.Clear();
  if (ReleaseOffice) ReleaseOffice();
  if (!Ended && !Outcome.Unused.empty()) Err << UnusedArgumentsMessage(Outcome.Unused) << "\n";
  if (Summary.empty()) Summary = SummaryLine(Outcome.Converted, Failed);
  // On a terminal the summary starts on a cleared line, whichever file ended last.
  if (!Options.Quiet) Err << (Progress.Enabled() ? "\r\033[K" : "") << Summary << "\n";
  Err.flush();
  if (Ended) return *Ended;
  return CommandLineExitStatus(true, Outcome, Options.HasDisplay);
}

}  // namespace pq::batch
