// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/SettingsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <stdexcept>
#include <string>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "app/SettingsRules.h"
#include "settings/SettingKeys.h"

namespace pq {

namespace {

// Carries the settings between the window's controls and a TSettings value, one function each way.
// Both functions walk kSettingKeys, find a key's control by its object name and let the key's kind
// choose the widget class and the field type; settings without such a key follow by hand after the
// loop. A setting added by hand in one direction therefore needs its counterpart in the other.
// ShowSettings holds F.ApplyingDefaults true while it fills the pages and runs the enabling rules
// only afterwards.
std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

// Gives the position of the first checked button in the order listed, or -1 when none is checked:
// with RBSelection checked, the page range below reads as 2.
int RadioIndex(std::initializer_list<const QRadioButton*> Buttons) {
  int I = 0;
  for (const QRadioButton* Button : Buttons) {
    if (Button->isChecked()) return I;
    ++I;
  }
  return -1;
}

// An equal text is left alone, because QLineEdit::setText would reset the cursor and the undo
// history even then.
void SetText(QLineEdit* Edit, const std::string& Value) {
  const QString Text = QString::fromStdString(Value);
  if (Edit->text() != Text) Edit->setText(Text);
}

// The chosen buttons first, so that clearing the others leaves exactly them.
void SetRadios(std::initializer_list<std::pair<QRadioButton*, bool>> Buttons) {
  for (const auto& [Button, Value] : Buttons)
    if (Value) ui::SetRadioChecked(Button, true);
  for (const auto& [Button, Value] : Buttons)
    if (!Value) ui::SetRadioChecked(Button, false);
}

// Puts the chosen buttons of the key's group first, so that clearing the others
// leaves exactly them.
void ShowRadioGroup(const TFMain& F, const TSettings& S, const TSettingKey& First) {
  // The first pass checks the buttons whose field is true, the second clears the rest. The group
  // is compared before FieldOf<bool> runs, so a key of another group, whose field may be an int or
  // a string, is not read as a bool.
  for (const bool Pass : {true, false})
    for (const TSettingKey& Key : kSettingKeys)
      if (Key.Group == First.Group && FieldOf<bool>(S, Key) == Pass)
        ui::SetRadioChecked(SettingControl<QRadioButton>(F, Key), Pass);
}

// Restores the flag on every way out.
class TFlagScope {
 public:
  // FPrevious takes the old value before the body sets the flag. Putting that back, instead of
  // false, matters during start-up: FormCreate has already set ApplyingDefaults, and it must still
  // be true after ShowSettings returns.
  explicit TFlagScope(bool& Flag) : FFlag(Flag), FPrevious(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = FPrevious; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FPrevious;
};

}  // namespace

void NoSuchControl(const TSettingKey& Key) {
  throw std::logic_error(std::string("the window has no control ") + Key.Control +
                         " of the settings key's kind");
}

QWidget* SettingControl(const TFMain& F, const TSettingKey& Key) {
  auto* Control = F.findChild<QWidget*>(QString::fromLatin1(Key.Control));
  if (Control == nullptr) NoSuchControl(Key);
  return Control;
}

TSettings SettingsFromWindow(const TFMain& F) {
  TSettings S;
  // Every control of the settings file's keys.
  for (const TSettingKey& Key : kSettingKeys) {
    if (*Key.Control == '\0') continue;
    switch (Key.Kind) {
      // The names go along with the index, in list order and into an empty vector, so PSPrinter 2
      // means PrinterNames[2]; -1 means that no printer is chosen.
      case TSettingKind::skPrinter: {
        const auto* List = SettingControl<QComboBox>(F, Key);
        for (int I = 0; I < List->count(); ++I)
          S.PrinterNames.push_back(List->itemText(I).toStdString());
        S.PSPrinter = List->currentIndex();
        break;
      }
      case TSettingKind::skBool:
        FieldOf<bool>(S, Key) = SettingControl<QAbstractButton>(F, Key)->isChecked();
        break;
      case TSettingKind::skInteger:
        FieldOf<int>(S, Key) = SettingControl<QSpinBox>(F, Key)->value();
        break;
      case TSettingKind::skIndex:
        FieldOf<int>(S, Key) = SettingControl<QComboBox>(F, Key)->currentIndex();
        break;
      // Thresholds stay the text in the field, unparsed; TSettingsFileCommands::SaveSettings
      // checks them before it writes.
      case TSettingKind::skReal:
      case TSettingKind::skText:
        FieldOf<std::string>(S, Key) = Text(SettingControl<QLineEdit>(F, Key));
        break;
      // Filled after the loop, from F.SettingsVersion, F.GhostscriptFolder and F.StyleList.
      case TSettingKind::skVersion:
      case TSettingKind::skGhostDir:
      case TSettingKind::skStyles:
        break;
    }
  }

  // The settings no file key holds.
  S.CloseWhenDone = F.CheckBox1->isChecked();
  S.DisplayPage = F.EditDisplayPage->value();

  // "Bookmarks"
  S.BuiltInHeadings = F.CBBuiltInHeadings->isChecked();
  S.OtherStyles = F.CBOtherStyles->isChecked();
  S.Styles = F.StyleList;

  // "Printing"
  S.PageRange = RadioIndex({F.RBAll, F.RBCurrent, F.RBSelection, F.RBPages});
  S.Pages = Text(F.EditPages);
  S.From = F.EditFrom->value();
  S.To = F.EditTo->value();
  S.Copies = F.EditCopies->value();
  S.Collate = F.CBCollate->isChecked();
  S.PrintWhat = F.CBPrintWhat->currentIndex();
  S.Print = F.CBPrint->currentIndex();
  S.PPGrayscale = F.CBPPGrayscale->isChecked();
  S.PPPureBlackAndWhite = F.CBPPPureblackandwhite->isChecked();
  S.PPIncAnimations = F.CBPPIncAnimations->isChecked();
  S.PPScaleToFit = F.CBPPScaleToFit->isChecked();
  S.PPFrameSlides = F.CBPPFrameSlides->isChecked();
  S.PPPrintHidden = F.CBPPPrintHidden->isChecked();
  S.SlidesPerPage = F.CBSlidesPerPage->currentIndex();
  S.PPHorizontal = F.RBPPHorizontal->isChecked();
  S.PPVertical = F.RBPPVertical->isChecked();

  // "Options"
  S.ConverterPath = Text(F.EditConverterPath);

  // These come from members of the window that ShowSettings sets, so values from a loaded file are
  // still there when the settings are read again for saving.
  S.Version = F.SettingsVersion;
  S.GhostDir = F.GhostscriptFolder;
  S.UserPasswordFile = F.UserPasswordFile;
  S.OwnerPasswordFile = F.OwnerPasswordFile;
  return S;
}

void ShowSettings(TFMain& F, const TSettings& S) {
  {
    // The values are settings already: no control's change rule may run.
    TFlagScope Quiet(F.ApplyingDefaults);

    // Every control of the settings file's keys, in the file's order.
    const TSettingKey* Previous = nullptr;
    for (const TSettingKey& Key : kSettingKeys) {
      const TSettingKey* Before = Previous;
      // Moves on even for a key skipped below, so Before is the direct neighbour in the table and
      // not the last key shown.
      Previous = &Key;
      if (*Key.Control == '\0') continue;
      switch (Key.Kind) {
        case TSettingKind::skPrinter:
          SettingControl<QComboBox>(F, Key)->setCurrentIndex(S.PSPrinter);
          break;
        case TSettingKind::skBool:
          // Group 0 is a check box standing alone. Any other group is shown whole at its first
          // key, which relies on its keys being neighbours in the table: for groups 0, 1, 1, 1, 2,
          // 2 ShowRadioGroup runs at the second and the fifth key.
          if (Key.Group == 0)
            SettingControl<QCheckBox>(F, Key)->setChecked(FieldOf<bool>(S, Key));
          else if (Before == nullptr || Before->Group != Key.Group)
            ShowRadioGroup(F, S, Key);
          break;
        case TSettingKind::skInteger:
          SettingControl<QSpinBox>(F, Key)->setValue(FieldOf<int>(S, Key));
          break;
        case TSettingKind::skIndex: {
          auto* List = SettingControl<QComboBox>(F, Key);
          // A quality list: its filter (the key before) is shown, so it holds the items.
          if (Key.High == 0 && Before != nullptr)
            TSettingsRules::MatchQualityList(SettingControl<QComboBox>(F, *Before), List);
          // Must come after the items are in place, because QComboBox turns a position beyond its
          // last item into -1: index 2 in a list of two would leave nothing chosen.
          List->setCurrentIndex(FieldOf<int>(S, Key));
          break;
        }
        case TSettingKind::skReal:
        case TSettingKind::skText:
          SetText(SettingControl<QLineEdit>(F, Key), FieldOf<std::string>(S, Key));
          break;
        case TSettingKind::skVersion:
        case TSettingKind::skGhostDir:
        case TSettingKind::skStyles:
          break;
      }
    }

    // The settings no file key holds.
    F.CheckBox1->setChecked(S.CloseWhenDone);
    F.EditDisplayPage->setValue(S.DisplayPage);

    // "Bookmarks"
    F.CBBuiltInHeadings->setChecked(S.BuiltInHeadings);
    F.CBOtherStyles->setChecked(S.OtherStyles);
    F.StyleList = S.Styles;

    // "Printing": the page fields before the range buttons (a page number chooses
    // "Pages:").
    F.EditFrom->setValue(S.From);
    F.EditTo->setValue(S.To);
    // The numbers are the positions RadioIndex returns when reading. For 2, RBSelection is checked
    // first and the other three are cleared; -1 matches none of them.
    SetRadios({{F.RBAll, S.PageRange == 0},
               {F.RBCurrent, S.PageRange == 1},
               {F.RBSelection, S.PageRange == 2},
               {F.RBPages, S.PageRange == 3}});
    SetText(F.EditPages, S.Pages);
    F.EditCopies->setValue(S.Copies);
    F.CBCollate->setChecked(S.Collate);
    F.CBPrintWhat->setCurrentIndex(S.PrintWhat);
    F.CBPrint->setCurrentIndex(S.Print);
    F.CBPPGrayscale->setChecked(S.PPGrayscale);
    F.CBPPPureblackandwhite->setChecked(S.PPPureBlackAndWhite);
    F.CBPPIncAnimations->setChecked(S.PPIncAnimations);
    F.CBPPScaleToFit->setChecked(S.PPScaleToFit);
    F.CBPPFrameSlides->setChecked(S.PPFrameSlides);
    F.CBPPPrintHidden->setChecked(S.PPPrintHidden);
    F.CBSlidesPerPage->setCurrentIndex(S.SlidesPerPage);
    SetRadios({{F.RBPPHorizontal, S.PPHorizontal}, {F.RBPPVertical, S.PPVertical}});

    // "Options"
    SetText(F.EditConverterPath, S.ConverterPath);

    F.SettingsVersion = S.Version;
    F.GhostscriptFolder = S.GhostDir;
    F.UserPasswordFile = S.UserPasswordFile;
    F.OwnerPasswordFile = S.OwnerPasswordFile;
  }
  // The flag has its earlier value again here and the controls hold their new values, so the rules
  // judge the final state and not a half-filled page.
  F.ApplyEnablingRules();
  F.RBPagesClick();
}

}  // namespace pq
