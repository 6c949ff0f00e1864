// SPDX-License-Identifier: AGPL-3.0-or-later
// What the printer adds to a conversion: a 20-page PDF printed to "Pelquin
// Writer" on a private CUPS server until its PDF exists, against `pelquin` run
// directly on the PostScript that CUPS hands the backend (caught by a second
// queue of the same description that writes to a file). Prints the medians
// and the printer's extra cost; the goal is at most 300 ms.
//   bench_print [repetitions]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/FileText.h"
#include "tests/PrivateCups.h"
#include "tests/RunProgram.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pq::test::PrivateCups* gCups = nullptr;

int Run(const std::vector<std::string>& Argv, const std::vector<std::string>& Extra = {}) {
  std::vector<std::string> env = {gCups->ServerVariable(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), Extra.begin(), Extra.end());
  return pq::test::RunProgram(Argv, env, gCups->Home() / "run.out", gCups->Home() / "run.err");
}

bool AwaitFile(const fs::path& File, double Seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(Seconds);
  while (Clock::now() < until) {
    std::error_code ec;
    if (fs::exists(File, ec)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

double Ms(Clock::time_point Since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? -1 : V[V.size() / 2];
}

// 20 pages of text and a few shapes, made into a PDF by Ghostscript.
fs::path TwentyPagePdf(const fs::path& Folder) {
  std::string ps = "%!PS-Adobe-3.0\n%%Pages: 20\n%%EndComments\n";
  for (int p = 1; p <= 20; ++p) {
    ps += "%%Page: " + std::to_string(p) + " " + std::to_string(p) +
          "\n/Helvetica findfont 11 scalefont setfont\n";
    for (int l = 0; l < 50; ++l)
      ps += "72 " + std::to_string(770 - 14 * l) + " moveto (Page " + std::to_string(p) +
            ", line " + std::to_string(l + 1) +
            ": the quarterly figures rose again in every region.) show\n";
    ps += "0.2 0.4 0.8 setrgbcolor 400 60 120 60 rectfill 0 setgray showpage\n";
  }
  ps += "%%EOF\n";
  pq::test::WriteAll(Folder / "twenty.ps", ps);
  Run({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
       "-sOutputFile=" + (Folder / "twenty.pdf").string(), (Folder / "twenty.ps").string()});
  return Folder / "twenty.pdf";
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  pq::test::PrivateCups cups(true, PQ_BACKEND);
  gCups = &cups;
  const fs::path work = cups.Home();
  const fs::path homes = cups.Homes();
  fs::create_directories(homes / "root");
  const std::string ppd = std::string(PQ_SOURCE_DIR) + "/platform/drivers/pdfprn.ppd";
  const std::string uri = "pelquin:" + homes.string();
  const fs::path captured = work / "captured.ps";
  if (Run({"/usr/sbin/lpadmin", "-p", "Pelquin_Writer", "-v", uri, "-P", ppd, "-E"}) != 0 ||
      Run({"/usr/sbin/lpadmin", "-p", "Capture", "-v", "file://" + captured.string(), "-P", ppd,
           "-E"}) != 0) {
    std::fprintf(stderr, "bench_print: the queues cannot be added\n");
    return 1;
  }
  const fs::path pdf = TwentyPagePdf(work);

  // The PostScript the backend gets.
  Run({"/usr/bin/lp", "-d", "Capture", "-t", "capture", pdf.string()});
  for (int i = 0; i < 3000 && Run({"/usr/bin/lpstat", "-o", "Capture"}) == 0 &&
                  !pq::test::ReadAll(work / "run.out").empty();
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!fs::exists(captured) || fs::file_size(captured) == 0) {
    std::fprintf(stderr, "bench_print: CUPS gave no PostScript\n");
    return 1;
  }

  std::vector<double> printed, direct;
  for (int r = 0; r < reps; ++r) {
    const fs::path out =
        homes / "root" / "PDF" /
        (r == 0 ? std::string("Bench.pdf") : "Bench (" + std::to_string(r + 1) + ").pdf");
    const auto t0 = Clock::now();
    Run({"/usr/bin/lp", "-d", "Pelquin_Writer", "-t", "Bench", pdf.string()});
    if (!AwaitFile(out, 60)) {
      std::fprintf(stderr, "bench_print: no PDF from the printer; see %s\n",
                   (work.parent_path() / "log" / "error_log").c_str());
      return 1;
    }
    printed.push_back(Ms(t0));
    // The whole document came through.
    Run({"/usr/bin/pdfinfo", out.string()});
    if (pq::test::ReadAll(work / "run.out").find("Pages:           20\n") == std::string::npos) {
      std::fprintf(stderr, "bench_print: the printer's PDF lacks pages\n");
      return 1;
    }
  }

  // The same conversion by the program itself, as the backend's child does it.
  const std::vector<std::string> env = {"HOME=" + (work / "direct").string(),
                                        "TMPDIR=" + (work / "direct").string()};
  fs::create_directories(work / "direct");
  fs::copy_file(captured, work / "direct" / "job.ps");
  Run({PQ_PELQUIN, (work / "direct" / "job.ps").string()}, env);  // the first start
  for (int r = 0; r < reps; ++r) {
    fs::remove(work / "direct" / "job.pdf");
    const auto t0 = Clock::now();
    if (Run({PQ_PELQUIN, (work / "direct" / "job.ps").string()}, env) != 0 ||
        !fs::exists(work / "direct" / "job.pdf")) {
      std::fprintf(stderr, "bench_print: pelquin made no PDF\n");
      return 1;
    }
    direct.push_back(Ms(t0));
  }

  const double p = Median(printed), d = Median(direct);
  std::printf(
      "20-page PDF printed to Pelquin Writer until its PDF exists: %8.1f ms (median of %d)\n", p,
      reps);
  std::printf("pelquin on the PostScript CUPS produced:                      %8.1f ms\n", d);
  std::printf(
      "the printer's extra cost (CUPS filters, hand-over):           %8.1f ms (goal <= 300)\n",
      p - d);
  return 0;
}
