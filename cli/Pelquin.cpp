// SPDX-License-Identifier: AGPL-3.0-or-later
// pelquin: the converter application. With files named it converts them without
// any window or question and exits with a status for scripts; it loads no part of
// the window for that. Otherwise the window program (pelquin-window) takes over.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/Batch.h"
#include "batch/Jobs.h"
#include "batch/Watch.h"
#include "batch/WorkerPool.h"
#include "Product.h"
#include "engine/WarmGhostscript.h"
#include "office/libreoffice/LibreOfficeSuite.h"
#include "platform/ChildProcess.h"
#include "platform/DesktopNotice.h"
#include "platform/Display.h"
#include "platform/ProgramExec.h"
#include "platform/SignalCleanup.h"
#include "platform/WrittenFile.h"
#include "workflow/CommandLine.h"
#include "workflow/PrintJob.h"
#include "workflow/UnattendedRun.h"

namespace {

// The suite of unattended runs, on the pipe and profile the environment names.
pq::lo::TOfficeStartOptions UnattendedOffice() {
  pq::lo::TOfficeStartOptions office = pq::lo::StartOptionsFromEnvironment(true);
  office.OwnDocumentsOnly = true;
  // A worker of a batch leaves the suite to the batch that holds it.
  office.SuiteKept = std::getenv(pq::batch::kSuiteKeptVariable) != nullptr;
  return office;
}

// Attaches to the suite for a batch's documents (starting it when nobody answers);
// what it gives back ends only a suite it started.
std::function<void()> HoldOffice() {
  auto office = std::make_shared<pq::lo::TLibreOfficeSuite>(UnattendedOffice());
  office->Connect(pq::TDocumentMode::dmWord);
  return [office] {
    if (office->StartedProcess() != 0) office->Release();
  };
}

// A job of the printer: --print-job FILE --title TITLE --pdf PDF [job options].
int RunPrintJob(const std::vector<std::string>& args, const pq::TRunOptions& options) {
  if (args.size() < 6 || args[2] != "--title" || args[4] != "--pdf") {
    std::cerr << "pelquin: --print-job FILE --title TITLE --pdf PDF [--optimize PRESET] "
                 "[--copies N] [--collate] [--pages RANGES] [--paper SIZE]\n";
    return 1;
  }
  pq::TPrintJobOptions job;
  if (const std::string error = pq::ParsePrintJobOptions({args.begin() + 6, args.end()}, job);
      !error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  // The document is untrusted: Ghostscript never reads it with root's rights.
  if (::geteuid() == 0) {
    std::cerr << "pelquin: print jobs are not converted as root\n";
    return 1;
  }
  try {
    pq::TUnattendedServices services;
    services.TimeLimit = options.TimeLimit;
    pq::TUnattendedRun run(services, std::cerr);
    return run.RunPrintJob(args[1], args[3], args[5], job);
  } catch (const std::exception& e) {
    std::cerr << "pelquin: " << e.what() << "\n";
    return 1;
  }
}

[[noreturn]] void End(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

// Marks the helper's environment, so that a file named "--notice" stays a file.
constexpr const char* kNoticeHelperVariable = "PELQUIN_NOTICE_HELPER";

// Says on the desktop what a run started there made: the printer's notice, with
// an action that opens the PDF of a single file. A helper process of its own
// shows it and waits for the click, so that the run ends at once.
void TellTheDesktop(const std::vector<pq::TNamedFileResult>& results, bool firstRun) {
  const char* home = std::getenv("HOME");
  const auto shown = [home](const std::string& path) {
    return pq::platform::ShownPath(path, home ? home : "");
  };
  const auto name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  pq::platform::TNotice notice;
  if (results.empty()) {
    // The first start sets up and converts nothing: the user must hear why.
    if (!firstRun) return;
    notice.Summary = "No PDF made";
    notice.Body = pq::kFirstRunNoConversionText;
    if (notice.Body.rfind("pelquin: ", 0) == 0) notice.Body.erase(0, 9);
  } else if (results.size() == 1) {
    const pq::TNamedFileResult& r = results[0];
    notice.Summary = r.Produced ? "PDF saved: " + shown(r.Pdf) : "No PDF made";
    notice.Body = r.Produced ? name(r.Document) : name(r.Document) + ": " + r.Why;
    if (r.Produced) notice.OpenFile = r.Pdf;
  } else {
    int made = 0;
    for (const pq::TNamedFileResult& r : results) {
      if (r.Produced)
        ++made;
      else
        // Appended piece by piece: GCC 12 at -O3 takes "..." + string for an overlapping copy.
        notice.Body.append(notice.Body.empty() ? "" : "\n")
            .append(name(r.Document))
            .append(": ")
            .append(r.Why);
    }
    const int failed = static_cast<int>(results.size()) - made;
    notice.Summary = std::to_string(made) + (made == 1 ? " PDF saved" : " PDFs saved");
    if (failed > 0) notice.Summary += ", " + std::to_string(failed) + " not made";
  }
  pq::platform::StartDetached(pq::platform::SelfProgram(),
                              {"--notice", notice.Summary, notice.Body, notice.OpenFile},
                              {std::string(kNoticeHelperVariable) + "=1"});
}

// The named files converted in one run; nothing when none exists and the window
// should take over. Desktop: the result is also said on the desktop.
std::optional<int> ConvertNamed(const std::vector<std::string>& args,
                                const pq::TRunOptions& options, bool desktop = false) {
  try {
    pq::TUnattendedServices services;
    services.HasDisplay = pq::platform::DisplayPresent();
    services.TimeLimit = options.TimeLimit;
    services.Verbose = options.Verbose;
    services.Quiet = options.Quiet;
    services.Terminal = ::isatty(STDERR_FILENO) == 1;
    services.UserPasswordFile = options.UserPasswordFile;
    services.OwnerPasswordFile = options.OwnerPasswordFile;
    // Nobody watches an unattended run: the suite it starts has no window.
    services.Office = [] {
      return std::make_unique<pq::lo::TLibreOfficeSuite>(UnattendedOffice());
    };
    pq::TUnattendedRun run(services, std::cerr);
    const std::optional<int> status = run.Run(args);
    // Never in the way of the conversions: a notice that cannot be shown is none.
    if (status && desktop) TellTheDesktop(run.Results(), run.FirstRun());
    return status;
  } catch (const std::exception& e) {
    std::cerr << "pelquin: " << e.what() << "\n";
    return 1;
  }
}

// The window gets the arguments without the options taken here.
[[noreturn]] void OpenWindow(char* program, std::vector<std::string>& args) {
  std::vector<char*> windowArgv{program};
  for (std::string& arg : args) windowArgv.push_back(arg.data());
  windowArgv.push_back(nullptr);
  pq::platform::ReplaceWithSibling("pelquin-window", windowArgv.data());
  std::cerr << "pelquin: cannot start pelquin-window\n";
  End(1);
}

// A worker of a batch or watched folder in a copy of this process: what a run of
// the program with these arguments does.
int RunWorker(std::vector<std::string> args) {
  std::vector<std::string> shown{"pelquin"};
  shown.insert(shown.end(), args.begin(), args.end());
  pq::platform::ShowCommandLine(shown);
  pq::platform::InstallSignalCleanup();
  if (const char* parent = std::getenv(pq::batch::kWorkerVariable))
    pq::platform::EndWithParent(static_cast<pid_t>(std::atol(parent)));
  pq::TRunOptions options;
  if (const std::string error = pq::TakeRunOptions(args, options); !error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  if (const auto done = ConvertNamed(args, options)) return *done;
  static char name[] = "pelquin";
  OpenWindow(name, args);
}

// Ghostscript and CUPS loaded once here, so that every worker finds them loaded.
void LoadForWorkers() {
  pq::platform::KeepLibrariesLoaded({pq::kGhostscriptLibrary, "libcups.so.2"});
}

}  // namespace

int main(int argc, char** argv) {
  // The helper that shows a desktop notice (see TellTheDesktop).
  if (argc == 5 && std::string_view(argv[1]) == "--notice" &&
      std::getenv(kNoticeHelperVariable) != nullptr) {
    pq::platform::SendNotice({argv[2], argv[3], argv[4]});
    return 0;
  }
  pq::platform::InstallSignalCleanup();
  // A write past a size limit fails the conversion with its reason; batch
  // copies and the job runner keep this.
  pq::platform::IgnoreFileSizeSignal();
  pq::platform::KeepCommandLinePlace(argc, argv);
  // A worker of a batch or a watched folder ends with the run that started it.
  static pq::TWarmGhostscript handed;
  if (const char* parent = std::getenv(pq::batch::kWorkerVariable)) {
    pq::platform::EndWithParent(static_cast<pid_t>(std::atol(parent)));
    if (const char* warm = std::getenv(pq::kWarmVariable); warm && handed.Adopt(warm))
      pq::SetWarmGhostscript(&handed);
  }
  ::unsetenv(pq::kWarmVariable);
  // The arguments as the system gave them, byte for byte: file names need not be
  // UTF-8 and may look like options of other programs.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = pq::HandleInfoOption(args, std::cout)) return *status;
  pq::TRunOptions options;
  if (const std::string error = pq::TakeRunOptions(args, options); !error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }

  // A job of the printer, started by its backend as the job's user.
  if (!args.empty() && args[0] == "--print-job") End(RunPrintJob(args, options));
  if (options.Watch) {
    std::vector<std::string> folders = args;
    if (folders.empty()) folders = pq::batch::WatchedFolders(pq::batch::DefaultSettingsFile());
    pq::batch::TWatchOptions watch{options.Jobs, options.TimeLimit, HoldOffice};
    End(pq::batch::RunWatch(folders, watch, std::cerr));
  }
  // A run of a file manager's "Open with" or an application's button: see
  // StartedFromDesktop for the rule.
  const bool desktop =
      std::getenv(pq::batch::kWorkerVariable) == nullptr && pq::platform::StartedFromDesktop();
  // Several files: a run of their own for each, unless the settings are not ready
  // for that (a first start converts nothing, as in one run).
  if (args.size() > 1 && pq::batch::WorkerCount(options.Jobs) > 1 &&
      pq::batch::WorkersMayStart(pq::batch::DefaultSettingsFile())) {
    const pq::batch::TSplitCommandLine split = pq::batch::SplitCommandLine(args);
    if (split.Jobs.size() > 1) {
      pq::batch::TBatchOptions batch{options.Jobs, options.TimeLimit,
                                     pq::platform::DisplayPresent(), HoldOffice, RunWorker};
      batch.Verbose = options.Verbose;
      batch.Quiet = options.Quiet;
      batch.PasswordFiles = {options.UserPasswordFile, options.OwnerPasswordFile};
      batch.Terminal = ::isatty(STDERR_FILENO) == 1;
      std::vector<pq::TNamedFileResult> results;
      if (desktop) batch.Results = &results;
      LoadForWorkers();
      const int status = pq::batch::RunBatch(split, batch, std::cout, std::cerr);
      if (desktop) TellTheDesktop(results, false);
      End(status);
    }
  }

  // Several files in this process (--jobs 1) share one warm Ghostscript; a
  // worker of a batch or watched folder uses the one it was handed.
  static pq::TWarmGhostscript warm;
  if (!pq::WarmGhostscript() && args.size() > 1 &&
      pq::batch::SplitCommandLine(args).Jobs.size() > 1)
    pq::SetWarmGhostscript(&warm);
  if (!args.empty())
    if (const auto done = ConvertNamed(args, options, desktop)) {
      warm.Leave();
      End(*done);
    }
  OpenWindow(argv[0], args);
}
