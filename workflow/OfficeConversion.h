// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Which program a file's extension, or the command line's word, names.
#include <cstdint>
#include <string>

#include "core/DocumentMode.h"

namespace pq {

// The Office program a file's extension names (any case); dmPostScript for
// every other extension and for none.
TDocumentMode DocumentModeForFile(const std::string& FileName);

// The command line's document kind: 1 Word, 2 Excel, 3 PowerPoint; anything
// else dmPostScript.
TDocumentMode DocumentModeForKind(std::uint8_t Kind);

// The kind a named file converts as: the command line's word when it gave one,
// else the file's extension.
TDocumentMode ModeForNamedFile(std::uint8_t CommandLineMode, const std::string& FileName);

}  // namespace pq
