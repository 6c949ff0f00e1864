// The settings file: its keys in the order they are written, with their
// encodings and defaults. Plain data, no Qt, so the fuzz target reads and writes
// files exactly as the main window does. The load and save operations are
// members of TFMain (SettingsFile.cpp).
#pragma once

#include "app/IniFile.h"
#include "app/WindowTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace pq {

enum class TSettingKind : std::uint8_t {
  skVersion,  // Initialize/Version, always written as "3.02"
  skGhostDir, // the Ghostscript folder
  skPrinter,  // the chosen PostScript printer's name
  skStyles,   // the Styles section: Count and the entries
  skBool,     // check box or radio button
  skInteger,  // spin field
  skIndex,    // list: item position, -1 for none
  skReal,     // threshold field text, regional format
  skText,     // text field
};

struct TSettingKey {
  const char* Section;
  const char* Key;
  const char* Control; // objectName of the control on the main window
  TSettingKind Kind;
  double Default;      // bool 1/0, integer, index or real; ignored for text
};

inline constexpr const char* kSettingsVersion = "3.02";
inline constexpr double kDefaultThreshold = 1.5;

// Every key in the order of writing. Reading looks keys up by name; loading
// applies them in this order, which matters: Configuration replaces what the
// keys before it set, and the keys after it overwrite the preset.
inline constexpr TSettingKey kSettingKeys[] = {
    {"Initialize", "Version", "", TSettingKind::skVersion, 0},
    {"General", "GhostDir", "", TSettingKind::skGhostDir, 0},
    {"General", "PSPrinter", "CBPrinters", TSettingKind::skPrinter, 0},
    {"General", "Execute", "CBExecute", TSettingKind::skBool, 1},
    {"General", "DeletePS", "CBDeletePS", TSettingKind::skBool, 1},
    {"General", "BookmarksFromHeadings", "CBBookmarks", TSettingKind::skBool, 1},
    {"General", "ProcessLinks", "CBLinks", TSettingKind::skBool, 1},
    {"General", "IncludeDocInfo", "CBIncDocInfo", TSettingKind::skBool, 1},
    {"Styles", "Count", "", TSettingKind::skStyles, 0},
    {"Display", "NoRect", "RBNoRect", TSettingKind::skBool, 1},
    {"Display", "ThinRect", "RBThinRect", TSettingKind::skBool, 0},
    {"Display", "ThickRect", "RBThickRect", TSettingKind::skBool, 0},
    {"Display", "Solid", "RBSolid", TSettingKind::skBool, 1},
    {"Display", "Dashed", "RBDashed", TSettingKind::skBool, 0},
    {"Display", "LineColor", "CBLineColor", TSettingKind::skIndex, 0},
    {"Display", "Page", "RBPage", TSettingKind::skBool, 1},
    {"Display", "Bookmarks", "RBBookmarks", TSettingKind::skBool, 0},
    {"Display", "FullScreen", "RBFullScreen", TSettingKind::skBool, 0},
    {"Display", "Magnification", "CBMagnification", TSettingKind::skIndex, 13},
    {"General", "Resolution", "EditResolution", TSettingKind::skInteger, 1200},
    {"General", "ASCII85Encode", "CBASCII85Encode", TSettingKind::skBool, 0},
    {"General", "Configuration", "CBConfiguration", TSettingKind::skIndex, 1},
    {"General", "AutoRotation", "CBAutoRotation", TSettingKind::skIndex, 0},
    {"General", "Compatibility", "CBCompatibility", TSettingKind::skIndex, 2},
    {"General", "Binding", "CBBinding", TSettingKind::skIndex, 0},
    {"General", "RenderingIntent", "CBRenderingIntent", TSettingKind::skIndex, 0},
    {"General", "StartPage", "EditStartPage", TSettingKind::skInteger, 1},
    {"General", "EndPage", "EditEndPage", TSettingKind::skInteger, -1},
    {"General", "OPM", "CBOPM", TSettingKind::skIndex, 1},
    {"General", "DetectBlends", "CBDetectBlends", TSettingKind::skBool, 1},
    {"General", "DoThumbNails", "CBDoThumbNails", TSettingKind::skBool, 0},
    {"General", "CompressPages", "CBCompressPages", TSettingKind::skBool, 1},
    {"General", "UseFlateCompression", "CBUseFlateCompression", TSettingKind::skBool, 1},
    {"General", "Optimize", "CBOptimize", TSettingKind::skBool, 0},
    {"ColorImages", "ConvertImagesToIndexed", "CBConvertToIndexed", TSettingKind::skBool, 1},
    {"ColorImages", "EncodeColor", "CBEncodeColor", TSettingKind::skBool, 1},
    {"ColorImages", "ColorImageFilter", "CBColorImageFilter", TSettingKind::skIndex, 0},
    {"ColorImages", "JPEGQualityColor", "CBJPEGQualityColor", TSettingKind::skIndex, 2},
    {"ColorImages", "DownsampleColor", "CBDownsampleColor", TSettingKind::skBool, 0},
    {"ColorImages", "ColorImageDownsampleType", "CBColorDownType", TSettingKind::skIndex, 0},
    {"ColorImages", "ResolutionColor", "EditResolutionColor", TSettingKind::skInteger, 72},
    {"ColorImages", "ColorImageDownsampleTreshold", "EditColorImageDT", TSettingKind::skReal, kDefaultThreshold},
    {"GrayImages", "EncodeGray", "CBEncodeGray", TSettingKind::skBool, 1},
    {"GrayImages", "GrayImageFilter", "CBGrayImageFilter", TSettingKind::skIndex, 0},
    {"GrayImages", "JPEGQualityGray", "CBJPEGQualityGray", TSettingKind::skIndex, 2},
    {"GrayImages", "DownsampleGray", "CBDownsampleGray", TSettingKind::skBool, 0},
    {"GrayImages", "GrayImageDownsampleType", "CBGrayDownType", TSettingKind::skIndex, 0},
    {"GrayImages", "ResolutionGray", "EditResolutionGray", TSettingKind::skInteger, 72},
    {"GrayImages", "GrayImageDownsampleTreshold", "EditGrayImageDT", TSettingKind::skReal, kDefaultThreshold},
    {"MonoImages", "EncodeMono", "CBEncodeMono", TSettingKind::skBool, 1},
    {"MonoImages", "MonoImageFilter", "CBMonoImageFilter", TSettingKind::skIndex, 1},
    {"MonoImages", "DownsampleMono", "CBDownsampleMono", TSettingKind::skBool, 0},
    {"MonoImages", "MonoImageDownsampleType", "CBMonoDownType", TSettingKind::skIndex, 0},
    {"MonoImages", "ResolutionMono", "EditResolutionMono", TSettingKind::skInteger, 300},
    {"MonoImages", "MonoImageDownsampleTreshold", "EditMonoImageDT", TSettingKind::skReal, kDefaultThreshold},
    {"Fonts", "EmbedAll", "CBEmbedAll", TSettingKind::skBool, 1},
    {"Fonts", "Subset", "CBSubset", TSettingKind::skBool, 1},
    {"Fonts", "EditMaxSubset", "EditMaxSubset", TSettingKind::skInteger, 100},
    {"Fonts", "EmbedFail", "CBEmbedFail", TSettingKind::skIndex, 1},
    {"Fonts", "AlwaysEmbed", "EditAlwaysEmbed", TSettingKind::skText, 0},
    {"Fonts", "NeverEmbed", "EditNeverEmbed", TSettingKind::skText, 0},
    {"Color", "ColorModel", "CBColorModel", TSettingKind::skIndex, 1},
    {"Color", "CMYKToRGB", "CBCMYKToRGB", TSettingKind::skBool, 1},
    {"Color", "Unchanged", "RBUnchanged", TSettingKind::skBool, 1},
    {"Color", "DIB", "RBDIB", TSettingKind::skBool, 0},
    {"Color", "ImageDIB", "RBImageDIB", TSettingKind::skBool, 0},
    {"Color", "RGB", "RBRGB", TSettingKind::skBool, 0},
    {"Color", "Overprint", "CBOverprint", TSettingKind::skBool, 0},
    {"Color", "RandBG", "CBRandBG", TSettingKind::skBool, 0},
    {"Color", "TransferFunc", "CBTransferFunc", TSettingKind::skBool, 1},
    {"Color", "HalfTone", "CBHalfTone", TSettingKind::skBool, 0},
    {"Advanced", "AllowOverride", "CBAllowOverride", TSettingKind::skBool, 1},
    {"Advanced", "CopyPage", "CBCopyPage", TSettingKind::skBool, 1},
    {"Advanced", "JobTicket", "CBJobTicket", TSettingKind::skBool, 0},
    {"Advanced", "DSCComments", "CBDSCComments", TSettingKind::skBool, 1},
    {"Advanced", "LogDSCComments", "CBLogDSCComments", TSettingKind::skBool, 0},
    {"Advanced", "AutoEPS", "CBAutoEPS", TSettingKind::skBool, 1},
    {"Advanced", "EPSInfo", "CBEPSInfo", TSettingKind::skBool, 1},
    {"Advanced", "OPIInfo", "CBOPIInfo", TSettingKind::skBool, 0},
    {"Advanced", "DocInfo", "CBDocInfo", TSettingKind::skBool, 1},
};

// The Styles entries of a file. Count is trusted only up to the number of lines
// in the file: a file we wrote never holds more entries than that, and a damaged
// Count must not build millions of empty entries.
inline TStyleList ReadStoredStyles(const IniFile& ini) {
  const long long lines = static_cast<long long>(ini.LineCount());
  const int count = static_cast<int>(std::min<long long>(ini.ReadInteger("Styles", "Count", 0), lines));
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

} // namespace pq
