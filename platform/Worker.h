#pragma once
// A piece of work run in a child process that can be stopped at any moment and
// that never outlives its parent.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace pq::platform {

struct TWorker {
  pid_t Pid = -1;
  int Output = -1;  // read end of the pipe whose write end the body got
};

// Forks; the child runs Body with the pipe's write end and ends with _exit of its
// result. The child is killed when the parent dies. Pid -1 when no child started.
TWorker StartWorker(const std::function<int(int Output)>& Body);

// Starts Program (a path) with Arguments (without the program's name) through
// exec, so that it may be started from a process with threads. The child gets the
// pipe's write end as descriptor 3, this process's environment with Environment's
// "NAME=value" entries in place of their names, and nothing else of ours open.
// Pid -1 when it could not be started.
TWorker StartProgramWorker(const std::string& Program, const std::vector<std::string>& Arguments,
                           const std::vector<std::string>& Environment);

// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitWorker(TWorker& Worker);

// Kills the child at once and waits for it.
void StopWorker(TWorker& Worker);

}  // namespace pq::platform
