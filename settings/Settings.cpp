// SPDX-License-Identifier: AGPL-3.0-or-later
#include "settings/Settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/Presets.h"
#include "platform/UserLocale.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"

namespace pq {

namespace {

// Moves a TSettings record to and from an INI file and fills its pages from preset records, with
// the table kSettingKeys steering nearly every pass. A load walks the table once in order, and
// that order matters: a quality list is checked against the filter key before it, and the
// Configuration key applies a preset that later keys overwrite. Real values are held as text in
// the user's decimal notation, so a save checks them all before it writes the first key.
constexpr int kZIPFilter = 2;

// A radio button chosen clears the others of its group; cleared, it clears only itself.
void SetRadio(TSettings& S, const TSettingKey& Key, bool Value) {
  // Keys are compared by address, and the caller must pass a key whose Group is not 0, or
  // unrelated ungrouped keys would be cleared as booleans. If a file stores two buttons of one
  // group as true, the later one in the table wins.
  if (Value)
    for (const TSettingKey& Other : kSettingKeys)
      if (Other.Group == Key.Group && &Other != &Key) FieldOf<bool>(S, Other) = false;
  FieldOf<bool>(S, Key) = Value;
}

// Key must be an element of kSettingKeys itself, not a copy, because its position is worked out by
// pointer subtraction. An index key whose High is 0 must stand directly after its filter in the
// table.
int ItemCount(const TSettings& S, const TSettingKey& Key) {
  if (Key.High > 0) return Key.High;
  // A quality list: its filter is the key before it (found through the table, so
  // that no pointer steps back from a single key).
  const auto At = static_cast<std::size_t>(&Key - kSettingKeys);
  const TSettingKey& Filter = kSettingKeys[At - 1];
  // The count follows the filter now in S, so a load must have set the filter before it reaches
  // the quality key.
  return QualityItemCount(FieldOf<int>(S, Filter));
}

// The preset's column, or null when the list has no choice. Custom uses All-round's.
const TJobOptions* Column(const TSettings& S) {
  // An index that failed its range check is stored as -1 and ends here as null, so callers must
  // test the result.
  if (S.Configuration < 0 || S.Configuration > 4) return nullptr;
  // Positions 1 to 4 are cast straight to TOptimizeFor, so the order of the list and the
  // enumerator values must stay in step.
  return JobPreset(S.Configuration == 0 ? TOptimizeFor::ofAllRound
                                        : static_cast<TOptimizeFor>(S.Configuration));
}

// What every column shares.
const TJobOptions& Shared() { return *JobPreset(TOptimizeFor::ofAllRound); }

template <class E>
int Index(E Value) {
  return static_cast<int>(Value);
}

}  // namespace

int QualityItemCount(int Filter) { return Filter == kZIPFilter ? 2 : 5; }

void SetImageFilter(int& Filter, int& Quality, int Value) {
  const bool WasZIP = Filter == kZIPFilter;
  Filter = Value;
  // The quality index is reset only when the change crosses the ZIP boundary, since only then does
  // the list length change. From filter 0 to 1 a quality of 4 stays; from 0 to 2 it becomes 1, the
  // last of two items; from 2 back to 0 it becomes 2, the middle of five.
  if (WasZIP != (Value == kZIPFilter)) Quality = Value == kZIPFilter ? 1 : 2;
}

TSettings DefaultSettings() {
  TSettings S;
  // Loading from a default-constructed IniFile takes the values through the same path as a real
  // load, preset included. Tracking is off so that differences from the fresh record don't turn
  // Configuration to 0.
  LoadSettings(IniFile(), S, platform::UserDecimalSeparator(), false);
  return S;
}

// The limit is that of float, not double: 1e39 is finite as a double but is rejected here.
// Negative values pass.
bool ThresholdInRange(double Value) {
  return std::isfinite(Value) && std::fabs(Value) <= std::numeric_limits<float>::max();
}

// Returns an empty string when nothing stands in the way, otherwise the reason as text. Nothing is
// written, so the answer holds only for the moment of the call.
std::string SettingsFileUnwritable(const std::string& FileName) {
  // As the save does it: through a link to its file, a file without write
  // permission kept even for root, the new text put beside it and renamed.
  namespace fs = std::filesystem;
  std::error_code Error;
  fs::path Target = FileName;
  // The error_code overload keeps a failed lookup from throwing. A file that doesn't exist yet
  // skips the checks on the file and is judged by its folder alone.
  const auto Status = fs::status(Target, Error);
  if (fs::is_directory(Status)) return std::strerror(EISDIR);
  if (fs::exists(Status)) {
    if (!fs::is_regular_file(Status)) return "not a regular file";
    // Looks at the mode bits because access() normally grants root write permission regardless of
    // them: a file with mode 0444 is reported here for root too.
    if ((Status.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                 fs::perms::others_write)) == fs::perms::none)
      return std::strerror(EACCES);
    if (::access(FileName.c_str(), W_OK) != 0) return std::strerror(errno);
    // With a link, the folder that matters is the one of the real file, since the rename takes
    // place there.
    const fs::path Real = fs::canonical(Target, Error);
    if (!Error) Target = Real;
  }
  fs::path Folder = Target.parent_path();
  // A bare file name has an empty parent path, which access() would report as missing.
  if (Folder.empty()) Folder = fs::path(".");
  if (::access(Folder.c_str(), W_OK) != 0) return std::strerror(errno);
  return {};
}

// Returns one message for each refused real value and carries on with the default. With
// TrackChanges, a tracked boolean or integer that changes sets Configuration to 0, that is Custom.
std::vector<std::string> LoadSettings(const IniFile& Ini, TSettings& S, char Separator,
                                      bool TrackChanges) {
  std::vector<std::string> Refused;
  for (const TSettingKey& Key : kSettingKeys) {
    bool Chosen = false;  // a tracked value changed (a radio button became chosen)
    switch (Key.Kind) {
      case TSettingKind::skVersion:
        S.Version = Ini.ReadString(Key.Section, Key.Key, "");
        break;
      case TSettingKind::skGhostDir:
        S.GhostDir = Ini.ReadString(Key.Section, Key.Key, S.GhostDir);
        break;
      case TSettingKind::skPrinter: {
        const std::string Current =
            S.PSPrinter >= 0 && S.PSPrinter < static_cast<int>(S.PrinterNames.size())
                ? S.PrinterNames[static_cast<std::size_t>(S.PSPrinter)]
                : std::string();
        // The printer is stored by name, so its index is looked up anew in the present list. A
        // missing key keeps the current printer; a name not in the list gives -1.
        const std::string Name = Ini.ReadString(Key.Section, Key.Key, Current);
        const auto Found = std::find(S.PrinterNames.begin(), S.PrinterNames.end(), Name);
        S.PSPrinter =
            Found == S.PrinterNames.end() ? -1 : static_cast<int>(Found - S.PrinterNames.begin());
        break;
      }
      case TSettingKind::skStyles:
        // Stored styles are appended, so entries already in S stay ahead of them.
        for (auto& Entry : ReadStoredStyles(Ini)) S.Styles.push_back(std::move(Entry));
        break;
      case TSettingKind::skBool: {
        const bool Value = Ini.ReadBool(Key.Section, Key.Key, Key.Default != 0);
        bool& Field = FieldOf<bool>(S, Key);
        // Must be worked out before the field is written, as Field refers to the live value. In a
        // radio group only a button going from false to true counts; the clearing of its sibling
        // is part of the same choice.
        Chosen = Key.Group != 0 ? !Field && Value : Field != Value;
        if (Key.Group != 0)
          SetRadio(S, Key, Value);
        else
          Field = Value;
        break;
      }
      case TSettingKind::skInteger: {
        // An integer out of range moves to the nearest bound, and the clamped value is what counts
        // as a change: with bounds 0 and 100, a stored 250 loads as 100.
        const int Value =
            std::clamp(Ini.ReadInteger(Key.Section, Key.Key, static_cast<int>(Key.Default)),
                       Key.Low, Key.High);
        int& Field = FieldOf<int>(S, Key);
        Chosen = Field != Value;
        Field = Value;
        break;
      }
      case TSettingKind::skIndex: {
        const int Index = Ini.ReadInteger(Key.Section, Key.Key, static_cast<int>(Key.Default));
        // Unlike an integer, an index out of range becomes -1, no choice, rather than the nearest
        // item. Under the ZIP filter a stored quality of 3 gives -1, as that list has two items.
        const int Value = Index >= 0 && Index < ItemCount(S, Key) ? Index : -1;
        if (std::string_view(Key.Key) == "ColorImageFilter")
          SetImageFilter(S.ColorImageFilter, S.JPEGQualityColor, Value);
        else if (std::string_view(Key.Key) == "GrayImageFilter")
          SetImageFilter(S.GrayImageFilter, S.JPEGQualityGray, Value);
        else
          FieldOf<int>(S, Key) = Value;
        break;
      }
      case TSettingKind::skReal: {
        // A missing key takes the default silently; only text that is present but unusable adds a
        // message.
        double Value = Key.Default;
        if (const auto Text = Ini.ReadString(Key.Section, Key.Key)) {
          const auto Read = ParseRegionalReal(*Text, Separator);
          if (Read && ThresholdInRange(*Read))
            Value = *Read;
          else
            Refused.push_back("The value '" + *Text + "' of " + Key.Key + " in [" + Key.Section +
                              "] is refused: it is not a number Ghostscript can take. The "
                              "default is kept.");
        }
        FieldOf<std::string>(S, Key) = FormatRegionalReal(Value, Separator);
        break;
      }
      case TSettingKind::skText:
        FieldOf<std::string>(S, Key) = Ini.ReadString(Key.Section, Key.Key, "");
        break;
    }
    // Index keys never set Chosen, so loading Configuration doesn't reset itself here. A tracked
    // key after it that differs from the applied preset does, while the preset's other values
    // stay.
    if (TrackChanges && Key.Tracked && Chosen) S.Configuration = 0;

    // Effects at fixed points of the load.
    const std::string_view Name = Key.Key;
    if (Name == "FullScreen") {
      S.DisplayPage = 1;
    } else if (Name == "Configuration") {
      // As if chosen by the user: a preset replaces every page, including what
      // the keys before it set; the keys after it then overwrite the preset.
      if (S.Configuration > 0) ApplyDefaults(S);
    }
  }
  return Refused;
}

std::vector<std::string> LoadSettings(const std::string& FileName, TSettings& S,
                                      bool TrackChanges) {
  return LoadSettings(IniFile::Load(FileName), S, platform::UserDecimalSeparator(), TrackChanges);
}

// Throws at the first bad value and changes nothing. SaveSettings relies on it when it
// dereferences the parsed value without a test.
void CheckThresholds(const TSettings& S, char Separator) {
  for (const TSettingKey& Key : kSettingKeys) {
    if (Key.Kind != TSettingKind::skReal) continue;
    const std::string& Text = FieldOf<std::string>(S, Key);
    const auto Value = ParseRegionalReal(Text, Separator);
    if (!Value || !ThresholdInRange(*Value))
      throw SettingsError("'" + Text + "' is not a valid floating point value");
  }
}

void SaveSettings(IniFile& Ini, const TSettings& S, char Separator) {
  // Comes before any write, so a throw leaves Ini untouched.
  CheckThresholds(S, Separator);
  for (const TSettingKey& Key : kSettingKeys) {
    switch (Key.Kind) {
      case TSettingKind::skVersion:
        // Writes the constant, not S.Version, which only holds what was read.
        Ini.WriteString(Key.Section, Key.Key, kSettingsVersion);
        break;
      case TSettingKind::skGhostDir:
        Ini.WriteString(Key.Section, Key.Key, S.GhostDir);
        break;
      case TSettingKind::skPrinter:
        Ini.WriteString(Key.Section, Key.Key,
                        S.PSPrinter >= 0 && S.PSPrinter < static_cast<int>(S.PrinterNames.size())
                            ? S.PrinterNames[static_cast<std::size_t>(S.PSPrinter)]
                            : std::string());
        break;
      case TSettingKind::skStyles:
        WriteStoredStyles(Ini, S.Styles);
        break;
      case TSettingKind::skBool:
        Ini.WriteBool(Key.Section, Key.Key, FieldOf<bool>(S, Key));
        break;
      case TSettingKind::skInteger:
      case TSettingKind::skIndex:
        Ini.WriteInteger(Key.Section, Key.Key, FieldOf<int>(S, Key));
        break;
      case TSettingKind::skReal:
        Ini.WriteFloat(Key.Section, Key.Key,
                       *ParseRegionalReal(FieldOf<std::string>(S, Key), Separator), Separator);
        break;
      case TSettingKind::skText:
        Ini.WriteString(Key.Section, Key.Key, FieldOf<std::string>(S, Key));
        break;
    }
  }
}

void SaveSettings(const std::string& FileName, const TSettings& S) {
  const char Separator = platform::UserDecimalSeparator();
  // Checked here as well, so that a bad value throws before the file is even loaded.
  CheckThresholds(S, Separator);
  IniFile Ini = IniFile::Load(FileName);
  SaveSettings(Ini, S, Separator);
  Ini.Save(FileName);
}

namespace {

// The key's value in a preset's record, as the key holds it.
using TKeyValue = std::variant<std::monostate, bool, int, float, std::string>;
TKeyValue ValueIn(const TJobOptions& Options, const TSettingKey& Key) {
  return std::visit(
      [&](auto Get) -> TKeyValue {
        // A key that no preset holds has monostate in place of an accessor. It can't be called, so
        // the branch must be dropped at compile time; the result is then monostate too.
        if constexpr (std::is_same_v<decltype(Get), std::monostate>)
          return {};
        else
          return Get(Options);
      },
      Key.Job.Get);
}

// True when every preset holds the same value for the key, or for every button
// of its radio group: the page's defaults then set it whatever the preset.
bool SharedByPresets(const TSettingKey& Key) {
  for (const TSettingKey& Other : kSettingKeys) {
    // An ungrouped key is tested alone, a radio button with its whole group. If button A is false
    // in every preset but B differs between them, A isn't shared either, so the group is never set
    // in part.
    if (&Other != &Key && (Key.Group == 0 || Other.Group != Key.Group)) continue;
    const TKeyValue First = ValueIn(*JobPreset(TOptimizeFor::ofAllRound), Other);
    for (const TOptimizeFor P :
         {TOptimizeFor::ofScreen, TOptimizeFor::ofPrinter, TOptimizeFor::ofPress})
      if (ValueIn(*JobPreset(P), Other) != First) return false;
  }
  // Keys held by no preset also end here, as monostate equals monostate.
  return true;
}

// The quality list that follows a filter list, or null for any other key.
int* QualityOf(TSettings& S, const TSettingKey& Key) {
  const std::string_view Name = Key.Key;
  if (Name == "ColorImageFilter") return &S.JPEGQualityColor;
  if (Name == "GrayImageFilter") return &S.JPEGQualityGray;
  return nullptr;
}

// Every key of the sub-page from the preset's column, or from what every preset
// shares when the list has no choice; the keys of no preset stay.
void ApplyPageDefaults(TSettings& S, TDefaultsPage Page) {
  const TJobOptions* P = Column(S);
  const char Separator = platform::UserDecimalSeparator();
  for (const TSettingKey& Key : kSettingKeys) {
    if (Key.Page != Page) continue;
    const TJobOptions* From = SharedByPresets(Key) ? &Shared() : P;
    // Without a chosen preset, keys whose values differ between presets keep what they have.
    if (From == nullptr) continue;
    const TKeyValue Value = ValueIn(*From, Key);
    // A monostate value matches none of these branches, which is how keys of no preset stay
    // unchanged.
    if (const bool* B = std::get_if<bool>(&Value)) {
      FieldOf<bool>(S, Key) = *B;
    } else if (const int* I = std::get_if<int>(&Value)) {
      // Goes through SetImageFilter so that the quality index fits the new list even if no preset
      // value for it follows.
      if (int* Quality = QualityOf(S, Key))
        SetImageFilter(FieldOf<int>(S, Key), *Quality, *I);
      else
        FieldOf<int>(S, Key) = *I;
    } else if (const float* F = std::get_if<float>(&Value)) {
      FieldOf<std::string>(S, Key) = FormatRegionalReal(*F, Separator);
    } else if (const std::string* Text = std::get_if<std::string>(&Value)) {
      FieldOf<std::string>(S, Key) = *Text;
    }
  }
}

}  // namespace

// Like its siblings below, reads the column that S.Configuration selects, so Configuration must be
// set before the call.
void ApplyGeneralDefaults(TSettings& S) { ApplyPageDefaults(S, TDefaultsPage::dpGeneral); }
void ApplyCompressionDefaults(TSettings& S) { ApplyPageDefaults(S, TDefaultsPage::dpCompression); }
void ApplyFontsDefaults(TSettings& S) { ApplyPageDefaults(S, TDefaultsPage::dpFonts); }
void ApplyColorDefaults(TSettings& S) { ApplyPageDefaults(S, TDefaultsPage::dpColor); }
void ApplyAdvancedDefaults(TSettings& S) { ApplyPageDefaults(S, TDefaultsPage::dpAdvanced); }

void ApplyDefaults(TSettings& S) {
  ApplyGeneralDefaults(S);
  ApplyCompressionDefaults(S);
  ApplyFontsDefaults(S);
  ApplyColorDefaults(S);
  ApplyAdvancedDefaults(S);
}

// Tells whether a tracked key differs between two records, with the same radio rule as
// LoadSettings; tracked index keys count here too.
bool PresetFreeChange(const TSettings& Before, const TSettings& After) {
  for (const TSettingKey& Key : kSettingKeys) {
    if (!Key.Tracked) continue;
    if (Key.Kind == TSettingKind::skBool) {
      const bool Was = FieldOf<bool>(Before, Key), Is = FieldOf<bool>(After, Key);
      // When the choice moves from button A to B, A's clearing is passed over and B's setting
      // returns true.
      if (Key.Group != 0 ? !Was && Is : Was != Is) return true;
    } else if (FieldOf<int>(Before, Key) != FieldOf<int>(After, Key)) {
      return true;
    }
  }
  return false;
}

}  // namespace pq
