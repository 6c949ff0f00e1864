#pragma once
// A piece of work run in a child process that can be stopped at any moment and
// that never outlives its parent.
#include <sys/types.h>

#include <functional>

namespace pq::platform {

struct TWorker {
  pid_t Pid = -1;
  int Output = -1;  // read end of the pipe whose write end the body got
};

// Forks; the child runs Body with the pipe's write end and ends with _exit of its
// result. The child is killed when the parent dies. Pid -1 when no child started.
TWorker StartWorker(const std::function<int(int Output)>& Body);

// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitWorker(TWorker& Worker);

// Kills the child at once and waits for it.
void StopWorker(TWorker& Worker);

}  // namespace pq::platform
