// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// One Ghostscript kept running between jobs, in a job runner of its own
// (pqgsjob --serve): a job costs its pages, not Ghostscript's start. The runner
// starts an instance anew when a job's arguments differ from the last job's, or
// the last job failed or quit; a crash or a kill ends only the runner, and the
// next job starts another.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pq {

namespace platform {
class TSignalCleanupPath;
}

class TWarmGhostscript {
 public:
  TWarmGhostscript();
  TWarmGhostscript(const TWarmGhostscript&) = delete;
  TWarmGhostscript& operator=(const TWarmGhostscript&) = delete;
  // Ends the runner when this process started it.
  ~TWarmGhostscript();

  // Starts the runner and its folder unless it runs; false with the reason.
  bool Start(std::string& Why);
  // Ends the runner at once (reaped when this process started it) and, in that
  // process, removes its folder. The next job starts another.
  void Stop();
  bool Running() const { return FPid > 0; }
  // In the process that started it: false (and stopped) when the runner ended.
  bool Alive();
  // The runner's temporary folder, the one folder its jobs may use besides their
  // output: each job's files go there, and it is emptied after each job.
  const std::string& Folder() const { return FFolder; }
  // What a copy of this process (ForkChild) or a program it starts keeps to run
  // jobs here.
  std::vector<int> Descriptors() const { return {FFrames, FRequests}; }
  // For a program started with Descriptors kept: the value of kWarmVariable
  // that Adopt takes.
  std::string Handover() const;
  // Runs the jobs of this process in the runner that Handover described; false
  // when the text describes none.
  bool Adopt(const std::string& Text);
  // Done with it: a runner this process started is ended, one it adopted or
  // inherited is left to its owner.
  void Leave();
  // The runner's process id, -1 when none runs.
  pid_t Pid() const { return FPid; }

  enum class TEnd { Done, Failed, TimedOut, Stopped, Ended };
  struct TResult {
    TEnd End = TEnd::Ended;
    int Signal = 0;  // with Ended: the signal that ended the runner, or 0
  };
  // A frame of the job's text: 'o' standard output, 'm' the bridge's message,
  // 'e' standard error.
  using TFrame = std::function<void(char Kind, const std::string& Data)>;
  // Runs Code in the instance of Words (the library, the program's name and
  // Ghostscript's arguments), Output being the job's descriptor 5. TimeLimit in
  // seconds (0 none); a set Stop ends the job. Whatever did not end as Done or
  // Failed has ended the runner.
  TResult Run(const std::vector<std::string>& Words, const std::string& Code, int Output,
              int TimeLimit, const std::atomic<bool>& Stop, const TFrame& Frame);

 private:
  void Clean();

  pid_t FPid = -1;
  pid_t FOwner = -1;  // the process that started it
  int FFrames = -1;   // the runner's frames
  int FRequests = -1;
  std::string FFolder;
  std::unique_ptr<platform::TSignalCleanupPath> FCleanup;  // the folder, when a signal ends us
};

// The environment variable that hands a worker its warm Ghostscript.
inline constexpr const char* kWarmVariable = "PELQUIN_WARM_GHOSTSCRIPT";

// The warm Ghostscript the converters of this process run their jobs in; null
// (initial): each job starts a Ghostscript of its own.
void SetWarmGhostscript(TWarmGhostscript* Warm);
TWarmGhostscript* WarmGhostscript();

}  // namespace pq
