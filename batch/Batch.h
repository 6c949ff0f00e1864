// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A command line with several files converted by several runs of this program at
// once, one per file; their messages printed per file in the order the files
// were named, and the exit status of the whole command line.
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "batch/Jobs.h"
#include "batch/WorkerPool.h"
#include "workflow/UnattendedRun.h"

namespace pq::batch {

// Attaches to the office suite (starting it when nobody answers) and gives what
// releases it again: that ends only a suite it started.
using TOfficeHold = std::function<std::function<void()>()>;

struct TBatchOptions {
  int Jobs = 0;       // workers at once; 0 as many as processors may be used
  int TimeLimit = 0;  // --timeout for each worker; 0 none
  bool HasDisplay = false;
  // For Office documents: the suite is held for the whole batch instead of each
  // run starting and ending one. Empty: each run does as it would alone.
  TOfficeHold HoldOffice;
  // A worker's run inside a copy of this process; empty: runs of the program.
  TRunHere RunHere;
  bool Verbose = false;  // the runs say Ghostscript's whole messages
  // --user-password-file and --owner-password-file for each run; empty: none.
  std::pair<std::string, std::string> PasswordFiles{};
  bool Quiet = false;     // no progress line and no summary
  bool Terminal = false;  // Err is a terminal: the progress line is shown
  // Set: each file's result is added there, in the order of the command line
  // (what the desktop is told of a batch).
  std::vector<TNamedFileResult>* Results = nullptr;
};

// The number of workers Jobs asks for.
int WorkerCount(int Jobs);

// True when runs of their own may start at once: the default settings file
// holds no first start and nothing a run would write at its end, so that the
// runs cannot race each other's installation or settings writes.
bool WorkersMayStart(const std::string& DefaultSettingsFile);

// The default settings file of this user, as the runs read it.
std::string DefaultSettingsFile();

// The line that says how a worker that did not exit ended (signal Signal).
std::string WorkerEndedText(const TJob& Job, int Signal);

// Converts every job, at most Options.Jobs at once; each file's standard output
// and error go to Out and Err together and in the order of Split. The exit
// status as the command line would have had in one run; 128 + the signal when a
// termination signal ended the batch (every worker ended and waited for first).
int RunBatch(const TSplitCommandLine& Split, const TBatchOptions& Options, std::ostream& Out,
             std::ostream& Err);

}  // namespace pq::batch
