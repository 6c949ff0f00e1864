// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Loading and saving settings files from the window, and the four settings
// commands of the toolbar.
#include <string>

class QFileDialog;

namespace pq {

class TFMain;

class TSettingsFileCommands {
 public:
  explicit TSettingsFileCommands(TFMain& Form);

  void LoadSettings(const std::string& FileName);
  void SaveSettings(const std::string& FileName);
  bool SaveCurrentSettings();
  bool SaveSettingsAs();
  void OpenCmdExecute();
  void SaveCmdExecute();
  void SaveAsCmdExecute();
  void SaveAsDefaultExecute();

 private:
  // The chosen file of the open or save dialog, empty for Cancel.
  std::string ChooseSettingsFile(QFileDialog* Dialog);

  TFMain& F;
};

}  // namespace pq
