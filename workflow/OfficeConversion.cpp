// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/OfficeConversion.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

namespace pq {

TDocumentMode DocumentModeForFile(const std::string& FileName) {
  // Only the last extension counts, with its dot: "report.v2.DOC" gives ".doc". The table's
  // entries must therefore be lower case and start with a dot.
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Empty entries are passed over, or a name without an extension would match one.
  for (const TDocumentKind& Kind : kDocumentKinds)
    if (Kind.Mode != TDocumentMode::dmPostScript)
      for (std::string_view Known : Kind.Extensions)
        if (!Known.empty() && ext == Known) return Kind.Mode;
  return TDocumentMode::dmPostScript;
}

TDocumentMode DocumentModeForKind(std::uint8_t Kind) {
  // The kinds' numbers are the modes' ordinals.
  return Kind < kDocumentKinds.size() ? kDocumentKinds[Kind].Mode : TDocumentMode::dmPostScript;
}

// 0 means no word was given; otherwise the word wins, so 2 with "a.doc" gives Excel.
TDocumentMode ModeForNamedFile(std::uint8_t CommandLineMode, const std::string& FileName) {
  return CommandLineMode != 0 ? DocumentModeForKind(CommandLineMode)
                              : DocumentModeForFile(FileName);
}

}  // namespace pq
