// SPDX-License-Identifier: AGPL-3.0-or-later
// Start-up time of the main window: from the start of a new process to the
// window's first show event and its first paint, on the offscreen platform.
// The driver starts itself again as a child for every run (so the dynamic loading
// of Qt and of our libraries counts), and prints the median of the runs.
//
//   bench_startup [runs]      default 15 runs
#include <QApplication>
#include <QEvent>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/FMain.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// What the child reports, in milliseconds since its main() began.
struct TPhases {
  double Application = 0;  // QApplication made
  double Window = 0;       // TFMain constructed
  double Stop = 0;         // first show event or first paint
};

// Ends the child at the first show event (mode "show") or the first paint ("paint"),
// writing its phases to the pipe the driver waits on.
class TStopAt : public QObject {
 public:
  TStopAt(QEvent::Type Type, int Fd, TPhases& Phases, Clock::time_point Begin)
      : FType(Type), FFd(Fd), FPhases(Phases), FBegin(Begin) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == FType) {
      FPhases.Stop = Ms(Clock::now() - FBegin);
      if (write(FFd, &FPhases, sizeof FPhases) != sizeof FPhases) _exit(3);
      _exit(0);
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QEvent::Type FType;
  int FFd;
  TPhases& FPhases;
  Clock::time_point FBegin;
};

int Child(const char* Mode, int Fd) {
  const auto Begin = Clock::now();
  TPhases Phases;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int Argc = 1;
  char Name[] = "bench_startup";
  char* Argv[] = {Name, nullptr};
  QApplication App(Argc, Argv);
  Phases.Application = Ms(Clock::now() - Begin);
  pq::TWindowServices Services;
  Services.StartUpOnFirstShow = false;  // the window alone: no settings file, no Ghostscript search
  pq::TFMain Main(std::move(Services));
  Phases.Window = Ms(Clock::now() - Begin);
  TStopAt Stop(std::strcmp(Mode, "paint") == 0 ? QEvent::Paint : QEvent::Show, Fd, Phases, Begin);
  Main.installEventFilter(&Stop);
  Main.show();
  return App.exec();
}

struct TRun {
  double Wall = -1;  // from starting the process to the child's report
  double Cpu = 0;    // the child's user and system time
  TPhases Phases;
};

// One run: start the child, wait for its report.
TRun Run(const char* Self, const char* Mode) {
  TRun Result;
  int Pipe[2];
  if (pipe(Pipe) != 0) return Result;
  const std::string Fd = std::to_string(Pipe[1]);
  char ChildFlag[] = "--child";
  std::string ModeArg = Mode;
  std::vector<char*> Args{const_cast<char*>(Self), ChildFlag, ModeArg.data(),
                          const_cast<char*>(Fd.c_str()), nullptr};
  const auto Start = Clock::now();
  pid_t Pid = 0;
  if (posix_spawn(&Pid, Self, nullptr, nullptr, Args.data(), environ) != 0) return Result;
  close(Pipe[1]);
  const ssize_t Got = read(Pipe[0], &Result.Phases, sizeof Result.Phases);
  const auto End = Clock::now();
  close(Pipe[0]);
  int Status = 0;
  struct rusage Usage {};
  wait4(Pid, &Status, 0, &Usage);
  if (Got != sizeof Result.Phases || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return Result;
  Result.Wall = Ms(End - Start);
  Result.Cpu = (Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1000.0 +
               (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1000.0;
  return Result;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const std::size_t N = V.size();
  return N % 2 == 1 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], std::atoi(argv[3]));

  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  char Self[4096];
  const ssize_t Len = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (Len <= 0) return 1;
  Self[Len] = '\0';

  std::printf("main window start-up, offscreen, %d runs each (goal: median under 300 ms)\n", Runs);
  for (const char* Mode : {"show", "paint"}) {
    Run(Self, Mode);  // warm the file cache once
    std::vector<double> Wall, Cpu, App, Window, Stop;
    for (int I = 0; I < Runs; ++I) {
      const TRun R = Run(Self, Mode);
      if (R.Wall < 0) {
        std::fprintf(stderr, "run failed\n");
        return 1;
      }
      Wall.push_back(R.Wall);
      Cpu.push_back(R.Cpu);
      App.push_back(R.Phases.Application);
      Window.push_back(R.Phases.Window - R.Phases.Application);
      Stop.push_back(R.Phases.Stop - R.Phases.Window);
    }
    std::printf("to first %s: median %.1f ms (min %.1f, max %.1f); child CPU time median %.1f ms\n",
                Mode, Median(Wall), *std::min_element(Wall.begin(), Wall.end()),
                *std::max_element(Wall.begin(), Wall.end()), Median(Cpu));
    std::printf(
        "  inside the child (medians): QApplication %.1f ms, window built %.1f ms, "
        "then to %s %.1f ms\n",
        Median(App), Median(Window), Mode, Median(Stop));
  }
  return 0;
}
