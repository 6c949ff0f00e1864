#pragma once
// The desktop's "open" action.
#include <string>

namespace pq::platform {

// Opens a file with the desktop's default application (xdg-open), started
// detached; never waits for the application. False when it could not be started.
bool ShellOpen(const std::string& FileName);

}  // namespace pq::platform
