// SPDX-License-Identifier: AGPL-3.0-or-later
// The settings value without a window: thresholds refused on load, whether the
// settings file can be written, and the key table's defaults against the presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Presets.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "settings/Settings.h"
#include "tests/AsOtherUser.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace pq {
namespace {

// Runs the settings code on in-memory values: text goes into an IniFile, LoadSettings turns it
// into a TSettings and a list of messages, and SaveSettings goes the other way or throws. A
// refused threshold falls back to 1.5 with a message on load, while one set directly in TSettings
// stops the save. The key table is applied through its own setters and compared with a preset. The
// last test uses real files in a temporary folder.
TEST(SettingsValue, ThresholdsGhostscriptCannotTakeAreRefusedOnLoadNamingTheKey) {
  struct Case {
    const char* value;
    bool refused;
    const char* loaded;  // the field afterwards
  };
  // The bound is the range of a float, about 3.4e38: 1e38 fits, 1e39 fits only a double, and 1e999
  // fits neither. An accepted value comes back reformatted, so 1e38 loads as 1e+38. For 1.5x the
  // field would read 1.5 even if the tail were ignored, so the message is what proves the refusal.
  const Case cases[] = {
      {"2.5", false, "2.5"}, {"1e38", false, "1e+38"}, {"-1", false, "-1"},
      {"1e39", true, "1.5"}, {"-1e39", true, "1.5"},   {"1e999", true, "1.5"},
      {"nan", true, "1.5"},  {"inf", true, "1.5"},     {"1.5x", true, "1.5"},
  };
  for (const Case& c : cases) {
    IniFile Ini;
    Ini.WriteString("GrayImages", "GrayImageDownsampleTreshold", c.value);
    TSettings S;
    const auto Messages = LoadSettings(Ini, S, '.', false);
    EXPECT_EQ(S.GrayImageDownsampleTreshold, c.loaded) << c.value;
    EXPECT_EQ(S.ColorImageDownsampleTreshold, "1.5") << c.value;
    if (!c.refused) {
      EXPECT_TRUE(Messages.empty()) << c.value;
      continue;
    }
    // ASSERT, not EXPECT, because Messages[0] is read next and must exist.
    ASSERT_EQ(Messages.size(), 1u) << c.value;
    EXPECT_NE(Messages[0].find("GrayImageDownsampleTreshold"), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find(std::string("'") + c.value + "'"), std::string::npos) << Messages[0];
  }
}

// The table's default of each job option key is the value the all-round preset
// (the one an empty file chooses) holds, so a default written twice cannot drift.
TEST(SettingsValue, KeyDefaultsAreTheAllRoundPreset) {
  const TJobOptions& AllRound = *JobPreset(TOptimizeFor::ofAllRound);
  // Starting from the preset makes options without a key compare equal, so the test finds defaults
  // that differ, not keys that are absent.
  TJobOptions Options = AllRound;
  for (const TSettingKey& Key : kSettingKeys) {
    const double D = Key.Default;
    if (const auto* PutBool = std::get_if<void (*)(TJobOptions&, bool)>(&Key.Job.Put)) {
      // An ungrouped flag is put whether on or off. A grouped one is put when its default is on,
      // so the result does not depend on what its setter does with false.
      if (Key.Group == 0 || D != 0) (*PutBool)(Options, D != 0);
    } else if (const auto* PutInt = std::get_if<void (*)(TJobOptions&, int)>(&Key.Job.Put)) {
      (*PutInt)(Options, static_cast<int>(D));
    } else if (const auto* PutReal = std::get_if<void (*)(TJobOptions&, float)>(&Key.Job.Put)) {
      (*PutReal)(Options, static_cast<float>(D));
    }
  }
  // The options no preset holds keep their own defaults.
  EXPECT_EQ(Options.OverPrintMode, TOverPrintMode::opmNonZero);
  EXPECT_EQ(Options.StartPage, 1);
  EXPECT_EQ(Options.EndPage, -1);
  // These three were checked by value above; copying them back lets the whole-struct comparison
  // judge the rest.
  Options.OverPrintMode = AllRound.OverPrintMode;
  Options.StartPage = AllRound.StartPage;
  Options.EndPage = AllRound.EndPage;
  EXPECT_TRUE(Options == AllRound);
  // Fixed numbers catch a change made alike in the preset and the table, which the comparison
  // above would pass.
  EXPECT_EQ(Options.Color.Resolution, 72);
  EXPECT_EQ(Options.Resolution, 1200);
}

// Loading an empty file first fills in the defaults, so the bad threshold is the one reason to
// throw. The line count of zero requires that nothing is written before the check fails.
TEST(SettingsValue, ThresholdBeyondAFloatStopsTheSave) {
  TSettings S;
  LoadSettings(IniFile(), S, '.', false);
  S.MonoImageDownsampleTreshold = "1e39";
  IniFile Ini;
  EXPECT_THROW(SaveSettings(Ini, S, '.'), SettingsError);
  EXPECT_EQ(Ini.LineCount(), 0u);
}

TEST(SettingsValue, SettingsFileUnwritableGivesTheReason) {
  test::TTempFolder Dir;
  fs::create_directory(Dir.Path() / "folder.ini");
  std::ofstream(Dir.File("plain.ini")) << "[General]\r\n";
  EXPECT_EQ(SettingsFileUnwritable(Dir.File("folder.ini")), "Is a directory");
  EXPECT_EQ(SettingsFileUnwritable(Dir.File("plain.ini")), "");
  EXPECT_EQ(SettingsFileUnwritable(Dir.File("new.ini")), "");
  EXPECT_EQ(SettingsFileUnwritable(Dir.File("no/such/folder.ini")), "No such file or directory");

  // Permissions, checked as an ordinary user (root may write anything).
  fs::create_directory(Dir.Path() / "ro");
  std::ofstream(Dir.File("ro/kept.ini")) << "[General]\r\n";
  std::ofstream(Dir.File("readonly.ini")) << "[General]\r\n";
  // Giving files to another user normally takes root. The owner must change because the
  // permissions set below are owner bits; a group of -1 leaves the group as it is.
  ASSERT_EQ(chown(Dir.Path().c_str(), test::OrdinaryUid(), static_cast<gid_t>(-1)), 0);
  for (const char* Name : {"ro", "ro/kept.ini", "readonly.ini"})
    ASSERT_EQ(chown(Dir.File(Name).c_str(), test::OrdinaryUid(), static_cast<gid_t>(-1)), 0);
  // Set last, once the files inside exist. The execute bit still lets the lookup enter the folder,
  // so the refusal comes from the absent write bit, even for kept.ini, which is itself writable.
  fs::permissions(Dir.Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(Dir.File("readonly.ini"), fs::perms::owner_read);
  const std::string Folder = Dir.Path().string();
  const int Result = test::RunAsOrdinaryUser([&] {
    int Bits = 0;
    if (SettingsFileUnwritable(Folder + "/ro/kept.ini") == "Permission denied") Bits |= 1;
    if (SettingsFileUnwritable(Folder + "/ro/new.ini") == "Permission denied") Bits |= 2;
    if (SettingsFileUnwritable(Folder + "/readonly.ini") == "Permission denied") Bits |= 4;
    return Bits;
  });
  EXPECT_EQ(Result, 7) << "bit 1 file in a read-only folder, 2 new file there, 4 read-only file";
}

}  // namespace
}  // namespace pq
