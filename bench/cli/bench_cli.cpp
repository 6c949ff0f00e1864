// SPDX-License-Identifier: AGPL-3.0-or-later
// An unattended conversion through `pelquin FILE.ps` against bare `gs` given the
// same argument lines, for a one-page and a 200-page PostScript file.
// Prints the median wall times and the program's share on top of Ghostscript.
//   bench_cli [repetitions]
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/FMain.h"
#include "engine/CPostScriptToPDF.h"
#include "tests/RunProgram.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One argument in double quotes, built by appending (GCC 12's -Wrestrict
// misreads a literal prepended to a temporary string at -O3).
// NAME=path, built by appending for the same reason.
std::string Setting(const char* Name, const fs::path& Value) {
  std::string Out = Name;
  Out += '=';
  Out += Value.string();
  return Out;
}

std::string Quoted(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size() + 2);
  Out += '"';
  Out += Text;
  Out += '"';
  return Out;
}

fs::path gRoot;

std::vector<std::string> Environment() {
  std::vector<std::string> env = {
      Setting("HOME", gRoot / "home"), Setting("XDG_CONFIG_HOME", gRoot / "config"),
      Setting("TMPDIR", gRoot / "tmp"), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  // The print server the program lists its printers from, as the caller names it.
  if (const char* cups = std::getenv("CUPS_SERVER"))
    env.push_back(std::string("CUPS_SERVER=") + cups);
  return env;
}

// Wall time of one run of a program, in milliseconds; -1 when it failed.
double Run(const std::vector<std::string>& argv) {
  const auto t0 = Clock::now();
  const int status = pq::test::RunProgram(argv, Environment(), "/dev/null", "/dev/null");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return status == 0 ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void WritePages(const fs::path& file, int pages) {
  std::ofstream out(file);
  out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n"
      << "/F /Helvetica findfont 11 scalefont def\n";
  for (int p = 1; p <= pages; ++p) {
    out << "%%Page: " << p << " " << p << "\nF setfont\n";
    for (int line = 0; line < 50; ++line)
      out << "72 " << 760 - line * 13 << " moveto (Page " << p << ", line " << line
          << ": the quick brown fox jumps over the lazy dog 0123456789) show\n";
    out << "0.5 setgray 72 60 " << 4 * (p % 100) + 20 << " 20 rectfill 0 setgray\nshowpage\n";
  }
  out << "%%EOF\n";
}

// The argument lines the program hands Ghostscript for this file, with the
// settings of a completed first start: the window copies its pages into the
// converter exactly as a conversion does.
std::vector<std::string> ArgumentLines(pq::TFMain& form, const fs::path& ps, const fs::path& pdf,
                                       const std::string& prologue) {
  form.EditPDFFile->setText(QString::fromStdString(pdf.string()));
  form.CopySettingsToConverter();
  std::vector<std::string> args = {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                   "-sOutputFile=\"" + pdf.string() + "\""};
  form.PostScriptToPDF->WriteSwitches(args);
  args.emplace_back("-c save pop");
  args.emplace_back("-f");
  args.push_back(Quoted(prologue));
  args.push_back(Quoted(ps.string()));
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/pqbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  gRoot = tmpl;
  for (const char* d : {"home", "config", "tmp", "work"}) fs::create_directories(gRoot / d);
  setenv("XDG_CONFIG_HOME", (gRoot / "config").c_str(), 1);
  setenv("TMPDIR", (gRoot / "tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::create_directories(gRoot / "run");
  fs::permissions(gRoot / "run", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (gRoot / "run").c_str(), 1);

  // The first start after setup, as scripts/run completes it.
  if (Run({PQ_PELQUIN}) < 0) {
    std::cerr << "first start failed\n";
    return 1;
  }

  const fs::path one = gRoot / "work" / "one.ps", many = gRoot / "work" / "many.ps";
  fs::copy_file(fs::path(PQ_SOURCE_DIR) / "examples" / "hello.ps", one);
  WritePages(many, 200);

  QApplication app(argc, argv);
  pq::TWindowServices services;
  services.CommandLineArguments = std::vector<std::string>{};
  pq::TFMain form(std::move(services));
  form.FormCreate();
  const std::string prologue = form.PostScriptToPDF->WriteDistillerParams();

  std::printf("%-10s %12s %12s %12s %8s\n", "file", "pelquin ms", "gs ms", "extra ms", "ratio");
  for (const auto& [label, ps] : {std::pair{"1 page", one}, std::pair{"200 pages", many}}) {
    const fs::path pdf = fs::path(ps).replace_extension(".pdf");
    const fs::path argFile = gRoot / "work" / "args.txt";
    {
      std::ofstream out(argFile, std::ios::binary);
      for (const auto& line : ArgumentLines(form, ps, gRoot / "work" / "gs.pdf", prologue))
        out << line << "\r\n";
    }
    std::vector<double> tp, tg;
    for (int i = 0; i < reps; ++i) {
      tp.push_back(Run({PQ_PELQUIN, ps.string()}));
      tg.push_back(Run({"/usr/bin/gs", std::string("@").append(argFile.string())}));
    }
    if (*std::min_element(tp.begin(), tp.end()) < 0 ||
        *std::min_element(tg.begin(), tg.end()) < 0) {
      std::cerr << label << ": a run failed\n";
      return 1;
    }
    const double p = Median(tp), g = Median(tg);
    std::printf("%-10s %12.1f %12.1f %12.1f %7.3fx\n", label, p, g, p - g, p / g);
  }
  std::printf("goal: at most +15 ms on 1 page, at most 1.020x on 200 pages (median of %d)\n", reps);
  // Other work on the machine stretches both columns; the figures need it beside them.
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3)
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::remove(prologue.c_str());
  fs::remove_all(gRoot);
  return 0;
}
