// SPDX-License-Identifier: AGPL-3.0-or-later
// The warm Ghostscript: 100 one-page PostScript files on two processors
// (taskset -c 0,1) through the built pelquin, at once and with --jobs 1, against
// one gs process per file run one after the other with the same switches; then
// the memory of a warm Ghostscript after 1 and after 1,000 jobs.
//   bench_warm [memory]     (memory: the second part only)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "engine/WarmGhostscript.h"
#include "tests/RunProgram.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path gRoot;

std::vector<std::string> Environment() {
  return {"HOME=" + (gRoot / "home").string(), "XDG_CONFIG_HOME=" + (gRoot / "config").string(),
          "TMPDIR=" + (gRoot / "tmp").string(),
          // A LibreOffice of its own for the first start, never the user's.
          "PELQUIN_OFFICE_PIPE=pqbenchwarm-" + std::to_string(::getpid()),
          "PELQUIN_OFFICE_PROFILE=" + (gRoot / "office").string(),
          "CUPS_SERVER=" + (gRoot / "no-cups.sock").string(), "PATH=/usr/bin:/bin",
          "LC_ALL=C.UTF-8"};
}

// Wall time in milliseconds of the command on processors 0 and 1; -1 when it failed.
double Timed(std::vector<std::string> Args) {
  Args.insert(Args.begin(), {"/usr/bin/taskset", "-c", "0,1"});
  const auto T0 = Clock::now();
  const int Status = pq::test::RunProgram(Args, Environment(), gRoot / "out.txt", gRoot / "err.txt",
                                          gRoot / "work");
  const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
  return Status == 0 ? Ms : -1;
}

// Kilobytes of the process's resident memory at its peak (VmHWM).
long PeakKb(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("VmHWM:", 0) == 0) return std::atol(Line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int Argc, char** Argv) {
  const bool MemoryOnly = Argc > 1 && std::string(Argv[1]) == "memory";
  char Template[] = "/tmp/pqbenchwarmXXXXXX";
  if (!::mkdtemp(Template)) return 1;
  gRoot = Template;
  for (const char* Sub : {"home", "config", "tmp", "work"}) fs::create_directories(gRoot / Sub);
  if (!MemoryOnly) Timed({PQ_PELQUIN, ""});  // the first start

  std::vector<std::string> Files;
  for (int I = 0; I < 100; ++I) {
    Files.push_back("page" + std::to_string(I) + ".ps");
    fs::copy_file(fs::path(PQ_SOURCE_DIR) / "examples" / "hello.ps", gRoot / "work" / Files.back(),
                  fs::copy_options::overwrite_existing);
  }
  // One gs per file, one after the other, with the switches of a default run.
  if (!MemoryOnly) {
    const auto T0 = Clock::now();
    bool GsOk = true;
    for (const std::string& F : Files)
      GsOk = GsOk && Timed({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                            "-dPDFSETTINGS=/default", "-sOutputFile=" + F + ".gs.pdf", F}) >= 0;
    const double Gs = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
    std::vector<std::string> One{PQ_PELQUIN, "--jobs", "1"}, All{PQ_PELQUIN};
    One.insert(One.end(), Files.begin(), Files.end());
    All.insert(All.end(), Files.begin(), Files.end());
    const double Sequential = Timed(One);
    const double Parallel = Timed(All);
    std::printf("100 one-page PostScript files on 2 processors (ms)\n");
    std::printf("  gs per file, one after the other %8.0f%s\n", Gs, GsOk ? "" : " (failed)");
    std::printf("  pelquin --jobs 1                 %8.0f  %.2f of gs per file\n", Sequential,
                Sequential / Gs);
    std::printf("  pelquin (one run per processor)  %8.0f  %.2f of gs per file\n", Parallel,
                Parallel / Gs);
  }

  // Memory: the same job 1,000 times in one warm Ghostscript.
  ::setenv("TMPDIR", (gRoot / "tmp").c_str(), 1);
  pq::TWarmGhostscript Warm;
  pq::SetWarmGhostscript(&Warm);
  pq::TPostScriptToPDF C;
  C.SetGhostScriptPath("/usr/lib/x86_64-linux-gnu");
  C.SetPostScriptFileName((gRoot / "work" / Files[0]).string());
  C.SetReplaceExistingPDF(true);
  long After1 = -1;
  int Failed = 0;
  std::printf("warm Ghostscript's memory (VmHWM, peak resident) after jobs:");
  for (int I = 1; I <= 1000; ++I) {
    if (!C.Execute()) ++Failed;
    if (I == 1) After1 = PeakKb(Warm.Pid());
    if (I == 1 || I == 10 || I == 100 || I == 300 || I == 1000)
      std::printf(" %d: %ld kB", I, PeakKb(Warm.Pid()));
  }
  const long After1000 = PeakKb(Warm.Pid());
  std::printf("\n  after 1000 jobs %.2f times after 1%s\n",
              After1 > 0 ? static_cast<double>(After1000) / After1 : -1.0,
              Failed ? " (some jobs failed)" : "");
  pq::SetWarmGhostscript(nullptr);
  Warm.Stop();
  std::error_code Ignored;
  fs::remove_all(gRoot, Ignored);
  return 0;
}
