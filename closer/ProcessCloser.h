// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Ends the office suite's running processes without asking them to close.
#include <string>

namespace pq {

// The executables to end, in order. Word, Excel and PowerPoint are one process
// here, LibreOffice's soffice.bin, so it is handled once.
inline constexpr const char* kOfficeExecutables[] = {"soffice.bin"};

// Whether a process's executable is ExeName: its file-name part, else the whole
// text, compared without regard to case.
bool MatchesExecutable(const std::string& ExeFile, const std::string& ExeName);

// Ends every matching process of this user; true when the last attempt worked,
// false when nothing matched.
bool TerminateProcessesByName(const std::string& ExeName);

}  // namespace pq
