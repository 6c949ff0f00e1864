// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Sorts the running system into the Windows version code 0..11; callers compare by
// range: 0-5 the 9x group, 6-7 NT 4, 8-11 Windows 2000 and later. Holds no state.
#include <cstdint>
#include <string>

#include "platform/SystemInfo.h"

namespace pq {

struct TOSVersion {
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  std::uint32_t BuildNumber = 0;  // low 16 bits
  std::string CSDVersion;         // at most 127 characters
  std::uint32_t PlatformId = 0;
};

TOSVersion QueryWindowsVersion(platform::ISystemInfo& system = platform::SystemInfo());
bool IsServerEdition(platform::ISystemInfo& system = platform::SystemInfo());
int GetWindowsVersionCode(platform::ISystemInfo& system = platform::SystemInfo());

}  // namespace pq
