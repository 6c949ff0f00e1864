// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The desktop's "open" action.
#include <string>

namespace pq::platform {

// Opens a file with the desktop's default application (xdg-open), started
// detached; waits for xdg-open's answer at most a second and a half, never for
// the application. Empty when it was started, else one line for the user that
// says why no viewer opens the file (none installed, or none set up for it).
std::string ShellOpen(const std::string& FileName);

}  // namespace pq::platform
