// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The backend's root part, which the printing user cannot stop or signal: it
// runs the job as that user in a child, ends it when it runs past its time
// (also when the user stopped it), and removes what backends that are gone
// left in /tmp. Plus the limits a child of the job sets on itself.
#include <cups/backend.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace pq::backend {

// CUPS's exit codes for backends.
inline constexpr int kBackendOk = CUPS_BACKEND_OK;
inline constexpr int kBackendFailed = CUPS_BACKEND_FAILED;
// The job is cancelled whatever the queue's error policy: it would fail again.
inline constexpr int kBackendCancel = CUPS_BACKEND_CANCEL;

// Job folders are pelquin-job-<pid of the job's process>-XXXXXX, in /tmp unless
// the device URI names another folder.
inline constexpr const char* kJobFolderPrefix = "pelquin-job-";

using TClock = std::chrono::steady_clock;

// The process ends with SIGKILL when Parent does. False when Parent is gone
// already (it died before the request took hold). Set after every change of
// identity: the kernel clears it when the credentials change.
bool DieWithParent(pid_t Parent);

// Files this process and its children write stop at Bytes: a write past it
// ends the process with SIGXFSZ.
bool LimitFileSize(std::uint64_t Bytes);

// Tells the watching root part that the conversion Pid started or, with 0,
// that it is over (what follows is the PDF's placing). Nothing without a watcher.
void TellWatcher(pid_t Pid);

// "the conversion ran longer than N seconds".
std::string TimeLimitText(long Seconds);

struct TWatchedJob {
  TClock::time_point Deadline;  // when the conversion must have ended
  long TimeSeconds = 0;         // the limit, for the reason
  std::string JobsFolder;       // where its job folder is
  // The job as its user: runs in the child, gets the watcher's pid, gives the exit code.
  std::function<int(pid_t Watcher)> Work;
};

// Runs the job and waits for it as root. The job ends itself at the deadline;
// when it does not (the user stopped it), this part kills it and its conversion
// a few seconds later. SIGTERM (Cancelled set) is passed on. The backend's exit
// code; a job that died leaves its reason on standard error.
int WatchJob(const TWatchedJob& Job, volatile sig_atomic_t& Cancelled);

// As root: the job folders in Folder of backends that no longer run, each
// removed as the user who owns it (root never unlinks inside another user's folder).
void RemoveStaleJobFolders(const std::string& Folder);

// Why Folder may not hold job folders (a link, not root's, writable by others
// without the sticky bit); empty when it may.
std::string JobsFolderProblem(const std::string& Folder);

}  // namespace pq::backend
