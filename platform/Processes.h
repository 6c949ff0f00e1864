// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The running processes as the system lists them, and ending one.
#include <string>
#include <sys/types.h>
#include <vector>

namespace pq::platform {

struct ProcessEntry {
  pid_t Pid = 0;
  std::string ExeFile;  // the executable's path; empty when the system does not tell
};

// Every process the system lists, in its order.
std::vector<ProcessEntry> ProcessSnapshot();

// Ends the process at once (SIGKILL). False, and nothing done, for this process
// itself, a process of another user, or one that cannot be signalled.
bool TerminateProcess(pid_t Pid);

}  // namespace pq::platform
