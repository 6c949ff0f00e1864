// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/SettingsFileCommands.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>

#include <filesystem>
#include <iostream>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"
#include "settings/IniFile.h"
#include "platform/UserLocale.h"
#include "Product.h"

namespace pq {

namespace {

// Runs the window's settings commands: open, save, save under a name and save as default. Opening
// and saving under a name first ask ChooseSettingsFile, whose empty answer means cancel and ends
// the command; then LoadSettings or SaveSettings moves the values between file and pages through
// SettingsFromWindow and ShowSettings. Both clear F.Modified as their last step, so an exception
// on the way skips that.
const QString kCaption = QString::fromUtf8(kProductName);
const QString kSettingsFilter = QStringLiteral("Pelquin settings (*.cfg)");

QString CaptionFor(const std::string& FileName) {
  return kCaption + QStringLiteral(" - [") + QString::fromStdString(FileName) + QStringLiteral("]");
}

void PrepareDialog(QFileDialog* Dialog) {
  Dialog->setDefaultSuffix(QStringLiteral("cfg"));
  Dialog->setNameFilter(kSettingsFilter);
}

}  // namespace

TSettingsFileCommands::TSettingsFileCommands(TFMain& Form) : F(Form) {}

std::string TSettingsFileCommands::ChooseSettingsFile(QFileDialog* Dialog) {
  // Comes before the check for suppressed boxes, so a dialog function supplied by the services can
  // answer even in a run without boxes.
  if (F.Services().RunSettingsDialog) return F.Services().RunSettingsDialog(Dialog);
  if (MessageBoxesSuppressed()) {
    // Nobody can answer: take it as Cancel.
    std::cerr << "No settings file chosen: the file dialog cannot be answered in this run\n";
    return {};
  }
  if (Dialog->exec() != QDialog::Accepted) return {};
  const QStringList Files = Dialog->selectedFiles();
  return Files.isEmpty() ? std::string() : Files.first().toStdString();
}

void TSettingsFileCommands::LoadSettings(const std::string& FileName) {
  // Starts from what the pages show, so the printer names and the settings without a file key are
  // already filled in when the file is read.
  TSettings Settings = SettingsFromWindow(F);
  const std::vector<std::string> refused =
      pq::LoadSettings(FileName, Settings, !F.ApplyingDefaults);
  ShowSettings(F, Settings);
  for (const std::string& message : refused)
    ShowErrorBox(&F, QString::fromStdString(FileName + ":\n\r" + message));
  F.Modified = false;
}

void TSettingsFileCommands::SaveSettings(const std::string& FileName) {
  // A bad threshold stops the save before anything else happens.
  CheckThresholds(SettingsFromWindow(F), platform::UserDecimalSeparator());
  // Folder and styles are brought up to date before the settings are read again below, since
  // SettingsFromWindow takes them from F.GhostscriptFolder and F.StyleList, not from the controls.
  F.GhostscriptFolder = F.EditConverterPath->text().toStdString();
  F.CheckGhostscript();
  F.SyncStyleList();
  pq::SaveSettings(FileName, SettingsFromWindow(F));
  F.Modified = false;
}

bool TSettingsFileCommands::SaveCurrentSettings() {
  std::error_code Error;
  // A file deleted since it was opened leads to the dialog instead; the error code keeps a failing
  // check from throwing.
  if (!F.SettingsFileName.empty() && std::filesystem::is_regular_file(F.SettingsFileName, Error)) {
    SaveSettings(F.SettingsFileName);
    return true;
  }
  return SaveSettingsAs();
}

bool TSettingsFileCommands::SaveSettingsAs() {
  PrepareDialog(F.SaveDialog);
  const std::string File = ChooseSettingsFile(F.SaveDialog);
  if (File.empty()) return false;
  F.SettingsFileName = File;
  SaveSettings(File);
  F.setWindowTitle(CaptionFor(File));
  return true;
}

void TSettingsFileCommands::OpenCmdExecute() {
  PrepareDialog(F.OpenDialog);
  const std::string File = ChooseSettingsFile(F.OpenDialog);
  if (File.empty()) return;
  F.SettingsFileName = File;
  LoadSettings(File);
  F.setWindowTitle(CaptionFor(File));
}

void TSettingsFileCommands::SaveCmdExecute() { SaveCurrentSettings(); }

void TSettingsFileCommands::SaveAsCmdExecute() { SaveSettingsAs(); }

void TSettingsFileCommands::SaveAsDefaultExecute() {
  // FormCloseQuery saves to this same file when no settings file is open.
  SaveSettings(F.DefaultSettingsFileName);
  F.setWindowTitle(kCaption);
}

}  // namespace pq
