#pragma once
// The main window's controls and the settings value: one function each way.
#include "settings/Settings.h"

namespace pq {

class TFMain;

// Every setting as the window's pages show it. GhostDir is the window's
// Ghostscript folder (not the System Folder field's text).
TSettings SettingsFromWindow(const TFMain& Form);

// Puts every setting on the pages without any change rule running, then applies
// the enabling rules. The style list becomes Settings.Styles.
void ShowSettings(TFMain& Form, const TSettings& Settings);

}  // namespace pq
