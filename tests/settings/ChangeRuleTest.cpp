// SPDX-License-Identifier: AGPL-3.0-or-later
// The change rule on the settings value, without a window: which differences put
// the preset back to "Custom", for a page's "Default values" and for a load.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace pq {
namespace {

TSettings Preset(int Configuration) {
  TSettings S = DefaultSettings();
  S.Configuration = Configuration;
  ApplyDefaults(S);
  return S;
}

struct TChange {
  const char* Name;
  std::function<void(TSettings&)> Apply;
  bool Counts;
};

TEST(PresetFreeChange, CountsTheSettingsPagesBoxesSpinsAndChosenConversionOnly) {
  const TChange Cases[] = {
      {"check box on", [](TSettings& S) { S.EmbedAll = !S.EmbedAll; }, true},
      {"downsampling box", [](TSettings& S) { S.DownsampleMono = !S.DownsampleMono; }, true},
      {"DSC box", [](TSettings& S) { S.DSCComments = !S.DSCComments; }, true},
      {"spin field", [](TSettings& S) { S.MaxSubset += 1; }, true},
      {"image resolution", [](TSettings& S) { S.ResolutionColor += 1; }, true},
      {"start page", [](TSettings& S) { S.StartPage += 1; }, true},
      {"conversion button chosen",
       [](TSettings& S) {
         S.Unchanged = false;
         S.RGB = true;
       },
       true},
      // A button that only loses its choice changes nothing a user could pick.
      {"conversion button cleared", [](TSettings& S) { S.Unchanged = false; }, false},
      {"resolution", [](TSettings& S) { S.Resolution += 1; }, false},
      {"compatibility list", [](TSettings& S) { S.Compatibility = 0; }, false},
      {"filter list", [](TSettings& S) { S.ColorImageFilter = 2; }, false},
      {"quality list", [](TSettings& S) { S.JPEGQualityGray = 0; }, false},
      {"threshold", [](TSettings& S) { S.GrayImageDownsampleTreshold = std::string("2"); }, false},
      {"font names", [](TSettings& S) { S.AlwaysEmbed = std::string("Arial"); }, false},
      {"display", [](TSettings& S) { S.ThinRect = !S.ThinRect; }, false},
      {"options page", [](TSettings& S) { S.DeletePS = !S.DeletePS; }, false},
      {"document page", [](TSettings& S) { S.ProcessLinks = !S.ProcessLinks; }, false},
      {"nothing", [](TSettings&) {}, false},
  };
  const TSettings Before = Preset(1);
  ASSERT_TRUE(Before.Unchanged) << "the fixture starts with \"Unchanged\" chosen";
  for (const TChange& C : Cases) {
    TSettings After = Before;
    C.Apply(After);
    EXPECT_EQ(PresetFreeChange(Before, After), C.Counts) << C.Name;
  }
}

TEST(PresetFreeChange, APagesDefaultsOnItsOwnPresetChangeNothing) {
  for (int Configuration = 1; Configuration <= 4; ++Configuration) {
    const TSettings Before = Preset(Configuration);
    for (void (*Apply)(TSettings&) :
         {&ApplyGeneralDefaults, &ApplyCompressionDefaults, &ApplyFontsDefaults,
          &ApplyColorDefaults, &ApplyAdvancedDefaults}) {
      TSettings After = Before;
      Apply(After);
      EXPECT_FALSE(PresetFreeChange(Before, After)) << "preset " << Configuration;
      EXPECT_EQ(After, Before) << "preset " << Configuration;
    }
  }
  // Another preset's fonts page differs in a tracked box: the change counts.
  TSettings Screen = Preset(2);
  const TSettings Before = Screen;
  Screen.Configuration = 4;
  ApplyFontsDefaults(Screen);
  EXPECT_NE(Screen.EmbedAll, Before.EmbedAll) << "the fixture needs presets that differ here";
  EXPECT_TRUE(PresetFreeChange(Before, Screen));
}

// A file saved from a preset, with one key rewritten.
IniFile SavedWith(const TSettings& S, const char* Section, const char* Key, const char* Value) {
  IniFile Ini;
  SaveSettings(Ini, S, '.');
  if (Key != nullptr) Ini.WriteString(Section, Key, Value);
  return Ini;
}

TEST(LoadSettingsChangeRule, ATrackedKeyAfterThePresetMakesItCustomOnlyWhenTracking) {
  const TSettings Screen = Preset(2);
  struct TCase {
    const char* Section;
    const char* Key;
    const char* Value;
    int Tracking, NotTracking;  // Configuration after the load
  } Cases[] = {
      {"General", nullptr, nullptr, 2, 2},
      {"Fonts", "EmbedAll", Screen.EmbedAll ? "0" : "1", 0, 2},
      // The conversion button the preset has not chosen.
      {"Color", Screen.RGB ? "Unchanged" : "RGB", "1", 0, 2},
      {"General", "Compatibility", "0", 2, 2},
      {"ColorImages", "ColorImageFilter", "2", 2, 2},
  };
  for (const TCase& C : Cases) {
    const IniFile Ini = SavedWith(Screen, C.Section, C.Key, C.Value);
    const std::string Name = C.Key ? C.Key : "(as saved)";
    TSettings Tracked = DefaultSettings(), Untracked = DefaultSettings();
    LoadSettings(Ini, Tracked, '.', true);
    LoadSettings(Ini, Untracked, '.', false);
    EXPECT_EQ(Tracked.Configuration, C.Tracking) << Name;
    EXPECT_EQ(Untracked.Configuration, C.NotTracking) << Name;
    // Whatever the preset list says, the file's values are what was loaded.
    EXPECT_EQ(Tracked.EmbedAll, Untracked.EmbedAll) << Name;
  }
}

}  // namespace
}  // namespace pq
