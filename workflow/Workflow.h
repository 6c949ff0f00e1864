// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The conversion workflow's parts that need no window: the route chosen by the
// Windows version code, the batch-script route with its bounded waits, the lock
// test on the finished PDF. The run itself is RunConversion (Conversion.h); the
// window's steps around it are in app/ConversionRun, the unattended run's in
// UnattendedRun.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ProcessStart.h"

namespace pq {

enum class TConversionRoute : std::uint8_t {
  crBatchScript,  // codes 0 to 5: Ghostscript's batch script as its own process
  crNone,         // codes 6 and 7: no conversion
  crConverter,    // codes 8 and above: the converter component in this thread
};

TConversionRoute RouteForVersionCode(int Code);

// True when the file cannot be had for exclusive use: it cannot be opened, another
// open file description holds a lock on it, or any process still has it open.
bool FileIsLocked(const std::string& FileName);

// Waits of the batch route; both share one deadline.
struct TBatchWaits {
  std::chrono::milliseconds TimeLimit{std::chrono::minutes(5)};
  std::chrono::milliseconds PollInterval{100};
};

enum class TBatchResult : std::uint8_t { brFinished, brNotStarted, brTimedOut };

// The script windir + "/system32/lib/ps2pdf14.bat" with the PostScript and PDF
// names as its two arguments, started hidden in its own folder.
platform::TProcessStart BatchScriptRequest(const std::string& PostScriptFile,
                                           const std::string& PDFFile);

// Starts the script, waits until the PDF exists, then while it is locked; pending
// window messages run between the checks.
TBatchResult RunBatchScript(const std::string& PostScriptFile, const std::string& PDFFile,
                            platform::IProcessStarter& Starter,
                            const std::function<void()>& ProcessMessages, const TBatchWaits& Waits);

std::string BatchFailureMessage(TBatchResult Result, const std::string& PDFFile,
                                const TBatchWaits& Waits);

// The message of a threshold text that is not a number.
std::string InvalidFloatMessage(const std::string& Text);

// Reads a threshold text as a number in the user's number format; throws
// std::invalid_argument with InvalidFloatMessage when it is none.
float ParseUserFloat(const std::string& Text, char DecimalSeparator);

// Every kind of line break (CR LF, LF CR, lone CR, lone LF) as CR LF.
std::string NormalizeLineBreaks(const std::string& Text);

}  // namespace pq
