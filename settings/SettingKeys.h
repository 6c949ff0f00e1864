// SPDX-License-Identifier: AGPL-3.0-or-later
// The settings file: its keys in the order they are written, with their
// encodings, defaults and the setting each one holds. Plain data, no Qt, so the
// fuzz target reads and writes files exactly as the program does.
#pragma once

#include "engine/JobOptions.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "settings/StyleList.h"
#include "Product.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace pq {

enum class TSettingKind : std::uint8_t {
  skVersion,   // Initialize/Version, always written as the program's version
  skGhostDir,  // the Ghostscript folder
  skPrinter,   // the chosen PostScript printer's name
  skStyles,    // the Styles section: Count and the entries
  skBool,      // check box, or radio button when Group is set
  skInteger,   // spin field, kept within Low to High
  skIndex,     // list: item position below High (0: the quality list's own count), -1 for none
  skReal,      // threshold field text, regional format
  skText,      // text field
};

using TSettingField =
    std::variant<std::monostate, bool TSettings::*, int TSettings::*, std::string TSettings::*>;

// Where a key's value goes in the job options. The value is the key's own: a
// check box's state (skBool), a spin value or list position (skInteger,
// skIndex), a threshold's number (skReal), a field's text (skText).
using TJobPut =
    std::variant<std::monostate, void (*)(TJobOptions&, bool), void (*)(TJobOptions&, int),
                 void (*)(TJobOptions&, float), void (*)(TJobOptions&, const std::string&)>;

namespace job_put {

template <class M>
struct TValueOf {
  using type = int;  // enumerations take the list position
};
template <>
struct TValueOf<bool> {
  using type = bool;
};
template <>
struct TValueOf<float> {
  using type = float;
};
template <>
struct TValueOf<std::string> {
  using type = const std::string&;
};

// A member of the record, or of one of its image groups.
template <auto... Path>
struct TMember;
template <auto M>
struct TMember<M> {
  static auto& Of(TJobOptions& O) { return O.*M; }
};
template <auto Group, auto M>
struct TMember<Group, M> {
  static auto& Of(TJobOptions& O) { return (O.*Group).*M; }
};
template <auto... Path>
using TMemberType =
    std::remove_reference_t<decltype(TMember<Path...>::Of(std::declval<TJobOptions&>()))>;

template <auto... Path>
void Put(TJobOptions& O, typename TValueOf<TMemberType<Path...>>::type Value) {
  auto& Member = TMember<Path...>::Of(O);
  using M = TMemberType<Path...>;
  // A list without a choice counts as its first item.
  if constexpr (std::is_enum_v<M>)
    Member = static_cast<M>(std::max(0, Value));
  else
    Member = Value;
}

template <auto M>
void PutInverse(TJobOptions& O, bool Value) {
  O.*M = !Value;
}

// A radio button: called only for the chosen button of its group.
template <auto M, auto Choice>
void PutChoice(TJobOptions& O, bool) {
  O.*M = Choice;
}

// The quality list is a ZIP depth when the filter (the key before) is ZIP, else a
// JPEG quality; the other one stays as it was.
template <auto Group>
void PutQuality(TJobOptions& O, int Value) {
  TImageOptions& Image = O.*Group;
  if (Image.Filter == TImageFilter::ifZIP)
    Image.ZIPQuality = static_cast<TZIPQuality>(std::max(0, Value));
  else
    Image.JPEGQuality = static_cast<TJPEGQuality>(std::max(0, Value));
}

}  // namespace job_put

template <auto... Path>
inline constexpr TJobPut Job = &job_put::Put<Path...>;
template <auto M>
inline constexpr TJobPut JobInverse = &job_put::PutInverse<M>;
template <auto M, auto Choice>
inline constexpr TJobPut JobChoice = &job_put::PutChoice<M, Choice>;
template <auto Group>
inline constexpr TJobPut JobQuality = &job_put::PutQuality<Group>;

struct TSettingKey {
  const char* Section;
  const char* Key;
  const char* Control;  // objectName of the control on the main window
  TSettingKind Kind;
  double Default;  // bool 1/0, integer, index or real; ignored for text
  TSettingField Field;
  int Low, High;       // range of a spin field; item count of a list (High)
  std::uint8_t Group;  // radio buttons of one group share a number; 0 for none
  bool Tracked;        // a change by the user puts the preset back to "Custom"
  TJobPut Job{};       // the job option it sets; none for the other settings
};

inline constexpr const char* kSettingsVersion = kProductVersion;
inline constexpr double kDefaultThreshold = 1.5;

// Every key in the order of writing. Reading looks keys up by name; loading
// applies them in this order, which matters: Configuration replaces what the
// keys before it set, and the keys after it overwrite the preset.
inline constexpr TSettingKey kSettingKeys[] = {
    {"Initialize", "Version", "", TSettingKind::skVersion, 0, std::monostate{}, 0, 0, 0, false},
    {"General", "GhostDir", "", TSettingKind::skGhostDir, 0, std::monostate{}, 0, 0, 0, false},
    {"General", "PSPrinter", "CBPrinters", TSettingKind::skPrinter, 0, std::monostate{}, 0, 0, 0,
     false},
    {"General", "Execute", "CBExecute", TSettingKind::skBool, 1, &TSettings::Execute, 0, 0, 0,
     false},
    {"General", "DeletePS", "CBDeletePS", TSettingKind::skBool, 1, &TSettings::DeletePS, 0, 0, 0,
     false},
    {"General", "BookmarksFromHeadings", "CBBookmarks", TSettingKind::skBool, 1,
     &TSettings::BookmarksFromHeadings, 0, 0, 0, false},
    {"General", "ProcessLinks", "CBLinks", TSettingKind::skBool, 1, &TSettings::ProcessLinks, 0, 0,
     0, false},
    {"General", "IncludeDocInfo", "CBIncDocInfo", TSettingKind::skBool, 1,
     &TSettings::IncludeDocInfo, 0, 0, 0, false},
    {"Styles", "Count", "", TSettingKind::skStyles, 0, std::monostate{}, 0, 0, 0, false},
    {"Display", "NoRect", "RBNoRect", TSettingKind::skBool, 1, &TSettings::NoRect, 0, 0, 1, false},
    {"Display", "ThinRect", "RBThinRect", TSettingKind::skBool, 0, &TSettings::ThinRect, 0, 0, 1,
     false},
    {"Display", "ThickRect", "RBThickRect", TSettingKind::skBool, 0, &TSettings::ThickRect, 0, 0, 1,
     false},
    {"Display", "Solid", "RBSolid", TSettingKind::skBool, 1, &TSettings::Solid, 0, 0, 2, false},
    {"Display", "Dashed", "RBDashed", TSettingKind::skBool, 0, &TSettings::Dashed, 0, 0, 2, false},
    {"Display", "LineColor", "CBLineColor", TSettingKind::skIndex, 0, &TSettings::LineColor, 0, 8,
     0, false},
    {"Display", "Page", "RBPage", TSettingKind::skBool, 1, &TSettings::Page, 0, 0, 3, false},
    {"Display", "Bookmarks", "RBBookmarks", TSettingKind::skBool, 0, &TSettings::Bookmarks, 0, 0, 3,
     false},
    {"Display", "FullScreen", "RBFullScreen", TSettingKind::skBool, 0, &TSettings::FullScreen, 0, 0,
     3, false},
    {"Display", "Magnification", "CBMagnification", TSettingKind::skIndex, 13,
     &TSettings::Magnification, 0, 14, 0, false},
    {"General", "Resolution", "EditResolution", TSettingKind::skInteger, 1200,
     &TSettings::Resolution, 72, 4000, 0, false, Job<&TJobOptions::Resolution>},
    {"General", "ASCII85Encode", "CBASCII85Encode", TSettingKind::skBool, 0,
     &TSettings::ASCII85Encode, 0, 0, 0, true, Job<&TJobOptions::ASCII85Encode>},
    {"General", "Configuration", "CBConfiguration", TSettingKind::skIndex, 1,
     &TSettings::Configuration, 0, 5, 0, false},
    {"General", "AutoRotation", "CBAutoRotation", TSettingKind::skIndex, 0,
     &TSettings::AutoRotation, 0, 3, 0, false, Job<&TJobOptions::AutoRotation>},
    {"General", "Compatibility", "CBCompatibility", TSettingKind::skIndex, 2,
     &TSettings::Compatibility, 0, 3, 0, false, Job<&TJobOptions::Compatibility>},
    {"General", "Binding", "CBBinding", TSettingKind::skIndex, 0, &TSettings::Binding, 0, 2, 0,
     false, Job<&TJobOptions::Binding>},
    {"General", "RenderingIntent", "CBRenderingIntent", TSettingKind::skIndex, 0,
     &TSettings::RenderingIntent, 0, 5, 0, false, Job<&TJobOptions::RenderingIntent>},
    {"General", "StartPage", "EditStartPage", TSettingKind::skInteger, 1, &TSettings::StartPage, -1,
     16777215, 0, true, Job<&TJobOptions::StartPage>},
    {"General", "EndPage", "EditEndPage", TSettingKind::skInteger, -1, &TSettings::EndPage, -1,
     16777215, 0, true, Job<&TJobOptions::EndPage>},
    {"General", "OPM", "CBOPM", TSettingKind::skIndex, 1, &TSettings::OPM, 0, 2, 0, false,
     Job<&TJobOptions::OverPrintMode>},
    {"General", "DetectBlends", "CBDetectBlends", TSettingKind::skBool, 1, &TSettings::DetectBlends,
     0, 0, 0, true, Job<&TJobOptions::DetectBlends>},
    {"General", "DoThumbNails", "CBDoThumbNails", TSettingKind::skBool, 0, &TSettings::DoThumbNails,
     0, 0, 0, true, Job<&TJobOptions::CreateThumbNails>},
    {"General", "CompressPages", "CBCompressPages", TSettingKind::skBool, 1,
     &TSettings::CompressPages, 0, 0, 0, true, Job<&TJobOptions::CompressPages>},
    {"General", "UseFlateCompression", "CBUseFlateCompression", TSettingKind::skBool, 1,
     &TSettings::UseFlateCompression, 0, 0, 0, true, Job<&TJobOptions::UseFlateCompression>},
    {"General", "Optimize", "CBOptimize", TSettingKind::skBool, 0, &TSettings::Optimize, 0, 0, 0,
     true, Job<&TJobOptions::Optimize>},
    {"ColorImages", "ConvertImagesToIndexed", "CBConvertToIndexed", TSettingKind::skBool, 1,
     &TSettings::ConvertImagesToIndexed, 0, 0, 0, true, Job<&TJobOptions::ConvertToIndexed>},
    {"ColorImages", "EncodeColor", "CBEncodeColor", TSettingKind::skBool, 1,
     &TSettings::EncodeColor, 0, 0, 0, true, Job<&TJobOptions::Color, &TImageOptions::Encode>},
    {"ColorImages", "ColorImageFilter", "CBColorImageFilter", TSettingKind::skIndex, 0,
     &TSettings::ColorImageFilter, 0, 3, 0, false,
     Job<&TJobOptions::Color, &TImageOptions::Filter>},
    {"ColorImages", "JPEGQualityColor", "CBJPEGQualityColor", TSettingKind::skIndex, 2,
     &TSettings::JPEGQualityColor, 0, 0, 0, false, JobQuality<&TJobOptions::Color>},
    {"ColorImages", "DownsampleColor", "CBDownsampleColor", TSettingKind::skBool, 0,
     &TSettings::DownsampleColor, 0, 0, 0, true,
     Job<&TJobOptions::Color, &TImageOptions::Downsample>},
    {"ColorImages", "ColorImageDownsampleType", "CBColorDownType", TSettingKind::skIndex, 0,
     &TSettings::ColorImageDownsampleType, 0, 3, 0, false,
     Job<&TJobOptions::Color, &TImageOptions::DownsampleType>},
    {"ColorImages", "ResolutionColor", "EditResolutionColor", TSettingKind::skInteger, 72,
     &TSettings::ResolutionColor, 9, 2400, 0, true,
     Job<&TJobOptions::Color, &TImageOptions::Resolution>},
    {"ColorImages", "ColorImageDownsampleTreshold", "EditColorImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::ColorImageDownsampleTreshold, 0, 0, 0, false,
     Job<&TJobOptions::Color, &TImageOptions::DownsampleTreshold>},
    {"GrayImages", "EncodeGray", "CBEncodeGray", TSettingKind::skBool, 1, &TSettings::EncodeGray, 0,
     0, 0, true, Job<&TJobOptions::Gray, &TImageOptions::Encode>},
    {"GrayImages", "GrayImageFilter", "CBGrayImageFilter", TSettingKind::skIndex, 0,
     &TSettings::GrayImageFilter, 0, 3, 0, false, Job<&TJobOptions::Gray, &TImageOptions::Filter>},
    {"GrayImages", "JPEGQualityGray", "CBJPEGQualityGray", TSettingKind::skIndex, 2,
     &TSettings::JPEGQualityGray, 0, 0, 0, false, JobQuality<&TJobOptions::Gray>},
    {"GrayImages", "DownsampleGray", "CBDownsampleGray", TSettingKind::skBool, 0,
     &TSettings::DownsampleGray, 0, 0, 0, true,
     Job<&TJobOptions::Gray, &TImageOptions::Downsample>},
    {"GrayImages", "GrayImageDownsampleType", "CBGrayDownType", TSettingKind::skIndex, 0,
     &TSettings::GrayImageDownsampleType, 0, 3, 0, false,
     Job<&TJobOptions::Gray, &TImageOptions::DownsampleType>},
    {"GrayImages", "ResolutionGray", "EditResolutionGray", TSettingKind::skInteger, 72,
     &TSettings::ResolutionGray, 9, 2400, 0, true,
     Job<&TJobOptions::Gray, &TImageOptions::Resolution>},
    {"GrayImages", "GrayImageDownsampleTreshold", "EditGrayImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::GrayImageDownsampleTreshold, 0, 0, 0, false,
     Job<&TJobOptions::Gray, &TImageOptions::DownsampleTreshold>},
    {"MonoImages", "EncodeMono", "CBEncodeMono", TSettingKind::skBool, 1, &TSettings::EncodeMono, 0,
     0, 0, true, Job<&TJobOptions::Mono, &TImageOptions::Encode>},
    {"MonoImages", "MonoImageFilter", "CBMonoImageFilter", TSettingKind::skIndex, 1,
     &TSettings::MonoImageFilter, 0, 4, 0, false,
     Job<&TJobOptions::Mono, &TImageOptions::MonoFilter>},
    {"MonoImages", "DownsampleMono", "CBDownsampleMono", TSettingKind::skBool, 0,
     &TSettings::DownsampleMono, 0, 0, 0, true,
     Job<&TJobOptions::Mono, &TImageOptions::Downsample>},
    {"MonoImages", "MonoImageDownsampleType", "CBMonoDownType", TSettingKind::skIndex, 0,
     &TSettings::MonoImageDownsampleType, 0, 3, 0, false,
     Job<&TJobOptions::Mono, &TImageOptions::DownsampleType>},
    {"MonoImages", "ResolutionMono", "EditResolutionMono", TSettingKind::skInteger, 300,
     &TSettings::ResolutionMono, 9, 2400, 0, true,
     Job<&TJobOptions::Mono, &TImageOptions::Resolution>},
    {"MonoImages", "MonoImageDownsampleTreshold", "EditMonoImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::MonoImageDownsampleTreshold, 0, 0, 0, false,
     Job<&TJobOptions::Mono, &TImageOptions::DownsampleTreshold>},
    {"Fonts", "EmbedAll", "CBEmbedAll", TSettingKind::skBool, 1, &TSettings::EmbedAll, 0, 0, 0,
     true, Job<&TJobOptions::EmbedAllFonts>},
    {"Fonts", "Subset", "CBSubset", TSettingKind::skBool, 1, &TSettings::Subset, 0, 0, 0, true,
     Job<&TJobOptions::SubsetFonts>},
    {"Fonts", "EditMaxSubset", "EditMaxSubset", TSettingKind::skInteger, 100, &TSettings::MaxSubset,
     INT_MIN, INT_MAX, 0, true, Job<&TJobOptions::MaxSubsetPct>},
    {"Fonts", "EmbedFail", "CBEmbedFail", TSettingKind::skIndex, 1, &TSettings::EmbedFail, 0, 3, 0,
     false, Job<&TJobOptions::EmbedFail>},
    {"Fonts", "AlwaysEmbed", "EditAlwaysEmbed", TSettingKind::skText, 0, &TSettings::AlwaysEmbed, 0,
     0, 0, false, Job<&TJobOptions::AlwaysEmbed>},
    {"Fonts", "NeverEmbed", "EditNeverEmbed", TSettingKind::skText, 0, &TSettings::NeverEmbed, 0, 0,
     0, false, Job<&TJobOptions::NeverEmbed>},
    {"Color", "ColorModel", "CBColorModel", TSettingKind::skIndex, 1, &TSettings::ColorModel, 0, 3,
     0, false, Job<&TJobOptions::ColorModel>},
    {"Color", "CMYKToRGB", "CBCMYKToRGB", TSettingKind::skBool, 1, &TSettings::CMYKToRGB, 0, 0, 0,
     true, Job<&TJobOptions::ConvertCMYKToRGB>},
    {"Color", "Unchanged", "RBUnchanged", TSettingKind::skBool, 1, &TSettings::Unchanged, 0, 0, 4,
     true,
     JobChoice<&TJobOptions::ColorConversionStrategy,
               TColorConversionStrategy::ccsLeaveColorUnchanged>},
    {"Color", "DIB", "RBDIB", TSettingKind::skBool, 0, &TSettings::DIB, 0, 0, 4, true,
     JobChoice<&TJobOptions::ColorConversionStrategy,
               TColorConversionStrategy::ccsUseDeviceIndependentColor>},
    {"Color", "ImageDIB", "RBImageDIB", TSettingKind::skBool, 0, &TSettings::ImageDIB, 0, 0, 4,
     true,
     JobChoice<&TJobOptions::ColorConversionStrategy,
               TColorConversionStrategy::ccsUseDeviceIndependentColorForImages>},
    {"Color", "RGB", "RBRGB", TSettingKind::skBool, 0, &TSettings::RGB, 0, 0, 4, true,
     JobChoice<&TJobOptions::ColorConversionStrategy, TColorConversionStrategy::ccsSRGB>},
    {"Color", "Overprint", "CBOverprint", TSettingKind::skBool, 0, &TSettings::Overprint, 0, 0, 0,
     true, Job<&TJobOptions::PreserveOverprintSettings>},
    {"Color", "RandBG", "CBRandBG", TSettingKind::skBool, 0, &TSettings::RandBG, 0, 0, 0, true,
     Job<&TJobOptions::PreserveUCRandBGInfo>},
    {"Color", "TransferFunc", "CBTransferFunc", TSettingKind::skBool, 1, &TSettings::TransferFunc,
     0, 0, 0, true, Job<&TJobOptions::PreserveTransferFunc>},
    {"Color", "HalfTone", "CBHalfTone", TSettingKind::skBool, 0, &TSettings::HalfTone, 0, 0, 0,
     true, Job<&TJobOptions::PreserveHalftoneInfo>},
    {"Advanced", "AllowOverride", "CBAllowOverride", TSettingKind::skBool, 1,
     &TSettings::AllowOverride, 0, 0, 0, true, JobInverse<&TJobOptions::LockDistillerParams>},
    {"Advanced", "CopyPage", "CBCopyPage", TSettingKind::skBool, 1, &TSettings::CopyPage, 0, 0, 0,
     true, Job<&TJobOptions::PreserveCopyPage>},
    {"Advanced", "JobTicket", "CBJobTicket", TSettingKind::skBool, 0, &TSettings::JobTicket, 0, 0,
     0, true, Job<&TJobOptions::CreateJobTicket>},
    {"Advanced", "DSCComments", "CBDSCComments", TSettingKind::skBool, 1, &TSettings::DSCComments,
     0, 0, 0, true, Job<&TJobOptions::ParseDSCComments>},
    {"Advanced", "LogDSCComments", "CBLogDSCComments", TSettingKind::skBool, 0,
     &TSettings::LogDSCComments, 0, 0, 0, true, JobInverse<&TJobOptions::EmitDSCWarnings>},
    {"Advanced", "AutoEPS", "CBAutoEPS", TSettingKind::skBool, 1, &TSettings::AutoEPS, 0, 0, 0,
     true, Job<&TJobOptions::AutoPositionEPSFiles>},
    {"Advanced", "EPSInfo", "CBEPSInfo", TSettingKind::skBool, 1, &TSettings::EPSInfo, 0, 0, 0,
     true, Job<&TJobOptions::PreserveEPSInfo>},
    {"Advanced", "OPIInfo", "CBOPIInfo", TSettingKind::skBool, 0, &TSettings::OPIInfo, 0, 0, 0,
     true, Job<&TJobOptions::PreserveOPIComments>},
    {"Advanced", "DocInfo", "CBDocInfo", TSettingKind::skBool, 1, &TSettings::DocInfo, 0, 0, 0,
     true, Job<&TJobOptions::ParseDSCCommentsForDocInfo>},
    // Read by the printer's backend too; empty means ~/PDF.
    {"Printer", "OutputFolder", "EditPrintFolder", TSettingKind::skText, 0, &TSettings::PrintFolder,
     0, 0, 0, false},
};

// The key's field of the settings value; T is the field's type.
template <class T>
T& FieldOf(TSettings& S, const TSettingKey& Key) {
  return S.*std::get<T TSettings::*>(Key.Field);
}
template <class T>
const T& FieldOf(const TSettings& S, const TSettingKey& Key) {
  return S.*std::get<T TSettings::*>(Key.Field);
}

// A change of the key's control by the user puts the preset back to "Custom": the
// tracked keys and the lists of job options (which neither the load's tracking
// nor PresetFreeChange count).
constexpr bool ResetsPreset(const TSettingKey& Key) {
  return Key.Job.index() != 0 && (Key.Tracked || Key.Kind == TSettingKind::skIndex);
}

// Each job option's put takes the value of its key's kind.
constexpr bool JobPutsMatchKinds() {
  for (const TSettingKey& Key : kSettingKeys) {
    std::size_t Want = 0;
    switch (Key.Kind) {
      case TSettingKind::skBool:
        Want = 1;
        break;
      case TSettingKind::skInteger:
      case TSettingKind::skIndex:
        Want = 2;
        break;
      case TSettingKind::skReal:
        Want = 3;
        break;
      case TSettingKind::skText:
        Want = 4;
        break;
      default:
        break;
    }
    if (Key.Job.index() != 0 && Key.Job.index() != Want) return false;
  }
  return true;
}
static_assert(JobPutsMatchKinds());

// The Styles entries of a file. Count is trusted only up to the number of lines
// in the file: a file we wrote never holds more entries than that, and a damaged
// Count must not build millions of empty entries.
inline TStyleList ReadStoredStyles(const IniFile& ini) {
  const long long lines = static_cast<long long>(ini.LineCount());
  const int count =
      static_cast<int>(std::min<long long>(ini.ReadInteger("Styles", "Count", 0), lines));
  TStyleList styles;
  for (int n = 0; n < count; ++n) {
    const std::string i = std::to_string(n);
    TStyleInfo info;
    info.Checked = ini.ReadBool("Styles", "Checked_" + i, false);
    info.Level = ini.ReadInteger("Styles", "Level_" + i, 1);
    styles.emplace_back(ini.ReadString("Styles", "Name_" + i, ""), info);
  }
  return styles;
}

// Entries beyond the new Count that an earlier save left stay in the file.
inline void WriteStoredStyles(IniFile& ini, const TStyleList& styles) {
  ini.WriteInteger("Styles", "Count", static_cast<int>(styles.size()));
  for (std::size_t n = 0; n < styles.size(); ++n) {
    const std::string i = std::to_string(n);
    ini.WriteBool("Styles", "Checked_" + i, styles[n].second.Checked);
    ini.WriteInteger("Styles", "Level_" + i, styles[n].second.Level);
    ini.WriteString("Styles", "Name_" + i, styles[n].first);
  }
}

}  // namespace pq
