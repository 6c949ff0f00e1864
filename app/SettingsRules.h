// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The settings pages' behaviour: change tracking, the presets' default values, the
// enabling rules, the quality lists, the font pickers and the Printing page's rules.
#include <QString>

#include "app/LazyObject.h"
#include "settings/Settings.h"

class QComboBox;
class QFontDialog;
class QLineEdit;

namespace pq {

class TFMain;

class TSettingsRules {
 public:
  explicit TSettingsRules(TFMain& Form);

  // Wires the pages' controls to the rules below.
  void Connect();

  void SettingsChanged();
  void DisplayChanged();

  // Preset list choice: a preset other than "Custom" runs ApplyDefaults.
  void CBConfigurationChange();
  // The five "Default values" routines in order, with ApplyingDefaults true.
  void ApplyDefaults();
  void DefaultGeneralBtnClick();
  void DefaultCompressionBtnClick();
  void DefaultFontsBtnClick();
  void DefaultColorBtnClick();
  void DefaultAdvancedBtnClick();

  // Enabling rules without a change rule (loading applies these after its keys).
  void ApplyCompressionRules();
  void ApplyDownsampleRules();
  void ApplySubsetRule();
  void ApplyDSCRule();
  // Permissions matter only for an encrypted PDF.
  void ApplyProtectionRule();
  void ApplyLineStyleRule();
  void ApplyEnablingRules();
  // Check-box handlers: the enabling rule, then SettingsChanged.
  void CBEncodeColorClick();
  void CBEncodeGrayClick();
  void CBEncodeMonoClick();
  void CBDownsampleColorClick();
  void CBDownsampleGrayClick();
  void CBDownsampleMonoClick();
  void CBSubsetClick();
  void CBDSCCommentsClick();
  // A rectangle button became chosen: line-style rule, then DisplayChanged.
  void RBRectClick();

  // Quality list switch for a colour or gray filter choice, then SettingsChanged.
  void UpdateQualityList(QComboBox* Filter, QComboBox* Quality);
  // The same switch without a change rule; runs whenever a filter list changes so
  // that the quality list always matches its filter.
  static void MatchQualityList(QComboBox* Filter, QComboBox* Quality);

  // Font pickers.
  void AddFontName(const QString& FontName, QLineEdit* Field);
  void BrowseAlwaysBtnClick();
  void BrowseNeverBtnClick();
  // Name as the picker adds it: trimmed, every space removed.
  static QString FontNameForList(const QString& Family);

  // Printing page.
  void CBPrintWhatChange();
  void CBSlidesPerPageChange();
  void EditFromChange();
  void RBPagesClick();

 private:
  // One page's "Default values" on the settings value; the change rule runs when
  // a tracked setting changed, or always.
  void ApplyPageDefaults(void (*Apply)(TSettings&), bool AlwaysChanged);

  TFMain& F;
  TLazy<QFontDialog> FontDialog;
};

}  // namespace pq
