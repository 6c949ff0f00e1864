// SPDX-License-Identifier: AGPL-3.0-or-later
// Every key of a settings file, one at a time: loaded into the settings value and
// copied into the converter, it changes exactly its own setting and exactly the
// expected lines of Ghostscript's arguments and prologue.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "engine/Presets.h"
#include "platform/UserLocale.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "settings/Settings.h"
#include "workflow/ConverterSettings.h"

namespace pq {
namespace {

using TLines = std::vector<std::string>;

// Custom, so that no preset hides a key; downsampling on, so that its lines show.
const char* const kBase =
    "[General]\r\nConfiguration=0\r\n[ColorImages]\r\nDownsampleColor=1\r\n"
    "[GrayImages]\r\nDownsampleGray=1\r\n[MonoImages]\r\nDownsampleMono=1\r\n";

// One key written on top of kBase, with what has to follow from it twice: in the loaded settings
// value (Change) and in the lines the converter gives (Removed, Added). Change works on a copy of
// the base value, so it must also state what loading does to other fields. ThinRect=1 also clears
// NoRect, and ColorImageFilter=2 also sets JPEGQualityColor to -1.
struct TRow {
  const char* Section;
  const char* Key;
  // The text as it goes into the file, except that a decimal number is written with a point here.
  // The test puts the user's separator in its place before writing, so 2.5 becomes 2,5 where the
  // comma is used.
  const char* Value;
  std::function<void(TSettings&)> Change;  // what the key changes in the value
  // Whole lines, letter for letter as ConverterLines builds them, leading spaces of the prologue
  // included. A switch that changes its value is one line in each list: -r1200 removed and -r600
  // added. The order within a list is free, since the test sorts both, but a line that disappears
  // twice must be listed twice.
  TLines Removed, Added;                   // argument lines; "P:" marks prologue lines
};

// Reads the base file and each row's file in the same way, so that a difference between two
// results can only come from the key that was written.
TSettings Load(const IniFile& Ini) {
  TSettings S;
  // The names must be there before LoadSettings runs: the file stores the printer by name while
  // the value holds its position in this list. That is why the PSPrinter row writes HP LaserJet
  // and expects index 1.
  S.PrinterNames = {"Pelquin Writer", "HP LaserJet"};
  LoadSettings(Ini, S, platform::UserDecimalSeparator(), false);
  return S;
}

// Everything the converter takes from the settings, as sorted lines.
TLines ConverterLines(const TSettings& S) {
  // A new converter for each call, so nothing is carried over from the row before. The row for
  // Unchanged=0 depends on this: with no strategy copied, the converter shows the one it started
  // with, and the lines equal those of the base.
  TPostScriptToPDF C;
  // Mode and output name are the same in each call, so whatever they add to the lines cancels out
  // when two results are compared.
  CopySettingsToConverter(S, TDocumentMode::dmWord, "out.pdf", C);
  TLines Lines;
  C.WriteSwitches(Lines);
  // The mark keeps prologue lines apart from switches once sorting has mixed them, and shows in a
  // failure message which of the two outputs changed.
  for (const std::string& Line : C.DistillerParamsLines()) Lines.push_back("P:" + Line);
  // These three values are read from the converter's getters and not from its switches. Written as
  // name=value they go through the same comparison, which lets the rows for GhostDir, Execute and
  // DeletePS list their effect like any other row.
  Lines.push_back("GhostScriptPath=" + C.GhostScriptPath());
  Lines.push_back(std::string("ExecuteViewer=") + (C.ExecuteViewer() ? "1" : "0"));
  Lines.push_back(std::string("DeletePSFile=") + (C.DeletePSFile() ? "1" : "0"));
  // Minus needs sorted input. The price is that the order in which the converter writes its lines
  // is not checked: a line that only moves makes no difference here.
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

// The lines of A that B lacks, counted with their repeats. Both arguments must already be sorted,
// which holds for the results of ConverterLines.
TLines Minus(const TLines& A, const TLines& B) {
  TLines R;
  // Equal lines are matched one against one. The base has the line with QFactor 0.9 once for
  // colour and once for gray; when JPEGQualityColor=4 takes away the colour one, A has two and B
  // has one, so one copy comes out. A comparison by mere presence would report nothing.
  std::set_difference(A.begin(), A.end(), B.begin(), B.end(), std::back_inserter(R));
  return R;
}

// Takes its own copy, as the rows are const and list their lines in reading order, while Minus
// returns them sorted.
TLines Sorted(TLines L) {
  std::sort(L.begin(), L.end());
  return L;
}

// The value's stored keys, for a readable failure.
std::string Shown(const TSettings& S) {
  // Saves into an empty file object and returns its text, so two differing values can be compared
  // key by key in the failure message.
  IniFile Ini;
  SaveSettings(Ini, S, platform::UserDecimalSeparator());
  // Index, version and display page are added by hand, so a difference in them can be seen
  // whatever the saved text says about them.
  return Ini.Text() + "PSPrinter index " + std::to_string(S.PSPrinter) + ", Version '" + S.Version +
         "', DisplayPage " + std::to_string(S.DisplayPage);
}

// F is deduced as the lambda's own type, which differs for each row; the return converts it to the
// one function type that TRow stores.
template <class F>
std::function<void(TSettings&)> Set(F Change) {
  return Change;
}

// The colour dictionary as the base settings produce it. Rows that make it disappear join all four
// lines to their own; rows that change only a part name just that part: ColorImageFilter=1 swaps
// the first line, JPEGQualityColor=4 the two in the middle.
const TLines kColorACS = {"P:  /ColorACSImageDict <<", "P:    /QFactor 0.9",
                          "P:    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1", "P:  >>"};
// Apart from the first line this equals the colour dictionary, so the base output holds these
// lines at least twice. Removing one dictionary must take out one copy of each and leave the
// other.
const TLines kGrayACS = {"P:  /GrayACSImageDict <<", "P:    /QFactor 0.9",
                         "P:    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1", "P:  >>"};
// Belongs to the CCITT fax filter of the base settings. It goes both when mono encoding is
// switched off and when MonoImageFilter=2 selects Flate.
const TLines kMonoDict = {"P:  /MonoImageDict <<", "P:    /K -1", "P:  >>"};

// A is taken by value and extended, so the shared dictionary constants stay as they are for the
// next row. Repeats are kept, as Minus counts them.
TLines Join(TLines A, const TLines& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Built anew on each call, when the test runs, because one row asks for the user's decimal
// separator. A new entry in kSettingKeys needs a row here, or the last loop of the test fails; a
// key may have several rows, as ColorImageFilter does for two of its values.
std::vector<TRow> Rows() {
  using S = TSettings;
  // Two empty lists are a check too: they demand that the key leaves the converter's lines exactly
  // as they were. In the radio groups, writing 1 for another button also clears the base's choice
  // (Dashed=1 clears Solid), while writing 0 for the chosen one leaves the group with none.
  return {
      {"Initialize", "Version", "3.01", Set([](S& s) { s.Version = "3.01"; }), {}, {}},
      {"General",
       "GhostDir",
       "/opt/gs/",
       Set([](S& s) { s.GhostDir = "/opt/gs/"; }),
       {"GhostScriptPath=/"},
       {"GhostScriptPath=/opt/gs/"}},
      {"General", "PSPrinter", "HP LaserJet", Set([](S& s) { s.PSPrinter = 1; }), {}, {}},
      {"General",
       "Execute",
       "0",
       Set([](S& s) { s.Execute = false; }),
       {"ExecuteViewer=1"},
       {"ExecuteViewer=0"}},
      {"General",
       "DeletePS",
       "0",
       Set([](S& s) { s.DeletePS = false; }),
       {"DeletePSFile=1"},
       {"DeletePSFile=0"}},
      {"General",
       "BookmarksFromHeadings",
       "0",
       Set([](S& s) { s.BookmarksFromHeadings = false; }),
       {},
       {}},
      {"General", "ProcessLinks", "0", Set([](S& s) { s.ProcessLinks = false; }), {}, {}},
      {"General", "IncludeDocInfo", "0", Set([](S& s) { s.IncludeDocInfo = false; }), {}, {}},
      {"Styles",
       "Count",
       "1",
       Set([](S& s) {
         // Only the count is in the file, with no entry for the style itself. Loading still makes
         // one element, with an empty name and the values 1 and false.
         s.Styles = {{"", TStyleInfo{1, false}}};
       }),
       {},
       {}},
      {"Display", "NoRect", "0", Set([](S& s) { s.NoRect = false; }), {}, {}},
      {"Display", "ThinRect", "1", Set([](S& s) { s.NoRect = false, s.ThinRect = true; }), {}, {}},
      {"Display",
       "ThickRect",
       "1",
       Set([](S& s) { s.NoRect = false, s.ThickRect = true; }),
       {},
       {}},
      {"Display", "Solid", "0", Set([](S& s) { s.Solid = false; }), {}, {}},
      {"Display", "Dashed", "1", Set([](S& s) { s.Solid = false, s.Dashed = true; }), {}, {}},
      {"Display", "LineColor", "3", Set([](S& s) { s.LineColor = 3; }), {}, {}},
      {"Display", "Page", "0", Set([](S& s) { s.Page = false; }), {}, {}},
      {"Display", "Bookmarks", "1", Set([](S& s) { s.Page = false, s.Bookmarks = true; }), {}, {}},
      {"Display",
       "FullScreen",
       "1",
       Set([](S& s) { s.Page = false, s.FullScreen = true; }),
       {},
       {}},
      {"Display", "Magnification", "5", Set([](S& s) { s.Magnification = 5; }), {}, {}},
      {"General",
       "Resolution",
       "600",
       Set([](S& s) { s.Resolution = 600; }),
       {"-r1200"},
       {"-r600"}},
      {"General",
       "ASCII85Encode",
       "1",
       Set([](S& s) { s.ASCII85Encode = true; }),
       {"-dASCII85EncodePages=false"},
       {"-dASCII85EncodePages=true"}},
      // The preset replaces what came before it; the keys after it keep their values.
      {"General",
       "Configuration",
       "2",
       Set([](S& s) { s.Configuration = 2, s.Resolution = 600; }),
       {"-r1200"},
       {"-r600"}},
      {"General",
       "AutoRotation",
       "2",
       Set([](S& s) { s.AutoRotation = 2; }),
       {"-dAutoRotatePages=/PageByPage"},
       {"-dAutoRotatePages=/None"}},
      {"General",
       "Compatibility",
       "0",
       Set([](S& s) { s.Compatibility = 0; }),
       {"-dCompatibilityLevel=1.4"},
       {"-dCompatibilityLevel=1.2"}},
      {"General",
       "Binding",
       "1",
       Set([](S& s) { s.Binding = 1; }),
       {"-dBinding=/Left"},
       {"-dBinding=/Right"}},
      {"General",
       "RenderingIntent",
       "3",
       Set([](S& s) { s.RenderingIntent = 3; }),
       {"-dDefaultRenderingIntent=/Default"},
       {"-dDefaultRenderingIntent=/RelativeColorimetric"}},
      {"General",
       "StartPage",
       "2",
       Set([](S& s) { s.StartPage = 2; }),
       {"-dStartPage=1"},
       {"-dStartPage=2"}},
      {"General",
       "EndPage",
       "5",
       Set([](S& s) { s.EndPage = 5; }),
       {"-dEndPage=-1"},
       {"-dEndPage=5"}},
      {"General", "OPM", "0", Set([](S& s) { s.OPM = 0; }), {"-dOPM=1"}, {"-dOPM=0"}},
      {"General",
       "DetectBlends",
       "0",
       Set([](S& s) { s.DetectBlends = false; }),
       {"-dDetectBlends=true"},
       {"-dDetectBlends=false"}},
      {"General",
       "DoThumbNails",
       "1",
       Set([](S& s) { s.DoThumbNails = true; }),
       {"-dDoThumbNails=false"},
       {"-dDoThumbNails=true"}},
      {"General",
       "CompressPages",
       "0",
       Set([](S& s) { s.CompressPages = false; }),
       {"-dCompressPages=true"},
       {"-dCompressPages=false"}},
      {"General",
       "UseFlateCompression",
       "0",
       Set([](S& s) { s.UseFlateCompression = false; }),
       {"-dUseFlateCompression=true"},
       {"-dUseFlateCompression=false"}},
      {"General",
       "Optimize",
       "1",
       Set([](S& s) { s.Optimize = true; }),
       {"-dOptimize=false"},
       {"-dOptimize=true"}},
      {"ColorImages",
       "ConvertImagesToIndexed",
       "0",
       Set([](S& s) { s.ConvertImagesToIndexed = false; }),
       {"-dConvertImagesToIndexed=true"},
       {"-dConvertImagesToIndexed=false"}},
      {"ColorImages",
       "EncodeColor",
       "0",
       Set([](S& s) { s.EncodeColor = false; }),
       Join({"-dEncodeColorImages=true", "-dAutoFilterColorImages=true", "-dColorImageDepth=-1"},
            kColorACS),
       {"-dEncodeColorImages=false"}},
      {"ColorImages",
       "ColorImageFilter",
       "1",
       Set([](S& s) { s.ColorImageFilter = 1; }),
       {"-dAutoFilterColorImages=true", "P:  /ColorACSImageDict <<"},
       {"-dAutoFilterColorImages=false", "-dColorImageFilter=/DCTEncode",
        "P:  /ColorImageDict <<"}},
      // ZIP offers two depths: the stored quality 2 is no item of that list.
      {"ColorImages",
       "ColorImageFilter",
       "2",
       Set([](S& s) { s.ColorImageFilter = 2, s.JPEGQualityColor = -1; }),
       Join({"-dAutoFilterColorImages=true", "-dColorImageDepth=-1"}, kColorACS),
       {"-dAutoFilterColorImages=false", "-dColorImageFilter=/LZWEncode", "-dColorImageDepth=4"}},
      {"ColorImages",
       "JPEGQualityColor",
       "4",
       Set([](S& s) { s.JPEGQualityColor = 4; }),
       {"P:    /QFactor 0.9", "P:    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1"},
       {"P:    /QFactor 0.25", "P:    /HSamples [1 1 1 1] /VSamples [1 1 1 1]"}},
      {"ColorImages",
       "DownsampleColor",
       "0",
       Set([](S& s) { s.DownsampleColor = false; }),
       {"-dDownsampleColorImages=true", "-dColorImageDownsampleType=/Average",
        "-dColorImageResolution=72", "-dColorImageDownsampleThreshold=1.50"},
       {"-dDownsampleColorImages=false"}},
      {"ColorImages",
       "ColorImageDownsampleType",
       "1",
       Set([](S& s) { s.ColorImageDownsampleType = 1; }),
       {"-dColorImageDownsampleType=/Average"},
       {"-dColorImageDownsampleType=/Bicubic"}},
      {"ColorImages",
       "ResolutionColor",
       "150",
       Set([](S& s) { s.ResolutionColor = 150; }),
       {"-dColorImageResolution=72"},
       {"-dColorImageResolution=150"}},
      {"ColorImages",
       "ColorImageDownsampleTreshold",
       "2",
       Set([](S& s) { s.ColorImageDownsampleTreshold = std::string(1, '2'); }),
       {"-dColorImageDownsampleThreshold=1.50"},
       {"-dColorImageDownsampleThreshold=2.00"}},
      {"GrayImages",
       "EncodeGray",
       "0",
       Set([](S& s) { s.EncodeGray = false; }),
       Join({"-dEncodeGrayImages=true", "-dAutoFilterGrayImages=true", "-dGrayImageDepth=-1"},
            kGrayACS),
       {"-dEncodeGrayImages=false"}},
      {"GrayImages",
       "GrayImageFilter",
       "1",
       Set([](S& s) { s.GrayImageFilter = 1; }),
       {"-dAutoFilterGrayImages=true", "P:  /GrayACSImageDict <<"},
       {"-dAutoFilterGrayImages=false", "-dGrayImageFilter=/DCTEncode", "P:  /GrayImageDict <<"}},
      {"GrayImages",
       "JPEGQualityGray",
       "0",
       Set([](S& s) { s.JPEGQualityGray = 0; }),
       {"P:    /QFactor 0.9"},
       {"P:    /QFactor 1.5"}},
      {"GrayImages",
       "DownsampleGray",
       "0",
       Set([](S& s) { s.DownsampleGray = false; }),
       {"-dDownsampleGrayImages=true", "-dGrayImageDownsampleType=/Average",
        "-dGrayImageResolution=72", "-dGrayImageDownsampleThreshold=1.50"},
       {"-dDownsampleGrayImages=false"}},
      {"GrayImages",
       "GrayImageDownsampleType",
       "2",
       Set([](S& s) { s.GrayImageDownsampleType = 2; }),
       {"-dGrayImageDownsampleType=/Average"},
       {"-dGrayImageDownsampleType=/Subsample"}},
      {"GrayImages",
       "ResolutionGray",
       "150",
       Set([](S& s) { s.ResolutionGray = 150; }),
       {"-dGrayImageResolution=72"},
       {"-dGrayImageResolution=150"}},
      {"GrayImages",
       "GrayImageDownsampleTreshold",
       "2.5",
       Set([](S& s) {
         // The threshold is kept as text in the user's notation, so the expected value is put
         // together with that separator: 2,5 or 2.5. The switch does not follow it: Ghostscript's
         // argument has a point and two decimals, 2.50, in either case.
         s.GrayImageDownsampleTreshold =
             "2" + std::string(1, platform::UserDecimalSeparator()) + "5";
       }),
       {"-dGrayImageDownsampleThreshold=1.50"},
       {"-dGrayImageDownsampleThreshold=2.50"}},
      {"MonoImages",
       "EncodeMono",
       "0",
       Set([](S& s) { s.EncodeMono = false; }),
       Join({"-dEncodeMonoImages=true", "-dMonoImageFilter=/CCITTFaxEncode"}, kMonoDict),
       {"-dEncodeMonoImages=false"}},
      {"MonoImages",
       "MonoImageFilter",
       "2",
       Set([](S& s) { s.MonoImageFilter = 2; }),
       Join({"-dMonoImageFilter=/CCITTFaxEncode"}, kMonoDict),
       {"-dMonoImageFilter=/FlateEncode"}},
      {"MonoImages",
       "DownsampleMono",
       "0",
       Set([](S& s) { s.DownsampleMono = false; }),
       {"-dDownsampleMonoImages=true", "-dMonoImageDownsampleType=/Average",
        "-dMonoImageResolution=300", "-dMonoImageDownsampleThreshold=1.50"},
       {"-dDownsampleMonoImages=false"}},
      {"MonoImages",
       "MonoImageDownsampleType",
       "1",
       Set([](S& s) { s.MonoImageDownsampleType = 1; }),
       {"-dMonoImageDownsampleType=/Average"},
       {"-dMonoImageDownsampleType=/Bicubic"}},
      {"MonoImages",
       "ResolutionMono",
       "600",
       Set([](S& s) { s.ResolutionMono = 600; }),
       {"-dMonoImageResolution=300"},
       {"-dMonoImageResolution=600"}},
      {"MonoImages",
       "MonoImageDownsampleTreshold",
       "3",
       Set([](S& s) { s.MonoImageDownsampleTreshold = "3"; }),
       {"-dMonoImageDownsampleThreshold=1.50"},
       {"-dMonoImageDownsampleThreshold=3.00"}},
      {"Fonts",
       "EmbedAll",
       "0",
       Set([](S& s) { s.EmbedAll = false; }),
       {"-dEmbedAllFonts=true"},
       {"-dEmbedAllFonts=false"}},
      {"Fonts",
       "Subset",
       "0",
       Set([](S& s) { s.Subset = false; }),
       {"-dSubsetFonts=true", "-dMaxSubsetPct=100"},
       {"-dSubsetFonts=false"}},
      {"Fonts",
       "EditMaxSubset",
       "50",
       Set([](S& s) { s.MaxSubset = 50; }),
       {"-dMaxSubsetPct=100"},
       {"-dMaxSubsetPct=50"}},
      {"Fonts",
       "EmbedFail",
       "2",
       Set([](S& s) { s.EmbedFail = 2; }),
       {"-dCannotEmbedFontPolicy=/Warning"},
       {"-dCannotEmbedFontPolicy=/Error"}},
      {"Fonts",
       "AlwaysEmbed",
       "Arial,Courier",
       Set([](S& s) { s.AlwaysEmbed = "Arial,Courier"; }),
       {},
       {"P:  /AlwaysEmbed [", "P:    /Arial", "P:    /Courier", "P:  ]"}},
      {"Fonts",
       "NeverEmbed",
       "Symbol",
       Set([](S& s) { s.NeverEmbed = "Symbol"; }),
       {},
       {"P:  /NeverEmbed [", "P:    /Symbol", "P:  ]"}},
      {"Color",
       "ColorModel",
       "2",
       Set([](S& s) { s.ColorModel = 2; }),
       {"-dProcessColorModel=/DeviceRGB"},
       {"-dProcessColorModel=/DeviceCMYK"}},
      {"Color",
       "CMYKToRGB",
       "0",
       Set([](S& s) { s.CMYKToRGB = false; }),
       {"-dConvertCMYKImagesToRGB=true"},
       {"-dConvertCMYKImagesToRGB=false"}},
      // No conversion button chosen: the converter keeps the strategy it had.
      {"Color", "Unchanged", "0", Set([](S& s) { s.Unchanged = false; }), {}, {}},
      {"Color",
       "DIB",
       "1",
       Set([](S& s) { s.Unchanged = false, s.DIB = true; }),
       {"-dColorConversionStrategy=/LeaveColorUnchanged"},
       {"-dColorConversionStrategy=/UseDeviceIndependentColor"}},
      {"Color",
       "ImageDIB",
       "1",
       Set([](S& s) { s.Unchanged = false, s.ImageDIB = true; }),
       {"-dColorConversionStrategy=/LeaveColorUnchanged"},
       {"-dColorConversionStrategy=/UseDeviceIndependentColorForImages"}},
      {"Color",
       "RGB",
       "1",
       Set([](S& s) { s.Unchanged = false, s.RGB = true; }),
       {"-dColorConversionStrategy=/LeaveColorUnchanged"},
       {"-dColorConversionStrategy=/sRGB"}},
      {"Color",
       "Overprint",
       "1",
       Set([](S& s) { s.Overprint = true; }),
       {"-dPreserveOverprintSettings=false"},
       {"-dPreserveOverprintSettings=true"}},
      {"Color",
       "RandBG",
       "1",
       Set([](S& s) { s.RandBG = true; }),
       {"-dUCRandBGInfo=/Remove"},
       {"-dUCRandBGInfo=/Preserve"}},
      {"Color",
       "TransferFunc",
       "0",
       Set([](S& s) { s.TransferFunc = false; }),
       {"-dTransferFunctionInfo=/Preserve"},
       {"-dTransferFunctionInfo=/Remove"}},
      {"Color",
       "HalfTone",
       "1",
       Set([](S& s) { s.HalfTone = true; }),
       {"-dPreserveHalftoneInfo=false"},
       {"-dPreserveHalftoneInfo=true"}},
      {"Advanced",
       "AllowOverride",
       "0",
       Set([](S& s) { s.AllowOverride = false; }),
       {"-dLockDistillerParams=false"},
       {"-dLockDistillerParams=true"}},
      {"Advanced",
       "CopyPage",
       "0",
       Set([](S& s) { s.CopyPage = false; }),
       {"-dPreserveCopyPage=true"},
       {"-dPreserveCopyPage=false"}},
      {"Advanced",
       "JobTicket",
       "1",
       Set([](S& s) { s.JobTicket = true; }),
       {"-dCreateJobTicket=false"},
       {"-dCreateJobTicket=true"}},
      {"Advanced",
       "DSCComments",
       "0",
       Set([](S& s) { s.DSCComments = false; }),
       {"-dParseDSCComments=true", "-dEmitDSCWarnings=true", "-dAutoPositionEPSFiles=true",
        "-dPreserveEPSInfo=true", "-dPreserveOPIComments=false",
        "-dParseDSCCommentsForDocInfo=true"},
       {"-dParseDSCComments=false"}},
      {"Advanced",
       "LogDSCComments",
       "1",
       Set([](S& s) { s.LogDSCComments = true; }),
       {"-dEmitDSCWarnings=true"},
       {"-dEmitDSCWarnings=false"}},
      {"Advanced",
       "AutoEPS",
       "0",
       Set([](S& s) { s.AutoEPS = false; }),
       {"-dAutoPositionEPSFiles=true"},
       {"-dAutoPositionEPSFiles=false"}},
      {"Advanced",
       "EPSInfo",
       "0",
       Set([](S& s) { s.EPSInfo = false; }),
       {"-dPreserveEPSInfo=true"},
       {"-dPreserveEPSInfo=false"}},
      {"Advanced",
       "OPIInfo",
       "1",
       Set([](S& s) { s.OPIInfo = true; }),
       {"-dPreserveOPIComments=false"},
       {"-dPreserveOPIComments=true"}},
      {"Advanced",
       "DocInfo",
       "0",
       Set([](S& s) { s.DocInfo = false; }),
       {"-dParseDSCCommentsForDocInfo=true"},
       {"-dParseDSCCommentsForDocInfo=false"}},
      // Archive and protection: done after Ghostscript, no switch line of the options.
      {"Standards", "PDFA", "2", Set([](S& s) { s.PdfA = 2; }), {}, {}},
      {"Security", "Encrypt", "1", Set([](S& s) { s.Encrypt = true; }), {}, {}},
      {"Security", "AllowPrint", "0", Set([](S& s) { s.AllowPrint = false; }), {}, {}},
      {"Security", "AllowCopy", "0", Set([](S& s) { s.AllowCopy = false; }), {}, {}},
      {"Security", "AllowChange", "0", Set([](S& s) { s.AllowChange = false; }), {}, {}},
      {"Security", "AllowComments", "0", Set([](S& s) { s.AllowComments = false; }), {}, {}},
      {"Security", "AllowForms", "0", Set([](S& s) { s.AllowForms = false; }), {}, {}},
      {"Security",
       "UserPasswordFile",
       "/home/ann/.pdfpass",
       Set([](S& s) { s.UserPasswordFile = "/home/ann/.pdfpass"; }),
       {},
       {}},
      {"Security",
       "OwnerPasswordFile",
       "/home/ann/.owner",
       Set([](S& s) { s.OwnerPasswordFile = "/home/ann/.owner"; }),
       {},
       {}},
      // The printer's folder: no switch of the converter.
      {"Printer",
       "OutputFolder",
       "~/Printed",
       Set([](S& s) { s.PrintFolder = "~/Printed"; }),
       {},
       {}},
  };
}

// The base is loaded once; then each row adds its key to a fresh copy of the base file and is
// checked at two stages, after loading and after copying into the converter. A failure at the
// first stage points to the key's reading, one at the second alone to the copying or to the
// switches.
TEST(SettingsToConverter, EachKeyChangesExactlyItsSettingAndItsSwitches) {
  const char Sep = platform::UserDecimalSeparator();
  const IniFile BaseIni(kBase);
  const TSettings Base = Load(BaseIni);
  // Already sorted, and used for each row as the left side of one difference and the right side of
  // the other.
  const TLines BaseLines = ConverterLines(Base);

  std::vector<std::string> Covered;
  for (const TRow& Row : Rows()) {
    // Names the row in each failure of this pass. The checks are EXPECT, not ASSERT, so one run
    // lists the failures of all rows.
    SCOPED_TRACE(std::string(Row.Section) + "/" + Row.Key + "=" + Row.Value);
    // Starts from kBase again, so the keys of earlier rows do not pile up. Where the base has the
    // key already, as with DownsampleColor, the row's 0 takes the place of the base's 1.
    IniFile Ini(kBase);
    std::string Value = Row.Value;
    // LoadSettings is given the user's separator, so a threshold must be written with it to be
    // read as the number meant.
    std::replace(Value.begin(), Value.end(), '.', Sep);
    Ini.WriteString(Row.Section, Row.Key, Value);
    const TSettings Loaded = Load(Ini);
    // Starting from the whole base value makes the comparison cover the other fields as well: a
    // key that changes a second setting fails unless its row says so.
    TSettings Expected = Base;
    Row.Change(Expected);
    // The two texts are built only when the check fails, since gtest evaluates what is streamed
    // after the macro only then.
    EXPECT_TRUE(Loaded == Expected) << "loaded:\n"
                                    << Shown(Loaded) << "\nexpected:\n"
                                    << Shown(Expected);

    // Made from the loaded value, not from Expected, so the lines show the whole way from the file
    // to the switches.
    const TLines Lines = ConverterLines(Loaded);
    // The same two lists are compared in both directions. For Resolution=600 the first difference
    // is -r1200, the line that went, and the second -r600, the line that came. Anything beyond the
    // row's lists, or missing from them, fails.
    EXPECT_EQ(Minus(BaseLines, Lines), Sorted(Row.Removed));
    EXPECT_EQ(Minus(Lines, BaseLines), Sorted(Row.Added));
    // The name is recorded without its section, as the loop below looks keys up by name alone.
    Covered.push_back(Row.Key);
  }
  // Every key of the file has its row.
  for (const TSettingKey& Key : kSettingKeys)
    EXPECT_NE(std::find(Covered.begin(), Covered.end(), Key.Key), Covered.end()) << Key.Key;
}

}  // namespace
}  // namespace pq

namespace pq {
namespace {

// The pages' "Default values" of each preset, copied into the job options, give
// that preset's record: the defaults come from the same column the converter's
// preset uses, through every key's own encoding (lists, inverted boxes, radio
// buttons, thresholds as text).
TEST(SettingsToConverter, EachPresetsPageDefaultsGiveItsRecord) {
  // Each pass goes two ways to the same record: through the settings value, its defaults and the
  // copy into the job options, and straight from JobPreset.
  for (const TOptimizeFor Preset : {TOptimizeFor::ofAllRound, TOptimizeFor::ofScreen,
                                    TOptimizeFor::ofPrinter, TOptimizeFor::ofPress}) {
    // The trace shows the preset as its number, the same one that is stored in Configuration.
    SCOPED_TRACE(static_cast<int>(Preset));
    TSettings S = DefaultSettings();
    // Has to come before ApplyDefaults, which takes the preset from this field. Set afterwards, it
    // would leave the values of the earlier choice in place.
    S.Configuration = static_cast<int>(Preset);
    ApplyDefaults(S);
    // The braces give the fields a defined start, so one that the copy does not set cannot match
    // the record by chance of old memory.
    TJobOptions Options{};
    ApplySettingsToJobOptions(S, Options);
    // A copy, so the adjustments below do not touch the preset's own record.
    TJobOptions Want = *JobPreset(Preset);
    // The options of no preset keep their keys' defaults.
    Want.OverPrintMode = TOverPrintMode::opmNonZero;
    // First page 1 and last page -1 are the values the settings have when the file names no pages;
    // the base lines of the other test show them as -dStartPage=1 and -dEndPage=-1.
    Want.StartPage = 1;
    Want.EndPage = -1;
    // Compares the whole record but can only report false. The three checks after it repeat single
    // fields so that a failure also shows the differing values.
    EXPECT_TRUE(Options == Want);
    EXPECT_EQ(Options.Resolution, Want.Resolution);
    EXPECT_EQ(Options.Color.JPEGQuality, Want.Color.JPEGQuality);
    EXPECT_EQ(Options.ColorConversionStrategy, Want.ColorConversionStrategy);
  }
}

// Without a preset chosen (a list position outside the list), a page's defaults
// set only what every preset shares and leave what the presets differ in.
TEST(SettingsToConverter, PageDefaultsWithoutAPresetSetOnlyWhatThePresetsShare) {
  // The fields below are set away from their defaults on purpose: a shared one must visibly go
  // back, and one the presets differ in must visibly stay. A field left at its default would pass
  // either way.
  TSettings S = DefaultSettings();
  // Must come before ApplyDefaults. Position 0 would not do, since that is an entry of the list:
  // Custom, the one kBase uses.
  S.Configuration = -1;
  S.Resolution = 300;  // the presets differ: stays
  S.EmbedAll = false;  // differ: stays
  S.RGB = true;        // a radio group the presets differ in: stays as it is
  // Cleared together with setting RGB, so the group has one button chosen, as it would after a
  // click. Both are checked below, since a default applied to Unchanged alone would leave two
  // buttons set.
  S.Unchanged = false;
  S.ASCII85Encode = true;   // shared: back to the presets' value
  S.MaxSubset = 7;          // shared
  S.AllowOverride = false;  // shared, inverted
  // A shared value kept as text; it has to return to one and a half in the user's notation, not
  // merely to an equal number.
  S.GrayImageDownsampleTreshold = "9";
  ApplyDefaults(S);
  EXPECT_EQ(S.Resolution, 300);
  EXPECT_FALSE(S.EmbedAll);
  // RGB and Unchanged are checked as a pair: the group has to stay as a whole, with the same
  // single button chosen.
  EXPECT_TRUE(S.RGB);
  EXPECT_FALSE(S.Unchanged);
  EXPECT_FALSE(S.ASCII85Encode);
  EXPECT_EQ(S.MaxSubset, 100);
  EXPECT_TRUE(S.AllowOverride);
  std::string Threshold = "1";  // piece by piece: GCC 12 at -O3 warns of "..." + string
  Threshold += platform::UserDecimalSeparator();
  Threshold += '5';
  // The text has one decimal, 1.5 or 1,5, unlike the two decimals of the switch line. The
  // comparison is of strings, so 1.50 would fail here.
  EXPECT_EQ(S.GrayImageDownsampleTreshold, Threshold);
}

}  // namespace
}  // namespace pq
