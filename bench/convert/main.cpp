// SPDX-License-Identifier: AGPL-3.0-or-later
// Converts a generated PostScript file of text and images through the converter
// (Execute) and through the gs program given the same argument lines; prints
// both times and their ratio.
//   bench_convert [pages] [rounds]      defaults: 240 pages, 3 rounds
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CPostScriptToPDF.h"

// Handed to posix_spawnp, so gs runs with this process's own environment.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Each page has 40 text lines and a 96 by 96 RGB image in hex. The image takes 96 * 96 * 3 * 2
// digits plus 96 line ends, 55392 bytes, so 240 pages hold about 13.3 MB of image data.
void WritePostScript(const fs::path& file, int pages) {
  std::ofstream ps(file, std::ios::binary);
  ps << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n";
  static const char* hex = "0123456789abcdef";
  const int side = 96;
  for (int p = 1; p <= pages; ++p) {
    ps << "%%Page: " << p << " " << p << "\n";
    ps << "/NimbusRoman-Regular findfont 11 scalefont setfont\n";
    for (int line = 0; line < 40; ++line)
      ps << "72 " << (740 - line * 14) << " moveto (Page " << p << ", line " << line
         << ": the quick brown fox jumps over the lazy dog 0123456789) show\n";
    // The data source is the file itself, read on from just after the image operator, so the hex
    // digits must follow at once. The negative height in the matrix puts the first row at the top.
    ps << "gsave 380 60 translate 144 144 scale\n"
       << "<< /ImageType 1 /Width " << side << " /Height " << side
       << " /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" << side << " 0 0 -" << side
       << " 0 " << side << "]\n   /DataSource currentfile /ASCIIHexDecode filter >>\n"
       << "/DeviceRGB setcolorspace image\n";
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // The mask keeps each value within 0 to 255. The page number shifts red and green, so that
        // neighbouring pages do not carry the same image: x=1, y=2, p=1 gives 20, 13 and 9.
        const int rgb[3] = {(x * 7 + p * 13) & 255, (y * 5 + p * 3) & 255, ((x ^ y) * 3) & 255};
        // High digit first: 20 is written as "14".
        for (int v : rgb) ps << hex[v >> 4] << hex[v & 15];
      }
      ps << '\n';
    }
    // The ">" ends the hex data; what follows is read as PostScript again.
    ps << ">\ngrestore showpage\n";
  }
  ps << "%%EOF\n";
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time of this process since it began, all threads included but no child processes. Only the
// difference between two calls is of use.
double OwnCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}

// Runs gs with the argument file; true when it ends with status 0. Adds its CPU time.
bool RunGsProgram(const std::string& argFile, double& cpu) {
  // The strings own the writable characters that argv points to, so they must outlive the spawn
  // call.
  std::string prog = "gs", arg = "@" + argFile;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "gs", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  rusage u{};
  // wait4 reports the usage of this one child, so cpu holds a single round's time and not a
  // running total.
  wait4(pid, &status, 0, &u);
  cpu = CpuSeconds(u);
  // A gs ended by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Takes a copy because sorting reorders it. The vector must not be empty; with an even count the
// upper of the two middle values is returned, index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 in atoi and is raised to 1, so there is at least one page
  // and, below, one round for Median.
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  char dirTemplate[] = "/tmp/pqbenchXXXXXX";
  if (!::mkdtemp(dirTemplate)) return 1;
  const fs::path dir = dirTemplate;
  const fs::path ps = dir / "bench.ps";
  WritePostScript(ps, pages);

  pq::TPostScriptToPDF c;
  c.SetGhostScriptPath("/usr/lib/x86_64-linux-gnu");
  c.SetAutoPDFName(false);
  c.SetPostScriptFileName(ps.string());
  c.SetOptimizeFor(pq::TOptimizeFor::ofCustom);  // as the main window runs it
  std::string gsText;
  // Collects errors and messages alike, to be shown only if Execute fails.
  c.OnError = [&](pq::TPostScriptToPDF*, const std::string& t, int32_t) { gsText += t; };
  c.OnMessage = c.OnError;

  // The same lines Execute writes, naming the files directly.
  const std::string prologue = c.WriteDistillerParams();
  const fs::path direct = dir / "direct.pdf";
  std::vector<std::string> lines = {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                    "-sOutputFile=" + Quoted(direct.string())};
  c.WriteSwitches(lines);
  // The -f ends the PostScript begun by -c, so the next two lines are taken as files. The prologue
  // stands first, so it has run before the document is read.
  lines.insert(lines.end(), {"-c save pop", "-f", Quoted(prologue), Quoted(ps.string())});
  const fs::path argFile = dir / "direct.args";
  {
    // The inner block closes the stream, so the whole file is written before gs reads it.
    std::ofstream out(argFile, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }

  std::vector<double> viaExecute, viaGs, cpuExecute, cpuGs;
  // Both ways run in every round, so a change in the machine's load tends to touch both columns.
  for (int r = 0; r < rounds; ++r) {
    const fs::path target = dir / "execute.pdf";
    // Removed before the clock starts, so each round writes a new PDF.
    fs::remove(target);
    c.SetPDFFileName(target.string());
    const double cpu0 = OwnCpu();
    auto t0 = Clock::now();
    const bool ok = c.Execute();
    viaExecute.push_back(Seconds(Clock::now() - t0));
    cpuExecute.push_back(OwnCpu() - cpu0);
    if (!ok) {
      std::fprintf(stderr, "Execute failed:\n%s\n", gsText.c_str());
      return 1;
    }
    fs::remove(direct);
    // This span covers starting the gs process and waiting for its end, not just the conversion.
    t0 = Clock::now();
    double cpu = 0;
    if (!RunGsProgram(argFile.string(), cpu)) {
      std::fprintf(stderr, "gs failed\n");
      return 1;
    }
    viaGs.push_back(Seconds(Clock::now() - t0));
    cpuGs.push_back(cpu);
  }

  const double e = Median(viaExecute), g = Median(viaGs);
  std::printf("pages: %d, PostScript: %.1f MB, rounds: %d (median)\n", pages,
              static_cast<double>(fs::file_size(ps)) / 1e6, rounds);
  std::printf("Execute:      %.3f s wall, %.3f s CPU  (PDF %.1f MB)\n", e, Median(cpuExecute),
              static_cast<double>(fs::file_size(dir / "execute.pdf")) / 1e6);
  std::printf("gs directly:  %.3f s wall, %.3f s CPU  (PDF %.1f MB)\n", g, Median(cpuGs),
              static_cast<double>(fs::file_size(direct)) / 1e6);
  // Above 1 means Execute is slower: 2.10 s against 2.00 s gives 1.050, just at the goal.
  std::printf("ratio Execute / gs: %.3f wall, %.3f CPU (goal <= 1.05)\n", e / g,
              Median(cpuExecute) / Median(cpuGs));
  // Each gs round reads the prologue through the argument file, so it has to stay until the loop
  // is over. Its path came from the converter, hence a removal of its own.
  fs::remove(prologue);
  fs::remove_all(dir);
  return 0;
}
