#pragma once
// The search for an installed Ghostscript through the keys its installers write.
#include <optional>
#include <string>

#include "platform/Registry.h"

namespace pq {

// How version subkey names are read as numbers.
enum class VersionNumberFormat : std::uint8_t {
  DotOnly,       // the converter: "." is the decimal separator
  UserThenBoth,  // the search window: the user's format, then "." and "," both
};

// Runs the four attempts (AFPL then Aladdin, current user then local machine) and
// returns the "GS_DLL" text of the chosen version key; nothing when the search fails
// or the value is empty or missing.
std::optional<std::string> SearchGhostscriptDll(platform::IRegistry& registry,
                                                VersionNumberFormat format);

}  // namespace pq
