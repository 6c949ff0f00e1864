// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The main window's controls and the settings value: one function each way.
#include <QWidget>

#include "settings/Settings.h"

namespace pq {

class TFMain;
struct TSettingKey;

// The window's control of a settings key (found by its objectName); throws
// std::logic_error when the window has none, or none of that class.
QWidget* SettingControl(const TFMain& Form, const TSettingKey& Key);
[[noreturn]] void NoSuchControl(const TSettingKey& Key);
template <class T>
T* SettingControl(const TFMain& Form, const TSettingKey& Key) {
  T* Control = qobject_cast<T*>(SettingControl(Form, Key));
  if (Control == nullptr) NoSuchControl(Key);
  return Control;
}

// Every setting as the window's pages show it. GhostDir is the window's
// Ghostscript folder (not the System Folder field's text).
TSettings SettingsFromWindow(const TFMain& Form);

// Puts every setting on the pages without any change rule running, then applies
// the enabling rules. The style list becomes Settings.Styles.
void ShowSettings(TFMain& Form, const TSettings& Settings);

}  // namespace pq
