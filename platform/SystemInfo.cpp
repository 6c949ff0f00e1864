// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/SystemInfo.h"

namespace pq::platform {

namespace {

// Linux answers as the newest desktop Windows would: every caller then takes its
// modern route.
class LinuxSystemInfo final : public ISystemInfo {
 public:
  std::optional<OsVersionInfo> VersionInfo() override {
    OsVersionInfo v;
    v.majorVersion = 10;
    v.minorVersion = 0;
    v.buildNumber = 0;
    v.platformId = 2;
    return v;
  }
  std::optional<std::uint8_t> ProductType() override { return 1; }
  IRegistry& Registry() override { return SystemRegistry(); }
};

}  // namespace

ISystemInfo& SystemInfo() {
  static LinuxSystemInfo info;
  return info;
}

}  // namespace pq::platform
