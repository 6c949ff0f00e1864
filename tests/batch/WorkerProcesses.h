// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The child processes of a run, found through /proc, for tests that end one of
// them by its pid.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pq::test {

// The command line of a process, its arguments joined by blanks.
inline std::string CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// A child of parent whose command line holds text, or -1.
inline pid_t ChildRunning(pid_t parent, const std::string& text) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.empty() || name[0] < '0' || name[0] > '9') continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    const pid_t pid = std::stoi(name);
    if (ppid == parent && state != 'Z' && CommandLineOf(pid).find(text) != std::string::npos)
      return pid;
  }
  return -1;
}

}  // namespace pq::test
