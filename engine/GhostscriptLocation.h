// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The search for an installed Ghostscript through the keys its installers write.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "Product.h"

namespace pq {

// How version subkey names are read as numbers.
enum class VersionNumberFormat : std::uint8_t {
  DotOnly,       // the converter: "." is the decimal separator
  UserThenBoth,  // the search window: the user's format, then "." and "," both
};

// Reads a version subkey name as a number; a name that is no number counts as 0.
// userDecimalSeparator only matters for UserThenBoth.
double ReadVersionNumber(const std::string& name, VersionNumberFormat format,
                         char userDecimalSeparator);

// Runs the four attempts (AFPL then Aladdin, current user then local machine) and
// returns the "GS_DLL" text of the chosen version key; nothing when the search fails
// or the value is empty or missing.
std::optional<std::string> SearchGhostscriptDll(platform::IRegistry& registry,
                                                VersionNumberFormat format);
// The same with the user's decimal separator given instead of read from the locale.
std::optional<std::string> SearchGhostscriptDll(platform::IRegistry& registry,
                                                VersionNumberFormat format,
                                                char userDecimalSeparator);

// The file whose presence in a folder means Ghostscript is there.
inline constexpr const char* kGhostscriptCheckFile = kGhostscriptLibrary;

// The main window's check: when folder holds kGhostscriptCheckFile, true without
// touching the registry. Otherwise folder is emptied and the search runs between
// onSearchStart and onSearchEnd (either may be empty); on success folder becomes the
// folder of "GS_DLL" with one trailing "/".
bool CheckGhostscriptFolder(std::string& folder, platform::IRegistry& registry,
                            const std::function<void()>& onSearchStart = {},
                            const std::function<void()>& onSearchEnd = {});
// The same with the user's decimal separator given.
bool CheckGhostscriptFolder(std::string& folder, platform::IRegistry& registry,
                            char userDecimalSeparator,
                            const std::function<void()>& onSearchStart = {},
                            const std::function<void()>& onSearchEnd = {});

// "/a/b//libgs.so.10" -> "/a/b/": the folder part with exactly one trailing "/".
std::string FolderOfFile(const std::string& path);

}  // namespace pq
