// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Office side of a conversion, without a window: which program a file's
// extension names, and the Printing page's values as the printing step takes them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/DocumentMode.h"
#include "core/OfficeAutomation.h"
#include "office/printing/PrintToPostScript.h"
#include "settings/Settings.h"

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

// A new, unconnected automation object for the office suite.
using TOfficeFactory = std::function<std::unique_ptr<IOfficeAutomation>()>;

// What the printing step reads from the pages, for Mode's document.
TPrintOptions PrintOptionsFromSettings(const TSettings& Settings, TDocumentMode Mode,
                                       const std::string& DocumentFile, bool CommandLineRun,
                                       std::int32_t WindowsVersionCode);

}  // namespace pq
