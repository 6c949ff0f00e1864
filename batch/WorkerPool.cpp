// SPDX-License-Identifier: AGPL-3.0-or-later
#include "batch/WorkerPool.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/TempFiles.h"
#include "platform/Worker.h"

extern char** environ;

namespace pq::batch {

namespace {
constexpr char kTempPrefix[] = "pqbatch";
// A worker asked to end has this long for its own cleanup before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(15);
}  // namespace

TWorkerPool::TWorkerPool(int MaxWorkers, std::vector<std::string> Extra,
                         platform::TSignalReader& Signals)
    // A worker has a job runner beside it, whose two descriptors stay here with
    // the worker's two pipes.
    : FMax(std::min(MaxWorkers > 0 ? MaxWorkers : 1, platform::ChildrenAllowed(2, 4))),
      FProgram(platform::SelfProgram()),
      FSignals(Signals) {
  const std::string Parent = std::string(kWorkerVariable) + "=" + std::to_string(::getpid());
  Extra.push_back(Parent);
  for (char** e = environ; e && *e; ++e) {
    const std::string Entry = *e;
    const std::string Name = Entry.substr(0, Entry.find('=') + 1);
    bool Replaced = Name == "TMPDIR=";
    for (const std::string& Mine : Extra) Replaced = Replaced || Mine.rfind(Name, 0) == 0;
    if (!Replaced) FEnvironment.push_back(Entry);
  }
  FEnvironment.insert(FEnvironment.end(), Extra.begin(), Extra.end());
  // The folders of a batch that was killed before it could remove them.
  platform::RemoveOrphans(platform::TempFolder(), kTempPrefix);
  for (int I = 0; I < FMax; ++I) FWarm.push_back(std::make_unique<TWarmGhostscript>());
}

int TWorkerPool::FreeWarm() {
  for (int I = 0; I < static_cast<int>(FWarm.size()); ++I) {
    bool Used = false;
    for (const auto& [Id, R] : FRunning) Used = Used || R.Warm == I;
    if (Used) continue;
    std::string Why;
    // One that crashed or was ended is replaced; without one the job runs alone.
    if (!FWarm[I]->Alive() && !FWarm[I]->Start(Why)) return -1;
    return I;
  }
  return -1;
}

TWorkerPool::~TWorkerPool() { StopAll(); }

int TWorkerPool::Start(const std::vector<std::string>& Args, std::string& Error, bool& Later) {
  Later = false;
  TRunning R;
  try {
    R.TempFolder = platform::NewOwnedFolder(platform::TempFolder(), kTempPrefix);
  } catch (const std::exception& E) {
    Error = E.what();
    return -1;
  }
  std::vector<std::string> Environment = FEnvironment;
  Environment.push_back("TMPDIR=" + R.TempFolder);
  if (FRunHere && platform::OnlyThread()) {
    // The copy runs its jobs in a warm Ghostscript of this process.
    R.Warm = FreeWarm();
    TWarmGhostscript* Warm = R.Warm >= 0 ? FWarm[R.Warm].get() : nullptr;
    R.Child = platform::ForkChild(
        [&] {
          SetWarmGhostscript(Warm);
          return FRunHere(Args);
        },
        Environment, Warm ? Warm->Descriptors() : std::vector<int>{});
  } else {
    // A new start of the program is handed one by name and descriptors.
    R.Warm = FreeWarm();
    TWarmGhostscript* Warm = R.Warm >= 0 ? FWarm[R.Warm].get() : nullptr;
    if (Warm) Environment.push_back(std::string(kWarmVariable) + "=" + Warm->Handover());
    R.Child = platform::StartChild(FProgram, Args, Environment,
                                   Warm ? Warm->Descriptors() : std::vector<int>{});
  }
  if (R.Child.Pid <= 0) {
    Later = !FRunning.empty() && platform::StartMayWork(R.Child.Error);
    Error = FProgram + " cannot be run" +
            (R.Child.Error ? ": " + std::generic_category().message(R.Child.Error) : "");
    std::error_code Ignored;
    std::filesystem::remove_all(R.TempFolder, Ignored);
    return -1;
  }
  const int Id = FNextId++;
  FRunning.emplace(Id, std::move(R));
  return Id;
}

void TWorkerPool::Drain(TRunning& R, int Fd, bool ToEnd) {
  char Buf[65536];
  for (;;) {
    const ssize_t N = ::read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N > 0) {
      (Fd == R.Child.Out ? R.Out : R.Err).append(Buf, static_cast<size_t>(N));
      if (!ToEnd) return;
      continue;
    }
    if (N < 0 && errno == EAGAIN) return;
    (Fd == R.Child.Out ? R.OutOpen : R.ErrOpen) = false;
    return;
  }
}

TWorkerResult TWorkerPool::Finish(int Id, TRunning& R, const platform::TChildEnd& End) {
  ::close(R.Child.Out);
  ::close(R.Child.Err);
  // A worker that failed may have left its Ghostscript in the middle of a job.
  if (R.Warm >= 0 && (End.Signal != 0 || End.Status != 0)) FWarm[R.Warm]->Stop();
  std::error_code Ignored;
  std::filesystem::remove_all(R.TempFolder, Ignored);
  return {Id, std::move(R.Out), std::move(R.Err), End};
}

std::vector<TWorkerResult> TWorkerPool::Wait(int Milliseconds, const std::vector<int>& ExtraFds) {
  std::vector<pollfd> Fds{{FSignals.Fd(), POLLIN, 0}};
  std::vector<std::pair<int, int>> Owners;  // worker id and descriptor, per entry after the first
  for (auto& [Id, R] : FRunning) {
    if (R.OutOpen) Fds.push_back({R.Child.Out, POLLIN, 0}), Owners.push_back({Id, R.Child.Out});
    if (R.ErrOpen) Fds.push_back({R.Child.Err, POLLIN, 0}), Owners.push_back({Id, R.Child.Err});
  }
  for (int Fd : ExtraFds) Fds.push_back({Fd, POLLIN, 0});
  // A worker whose output has ended is about to end itself: looked at again soon.
  bool Ending = false;
  for (const auto& [Id, R] : FRunning) Ending = Ending || (!R.OutOpen && !R.ErrOpen);
  const int Ready =
      ::poll(Fds.data(), Fds.size(), Ending ? std::min(Milliseconds, 2) : Milliseconds);
  if (Ready > 0) {
    if (Fds[0].revents & POLLIN)
      if (const int Sig = FSignals.Take(); Sig && !FSignal) FSignal = Sig;
    for (std::size_t i = 0; i < Owners.size(); ++i)
      if (Fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))
        Drain(FRunning.at(Owners[i].first), Owners[i].second, false);
  }
  std::vector<TWorkerResult> Ended;
  for (auto It = FRunning.begin(); It != FRunning.end();) {
    TRunning& R = It->second;
    platform::TChildEnd End;
    // What it wrote before it ended is read to the end. A program it started
    // may hold its output open still: the end of the worker counts.
    if (platform::ReapChild(R.Child.Pid, End, false)) {
      if (R.OutOpen) Drain(R, R.Child.Out, true);
      if (R.ErrOpen) Drain(R, R.Child.Err, true);
      Ended.push_back(Finish(It->first, R, End));
      It = FRunning.erase(It);
    } else {
      ++It;
    }
  }
  return Ended;
}

void TWorkerPool::StopAll() {
  for (auto& [Id, R] : FRunning) ::kill(R.Child.Pid, SIGTERM);
  const auto Deadline = std::chrono::steady_clock::now() + kStopGrace;
  bool Killed = false;
  while (!FRunning.empty()) {
    if (!Killed && std::chrono::steady_clock::now() > Deadline) {
      for (auto& [Id, R] : FRunning) ::kill(R.Child.Pid, SIGKILL);
      Killed = true;
    }
    Wait(100);
  }
}

}  // namespace pq::batch
