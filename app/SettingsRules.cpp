// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/SettingsRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <set>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/PageHelpers.h"
#include "app/SettingsBinding.h"
#include "settings/SettingKeys.h"

namespace pq {

namespace {

// Reacts to the settings controls of the window: boxes enable the fields they govern, a filter
// choice swaps its quality list, and edits mark the settings as modified. Connect does the wiring
// and needs the window's controls to exist. Handlers typically apply a rule first and then end in
// SettingsChanged, which also puts the preset list back to entry 0, or in DisplayChanged, which
// leaves the preset alone. Both do nothing while F.ApplyingDefaults is set. Defaults go through a
// TSettings value that is read from the window, changed and shown again.
const QStringList kJPEGItems{QStringLiteral("Minimum"), QStringLiteral("Low"),
                             QStringLiteral("Medium"), QStringLiteral("High"),
                             QStringLiteral("Maximum")};
// With ZIP the quality list offers bit depths instead of JPEG grades. Index 1, "8 bit", is the
// entry chosen after a switch.
const QStringList kZIPItems{QStringLiteral("4 bit"), QStringLiteral("8 bit")};

// True if the list shows exactly these texts in this order, ignoring letter case.
bool HoldsItems(const QComboBox* List, const QStringList& Items) {
  // Besides giving a quick answer, for instance five JPEG entries against two ZIP ones, this keeps
  // Items[I] in range in the loop below.
  if (List->count() != Items.size()) return false;
  for (int I = 0; I < List->count(); ++I)
    if (List->itemText(I).compare(Items[I], Qt::CaseInsensitive) != 0) return false;
  return true;
}

// The index is set last, because clearing the list drops the selection. None of this emits
// activated, which Qt sends only for a user's choice, so a refill is not taken for an edit of the
// quality.
void ReplaceItems(QComboBox* List, const QStringList& Items, int Index) {
  List->clear();
  List->addItems(Items);
  List->setCurrentIndex(Index);
}

// The fixed parameter type lets callers mix labels, lists and fields in one braced list.
void SetEnabled(std::initializer_list<QWidget*> Widgets, bool Enabled) {
  for (QWidget* Widget : Widgets) Widget->setEnabled(Enabled);
}

}  // namespace

// Keeps a reference to the window, which must outlive this object. The font dialog is not made
// here; only the way to make it is registered.
TSettingsRules::TSettingsRules(TFMain& Form) : F(Form) {
  FontDialog.SetFactory([&Form] {
    // The window is the parent, so Qt deletes the dialog together with it.
    auto* Dialog = new QFontDialog(&Form);
    Dialog->setObjectName(QStringLiteral("FontDialog"));
    return Dialog;
  });
}

// ---------------------------------------------------------------------------
// Change rules
// ---------------------------------------------------------------------------

void TSettingsRules::SettingsChanged() {
  // Changes made by code while this flag is set are not the user's edits. Without the check, a box
  // toggled by code would clear the preset and mark the settings as modified.
  if (F.ApplyingDefaults) return;
  // Entry 0 is the one that applies no preset, see CBConfigurationChange. Setting it from code
  // does not emit activated, so that handler does not run in turn.
  F.CBConfiguration->setCurrentIndex(0);
  F.Modified = true;
}

// For settings that no preset covers: the change is remembered, but the chosen preset stays.
void TSettingsRules::DisplayChanged() {
  if (F.ApplyingDefaults) return;
  F.Modified = true;
}

// Only entries after the first apply a preset. Picking entry 0 leaves the controls as they are.
void TSettingsRules::CBConfigurationChange() {
  if (F.CBConfiguration->currentIndex() > 0) ApplyDefaults();
}

// Starts from the window's present values, so whatever the preset does not touch is shown again
// unchanged.
void TSettingsRules::ApplyDefaults() {
  TSettings Settings = SettingsFromWindow(F);
  // The qualifier is needed: without it the name would find this member function, which takes no
  // argument, and the call would not compile.
  pq::ApplyDefaults(Settings);
  ShowSettings(F, Settings);
}

// ---------------------------------------------------------------------------
// "Default values" of each sub-page
// ---------------------------------------------------------------------------

void TSettingsRules::ApplyPageDefaults(void (*Apply)(TSettings&), bool AlwaysChanged) {
  // The state before is kept for the comparison below; Apply works on a copy and changes only its
  // own page's values.
  const TSettings Before = SettingsFromWindow(F);
  TSettings After = Before;
  Apply(After);
  ShowSettings(F, After);
  // With AlwaysChanged the comparison is skipped and the preset is reset even if the values were
  // already the defaults. Otherwise PresetFreeChange decides from the two states.
  if (AlwaysChanged || PresetFreeChange(Before, After)) SettingsChanged();
}

// Passes false, as the Fonts and Color pages do, so pressing the button does not by itself count
// as a change.
void TSettingsRules::DefaultGeneralBtnClick() { ApplyPageDefaults(&ApplyGeneralDefaults, false); }

// The downsampling rules run as their boxes' handlers, so these two pages always
// count as changed.
void TSettingsRules::DefaultCompressionBtnClick() {
  ApplyPageDefaults(&ApplyCompressionDefaults, true);
}

void TSettingsRules::DefaultFontsBtnClick() { ApplyPageDefaults(&ApplyFontsDefaults, false); }

void TSettingsRules::DefaultColorBtnClick() { ApplyPageDefaults(&ApplyColorDefaults, false); }

void TSettingsRules::DefaultAdvancedBtnClick() { ApplyPageDefaults(&ApplyAdvancedDefaults, true); }

// ---------------------------------------------------------------------------
// Enabling rules
// ---------------------------------------------------------------------------

void TSettingsRules::ApplyCompressionRules() {
  // Disabling keeps the chosen entries, so unticking a box and ticking it again brings back the
  // same filter and quality.
  SetEnabled({F.CBColorImageFilter, F.LblUsingColor, F.CBJPEGQualityColor, F.LblQualityColor},
             F.CBEncodeColor->isChecked());
  SetEnabled({F.CBGrayImageFilter, F.LblUsingGray, F.CBJPEGQualityGray, F.LblQualityGray},
             F.CBEncodeGray->isChecked());
  // The monochrome group has no quality list, so the filter is all its box governs.
  F.CBMonoImageFilter->setEnabled(F.CBEncodeMono->isChecked());
}

// One box per image group governs the method, the resolution and the threshold, together with
// their labels.
void TSettingsRules::ApplyDownsampleRules() {
  SetEnabled({F.CBColorDownType, F.LblAtColor, F.EditResolutionColor, F.LblThresholdColor,
              F.EditColorImageDT},
             F.CBDownsampleColor->isChecked());
  SetEnabled(
      {F.CBGrayDownType, F.LblAtGray, F.EditResolutionGray, F.LblThresholdGray, F.EditGrayImageDT},
      F.CBDownsampleGray->isChecked());
  SetEnabled(
      {F.CBMonoDownType, F.LblAtMono, F.EditResolutionMono, F.LblThresholdMono, F.EditMonoImageDT},
      F.CBDownsampleMono->isChecked());
}

void TSettingsRules::ApplySubsetRule() {
  SetEnabled({F.EditMaxSubset, F.LblMaxSubset}, F.CBSubset->isChecked());
}

// The same five boxes that BuildAdvancedPage indents below CBDSCComments.
void TSettingsRules::ApplyDSCRule() {
  SetEnabled({F.CBLogDSCComments, F.CBAutoEPS, F.CBEPSInfo, F.CBOPIInfo, F.CBDocInfo},
             F.CBDSCComments->isChecked());
}

// The same five boxes that BuildArchivePage indents below CBEncrypt.
void TSettingsRules::ApplyProtectionRule() {
  SetEnabled({F.CBAllowPrint, F.CBAllowCopy, F.CBAllowChange, F.CBAllowComments, F.CBAllowForms},
             F.CBEncrypt->isChecked());
}

// The condition is reversed: the line style means nothing without a rectangle. Disabling the group
// box disables the controls inside it too.
void TSettingsRules::ApplyLineStyleRule() { F.GBLineStyle->setEnabled(!F.RBNoRect->isChecked()); }

// Brings the dependent controls in line with the boxes in one call. The order is free, as no two
// rules touch the same control, and repeating the call changes nothing.
void TSettingsRules::ApplyEnablingRules() {
  ApplyCompressionRules();
  ApplyDownsampleRules();
  ApplySubsetRule();
  ApplyDSCRule();
  ApplyProtectionRule();
  ApplyLineStyleRule();
}

// Each rule holds at all times, so a handler may apply its page's rules whole.
void TSettingsRules::CBEncodeColorClick() {
  // The rule runs before SettingsChanged and outside its ApplyingDefaults check. Since toggled is
  // also emitted when code sets the box, the fields follow loaded values too.
  ApplyCompressionRules();
  SettingsChanged();
}

void TSettingsRules::CBEncodeGrayClick() {
  ApplyCompressionRules();
  SettingsChanged();
}

void TSettingsRules::CBEncodeMonoClick() {
  ApplyCompressionRules();
  SettingsChanged();
}

void TSettingsRules::CBDownsampleColorClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TSettingsRules::CBDownsampleGrayClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TSettingsRules::CBDownsampleMonoClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TSettingsRules::CBSubsetClick() {
  ApplySubsetRule();
  SettingsChanged();
}

void TSettingsRules::CBDSCCommentsClick() {
  ApplyDSCRule();
  SettingsChanged();
}

// Uses DisplayChanged, so choosing a rectangle does not reset the preset.
void TSettingsRules::RBRectClick() {
  ApplyLineStyleRule();
  DisplayChanged();
}

// ---------------------------------------------------------------------------
// Quality lists
// ---------------------------------------------------------------------------

void TSettingsRules::MatchQualityList(QComboBox* Filter, QComboBox* Quality) {
  // A list that already fits is left alone, which keeps the user's choice: going from Automatic to
  // JPEG with "High" selected keeps "High". Going from JPEG to ZIP selects "8 bit", and going back
  // selects "Medium".
  const bool HeldZIP = HoldsItems(Quality, kZIPItems);
  const bool HeldJPEG = HoldsItems(Quality, kJPEGItems);
  // Compares the visible text, not the index, so it depends on the wording in FilterItems.
  // Automatic and JPEG both take the other branch.
  if (Filter->currentText() == QLatin1String("ZIP")) {
    if (!HeldZIP) ReplaceItems(Quality, kZIPItems, 1);
  } else {
    if (!HeldJPEG) ReplaceItems(Quality, kJPEGItems, 2);
  }
}

// For a user's choice. The list has usually been matched already through currentIndexChanged,
// which Qt emits before activated; what this adds is the mark as changed.
void TSettingsRules::UpdateQualityList(QComboBox* Filter, QComboBox* Quality) {
  MatchQualityList(Filter, Quality);
  SettingsChanged();
}

// ---------------------------------------------------------------------------
// Font pickers
// ---------------------------------------------------------------------------

QString TSettingsRules::FontNameForList(const QString& Family) {
  // Trimming removes white space of any kind at the ends, the next step the spaces inside: " Times
  // New Roman " becomes "TimesNewRoman".
  QString Name = Family.trimmed();
  Name.remove(QLatin1Char(' '));
  return Name;
}

// A field that is empty or holds only blanks is replaced, which avoids a leading comma. Otherwise
// the name is appended: "Arial" and "Tahoma" give "Arial,Tahoma".
void TSettingsRules::AddFontName(const QString& FontName, QLineEdit* Field) {
  if (Field->text().trimmed().isEmpty())
    Field->setText(FontName);
  else
    Field->setText(Field->text() + QLatin1Char(',') + FontName);
}

void TSettingsRules::BrowseAlwaysBtnClick() {
  if (FontDialog->exec() == QDialog::Accepted) {
    // Only the family is taken; the size and style picked in the dialog are dropped.
    AddFontName(FontNameForList(FontDialog->selectedFont().family()), F.EditAlwaysEmbed);
    // Needed because setText does not emit textEdited, so the wiring of the field would miss this
    // change. Cancel reaches neither line.
    DisplayChanged();
  }
}

void TSettingsRules::BrowseNeverBtnClick() {
  if (FontDialog->exec() == QDialog::Accepted) {
    AddFontName(FontNameForList(FontDialog->selectedFont().family()), F.EditNeverEmbed);
    DisplayChanged();
  }
}

// ---------------------------------------------------------------------------
// Printing page
// ---------------------------------------------------------------------------

void TSettingsRules::CBPrintWhatChange() {
  // In the other document modes the handouts group is left as it is.
  if (F.DocumentMode == TDocumentMode::dmPowerPoint)
    F.GBHandouts->setEnabled(F.CBPrintWhat->currentIndex() == 1);
}

void TSettingsRules::CBSlidesPerPageChange() {
  // With 4, 6 or 9 slides the user may choose the direction. With 2 or 3 it is fixed to vertical
  // and both buttons are disabled. Any other text changes nothing.
  const QString Slides = F.CBSlidesPerPage->currentText();
  if (Slides == QLatin1String("4") || Slides == QLatin1String("6") ||
      Slides == QLatin1String("9")) {
    F.RBPPHorizontal->setEnabled(true);
    F.RBPPVertical->setEnabled(true);
  } else if (Slides == QLatin1String("2") || Slides == QLatin1String("3")) {
    ui::SetRadioChecked(F.RBPPVertical, true);
    F.RBPPHorizontal->setEnabled(false);
    F.RBPPVertical->setEnabled(false);
  }
}

// Serves both ends of the page range: changing either number selects the page range option.
void TSettingsRules::EditFromChange() { ui::SetRadioChecked(F.RBPages, true); }

void TSettingsRules::RBPagesClick() { F.EditPages->setEnabled(F.RBPages->isChecked()); }

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

void TSettingsRules::Connect() {
  // The handler is called without the signal's arguments, so one kind of handler fits clicks,
  // toggles and value changes. With F as the context object, Qt drops the connections when the
  // window is destroyed.
  auto On = [this](auto* Sender, auto Signal, void (TSettingsRules::*Handler)()) {
    QObject::connect(Sender, Signal, &F, Guarded(&F, [this, Handler] { (this->*Handler)(); }));
  };
  // A radio group emits toggled both for the button that loses the mark and for the one that gets
  // it. Passing on only the latter gives one call per choice.
  auto OnChosen = [this](QRadioButton* Button, void (TSettingsRules::*Handler)()) {
    QObject::connect(Button, &QRadioButton::toggled, &F, Guarded(&F, [this, Button, Handler] {
                       if (Button->isChecked()) (this->*Handler)();
                     }));
  };

  // Rule S: every job option's control that resets the preset, but those with a
  // handler of their own below.
  const std::set<const QWidget*> OwnHandler = {
      F.CBEncodeColor,      F.CBEncodeGray,     F.CBEncodeMono, F.CBDownsampleColor,
      F.CBDownsampleGray,   F.CBDownsampleMono, F.CBSubset,     F.CBDSCComments,
      F.CBColorImageFilter, F.CBGrayImageFilter};
  for (const TSettingKey& Key : kSettingKeys) {
    if (!ResetsPreset(Key)) continue;
    QWidget* Control = SettingControl(F, Key);
    // Skipped because their own handlers, wired below, already call SettingsChanged.
    if (OwnHandler.count(Control) != 0) continue;
    // The signals differ in reach: activated comes only from the user, while toggled and
    // valueChanged also come from code and then depend on the ApplyingDefaults check.
    if (auto* Button = qobject_cast<QRadioButton*>(Control))
      OnChosen(Button, &TSettingsRules::SettingsChanged);
    else if (auto* Box = qobject_cast<QCheckBox*>(Control))
      On(Box, &QCheckBox::toggled, &TSettingsRules::SettingsChanged);
    else if (auto* List = qobject_cast<QComboBox*>(Control))
      On(List, &QComboBox::activated, &TSettingsRules::SettingsChanged);
    else if (auto* Spin = qobject_cast<QSpinBox*>(Control))
      On(Spin, &QSpinBox::valueChanged, &TSettingsRules::SettingsChanged);
    else
      NoSuchControl(Key);
  }

  // Stored settings without a rule of their own (the resolution, the thresholds
  // and font names, the System Folder, the Document page's boxes, the preset):
  // a change must still be asked about at close, or it is lost. The printer is
  // written at exit anyway.
  for (const TSettingKey& Key : kSettingKeys) {
    // Passes over keys wired by the loop above, keys that name no control, and the printer. This
    // must come before SettingControl, which needs a control to look up.
    if (ResetsPreset(Key) || *Key.Control == '\0' || Key.Kind == TSettingKind::skPrinter) continue;
    QWidget* Control = SettingControl(F, Key);
    if (auto* Button = qobject_cast<QRadioButton*>(Control))
      OnChosen(Button, &TSettingsRules::DisplayChanged);
    else if (auto* Box = qobject_cast<QCheckBox*>(Control))
      On(Box, &QCheckBox::toggled, &TSettingsRules::DisplayChanged);
    else if (auto* List = qobject_cast<QComboBox*>(Control))
      On(List, &QComboBox::activated, &TSettingsRules::DisplayChanged);
    else if (auto* Spin = qobject_cast<QSpinBox*>(Control))
      On(Spin, &QSpinBox::valueChanged, &TSettingsRules::DisplayChanged);
    else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
      On(Edit, &QLineEdit::textEdited, &TSettingsRules::DisplayChanged);
    else
      NoSuchControl(Key);
  }
  On(F.EditConverterPath, &QLineEdit::textEdited, &TSettingsRules::DisplayChanged);

  // Rule S with an enabling rule.
  On(F.CBEncodeColor, &QCheckBox::toggled, &TSettingsRules::CBEncodeColorClick);
  On(F.CBEncodeGray, &QCheckBox::toggled, &TSettingsRules::CBEncodeGrayClick);
  On(F.CBEncodeMono, &QCheckBox::toggled, &TSettingsRules::CBEncodeMonoClick);
  On(F.CBDownsampleColor, &QCheckBox::toggled, &TSettingsRules::CBDownsampleColorClick);
  On(F.CBDownsampleGray, &QCheckBox::toggled, &TSettingsRules::CBDownsampleGrayClick);
  On(F.CBDownsampleMono, &QCheckBox::toggled, &TSettingsRules::CBDownsampleMonoClick);
  On(F.CBSubset, &QCheckBox::toggled, &TSettingsRules::CBSubsetClick);
  On(F.CBDSCComments, &QCheckBox::toggled, &TSettingsRules::CBDSCCommentsClick);
  // Only applies the enabling rule. CBEncrypt is not in OwnHandler, so marking the change is left
  // to the loops over the keys.
  On(F.CBEncrypt, &QCheckBox::toggled, &TSettingsRules::ApplyProtectionRule);

  // Quality lists: kept matched to the filter on every change; a user's choice of
  // filter also counts as a settings change.
  QObject::connect(F.CBColorImageFilter, &QComboBox::currentIndexChanged, &F,
                   [this] { MatchQualityList(F.CBColorImageFilter, F.CBJPEGQualityColor); });
  // Also fires when code changes the filter, so the quality list fits the filter after settings
  // are shown, without marking anything as changed.
  QObject::connect(F.CBGrayImageFilter, &QComboBox::currentIndexChanged, &F,
                   [this] { MatchQualityList(F.CBGrayImageFilter, F.CBJPEGQualityGray); });
  QObject::connect(F.CBColorImageFilter, &QComboBox::activated, &F, Guarded(&F, [this] {
                     UpdateQualityList(F.CBColorImageFilter, F.CBJPEGQualityColor);
                   }));
  QObject::connect(F.CBGrayImageFilter, &QComboBox::activated, &F, Guarded(&F, [this] {
                     UpdateQualityList(F.CBGrayImageFilter, F.CBJPEGQualityGray);
                   }));

  // Preset list and the "Default values" buttons.
  On(F.CBConfiguration, &QComboBox::activated, &TSettingsRules::CBConfigurationChange);
  On(F.DefaultGeneralBtn, &QPushButton::clicked, &TSettingsRules::DefaultGeneralBtnClick);
  On(F.DefaultCompressionBtn, &QPushButton::clicked, &TSettingsRules::DefaultCompressionBtnClick);
  On(F.DefaultFontsBtn, &QPushButton::clicked, &TSettingsRules::DefaultFontsBtnClick);
  On(F.DefaultColorBtn, &QPushButton::clicked, &TSettingsRules::DefaultColorBtnClick);
  On(F.DefaultAdvancedBtn, &QPushButton::clicked, &TSettingsRules::DefaultAdvancedBtnClick);

  // Rule D: the opening view, the line style and the Options page's check boxes
  // and folder.
  for (QRadioButton* Button : {F.RBPage, F.RBBookmarks, F.RBFullScreen, F.RBSolid, F.RBDashed})
    OnChosen(Button, &TSettingsRules::DisplayChanged);
  On(F.EditDisplayPage, &QSpinBox::valueChanged, &TSettingsRules::DisplayChanged);
  On(F.CBMagnification, &QComboBox::activated, &TSettingsRules::DisplayChanged);
  On(F.CBLineColor, &QComboBox::activated, &TSettingsRules::DisplayChanged);
  // These three go through RBRectClick instead of DisplayChanged, since the line style group must
  // follow the choice.
  for (QRadioButton* Button : {F.RBNoRect, F.RBThinRect, F.RBThickRect})
    OnChosen(Button, &TSettingsRules::RBRectClick);
  On(F.CBExecute, &QCheckBox::toggled, &TSettingsRules::DisplayChanged);
  On(F.CBDeletePS, &QCheckBox::toggled, &TSettingsRules::DisplayChanged);
  On(F.EditPrintFolder, &QLineEdit::textEdited, &TSettingsRules::DisplayChanged);

  // Font pickers.
  On(F.BrowseAlwaysBtn, &QToolButton::clicked, &TSettingsRules::BrowseAlwaysBtnClick);
  On(F.BrowseNeverBtn, &QToolButton::clicked, &TSettingsRules::BrowseNeverBtnClick);

  // Printing page.
  On(F.CBPrintWhat, &QComboBox::activated, &TSettingsRules::CBPrintWhatChange);
  On(F.CBSlidesPerPage, &QComboBox::activated, &TSettingsRules::CBSlidesPerPageChange);
  On(F.EditFrom, &QSpinBox::valueChanged, &TSettingsRules::EditFromChange);
  On(F.EditTo, &QSpinBox::valueChanged, &TSettingsRules::EditFromChange);
  // Wired with On, so the handler runs for either direction of a toggle; it reads the state of
  // RBPages itself, and the field for the pages is disabled as soon as another option is chosen.
  for (QRadioButton* Button : {F.RBAll, F.RBCurrent, F.RBSelection, F.RBPages})
    On(Button, &QRadioButton::toggled, &TSettingsRules::RBPagesClick);
}

}  // namespace pq
