// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A program run in a child process that can be stopped at any moment.
#include <sys/types.h>

#include <string>
#include <vector>

namespace pq::platform {

struct TWorker {
  pid_t Pid = -1;
  int Output = -1;  // read end of the pipe whose write end the program got
};

// Starts Program (a path) with Arguments (without the program's name) through
// exec, so that it may be started from a process with threads. The child gets the
// pipe's write end as descriptor 3, this process's environment with Environment's
// "NAME=value" entries in place of their names, and nothing else of ours open
// but Passed (when not -1), which it gets as descriptor 4.
// Ending with this process is up to the program (PR_SET_PDEATHSIG).
// Pid -1 when it could not be started.
TWorker StartProgramWorker(const std::string& Program, const std::vector<std::string>& Arguments,
                           const std::vector<std::string>& Environment, int Passed = -1);

// The descriptor number StartProgramWorker gives Passed in the child.
constexpr int kPassedDescriptor = 4;

// True when this process runs on one thread only (what it sets in its
// environment then reaches no other thread's reads).
bool OnlyThread();

// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitWorker(TWorker& Worker);

// Kills the child at once and waits for it.
void StopWorker(TWorker& Worker);

// A connected pair of packet sockets (close-on-exec); false when none can be made.
bool PacketPair(int (&Fds)[2]);

// Sends Data as one packet on Socket with a copy of Fd attached; 0 or an errno value.
int SendWithDescriptor(int Socket, const std::string& Data, int Fd);

// The signal that ended the process Pid (a child of this process or of its
// parent), waiting up to Milliseconds for its end to show; 0 when it exited or
// still runs. Does not reap it.
int EndingSignal(pid_t Pid, int Milliseconds);

}  // namespace pq::platform
