// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/WinInfo.h"

#include <algorithm>
#include <cctype>

namespace pq {

TOSVersion QueryWindowsVersion(platform::ISystemInfo& system) {
  TOSVersion v;
  auto info = system.VersionInfo();
  if (!info) {
    v.PlatformId = 2;  // a failed query reads as NT 0.0
    return v;
  }
  v.MajorVersion = info->majorVersion;
  v.MinorVersion = info->minorVersion;
  v.BuildNumber = info->buildNumber & 0xFFFFu;
  v.PlatformId = info->platformId;
  // The record's text field holds 127 characters up to its terminating zero.
  std::string csd = info->csdVersion.substr(0, info->csdVersion.find('\0'));
  v.CSDVersion = csd.substr(0, 127);
  if (v.PlatformId == 1) v.MinorVersion = (info->buildNumber >> 16) & 0xFFu;
  return v;
}

bool IsServerEdition(platform::ISystemInfo& system) {
  if (auto type = system.ProductType()) return *type != 1;
  // Before NT 4.0 SP6 there is no extended record; the registry tells the edition.
  bool server = false;
  auto key = system.Registry().OpenKey(platform::RegRoot::LocalMachine,
                                       "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", false);
  if (!key) return false;
  if (auto type = key->ReadString("ProductType")) {
    std::string upper = *type;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    server = upper.find("WINNT") == std::string::npos;
  }
  if (key->ValueExists("SuiteMask")) server = true;
  return server;
}

namespace {

// 9x: the letter at the first or second place of the service-pack text marks the
// second release of the version.
bool SecondRelease(const std::string& csd, char letter) {
  auto pos = csd.find(letter);
  return pos != std::string::npos && pos < 2;
}

}  // namespace

int GetWindowsVersionCode(platform::ISystemInfo& system) {
  const TOSVersion v = QueryWindowsVersion(system);
  int code = 10;
  switch (v.PlatformId) {
    case 0:
      code = 0;
      break;
    case 1:
      if (v.MajorVersion != 4) break;
      if (v.MinorVersion < 10)
        code = SecondRelease(v.CSDVersion, 'C') ? 2 : 1;
      else if (v.MinorVersion < 90)
        code = SecondRelease(v.CSDVersion, 'A') ? 4 : 3;
      else if (v.MinorVersion < 100)
        code = 5;
      break;
    case 2: {
      const bool server = IsServerEdition(system);
      if (v.MajorVersion == 5) {
        if (v.MinorVersion == 0)
          code = server ? 9 : 8;
        else if (v.MinorVersion == 1)
          code = server ? 11 : 10;
      } else if (v.MajorVersion <= 4) {
        code = server ? 7 : 6;
      }
      break;
    }
    default:
      break;
  }
  return code;
}

}  // namespace pq
