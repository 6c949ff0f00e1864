// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A watched folder of the built pelquin in a private world: the watcher started
// and stopped by its pid, files dropped as a program would, the folders' names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/batch/WorkerProcesses.h"
#include "tests/workflow/PelquinCase.h"

namespace pq::test {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

inline int PageCount(const fs::path& pdf) {
  std::string info;
  if (FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) info.append(buf, n);
    pclose(p);
  }
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A page that takes its time: a busy loop of about Seconds before it is shown.
inline std::string SlowPage(int Seconds) {
  return "%!PS\n/t0 realtime def { realtime t0 sub " + std::to_string(Seconds * 1000) +
         " gt { exit } if } loop\n/Helvetica findfont 20 scalefont setfont 72 720 moveto "
         "(slow) show showpage\n";
}

class TWatchCase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(world.program.empty());
    world.FirstStart();
    folder = world.Root() / "watched";
    fs::create_directories(folder / "In");
  }
  void TearDown() override {
    Stop();
    EXPECT_TRUE(TPelquinCase::Names(world.tmp).empty());
  }
  // Only the folder's own settings tell it to wait less than two seconds.
  void ShortSettle() { WriteAll(folder / "folder.cfg", "[Watch]\r\nSettle=200\r\n"); }
  // Starts the watcher (by default after handing every file to its user).
  pid_t Watch(bool GiveAway = true) {
    if (GiveAway) world.GiveAway();
    return watcher = pq::test::StartProgram(world.Argv({"--watch", folder.string()}), world.Env(),
                                            world.Root() / "watch.out", world.Root() / "watch.err",
                                            world.work);
  }
  // Whether the watcher watches In/ for events already (an inotify watch among
  // its descriptors).
  bool Watching() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(watcher) + "/fdinfo", ec))
      if (ReadAll(e.path()).find("inotify wd:") != std::string::npos) return true;
    return false;
  }
  std::string Said() const { return ReadAll(world.Root() / "watch.err"); }
  // The watcher's exit status once it ended by itself within Seconds, else -1.
  int Ended(int Seconds) {
    int st = 0;
    if (!WaitFor([&] { return waitpid(watcher, &st, WNOHANG) == watcher; }, Seconds)) return -1;
    watcher = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -100 - WTERMSIG(st);
  }
  int Stop(int Signal = SIGTERM) {
    if (watcher <= 0) return -1;
    kill(watcher, Signal);
    int st = 0;
    waitpid(watcher, &st, 0);
    watcher = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -100 - WTERMSIG(st);
  }
  // Drops a file as a program that writes it elsewhere and moves it in.
  void Drop(const std::string& Name, const std::string& Bytes) {
    const fs::path part = folder / ("." + Name + ".part");
    WriteAll(part, Bytes);
    world.GiveAway();
    fs::rename(part, folder / "In" / Name);
  }
  static bool WaitFor(const std::function<bool()>& Done, int Seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  Names In() const { return TPelquinCase::Names(folder / "In"); }
  Names Out() const { return TPelquinCase::Names(folder / "Out"); }
  Names Errors() const { return TPelquinCase::Names(folder / "Errors"); }
  Names Work() const { return TPelquinCase::Names(folder / ".pqwork"); }

  TPelquinCase world;
  fs::path folder;
  pid_t watcher = -1;
};

}  // namespace pq::test
