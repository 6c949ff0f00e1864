// The settings file: its keys in the order they are written, with their
// encodings, defaults and the setting each one holds. Plain data, no Qt, so the
// fuzz target reads and writes files exactly as the program does.
#pragma once

#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "settings/StyleList.h"
#include "Product.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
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
     &TSettings::Resolution, 72, 4000, 0, false},
    {"General", "ASCII85Encode", "CBASCII85Encode", TSettingKind::skBool, 0,
     &TSettings::ASCII85Encode, 0, 0, 0, true},
    {"General", "Configuration", "CBConfiguration", TSettingKind::skIndex, 1,
     &TSettings::Configuration, 0, 5, 0, false},
    {"General", "AutoRotation", "CBAutoRotation", TSettingKind::skIndex, 0,
     &TSettings::AutoRotation, 0, 3, 0, false},
    {"General", "Compatibility", "CBCompatibility", TSettingKind::skIndex, 2,
     &TSettings::Compatibility, 0, 3, 0, false},
    {"General", "Binding", "CBBinding", TSettingKind::skIndex, 0, &TSettings::Binding, 0, 2, 0,
     false},
    {"General", "RenderingIntent", "CBRenderingIntent", TSettingKind::skIndex, 0,
     &TSettings::RenderingIntent, 0, 5, 0, false},
    {"General", "StartPage", "EditStartPage", TSettingKind::skInteger, 1, &TSettings::StartPage, -1,
     16777215, 0, true},
    {"General", "EndPage", "EditEndPage", TSettingKind::skInteger, -1, &TSettings::EndPage, -1,
     16777215, 0, true},
    {"General", "OPM", "CBOPM", TSettingKind::skIndex, 1, &TSettings::OPM, 0, 2, 0, false},
    {"General", "DetectBlends", "CBDetectBlends", TSettingKind::skBool, 1, &TSettings::DetectBlends,
     0, 0, 0, true},
    {"General", "DoThumbNails", "CBDoThumbNails", TSettingKind::skBool, 0, &TSettings::DoThumbNails,
     0, 0, 0, true},
    {"General", "CompressPages", "CBCompressPages", TSettingKind::skBool, 1,
     &TSettings::CompressPages, 0, 0, 0, true},
    {"General", "UseFlateCompression", "CBUseFlateCompression", TSettingKind::skBool, 1,
     &TSettings::UseFlateCompression, 0, 0, 0, true},
    {"General", "Optimize", "CBOptimize", TSettingKind::skBool, 0, &TSettings::Optimize, 0, 0, 0,
     true},
    {"ColorImages", "ConvertImagesToIndexed", "CBConvertToIndexed", TSettingKind::skBool, 1,
     &TSettings::ConvertImagesToIndexed, 0, 0, 0, true},
    {"ColorImages", "EncodeColor", "CBEncodeColor", TSettingKind::skBool, 1,
     &TSettings::EncodeColor, 0, 0, 0, true},
    {"ColorImages", "ColorImageFilter", "CBColorImageFilter", TSettingKind::skIndex, 0,
     &TSettings::ColorImageFilter, 0, 3, 0, false},
    {"ColorImages", "JPEGQualityColor", "CBJPEGQualityColor", TSettingKind::skIndex, 2,
     &TSettings::JPEGQualityColor, 0, 0, 0, false},
    {"ColorImages", "DownsampleColor", "CBDownsampleColor", TSettingKind::skBool, 0,
     &TSettings::DownsampleColor, 0, 0, 0, true},
    {"ColorImages", "ColorImageDownsampleType", "CBColorDownType", TSettingKind::skIndex, 0,
     &TSettings::ColorImageDownsampleType, 0, 3, 0, false},
    {"ColorImages", "ResolutionColor", "EditResolutionColor", TSettingKind::skInteger, 72,
     &TSettings::ResolutionColor, 9, 2400, 0, true},
    {"ColorImages", "ColorImageDownsampleTreshold", "EditColorImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::ColorImageDownsampleTreshold, 0, 0, 0, false},
    {"GrayImages", "EncodeGray", "CBEncodeGray", TSettingKind::skBool, 1, &TSettings::EncodeGray, 0,
     0, 0, true},
    {"GrayImages", "GrayImageFilter", "CBGrayImageFilter", TSettingKind::skIndex, 0,
     &TSettings::GrayImageFilter, 0, 3, 0, false},
    {"GrayImages", "JPEGQualityGray", "CBJPEGQualityGray", TSettingKind::skIndex, 2,
     &TSettings::JPEGQualityGray, 0, 0, 0, false},
    {"GrayImages", "DownsampleGray", "CBDownsampleGray", TSettingKind::skBool, 0,
     &TSettings::DownsampleGray, 0, 0, 0, true},
    {"GrayImages", "GrayImageDownsampleType", "CBGrayDownType", TSettingKind::skIndex, 0,
     &TSettings::GrayImageDownsampleType, 0, 3, 0, false},
    {"GrayImages", "ResolutionGray", "EditResolutionGray", TSettingKind::skInteger, 72,
     &TSettings::ResolutionGray, 9, 2400, 0, true},
    {"GrayImages", "GrayImageDownsampleTreshold", "EditGrayImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::GrayImageDownsampleTreshold, 0, 0, 0, false},
    {"MonoImages", "EncodeMono", "CBEncodeMono", TSettingKind::skBool, 1, &TSettings::EncodeMono, 0,
     0, 0, true},
    {"MonoImages", "MonoImageFilter", "CBMonoImageFilter", TSettingKind::skIndex, 1,
     &TSettings::MonoImageFilter, 0, 4, 0, false},
    {"MonoImages", "DownsampleMono", "CBDownsampleMono", TSettingKind::skBool, 0,
     &TSettings::DownsampleMono, 0, 0, 0, true},
    {"MonoImages", "MonoImageDownsampleType", "CBMonoDownType", TSettingKind::skIndex, 0,
     &TSettings::MonoImageDownsampleType, 0, 3, 0, false},
    {"MonoImages", "ResolutionMono", "EditResolutionMono", TSettingKind::skInteger, 300,
     &TSettings::ResolutionMono, 9, 2400, 0, true},
    {"MonoImages", "MonoImageDownsampleTreshold", "EditMonoImageDT", TSettingKind::skReal,
     kDefaultThreshold, &TSettings::MonoImageDownsampleTreshold, 0, 0, 0, false},
    {"Fonts", "EmbedAll", "CBEmbedAll", TSettingKind::skBool, 1, &TSettings::EmbedAll, 0, 0, 0,
     true},
    {"Fonts", "Subset", "CBSubset", TSettingKind::skBool, 1, &TSettings::Subset, 0, 0, 0, true},
    {"Fonts", "EditMaxSubset", "EditMaxSubset", TSettingKind::skInteger, 100, &TSettings::MaxSubset,
     INT_MIN, INT_MAX, 0, true},
    {"Fonts", "EmbedFail", "CBEmbedFail", TSettingKind::skIndex, 1, &TSettings::EmbedFail, 0, 3, 0,
     false},
    {"Fonts", "AlwaysEmbed", "EditAlwaysEmbed", TSettingKind::skText, 0, &TSettings::AlwaysEmbed, 0,
     0, 0, false},
    {"Fonts", "NeverEmbed", "EditNeverEmbed", TSettingKind::skText, 0, &TSettings::NeverEmbed, 0, 0,
     0, false},
    {"Color", "ColorModel", "CBColorModel", TSettingKind::skIndex, 1, &TSettings::ColorModel, 0, 3,
     0, false},
    {"Color", "CMYKToRGB", "CBCMYKToRGB", TSettingKind::skBool, 1, &TSettings::CMYKToRGB, 0, 0, 0,
     true},
    {"Color", "Unchanged", "RBUnchanged", TSettingKind::skBool, 1, &TSettings::Unchanged, 0, 0, 4,
     true},
    {"Color", "DIB", "RBDIB", TSettingKind::skBool, 0, &TSettings::DIB, 0, 0, 4, true},
    {"Color", "ImageDIB", "RBImageDIB", TSettingKind::skBool, 0, &TSettings::ImageDIB, 0, 0, 4,
     true},
    {"Color", "RGB", "RBRGB", TSettingKind::skBool, 0, &TSettings::RGB, 0, 0, 4, true},
    {"Color", "Overprint", "CBOverprint", TSettingKind::skBool, 0, &TSettings::Overprint, 0, 0, 0,
     true},
    {"Color", "RandBG", "CBRandBG", TSettingKind::skBool, 0, &TSettings::RandBG, 0, 0, 0, true},
    {"Color", "TransferFunc", "CBTransferFunc", TSettingKind::skBool, 1, &TSettings::TransferFunc,
     0, 0, 0, true},
    {"Color", "HalfTone", "CBHalfTone", TSettingKind::skBool, 0, &TSettings::HalfTone, 0, 0, 0,
     true},
    {"Advanced", "AllowOverride", "CBAllowOverride", TSettingKind::skBool, 1,
     &TSettings::AllowOverride, 0, 0, 0, true},
    {"Advanced", "CopyPage", "CBCopyPage", TSettingKind::skBool, 1, &TSettings::CopyPage, 0, 0, 0,
     true},
    {"Advanced", "JobTicket", "CBJobTicket", TSettingKind::skBool, 0, &TSettings::JobTicket, 0, 0,
     0, true},
    {"Advanced", "DSCComments", "CBDSCComments", TSettingKind::skBool, 1, &TSettings::DSCComments,
     0, 0, 0, true},
    {"Advanced", "LogDSCComments", "CBLogDSCComments", TSettingKind::skBool, 0,
     &TSettings::LogDSCComments, 0, 0, 0, true},
    {"Advanced", "AutoEPS", "CBAutoEPS", TSettingKind::skBool, 1, &TSettings::AutoEPS, 0, 0, 0,
     true},
    {"Advanced", "EPSInfo", "CBEPSInfo", TSettingKind::skBool, 1, &TSettings::EPSInfo, 0, 0, 0,
     true},
    {"Advanced", "OPIInfo", "CBOPIInfo", TSettingKind::skBool, 0, &TSettings::OPIInfo, 0, 0, 0,
     true},
    {"Advanced", "DocInfo", "CBDocInfo", TSettingKind::skBool, 1, &TSettings::DocInfo, 0, 0, 0,
     true},
};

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
