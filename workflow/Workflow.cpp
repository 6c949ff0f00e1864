// SPDX-License-Identifier: AGPL-3.0-or-later
// The window-free parts of the conversion workflow (see Workflow.h).
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "workflow/Workflow.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace pq {

// Both bounds are inclusive: 5 still takes the batch script, 7 converts nothing, 8 is the first
// code for the converter. A negative code also lands on the batch script.
TConversionRoute RouteForVersionCode(int Code) {
  if (Code <= 5) return TConversionRoute::crBatchScript;
  if (Code <= 7) return TConversionRoute::crNone;
  return TConversionRoute::crConverter;
}

bool FileIsLocked(const std::string& FileName) {
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file counts as locked too, so a caller that polls keeps waiting instead of taking it
  // as finished.
  if (fd < 0) return true;
  bool locked = false;
  // Someone holding a lock on it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) locked = true;
  // Any other open of the file: a write lease is only granted to the sole opener.
  // Where leases are not offered (other owner, some file systems) this test is left out.
  if (!locked) {
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0)
      fcntl(fd, F_SETLEASE, F_UNLCK);
    else if (errno == EAGAIN || errno == EBUSY)
      locked = true;
  }
  // Closing also drops the lock that the flock test took when nobody else held one.
  close(fd);
  return locked;
}

platform::TProcessStart BatchScriptRequest(const std::string& PostScriptFile,
                                           const std::string& PDFFile) {
  // getenv gives null when the variable is unset, and a std::string must not be built from null;
  // the folder is then "/system32/lib".
  const char* windir = std::getenv("windir");
  const std::string folder = std::string(windir ? windir : "") + "/system32/lib";
  platform::TProcessStart request;
  request.Program = folder + "/ps2pdf14.bat";
  request.Arguments = {PostScriptFile, PDFFile};
  request.WorkingFolder = folder;
  request.Hidden = true;
  return request;
}

TBatchResult RunBatchScript(const std::string& PostScriptFile, const std::string& PDFFile,
                            platform::IProcessStarter& Starter,
                            const std::function<void()>& ProcessMessages,
                            const TBatchWaits& Waits) {
  if (!Starter.Start(BatchScriptRequest(PostScriptFile, PDFFile)))
    return TBatchResult::brNotStarted;
  // With the default five minutes, a PDF that appears after four leaves one minute for its lock to
  // go. The steady clock keeps changes of the system time out of this.
  const auto deadline = std::chrono::steady_clock::now() + Waits.TimeLimit;
  auto waitWhile = [&](auto&& condition) {
    // The condition is tested before the deadline, so a PDF that is ready counts even when the
    // time is already up.
    while (condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (ProcessMessages) ProcessMessages();
      std::this_thread::sleep_for(Waits.PollInterval);
    }
    return true;
  };
  std::error_code ec;
  // With the error code, exists reports a failure as false instead of throwing, and the wait goes
  // on.
  if (!waitWhile([&] { return !fs::exists(PDFFile, ec); })) return TBatchResult::brTimedOut;
  // The PDF can exist while it is still being written, so its existence alone does not end the
  // wait.
  if (!waitWhile([&] { return FileIsLocked(PDFFile); })) return TBatchResult::brTimedOut;
  return TBatchResult::brFinished;
}

std::string BatchFailureMessage(TBatchResult Result, const std::string& PDFFile,
                                const TBatchWaits& Waits) {
  const auto request = BatchScriptRequest("", PDFFile);
  switch (Result) {
    case TBatchResult::brNotStarted:
      return "Could not start Ghostscript's batch script:\n\r" + request.Program;
    case TBatchResult::brTimedOut: {
      // The cast drops fractions: a limit of 1500 ms is reported as 1 second.
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(Waits.TimeLimit).count();
      return "The PDF-file:\n\r" + PDFFile + "\n\rwas not finished within " +
             std::to_string(seconds) + " seconds." + "\n\rGhostscript's batch script " +
             "may have failed.";
    }
    case TBatchResult::brFinished:
      break;
  }
  return {};
}

std::string InvalidFloatMessage(const std::string& Text) {
  return "'" + Text + "' is not a valid floating point value";
}

float ParseUserFloat(const std::string& Text, char DecimalSeparator) {
  const auto value = ParseRegionalReal(Text, DecimalSeparator);
  // A number outside the threshold range gets the same message as text that is no number;
  // narrowing to float comes only after this check.
  if (!value || !ThresholdInRange(*value)) throw std::invalid_argument(InvalidFloatMessage(Text));
  return static_cast<float>(*value);
}

std::string NormalizeLineBreaks(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + Text.size() / 16);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      const char other = c == '\r' ? '\n' : '\r';
      // Only the opposite character completes a pair: "\n\r" becomes one break, while "\n\n" stays
      // two.
      if (i + 1 < Text.size() && Text[i + 1] == other) ++i;
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pq
