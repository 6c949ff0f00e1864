// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The settings value as the converter's job options and run behaviour.
#include <string>

#include "engine/JobOptions.h"
#include "core/DocumentMode.h"
#include "settings/Settings.h"

namespace pq {

class TPostScriptToPDF;

namespace platform {
class IRegistry;
}

// The converter as the program uses it: no automatic PDF name or viewer, the
// system's Ghostscript library, the settings the pages do not hold. Registry:
// the one the Ghostscript search reads; null: the system's.
void PrepareConverter(TPostScriptToPDF& Converter, platform::IRegistry* Registry);

// Puts the job options of the settings pages into Options, key by key in the
// settings file's order (each key's Job). A quality goes to the ZIP or the JPEG
// quality by its filter; a colour strategy with no button chosen stays as it
// was. Throws std::invalid_argument when a threshold is no number in the user's
// format.
void ApplySettingsToJobOptions(const TSettings& Settings, TJobOptions& Options);

// The preset, then every job option as one record (so OptimizeFor ends
// ofCustom), the Ghostscript folder (Settings.GhostDir), the viewer and
// the PDF's name. The PostScript file is deleted afterwards only when it was
// printed from an Office document. Throws std::invalid_argument when a threshold
// is no number in the user's format.
void CopySettingsToConverter(const TSettings& Settings, TDocumentMode Mode,
                             const std::string& PDFFile, TPostScriptToPDF& Converter);

}  // namespace pq
