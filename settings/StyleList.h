// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Word styles offered for bookmarks, with the choice made for each.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pq {

// One Word style offered for bookmarks.
struct TStyleInfo {
  std::int32_t Level = 1;  // outline level 1 to 9
  bool Checked = false;    // used for bookmarks
  bool operator==(const TStyleInfo&) const = default;
};

// Style name and choice, in the order the entries were added; names may repeat
// and a lookup takes the first entry of a name (compared without regard to case).
using TStyleList = std::vector<std::pair<std::string, TStyleInfo>>;

// Index of the first entry named Name (ASCII case-insensitive), or -1.
int FindStyle(const TStyleList& List, const std::string& Name);

}  // namespace pq
