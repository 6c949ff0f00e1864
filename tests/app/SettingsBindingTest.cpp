// SPDX-License-Identifier: AGPL-3.0-or-later
// Every control of the settings pages, one at a time: set on the window and saved,
// it changes exactly its own key of the settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "engine/GhostscriptLocation.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "tests/TempFolder.h"

namespace pq::test {
namespace {

namespace fs = std::filesystem;
using TKeys = std::map<std::string, std::string>;  // "Section/Key" -> value

// Returns the first of the listed folders that holds kGhostscriptCheckFile, or an empty string
// when none does. The file name is appended directly, so a folder added to the list has to end in
// a slash.
std::string GhostscriptLibraryFolder() {
  for (const char* Dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/",
                          "/usr/lib64/", "/usr/lib/", "/usr/local/lib/"})
    if (fs::exists(std::string(Dir) + kGhostscriptCheckFile)) return Dir;
  return {};
}

// Reads the keys of kSettingKeys as plain text, so numbers, switches and texts compare alike. A
// key absent from the file reads as "?", which keeps it apart from a key stored with an empty
// value. Lines outside the table, such as the numbered entries of a style, do not appear in the
// result.
TKeys StoredKeys(const std::string& File) {
  const IniFile Ini = IniFile::Load(File);
  TKeys Keys;
  for (const TSettingKey& Key : kSettingKeys)
    Keys[std::string(Key.Section) + "/" + Key.Key] = Ini.ReadString(Key.Section, Key.Key, "?");
  return Keys;
}

// One case of the test: Set makes a single change on a freshly loaded window, and Expected is the
// complete difference that the save may then show. An additional changed key fails the row just as
// a missing one does.
struct TRow {
  const char* Name;
  std::function<void(TFMain&)> Set;
  TKeys Expected;  // the keys that differ from the saved defaults, with their values
};

// The helpers from here to Type take a pointer to a member of TFMain, since the rows are built
// without a window; the control is looked up only when the returned function runs. Box and Value
// are captured by copy because they are gone by then.
std::function<void(TFMain&)> Check(QCheckBox* TFMain::*Box, bool Value) {
  return [Box, Value](TFMain& W) { (W.*Box)->setChecked(Value); };
}
// Choosing a button also clears the one that was on in its group, so rows built with this expect
// two keys. "dashed", for example, expects Display/Solid to become 0 and Display/Dashed to become
// 1.
std::function<void(TFMain&)> Choose(QRadioButton* TFMain::*Button) {
  return [Button](TFMain& W) { ui::SetRadioChecked(W.*Button, true); };
}
// Index counts from 0. For most lists the file stores this same number, but the printer row
// expects the text of the chosen item.
std::function<void(TFMain&)> Pick(QComboBox* TFMain::*List, int Index) {
  return [List, Index](TFMain& W) { (W.*List)->setCurrentIndex(Index); };
}
std::function<void(TFMain&)> Spin(QSpinBox* TFMain::*Field, int Value) {
  return [Field, Value](TFMain& W) { (W.*Field)->setValue(Value); };
}
// Only the pointer Text is captured, not the characters, so the argument must outlive the row.
// String literals, as used in the table, do.
std::function<void(TFMain&)> Type(QLineEdit* TFMain::*Field, const char* Text) {
  return [Field, Text](TFMain& W) { (W.*Field)->setText(QString::fromUtf8(Text)); };
}

// Each row has to move its control away from the value that the base file leads to. A row that
// sets the value already there would produce an empty difference and fail against its Expected.
// When a default changes, the rows for that control need a new value too.
std::vector<TRow> Rows() {
  using F = TFMain;
  return {
      {"printer", Pick(&F::CBPrinters, 1), {{"General/PSPrinter", "HP LaserJet"}}},
      {"execute", Check(&F::CBExecute, false), {{"General/Execute", "0"}}},
      {"delete", Check(&F::CBDeletePS, false), {{"General/DeletePS", "0"}}},
      {"bookmarks", Check(&F::CBBookmarks, false), {{"General/BookmarksFromHeadings", "0"}}},
      {"links", Check(&F::CBLinks, false), {{"General/ProcessLinks", "0"}}},
      {"docinfo", Check(&F::CBIncDocInfo, false), {{"General/IncludeDocInfo", "0"}}},
      {"styles",
       [](F& W) {
         // Styles are added straight to the window's list, without a control. The name and level
         // of the entry are missing from the expectation because StoredKeys reads only the keys of
         // the table, where Count goes to 1.
         W.StyleList.push_back({"Quote", TStyleInfo{2, true}});
       },
       {{"Styles/Count", "1"}}},
      {"thin", Choose(&F::RBThinRect), {{"Display/NoRect", "0"}, {"Display/ThinRect", "1"}}},
      {"thick", Choose(&F::RBThickRect), {{"Display/NoRect", "0"}, {"Display/ThickRect", "1"}}},
      {"dashed", Choose(&F::RBDashed), {{"Display/Solid", "0"}, {"Display/Dashed", "1"}}},
      {"line colour", Pick(&F::CBLineColor, 4), {{"Display/LineColor", "4"}}},
      {"bookmarks view",
       Choose(&F::RBBookmarks),
       {{"Display/Page", "0"}, {"Display/Bookmarks", "1"}}},
      {"full screen",
       Choose(&F::RBFullScreen),
       {{"Display/Page", "0"}, {"Display/FullScreen", "1"}}},
      {"magnification", Pick(&F::CBMagnification, 2), {{"Display/Magnification", "2"}}},
      {"resolution", Spin(&F::EditResolution, 300), {{"General/Resolution", "300"}}},
      {"ascii85", Check(&F::CBASCII85Encode, true), {{"General/ASCII85Encode", "1"}}},
      {"preset", Pick(&F::CBConfiguration, 3), {{"General/Configuration", "3"}}},
      {"rotation", Pick(&F::CBAutoRotation, 1), {{"General/AutoRotation", "1"}}},
      {"compatibility", Pick(&F::CBCompatibility, 1), {{"General/Compatibility", "1"}}},
      {"binding", Pick(&F::CBBinding, 1), {{"General/Binding", "1"}}},
      {"intent", Pick(&F::CBRenderingIntent, 4), {{"General/RenderingIntent", "4"}}},
      {"start page", Spin(&F::EditStartPage, 3), {{"General/StartPage", "3"}}},
      {"end page", Spin(&F::EditEndPage, 9), {{"General/EndPage", "9"}}},
      {"overprint mode", Pick(&F::CBOPM, 0), {{"General/OPM", "0"}}},
      {"blends", Check(&F::CBDetectBlends, false), {{"General/DetectBlends", "0"}}},
      {"thumbnails", Check(&F::CBDoThumbNails, true), {{"General/DoThumbNails", "1"}}},
      {"compress", Check(&F::CBCompressPages, false), {{"General/CompressPages", "0"}}},
      {"flate", Check(&F::CBUseFlateCompression, false), {{"General/UseFlateCompression", "0"}}},
      {"optimize", Check(&F::CBOptimize, true), {{"General/Optimize", "1"}}},
      {"indexed",
       Check(&F::CBConvertToIndexed, false),
       {{"ColorImages/ConvertImagesToIndexed", "0"}}},
      {"encode colour", Check(&F::CBEncodeColor, false), {{"ColorImages/EncodeColor", "0"}}},
      // ZIP brings its own quality list, at its default item.
      {"colour filter",
       Pick(&F::CBColorImageFilter, 2),
       {{"ColorImages/ColorImageFilter", "2"}, {"ColorImages/JPEGQualityColor", "1"}}},
      {"colour quality", Pick(&F::CBJPEGQualityColor, 4), {{"ColorImages/JPEGQualityColor", "4"}}},
      {"downsample colour",
       Check(&F::CBDownsampleColor, true),
       {{"ColorImages/DownsampleColor", "1"}}},
      {"colour type",
       Pick(&F::CBColorDownType, 1),
       {{"ColorImages/ColorImageDownsampleType", "1"}}},
      {"colour resolution",
       Spin(&F::EditResolutionColor, 150),
       {{"ColorImages/ResolutionColor", "150"}}},
      {"colour threshold",
       Type(&F::EditColorImageDT, "2"),
       {{"ColorImages/ColorImageDownsampleTreshold", "2"}}},
      {"encode gray", Check(&F::CBEncodeGray, false), {{"GrayImages/EncodeGray", "0"}}},
      {"gray filter", Pick(&F::CBGrayImageFilter, 1), {{"GrayImages/GrayImageFilter", "1"}}},
      {"gray quality", Pick(&F::CBJPEGQualityGray, 0), {{"GrayImages/JPEGQualityGray", "0"}}},
      {"downsample gray", Check(&F::CBDownsampleGray, true), {{"GrayImages/DownsampleGray", "1"}}},
      {"gray type", Pick(&F::CBGrayDownType, 2), {{"GrayImages/GrayImageDownsampleType", "2"}}},
      {"gray resolution",
       Spin(&F::EditResolutionGray, 200),
       {{"GrayImages/ResolutionGray", "200"}}},
      {"gray threshold",
       Type(&F::EditGrayImageDT, "4"),
       {{"GrayImages/GrayImageDownsampleTreshold", "4"}}},
      {"encode mono", Check(&F::CBEncodeMono, false), {{"MonoImages/EncodeMono", "0"}}},
      {"mono filter", Pick(&F::CBMonoImageFilter, 3), {{"MonoImages/MonoImageFilter", "3"}}},
      {"downsample mono", Check(&F::CBDownsampleMono, true), {{"MonoImages/DownsampleMono", "1"}}},
      {"mono type", Pick(&F::CBMonoDownType, 1), {{"MonoImages/MonoImageDownsampleType", "1"}}},
      {"mono resolution",
       Spin(&F::EditResolutionMono, 600),
       {{"MonoImages/ResolutionMono", "600"}}},
      {"mono threshold",
       Type(&F::EditMonoImageDT, "3"),
       {{"MonoImages/MonoImageDownsampleTreshold", "3"}}},
      {"embed all", Check(&F::CBEmbedAll, false), {{"Fonts/EmbedAll", "0"}}},
      {"subset", Check(&F::CBSubset, false), {{"Fonts/Subset", "0"}}},
      {"subset limit", Spin(&F::EditMaxSubset, 42), {{"Fonts/EditMaxSubset", "42"}}},
      {"embed fail", Pick(&F::CBEmbedFail, 0), {{"Fonts/EmbedFail", "0"}}},
      {"always", Type(&F::EditAlwaysEmbed, "Arial"), {{"Fonts/AlwaysEmbed", "Arial"}}},
      {"never", Type(&F::EditNeverEmbed, "Symbol"), {{"Fonts/NeverEmbed", "Symbol"}}},
      {"colour model", Pick(&F::CBColorModel, 0), {{"Color/ColorModel", "0"}}},
      {"cmyk", Check(&F::CBCMYKToRGB, false), {{"Color/CMYKToRGB", "0"}}},
      {"dib", Choose(&F::RBDIB), {{"Color/Unchanged", "0"}, {"Color/DIB", "1"}}},
      {"image dib", Choose(&F::RBImageDIB), {{"Color/Unchanged", "0"}, {"Color/ImageDIB", "1"}}},
      {"rgb", Choose(&F::RBRGB), {{"Color/Unchanged", "0"}, {"Color/RGB", "1"}}},
      {"overprint", Check(&F::CBOverprint, true), {{"Color/Overprint", "1"}}},
      {"ucr", Check(&F::CBRandBG, true), {{"Color/RandBG", "1"}}},
      {"transfer", Check(&F::CBTransferFunc, false), {{"Color/TransferFunc", "0"}}},
      {"halftone", Check(&F::CBHalfTone, true), {{"Color/HalfTone", "1"}}},
      {"override", Check(&F::CBAllowOverride, false), {{"Advanced/AllowOverride", "0"}}},
      {"copypage", Check(&F::CBCopyPage, false), {{"Advanced/CopyPage", "0"}}},
      {"job ticket", Check(&F::CBJobTicket, true), {{"Advanced/JobTicket", "1"}}},
      {"dsc", Check(&F::CBDSCComments, false), {{"Advanced/DSCComments", "0"}}},
      {"log dsc", Check(&F::CBLogDSCComments, true), {{"Advanced/LogDSCComments", "1"}}},
      {"eps", Check(&F::CBAutoEPS, false), {{"Advanced/AutoEPS", "0"}}},
      {"eps info", Check(&F::CBEPSInfo, false), {{"Advanced/EPSInfo", "0"}}},
      {"opi", Check(&F::CBOPIInfo, true), {{"Advanced/OPIInfo", "1"}}},
      {"dsc docinfo", Check(&F::CBDocInfo, false), {{"Advanced/DocInfo", "0"}}},
  };
}

// Saves the loaded base file once as the reference, then for each row reloads the base, makes one
// change, saves again and compares the two saves key by key. All rows share one window, so
// whatever a load does not reset has to be reset by hand.
TEST(SettingsBinding, EachControlChangesExactlyItsKey) {
  TTempFolder Dir;
  TFMain W;
  // A save looks for Ghostscript first; with the folder given, it need not search. The path is set
  // once for all saves, so it cannot show up as a difference.
  W.EditConverterPath->setText(QString::fromStdString(GhostscriptLibraryFolder()));
  // Both names are needed: the base file selects the first, and the "printer" row picks the second
  // by its index 1.
  W.CBPrinters->addItems({QStringLiteral("Pelquin Writer"), QStringLiteral("HP LaserJet")});
  const std::string Base = Dir.File("base.cfg"), Out = Dir.File("out.cfg");
  {
    IniFile Ini;
    Ini.WriteInteger("General", "Configuration", 0);  // Custom: no change moves the preset
    // A file without this key leaves the chosen printer as it is. Storing it makes every reload go
    // back to the first printer; otherwise the "HP LaserJet" of the first row would show up as a
    // change in all the rows after it.
    Ini.WriteString("General", "PSPrinter", "Pelquin Writer");
    Ini.Save(Base);
  }
  W.LoadSettings(Base);
  W.SaveSettings(Out);
  // The reference comes from a save and not from the base file, which holds just two keys.
  // Compared with that file, nearly every key would differ from "?".
  const TKeys Defaults = StoredKeys(Out);

  for (const TRow& Row : Rows()) {
    SCOPED_TRACE(Row.Name);
    // Loading appends to the style list instead of replacing it. Without this line the entry of
    // the "styles" row would still count in the rows that follow.
    W.StyleList.clear();
    W.LoadSettings(Base);
    Row.Set(W);
    // A save updates a file that already exists. Removing it first ensures that the keys read
    // below were written for this row and are not left from the one before.
    std::filesystem::remove(Out);
    W.SaveSettings(Out);
    TKeys Changed;
    // Both maps are built from the same key table, so at() finds each key. For "thin" the loop
    // collects Display/NoRect with 0 and Display/ThinRect with 1, and nothing else.
    for (const auto& [Key, Value] : StoredKeys(Out))
      if (Defaults.at(Key) != Value) Changed[Key] = Value;
    EXPECT_EQ(Changed, Row.Expected);
  }
}

}  // namespace
}  // namespace pq::test
