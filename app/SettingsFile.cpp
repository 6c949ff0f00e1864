// Loading and saving settings files, and the four settings commands of the toolbar.
#include "app/SettingsFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "platform/UserLocale.h"

namespace pq {

namespace {

const QString kCaption = QStringLiteral("Pelquin Writer");
const QString kSettingsFilter = QStringLiteral("Pelquin settings (*.cfg)");

QString CaptionFor(const std::string& FileName) {
  return kCaption + QStringLiteral(" - [") + QString::fromStdString(FileName) + QStringLiteral("]");
}

void PrepareDialog(QFileDialog* Dialog) {
  Dialog->setDefaultSuffix(QStringLiteral("cfg"));
  Dialog->setNameFilter(kSettingsFilter);
}

// Index of the item of exactly this text, or -1.
int ExactItem(const QComboBox* List, const QString& Text) {
  for (int I = 0; I < List->count(); ++I)
    if (List->itemText(I) == Text) return I;
  return -1;
}

}  // namespace

QWidget* TFMain::SettingsControl(const char* Name) const {
  return findChild<QWidget*>(QLatin1String(Name));
}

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
  const IniFile Ini = IniFile::Load(FileName);
  const char Separator = platform::UserDecimalSeparator();

  for (const TSettingKey& Key : kSettingKeys) {
    QWidget* Control = Key.Control[0] ? SettingsControl(Key.Control) : nullptr;
    switch (Key.Kind) {
      case TSettingKind::skVersion:
        SettingsVersion = Ini.ReadString(Key.Section, Key.Key, "");
        break;
      case TSettingKind::skGhostDir:
        // The System Folder field keeps its text; the search and the run use this.
        GhostscriptFolder = Ini.ReadString(Key.Section, Key.Key, GhostscriptFolder);
        break;
      case TSettingKind::skPrinter: {
        const std::string Current =
            CBPrinters->currentIndex() >= 0 ? CBPrinters->currentText().toStdString() : "";
        const std::string Name = Ini.ReadString(Key.Section, Key.Key, Current);
        CBPrinters->setCurrentIndex(ExactItem(CBPrinters, QString::fromStdString(Name)));
        break;
      }
      case TSettingKind::skStyles:
        for (auto& Entry : ReadStoredStyles(Ini)) StyleList.push_back(std::move(Entry));
        break;
      case TSettingKind::skBool: {
        const bool Value = Ini.ReadBool(Key.Section, Key.Key, Key.Default != 0);
        if (auto* Radio = qobject_cast<QRadioButton*>(Control))
          SetRadioChecked(Radio, Value);
        else if (auto* Check = qobject_cast<QCheckBox*>(Control))
          Check->setChecked(Value);
        break;
      }
      case TSettingKind::skInteger:
        // The spin field keeps the value within its range.
        if (auto* Spin = qobject_cast<QSpinBox*>(Control))
          Spin->setValue(Ini.ReadInteger(Key.Section, Key.Key, static_cast<int>(Key.Default)));
        break;
      case TSettingKind::skIndex:
        if (auto* List = qobject_cast<QComboBox*>(Control)) {
          const int Index = Ini.ReadInteger(Key.Section, Key.Key, static_cast<int>(Key.Default));
          List->setCurrentIndex(Index >= 0 && Index < List->count() ? Index : -1);
        }
        break;
      case TSettingKind::skReal:
        if (auto* Edit = qobject_cast<QLineEdit*>(Control))
          Edit->setText(QString::fromStdString(FormatRegionalReal(
              Ini.ReadFloat(Key.Section, Key.Key, Key.Default, Separator), Separator)));
        break;
      case TSettingKind::skText:
        if (auto* Edit = qobject_cast<QLineEdit*>(Control))
          Edit->setText(QString::fromStdString(Ini.ReadString(Key.Section, Key.Key, "")));
        break;
    }

    // Rules that run at fixed points of the load.
    const std::string_view Name = Key.Key;
    if (Name == "ThickRect") {
      ApplyLineStyleRule();
    } else if (Name == "FullScreen") {
      EditDisplayPage->setValue(1);
    } else if (Name == "Configuration") {
      // As if chosen by the user: a preset replaces every page, including what
      // the keys before it set; the keys after it then overwrite the preset.
      CBConfigurationChange();
    } else if (Name == "DSCComments") {
      ApplyDSCRule();
    }
  }
  Modified = false;
}

void TFMain::SaveSettings(const std::string& FileName) {
  const char Separator = platform::UserDecimalSeparator();

  // Every threshold is checked before anything is written, so a bad one leaves
  // the file as it was.
  std::vector<double> Reals;
  for (const TSettingKey& Key : kSettingKeys) {
    if (Key.Kind != TSettingKind::skReal) continue;
    const auto* Edit = qobject_cast<QLineEdit*>(SettingsControl(Key.Control));
    const std::string Text = Edit ? Edit->text().toStdString() : std::string();
    const auto Value = ParseRegionalReal(Text, Separator);
    if (!Value) throw SettingsError("'" + Text + "' is not a valid floating point value");
    Reals.push_back(*Value);
  }

  GhostscriptFolder = EditConverterPath->text().toStdString();
  CheckGhostscript();
  SyncStyleList();

  IniFile Ini = IniFile::Load(FileName);
  std::size_t NextReal = 0;
  for (const TSettingKey& Key : kSettingKeys) {
    QWidget* Control = Key.Control[0] ? SettingsControl(Key.Control) : nullptr;
    switch (Key.Kind) {
      case TSettingKind::skVersion:
        Ini.WriteString(Key.Section, Key.Key, kSettingsVersion);
        break;
      case TSettingKind::skGhostDir:
        Ini.WriteString(Key.Section, Key.Key, GhostscriptFolder);
        break;
      case TSettingKind::skPrinter:
        Ini.WriteString(Key.Section, Key.Key,
                        CBPrinters->currentIndex() >= 0 ? CBPrinters->currentText().toStdString() : "");
        break;
      case TSettingKind::skStyles:
        WriteStoredStyles(Ini, StyleList);
        break;
      case TSettingKind::skBool:
        if (auto* Button = qobject_cast<QAbstractButton*>(Control))
          Ini.WriteBool(Key.Section, Key.Key, Button->isChecked());
        break;
      case TSettingKind::skInteger:
        if (auto* Spin = qobject_cast<QSpinBox*>(Control))
          Ini.WriteInteger(Key.Section, Key.Key, Spin->value());
        break;
      case TSettingKind::skIndex:
        if (auto* List = qobject_cast<QComboBox*>(Control))
          Ini.WriteInteger(Key.Section, Key.Key, List->currentIndex());
        break;
      case TSettingKind::skReal:
        Ini.WriteFloat(Key.Section, Key.Key, Reals[NextReal++], Separator);
        break;
      case TSettingKind::skText:
        if (auto* Edit = qobject_cast<QLineEdit*>(Control))
          Ini.WriteString(Key.Section, Key.Key, Edit->text().toStdString());
        break;
    }
  }
  Ini.Save(FileName);
  Modified = false;
}

bool TFMain::SaveCurrentSettings() {
  std::error_code Error;
  if (!SettingsFileName.empty() && std::filesystem::is_regular_file(SettingsFileName, Error)) {
    SaveSettings(SettingsFileName);
    return true;
  }
  return SaveSettingsAs();
}

bool TFMain::SaveSettingsAs() {
  PrepareDialog(SaveDialog);
  const std::string File = ChooseSettingsFile(SaveDialog);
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
