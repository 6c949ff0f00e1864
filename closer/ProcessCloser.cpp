// SPDX-License-Identifier: AGPL-3.0-or-later
#include "closer/ProcessCloser.h"

#include <algorithm>
#include <cctype>

#include "platform/Processes.h"

namespace pq {

namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values, hence the unsigned parameter.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

bool MatchesExecutable(const std::string& ExeFile, const std::string& ExeName) {
  const std::string name = Upper(ExeName);
  const std::size_t slash = ExeFile.find_last_of('/');
  const std::string file = slash == std::string::npos ? ExeFile : ExeFile.substr(slash + 1);
  // For "/opt/x/soffice.bin", both "SOFFICE.BIN" and the full path match.
  return Upper(file) == name || Upper(ExeFile) == name;
}

bool TerminateProcessesByName(const std::string& ExeName) {
  bool last = false;
  for (const platform::ProcessEntry& p : platform::ProcessSnapshot())
    if (!p.ExeFile.empty() && MatchesExecutable(p.ExeFile, ExeName))
      last = platform::TerminateProcess(p.Pid);
  return last;
}

}  // namespace pq
