// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the system tells about its own version, behind an interface so that every
// version can be played through a stand-in.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Registry.h"

namespace pq::platform {

// The basic version record as the system reports it.
struct OsVersionInfo {
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber =
      0;  // unmasked; on the 9x platform the minor version sits in bits 16-23
  std::uint32_t platformId = 0;  // 0 Win32s, 1 Windows 9x, 2 Windows NT
  std::string csdVersion;        // service-pack text
};

class ISystemInfo {
 public:
  virtual ~ISystemInfo() = default;
  // The basic record; nothing when the query fails.
  virtual std::optional<OsVersionInfo> VersionInfo() = 0;
  // The extended record's product type (1 workstation, 2 domain controller, 3 server);
  // nothing when the system does not know the extended record.
  virtual std::optional<std::uint8_t> ProductType() = 0;
  virtual IRegistry& Registry() = 0;
};

// This machine: the NT platform, version 10.0, a workstation.
ISystemInfo& SystemInfo();

// A stand-in that answers with whatever record, product type and registry it holds.
class FixedSystemInfo final : public ISystemInfo {
 public:
  explicit FixedSystemInfo(IRegistry& registry) : registry_(registry) {}
  std::optional<OsVersionInfo> version;
  std::optional<std::uint8_t> productType;

  std::optional<OsVersionInfo> VersionInfo() override { return version; }
  std::optional<std::uint8_t> ProductType() override { return productType; }
  IRegistry& Registry() override { return registry_; }

 private:
  IRegistry& registry_;
};

}  // namespace pq::platform
