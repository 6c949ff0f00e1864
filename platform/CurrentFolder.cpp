// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/CurrentFolder.h"

#include <filesystem>
#include <system_error>

namespace pq::platform {

// Reads and changes the process-wide working folder through the error_code overloads, so a failure
// comes back as an empty string or false, not as an exception.
std::string CurrentFolder() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

bool SetCurrentFolder(const std::string& Folder) {
  std::error_code ec;
  std::filesystem::current_path(Folder, ec);
  return !ec;
}

}  // namespace pq::platform
