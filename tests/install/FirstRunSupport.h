// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The programs' first start and the uninstaller against a private CUPS server:
// one server per test program, every file of the runs inside its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/PrintSpooler.h"
#include "tests/FileText.h"
#include "tests/PrivateCups.h"
#include "tests/RunProgram.h"

namespace pq::test {

inline PrivateCups* gCups = nullptr;

// Starts the server before the first test; the process itself then speaks to it
// and keeps its data in the server's folder, as the programs it starts do.
class FirstRunEnvironment : public ::testing::Environment {
 public:
  // WithBackend: the server has the built backend of the printer's port, as
  // an installed system has.
  explicit FirstRunEnvironment(bool AllowAdmin, bool WithBackend = true)
      : allowAdmin_(AllowAdmin), withBackend_(WithBackend) {}
  void SetUp() override {
    const char* build = std::getenv("PQ_BUILD_DIR");
    const std::filesystem::path backend =
        std::filesystem::path(build ? build : ".") / "lib" / "cups" / "backend" / "pelquin";
    cups_ =
        std::make_unique<PrivateCups>(allowAdmin_, withBackend_ ? backend.string() : std::string());
    gCups = cups_.get();
    const auto home = cups_->Home();
    for (const char* d : {"config", "data", "tmp", "run", "work"})
      std::filesystem::create_directories(home / d);
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    setenv("CUPS_SERVER", cups_->Socket().c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
  }
  void TearDown() override {
    gCups = nullptr;
    cups_.reset();
  }

 private:
  bool allowAdmin_, withBackend_;
  std::unique_ptr<PrivateCups> cups_;
};

struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::filesystem::path BuildBin(const char* Program) {
  const char* build = std::getenv("PQ_BUILD_DIR");
  return std::filesystem::path(build ? build : ".") / "bin" / Program;
}

inline RunResult RunIn(const std::vector<std::string>& Argv) {
  const auto home = gCups->Home();
  const std::vector<std::string> env = {
      gCups->ServerVariable(), "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_RUNTIME_DIR=" + (home / "run").string(), "TMPDIR=" + (home / "tmp").string(),
      // The first start installs the Office add-ins:
      // on a suite of the test's own.
      "PELQUIN_OFFICE_PIPE=pqtest-firstrun-" + std::to_string(::getpid()),
      "PELQUIN_OFFICE_PROFILE=" + (home / "office").string(), "QT_QPA_PLATFORM=offscreen",
      "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  RunResult r;
  r.status = RunProgram(Argv, env, home / "out", home / "err", home / "work");
  r.out = ReadAll(home / "out");
  r.err = ReadAll(home / "err");
  return r;
}

inline RunResult Pelquin(std::vector<std::string> Args = {}) {
  Args.insert(Args.begin(), BuildBin("pelquin").string());
  return RunIn(Args);
}

inline RunResult PqRemove(std::vector<std::string> Args = {}) {
  Args.insert(Args.begin(), BuildBin("pqremove").string());
  return RunIn(Args);
}

// How often the spooler lists a printer.
inline long Listed(const std::string& Name) {
  const auto names = platform::SystemPrintSpooler().PrinterNames();
  return std::count(names.begin(), names.end(), Name);
}

inline std::filesystem::path SettingsFile() {
  return gCups->Home() / "config" / "PDF" / "pelquin.ini";
}
inline std::filesystem::path DesktopEntry() {
  return gCups->Home() / "data" / "applications" / "pelquin.desktop";
}

// A queue of ours as an earlier version left it: on the device that discards
// every job.
inline int AddDiscardingQueue() {
  const char* source = std::getenv("PQ_SOURCE_DIR");
  return RunIn({"/usr/sbin/lpadmin", "-p", "Pelquin_Writer", "-D", "Pelquin Writer", "-v",
                platform::kDiscardingPort, "-P",
                (std::filesystem::path(source ? source : ".") / "platform/drivers/pdfprn.ppd")
                    .string(),
                "-E"})
      .status;
}

inline long Lines(const std::string& Text) { return std::count(Text.begin(), Text.end(), '\n'); }

// The lines of a program's standard error that name the printer.
inline std::vector<std::string> PrinterLines(const std::string& Err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < Err.size()) {
    std::size_t end = Err.find('\n', start);
    if (end == std::string::npos) end = Err.size();
    const std::string line = Err.substr(start, end - start);
    if (line.find("Pelquin Writer") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace pq::test
