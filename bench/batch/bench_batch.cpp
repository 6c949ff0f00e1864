// SPDX-License-Identifier: AGPL-3.0-or-later
// Batches through the built pelquin, one after the other (--jobs 1) and at once
// (one run per processor), side by side: 100 one-page PostScript files and 8
// Writer documents (on a private LibreOffice). Then the time from a file dropped
// into a watched folder to its PDF in Out/, against one conversion's own time.
//   bench_batch
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/RunProgram.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Set once in main before any helper runs; every path handed to a child process or built by a
// helper here starts from it.
fs::path gRoot;

std::string Setting(const char* Name, const std::string& Value) {
  std::string Out = Name;
  Out += '=';
  Out += Value;
  return Out;
}

// Home, configuration, temporary files and the office profile all lie under gRoot, so the runs
// share state with one another but not with the user's own. The pid in the pipe name keeps two
// benchmarks running at once apart.
std::vector<std::string> Environment() {
  return {Setting("HOME", (gRoot / "home").string()),
          Setting("XDG_CONFIG_HOME", (gRoot / "config").string()),
          Setting("TMPDIR", (gRoot / "tmp").string()),
          Setting("PELQUIN_OFFICE_PIPE", "pqbench-" + std::to_string(::getpid())),
          Setting("PELQUIN_OFFICE_PROFILE", (gRoot / "office").string()),
          Setting("CUPS_SERVER", (gRoot / "no-cups.sock").string()),
          "PATH=/usr/bin:/bin",
          "LC_ALL=C.UTF-8"};
}

// Wall time in milliseconds of pelquin with these arguments; -1 when it failed.
double Pelquin(std::vector<std::string> Args) {
  Args.insert(Args.begin(), PQ_PELQUIN);
  const auto T0 = Clock::now();
  // Args may hold bare file names such as page0.ps: gRoot/work, where Copies puts the files, is
  // given as the last argument.
  const int Status = pq::test::RunProgram(Args, Environment(), gRoot / "out.txt", gRoot / "err.txt",
                                          gRoot / "work");
  const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
  return Status == 0 ? Ms : -1;
}

// Puts Count numbered copies of one sample into gRoot/work and returns their bare names: "page",
// ".ps" and 100 give page0.ps to page99.ps. An existing copy is overwritten, so a stem can be used
// again.
std::vector<std::string> Copies(const char* Sample, const std::string& Stem, const char* Ext,
                                int Count) {
  std::vector<std::string> Names;
  for (int I = 0; I < Count; ++I) {
    const std::string Name = Stem + std::to_string(I) + Ext;
    fs::copy_file(fs::path(PQ_SOURCE_DIR) / "examples" / Sample, gRoot / "work" / Name,
                  fs::copy_options::overwrite_existing);
    Names.push_back(Name);
  }
  return Names;
}

// Times the same files twice, first with --jobs 1 and then with the default. The ratio is parallel
// over sequential, so 8000 ms against 2000 ms prints 0.25; it prints -1.00 when either run failed.
void Row(const char* What, const std::vector<std::string>& Files) {
  std::vector<std::string> One{"--jobs", "1"};
  One.insert(One.end(), Files.begin(), Files.end());
  const double Sequential = Pelquin(One);
  const double Parallel = Pelquin(Files);
  std::printf("%-28s %10.0f %10.0f %8.2f\n", What, Sequential, Parallel,
              Sequential > 0 && Parallel > 0 ? Parallel / Sequential : -1.0);
}

double WatchLatency() {
  const fs::path Folder = gRoot / "watched";
  fs::create_directories(Folder / "In");
  const pid_t Watcher = pq::test::StartProgram({PQ_PELQUIN, "--watch", Folder.string()},
                                               Environment(), "/dev/null", gRoot / "watch.err");
  // Gives the watcher half a second to set itself up, so that its start does not count in the
  // first sample.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<double> Times;
  for (int I = 0; I < 5; ++I) {
    const std::string Name = "drop" + std::to_string(I);
    // Copied under a dot name beside In/ and then renamed into it within the same file system: the
    // watcher meets a complete file, and the copying stays outside the measured time.
    fs::copy_file(fs::path(PQ_SOURCE_DIR) / "examples" / "hello.ps", Folder / ("." + Name));
    const auto T0 = Clock::now();
    fs::rename(Folder / ("." + Name), Folder / "In" / (Name + ".ps"));
    // Looks every 2 ms for the PDF's name, so a sample can be late by about that much. After 30
    // seconds it gives up, and the sample is then about 30000 ms.
    while (!fs::exists(Folder / "Out" / (Name + ".pdf")) &&
           Clock::now() - T0 < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - T0).count());
  }
  ::kill(Watcher, SIGTERM);
  ::waitpid(Watcher, nullptr, 0);
  std::sort(Times.begin(), Times.end());
  // The median of five samples, index 2 after sorting, so one slow drop does not move the result.
  return Times[Times.size() / 2];
}

}  // namespace

int main() {
  char Template[] = "/tmp/pqbenchbatchXXXXXX";
  if (!::mkdtemp(Template)) return 1;
  gRoot = Template;
  for (const char* Sub : {"home", "config", "tmp", "work"}) fs::create_directories(gRoot / Sub);
  // The first start, then a warm LibreOffice profile.
  Pelquin({""});
  const auto Warm = Copies("letter.docx", "warm", ".docx", 1);
  // A failed warm-up is only reported; the measurements go on.
  if (Pelquin(Warm) < 0) std::fprintf(stderr, "bench_batch: a Writer document did not convert\n");

  std::printf("%-28s %10s %10s %8s\n", "batch (ms)", "--jobs 1", "default", "ratio");
  Row("100 one-page PostScript", Copies("hello.ps", "page", ".ps", 100));
  Row("8 Writer documents", Copies("letter.docx", "letter", ".docx", 8));

  std::vector<double> Single;
  // Uses page0.ps left by the PostScript row above, so it must come after it. It is a copy of
  // hello.ps, the sample WatchLatency drops too, which makes the two medians comparable.
  for (int I = 0; I < 5; ++I) Single.push_back(Pelquin({"page0.ps"}));
  std::sort(Single.begin(), Single.end());
  const double Latency = WatchLatency();
  std::printf(
      "watched folder: dropped to PDF %.0f ms; one conversion alone %.0f ms; "
      "difference %.0f ms\n",
      Latency, Single[2], Latency - Single[2]);
  std::error_code Ignored;
  // With an error code, a folder that cannot be removed throws nothing and the exit status stays
  // 0.
  fs::remove_all(gRoot, Ignored);
  return 0;
}
