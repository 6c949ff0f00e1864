#pragma once
// The settings value as the converter's job options and run behaviour.
#include <string>

#include "office/DocumentMode.h"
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

// Every job option, the Ghostscript folder (Settings.GhostDir), the viewer and
// the PDF's name. The PostScript file is deleted afterwards only when it was
// printed from an Office document. Throws std::invalid_argument when a threshold
// is no number in the user's format.
void CopySettingsToConverter(const TSettings& Settings, TDocumentMode Mode,
                             const std::string& PDFFile, TPostScriptToPDF& Converter);

}  // namespace pq
