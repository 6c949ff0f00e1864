// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The registry operations the system uses, on the two roots it uses. Key paths are
// written as on Windows ("\Software\AFPL Ghostscript", leading "\" optional); key and
// value names compare without regard to ASCII case, as Windows does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pq::platform {

enum class RegRoot : std::uint8_t { CurrentUser, LocalMachine };

class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;
  // Subkey names in a stable order (the order the store keeps them in).
  virtual std::vector<std::string> SubKeyNames() const = 0;
  // A value of another type reads as missing.
  virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
  virtual std::optional<std::int32_t> ReadInteger(const std::string& name) const = 0;
  // True for a value of any type.
  virtual bool ValueExists(const std::string& name) const = 0;
  // Writes to a key that is read-only or has been deleted meanwhile are dropped.
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
  virtual void WriteInteger(const std::string& name, std::int32_t value) = 0;
};

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // Null when the key does not exist and create is false, or cannot be created.
  virtual std::unique_ptr<IRegistryKey> OpenKey(RegRoot root, const std::string& path,
                                                bool create) = 0;
  // Deletes the key with all its subkeys; false when it did not exist or may not be
  // deleted (a root, a read-only key).
  virtual bool DeleteKey(RegRoot root, const std::string& path) = 0;
};

// The process-wide registry of this machine (the Linux adapter): a store in the data
// folder plus the read-only view of the installed Ghostscript libraries.
IRegistry& SystemRegistry();

}  // namespace pq::platform
