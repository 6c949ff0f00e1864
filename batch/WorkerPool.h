// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Runs of this program, one per job, at most a given number at once, each with
// its standard output and error collected, its own temporary folder (removed when
// it ends, whatever way it ends), and ending when this process ends.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/WarmGhostscript.h"
#include "platform/ChildProcess.h"

namespace pq::batch {

// Set in a worker's environment to the pid of the process that started it.
inline constexpr const char* kWorkerVariable = "PELQUIN_BATCH_PARENT";
// Set when the office suite is kept by that process for all its workers.
inline constexpr const char* kSuiteKeptVariable = "PELQUIN_OFFICE_KEPT";

// What a worker does with its arguments (the command line of a run of its own),
// run in a copy of this process; its result is the worker's exit status.
using TRunHere = std::function<int(const std::vector<std::string>& Args)>;

struct TWorkerResult {
  int Id = -1;
  std::string Out, Err;
  platform::TChildEnd End;
};

class TWorkerPool {
 public:
  // Extra: "NAME=value" entries for every worker's environment.
  // At most MaxWorkers at once, or fewer when the system's limits allow fewer.
  TWorkerPool(int MaxWorkers, std::vector<std::string> Extra, platform::TSignalReader& Signals);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Workers are then copies of this process running Run while it has no other
  // thread (a held office suite has some), else runs of the program.
  void RunInCopies(TRunHere Run) { FRunHere = std::move(Run); }

  bool HasRoom() const { return static_cast<int>(FRunning.size()) < FMax; }
  // Workers at once (MaxWorkers, or the system's limits when they allow fewer).
  int Max() const { return FMax; }
  bool Idle() const { return FRunning.empty(); }
  // Starts a worker on Args; its id, or -1 (with the reason in Error) when it
  // could not be started. Later: -1 for a start that may work once a running
  // worker has ended (descriptors or processes used up), with no reason.
  int Start(const std::vector<std::string>& Args, std::string& Error, bool& Later);
  int Start(const std::vector<std::string>& Args, std::string& Error) {
    bool Later = false;
    return Start(Args, Error, Later);
  }
  // Waits up to Milliseconds for output, an end or a signal (also on the extra
  // descriptors) and returns the workers that ended.
  std::vector<TWorkerResult> Wait(int Milliseconds, const std::vector<int>& ExtraFds = {});
  // The termination signal that came, or 0.
  int Signal() const { return FSignal; }
  // SIGTERM to every worker (they clean up after themselves), then waits for them.
  void StopAll();

 private:
  struct TRunning {
    platform::TChild Child;
    std::string Out, Err, TempFolder;
    bool OutOpen = true, ErrOpen = true;
    int Warm = -1;  // the warm Ghostscript it runs its jobs in
  };
  // A warm Ghostscript no running worker uses, started when needed; -1 none.
  int FreeWarm();
  // One read, or (ToEnd) everything there is now.
  void Drain(TRunning& R, int Fd, bool ToEnd);
  TWorkerResult Finish(int Id, TRunning& R, const platform::TChildEnd& End);

  int FMax;
  std::string FProgram;
  TRunHere FRunHere;
  std::vector<std::string> FEnvironment;
  platform::TSignalReader& FSignals;
  std::map<int, TRunning> FRunning;
  // One warm Ghostscript per worker at once, kept here between the workers that
  // use it one after the other, so that each job costs its pages only.
  std::vector<std::unique_ptr<TWarmGhostscript>> FWarm;
  int FNextId = 0;
  int FSignal = 0;
};

}  // namespace pq::batch
