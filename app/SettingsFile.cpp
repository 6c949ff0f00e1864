// Loading and saving settings files, and the four settings commands of the toolbar.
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

const QString kCaption = QString::fromUtf8(kProductName);
const QString kSettingsFilter = QStringLiteral("Pelquin settings (*.cfg)");

// Puts the file name in brackets behind the product name, as in "Name - [/jobs/a.cfg]".
QString CaptionFor(const std::string& FileName) {
  return kCaption + QStringLiteral(" - [") + QString::fromStdString(FileName) + QStringLiteral("]");
}

// With the default suffix, a name typed as "draft" comes back from the dialog as "draft.cfg".
void PrepareDialog(QFileDialog* Dialog) {
  Dialog->setDefaultSuffix(QStringLiteral("cfg"));
  Dialog->setNameFilter(kSettingsFilter);
}

}  // namespace

// Tries three sources in turn: the RunSettingsDialog hook if one is set, then an empty answer when
// message boxes are suppressed, and only then the real dialog. Callers take an empty string as
// Cancel.
std::string TFMain::ChooseSettingsFile(QFileDialog* Dialog) {
  if (RunSettingsDialog) return RunSettingsDialog(Dialog);
  if (MessageBoxesSuppressed()) {
    // Nobody can answer: take it as Cancel.
    std::cerr << "No settings file chosen: the file dialog cannot be answered in this run\n";
    return {};
  }
  if (Dialog->exec() != QDialog::Accepted) return {};
  const QStringList Files = Dialog->selectedFiles();
  return Files.isEmpty() ? std::string() : Files.first().toStdString();
}

void TFMain::LoadSettings(const std::string& FileName) {
  TSettings Settings = SettingsFromWindow(*this);
  // The pq:: prefix is needed, because the plain name would find this member function instead.
  const std::vector<std::string> refused = pq::LoadSettings(FileName, Settings, !ApplyingDefaults);
  ShowSettings(*this, Settings);
  for (const std::string& message : refused)
    ShowErrorBox(this, QString::fromStdString(FileName + ":\n\r" + message));
  // Cleared last, after ShowSettings has moved the controls, so that a load ends as unmodified.
  Modified = false;
}

// Reads the window twice. The first reading serves the threshold check; the second comes after the
// folder and the style list have been brought up to date and is the one written to the file.
void TFMain::SaveSettings(const std::string& FileName) {
  // A bad threshold stops the save before anything else happens.
  CheckThresholds(SettingsFromWindow(*this), platform::UserDecimalSeparator());
  GhostscriptFolder = EditConverterPath->text().toStdString();
  CheckGhostscript();
  SyncStyleList();
  pq::SaveSettings(FileName, SettingsFromWindow(*this));
  Modified = false;
}

bool TFMain::SaveCurrentSettings() {
  std::error_code Error;
  // The error_code overload does not throw: a file that is missing or cannot be examined counts as
  // no regular file, and the user is asked for a name.
  if (!SettingsFileName.empty() && std::filesystem::is_regular_file(SettingsFileName, Error)) {
    SaveSettings(SettingsFileName);
    return true;
  }
  return SaveSettingsAs();
}

bool TFMain::SaveSettingsAs() {
  PrepareDialog(SaveDialog);
  const std::string File = ChooseSettingsFile(SaveDialog);
  // Cancel leaves the remembered file name, the title and Modified as they were.
  if (File.empty()) return false;
  SettingsFileName = File;
  SaveSettings(File);
  setWindowTitle(CaptionFor(File));
  return true;
}

void TFMain::OpenCmdExecute() {
  PrepareDialog(OpenDialog);
  const std::string File = ChooseSettingsFile(OpenDialog);
  if (File.empty()) return;
  SettingsFileName = File;
  LoadSettings(File);
  setWindowTitle(CaptionFor(File));
}

void TFMain::SaveCmdExecute() { SaveCurrentSettings(); }

void TFMain::SaveAsCmdExecute() { SaveSettingsAs(); }

void TFMain::SaveAsDefaultExecute() {
  SaveSettings(DefaultSettingsFileName);
  setWindowTitle(kCaption);
}

}  // namespace pq
