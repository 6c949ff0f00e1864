// SPDX-License-Identifier: AGPL-3.0-or-later
// Job options, presets, switch lines and the Distiller parameters prologue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/CPostScriptToPDF.h"
#include "tests/engine/EditOptions.h"
#include "tests/support/MemoryRegistry.h"

namespace pq {
namespace {

using Lines = std::vector<std::string>;
using O = TOptimizeFor;

// Starts from an empty list each time, so two results can be compared whole, in number, order and
// text of the lines.
Lines Switches(const TPostScriptToPDF& c) {
  Lines l;
  c.WriteSwitches(l);
  return l;
}

// The custom list for the initial (all-round) options.
const Lines kInitialSwitches = {"-dASCII85EncodePages=false",
                                "-r1200",
                                "-dAutoRotatePages=/PageByPage",
                                "-dCompatibilityLevel=1.4",
                                "-dBinding=/Left",
                                "-dDefaultRenderingIntent=/Default",
                                "-dStartPage=0",
                                "-dEndPage=0",
                                "-dOPM=0",
                                "-dDetectBlends=true",
                                "-dDoThumbNails=false",
                                "-dCompressPages=true",
                                "-dUseFlateCompression=true",
                                "-dOptimize=false",
                                "-dConvertImagesToIndexed=true",
                                "-dEncodeColorImages=true",
                                "-dAutoFilterColorImages=true",
                                "-dColorImageDepth=-1",
                                "-dDownsampleColorImages=false",
                                "-dEncodeGrayImages=true",
                                "-dAutoFilterGrayImages=true",
                                "-dGrayImageDepth=-1",
                                "-dDownsampleGrayImages=false",
                                "-dEncodeMonoImages=true",
                                "-dMonoImageFilter=/CCITTFaxEncode",
                                "-dDownsampleMonoImages=false",
                                "-dEmbedAllFonts=true",
                                "-dCannotEmbedFontPolicy=/Warning",
                                "-dSubsetFonts=true",
                                "-dMaxSubsetPct=100",
                                "-dProcessColorModel=/DeviceRGB",
                                "-dConvertCMYKImagesToRGB=true",
                                "-dColorConversionStrategy=/LeaveColorUnchanged",
                                "-dPreserveOverprintSettings=false",
                                "-dUCRandBGInfo=/Remove",
                                "-dTransferFunctionInfo=/Preserve",
                                "-dPreserveHalftoneInfo=false",
                                "-dLockDistillerParams=false",
                                "-dPreserveCopyPage=true",
                                "-dCreateJobTicket=false",
                                "-dParseDSCComments=true",
                                "-dEmitDSCWarnings=true",
                                "-dAutoPositionEPSFiles=true",
                                "-dPreserveEPSInfo=true",
                                "-dPreserveOPIComments=false",
                                "-dParseDSCCommentsForDocInfo=true"};

TEST(ConverterProperties, InitialValues) {
  TPostScriptToPDF c;
  EXPECT_EQ(O::ofAllRound, c.OptimizeFor());
  EXPECT_EQ("", c.PostScriptFileName());
  EXPECT_EQ("", c.PDFFileName());
  EXPECT_TRUE(c.AutoPDFName());
  EXPECT_EQ("", c.GhostScriptPath());
  EXPECT_EQ("libgs.so.10", c.GhostScriptDll());
  EXPECT_EQ("gs", c.GhostScriptExe());
  EXPECT_FALSE(c.AutoFindGSPath());
  EXPECT_FALSE(c.DeletePSFile());
  EXPECT_FALSE(c.ExecuteViewer());
  EXPECT_EQ(TOverPrintMode::opmFull, c.OverPrintMode());
  EXPECT_EQ(TZIPQuality::zip4Bit, c.ZIPQualityColor());
  EXPECT_EQ(TZIPQuality::zip4Bit, c.ZIPQualityGray());
  EXPECT_EQ(TJPEGQuality::jqMedium, c.JPEGQualityColor());
  EXPECT_EQ(TJPEGQuality::jqMedium, c.JPEGQualityGray());
  EXPECT_FLOAT_EQ(1.5f, c.DownsampleTresholdGray());
  EXPECT_EQ("", c.AlwaysEmbed());
  // Compares the whole list, so a changed default, a new line or a different order shows up here
  // even where no getter is checked above.
  EXPECT_EQ(kInitialSwitches, Switches(c));
}

TEST(ConverterProperties, AutoPDFNameFollowsThePostScriptName) {
  TPostScriptToPDF c;
  c.SetPostScriptFileName("/out/report.ps");
  EXPECT_EQ("/out/report.pdf", c.PDFFileName());
  // The dot in the folder name is no extension. The name itself has none, so .pdf is added instead
  // of cutting at "/out.d".
  c.SetPostScriptFileName("/out.d/report");
  EXPECT_EQ("/out.d/report.pdf", c.PDFFileName());
  // Only the last extension is exchanged: a.b.ps keeps its a.b.
  c.SetPostScriptFileName("/out/a.b.ps");
  EXPECT_EQ("/out/a.b.pdf", c.PDFFileName());

  c.SetAutoPDFName(false);
  c.SetPDFFileName("/elsewhere/x.pdf");
  // With the automatic name off, a new input leaves the chosen PDF name alone. Switching it on
  // again derives the name at once from the input held at that moment, without a new call of
  // SetPostScriptFileName.
  c.SetPostScriptFileName("/out/other.ps");
  EXPECT_EQ("/elsewhere/x.pdf", c.PDFFileName());
  c.SetAutoPDFName(true);
  EXPECT_EQ("/out/other.pdf", c.PDFFileName());

  c.SetAutoPDFName(false);
  c.SetPostScriptFileName("   ");
  c.SetPDFFileName("/keep.pdf");
  c.SetAutoPDFName(true);  // blank name: nothing to derive
  EXPECT_EQ("/keep.pdf", c.PDFFileName());
}

TEST(ConverterProperties, GhostScriptPathEndsInExactlyOneSlash) {
  TPostScriptToPDF c;
  // Missing, single and repeated slashes all end as one. The empty path becomes "/" too, and so
  // differs from a path that was never set, which reads back as empty.
  for (auto [in, out] :
       std::vector<std::pair<std::string, std::string>>{{"/opt/gs/bin", "/opt/gs/bin/"},
                                                        {"/opt/gs/bin/", "/opt/gs/bin/"},
                                                        {"/opt/gs/bin///", "/opt/gs/bin/"},
                                                        {"", "/"},
                                                        {"/", "/"}}) {
    c.SetGhostScriptPath(in);
    EXPECT_EQ(out, c.GhostScriptPath()) << in;
  }
}

TEST(ConverterProperties, FindGhostscriptTakesTheFolderAndNameFromTheRegistry) {
  platform::MemoryRegistry reg;
  // The one registry value holds folder and file name together. The search has to split it at the
  // last slash, and the blank in "gs 10" must survive.
  reg.SetString(platform::RegRoot::LocalMachine, "\\Software\\AFPL Ghostscript\\10.00", "GS_DLL",
                "/opt/gs 10/lib/libgs.so.10");
  TPostScriptToPDF c;
  c.SetRegistry(&reg);
  // A folder without the library, so that FindGhostscript has to go to the registry instead of
  // being content with the current setting.
  c.SetGhostScriptPath("/nonexistent");
  EXPECT_TRUE(c.FindGhostscript());
  EXPECT_EQ("/opt/gs 10/lib/", c.GhostScriptPath());
  EXPECT_EQ("libgs.so.10", c.GhostScriptDll());
  // Taking over a found folder and library name is a run setting and must not turn the preset to
  // custom.
  EXPECT_EQ(O::ofAllRound, c.OptimizeFor());

  platform::MemoryRegistry empty;
  // A search without result does not keep the former folder: the path was "/opt/gs 10/lib/" and is
  // empty afterwards.
  c.SetRegistry(&empty);
  EXPECT_FALSE(c.FindGhostscript());
  EXPECT_EQ("", c.GhostScriptPath());
}

TEST(ConverterProperties, FindGhostscriptDoesNotSearchWhenTheLibraryIsThere) {
  platform::MemoryRegistry reg;
  TPostScriptToPDF c;
  c.SetRegistry(&reg);
  // The test program itself plays the library, as a file that surely exists while the test runs.
  // Its path is split because folder and name are separate settings.
  c.SetGhostScriptPath(std::filesystem::path(PQ_THIS_TEST_BINARY).parent_path().string());
  c.SetGhostScriptDll(std::filesystem::path(PQ_THIS_TEST_BINARY).filename().string());
  EXPECT_TRUE(c.FindGhostscript());
  // The registry counts how often it is opened, so 0 proves that no search took place, which the
  // result true alone would not.
  EXPECT_EQ(0, reg.OpenCount());
}

TEST(ConverterProperties, AutoFindGSPathSearchesOnlyWhenItBecomesTrue) {
  platform::MemoryRegistry reg;
  TPostScriptToPDF c;
  c.SetRegistry(&reg);
  c.SetAutoFindGSPath(true);
  // The count is compared and not fixed to a number, as one search may open several keys.
  const int afterFirst = reg.OpenCount();
  EXPECT_GT(afterFirst, 0);
  c.SetAutoFindGSPath(true);
  // Setting true when it is already true must not search again; only the change from false to true
  // does, as the last step shows.
  EXPECT_EQ(afterFirst, reg.OpenCount());
  c.SetAutoFindGSPath(false);
  EXPECT_EQ(afterFirst, reg.OpenCount());
  c.SetAutoFindGSPath(true);
  EXPECT_GT(reg.OpenCount(), afterFirst);
}

TEST(ConverterOptions, SettingTheOptionsPutsThePresetBackToCustom) {
  {
    TPostScriptToPDF c;
    c.SetOptimizeFor(O::ofScreen);
    c.SetOptions(c.Options());  // even the record it holds counts as a change
    EXPECT_EQ(O::ofCustom, c.OptimizeFor());
  }

  // The run settings leave the preset alone.
  TPostScriptToPDF c;
  // Set first, because each of the calls below is to leave it standing. A setter that went through
  // SetOptions would turn it to custom.
  c.SetOptimizeFor(O::ofPrinter);
  c.SetPostScriptFileName("/a.ps");
  c.SetPDFFileName("/b.pdf");
  c.SetAutoPDFName(false);
  c.SetGhostScriptPath("/x");
  c.SetGhostScriptDll("y");
  c.SetGhostScriptExe("z");
  c.SetDeletePSFile(true);
  c.SetExecuteViewer(true);
  EXPECT_EQ(O::ofPrinter, c.OptimizeFor());
}

TEST(ConverterOptions, ChangingOneOptionKeepsTheOthersAtTheirAllRoundValues) {
  TPostScriptToPDF c;
  EditOptions(c, [&](TJobOptions& o) { o.Resolution = 600; });
  EXPECT_EQ(O::ofCustom, c.OptimizeFor());
  Lines expected = kInitialSwitches;
  // Index 1 is the place of the resolution line in the initial list. If a line is ever put before
  // it, this index has to move along.
  expected[1] = "-r600";
  EXPECT_EQ(expected, Switches(c));
}

TEST(ConverterOptions, ScreenPresetSetsItsValuesAndLeavesThePresetFreeOnes) {
  TPostScriptToPDF c;
  // These five values belong to no preset. They are set before the preset is chosen, each
  // different from its initial value, so a preset that reset one of them would be noticed.
  EditOptions(c, [&](TJobOptions& o) {
    o.OverPrintMode = TOverPrintMode::opmNonZero;
    o.StartPage = 3;
    o.EndPage = -1;
    o.Color.ZIPQuality = TZIPQuality::zip8Bit;
    o.Gray.ZIPQuality = TZIPQuality::zip8Bit;
  });
  c.SetOptimizeFor(O::ofScreen);
  // From here to the colour strategy the values come from the screen preset; the checks after that
  // are for the five set above.
  EXPECT_EQ(600, c.Resolution());
  EXPECT_TRUE(c.DownsampleColor());
  EXPECT_EQ(TDownsampleType::dtBicubic, c.DownsampleTypeColor());
  EXPECT_EQ(72, c.ImageResolutionColor());
  EXPECT_FALSE(c.EmbedAllFonts());
  EXPECT_EQ(TColorConversionStrategy::ccsSRGB, c.ColorConversionStrategy());
  EXPECT_EQ(TOverPrintMode::opmNonZero, c.OverPrintMode());
  EXPECT_EQ(3, c.StartPage());
  EXPECT_EQ(-1, c.EndPage());
  EXPECT_EQ(TZIPQuality::zip8Bit, c.ZIPQualityColor());
  EXPECT_EQ(TZIPQuality::zip8Bit, c.ZIPQualityGray());

  // Choosing custom changes only the preset's name. The values of the screen preset stay as the
  // starting point, so the lines before and after are the same.
  const Lines before = Switches(c);
  c.SetOptimizeFor(O::ofCustom);
  EXPECT_EQ(O::ofCustom, c.OptimizeFor());
  EXPECT_EQ(before, Switches(c));
}

TEST(ConverterOptions, PresetTable) {
  using A = TAutoRotation;
  using D = TDownsampleType;
  using J = TJPEGQuality;
  using C = TColorConversionStrategy;
  // One column can stand for several properties: type and down are checked for colour, grey and
  // mono, preserve for overprint and UCR/BG, ticket for the job ticket and OPI comments. The rows
  // are filled by position, so a new field needs its value at the same place in each row.
  struct Row {
    O preset;
    A rotation;
    bool thumbs, optimize;
    int resolution;
    D type;
    bool down;
    int imageRes, monoRes;
    J jpegColor, jpegGray;
    bool embedAll;
    TEmbedFail embedFail;
    C ccs;
    bool preserve, ticket, docInfo;
  } rows[] = {
      {O::ofAllRound, A::arPageByPage, false, false, 1200, D::dtAverage, false, 72, 300,
       J::jqMedium, J::jqMedium, true, TEmbedFail::efWarning, C::ccsLeaveColorUnchanged, false,
       false, true},
      {O::ofScreen, A::arPageByPage, false, true, 600, D::dtBicubic, true, 72, 300, J::jqMedium,
       J::jqMedium, false, TEmbedFail::efWarning, C::ccsSRGB, false, false, false},
      {O::ofPrinter, A::arNone, false, true, 1200, D::dtSubsample, false, 300, 1200, J::jqHigh,
       J::jqHigh, true, TEmbedFail::efWarning, C::ccsUseDeviceIndependentColor, true, true, true},
      {O::ofPress, A::arNone, true, true, 2400, D::dtSubsample, false, 300, 1200, J::jqMaximum,
       J::jqMedium, true, TEmbedFail::efError, C::ccsLeaveColorUnchanged, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.preset));
    TPostScriptToPDF c;
    // Values that every preset puts back.
    EditOptions(c, [&](TJobOptions& o) {
      o.ASCII85Encode = true;
      o.Compatibility = TCompatibility::cbPDF12;
      o.Binding = TBinding::biRight;
      o.RenderingIntent = TRenderingIntent::riSaturation;
      o.Color.Filter = TImageFilter::ifZIP;
      o.Mono.MonoFilter = TImageFilterMono::ifmZIPEncode;
      o.Mono.DownsampleTreshold = 4.0f;
      o.SubsetFonts = false;
      o.MaxSubsetPct = 5;
      o.AlwaysEmbed = "Arial";
      o.NeverEmbed = "Courier";
      o.ColorModel = TColorModel::cmDeviceCMYK;
      o.ParseDSCComments = false;
      o.LockDistillerParams = true;
    });
    // Must come after the edit, which turned the preset to custom.
    c.SetOptimizeFor(r.preset);

    EXPECT_EQ(r.preset, c.OptimizeFor());
    EXPECT_EQ(r.rotation, c.AutoRotation());
    EXPECT_EQ(r.thumbs, c.CreateThumbNails());
    EXPECT_EQ(r.optimize, c.Optimize());
    EXPECT_EQ(r.resolution, c.Resolution());
    EXPECT_EQ(r.type, c.DownsampleTypeColor());
    EXPECT_EQ(r.type, c.DownsampleTypeGray());
    EXPECT_EQ(r.type, c.DownsampleTypeMono());
    EXPECT_EQ(r.down, c.DownsampleColor());
    EXPECT_EQ(r.down, c.DownsampleGray());
    EXPECT_EQ(r.down, c.DownsampleMono());
    EXPECT_EQ(r.imageRes, c.ImageResolutionColor());
    EXPECT_EQ(r.imageRes, c.ImageResolutionGray());
    // Mono images have a resolution of their own, for example 300 against 72 for colour and grey
    // in the screen preset.
    EXPECT_EQ(r.monoRes, c.ImageResolutionMono());
    EXPECT_EQ(r.jpegColor, c.JPEGQualityColor());
    EXPECT_EQ(r.jpegGray, c.JPEGQualityGray());
    EXPECT_EQ(r.embedAll, c.EmbedAllFonts());
    EXPECT_EQ(r.embedFail, c.EmbedFail());
    EXPECT_EQ(r.ccs, c.ColorConversionStrategy());
    EXPECT_EQ(r.preserve, c.PreserveOverprintSettings());
    EXPECT_EQ(r.preserve, c.PreserveUCRandBGInfo());
    EXPECT_EQ(r.ticket, c.CreateJobTicket());
    EXPECT_EQ(r.ticket, c.PreserveOPIComments());
    EXPECT_EQ(r.docInfo, c.ParseDSCCommentsForDocInfo());

    // These results are the same for all four presets, so they are written out here and have no
    // column in the table.
    EXPECT_FALSE(c.ASCII85Encode());
    EXPECT_EQ(TCompatibility::cbPDF14, c.Compatibility());
    EXPECT_EQ(TBinding::biLeft, c.Binding());
    EXPECT_EQ(TRenderingIntent::riDefault, c.RenderingIntent());
    EXPECT_EQ(TImageFilter::ifAuto, c.ImageFilterColor());
    EXPECT_EQ(TImageFilterMono::ifmCCITTGroup4, c.ImageFilterMono());
    EXPECT_FLOAT_EQ(1.5f, c.DownsampleTresholdMono());
    EXPECT_TRUE(c.SubsetFonts());
    EXPECT_EQ(100, c.MaxSubsetPct());
    EXPECT_EQ("", c.AlwaysEmbed());
    EXPECT_EQ("", c.NeverEmbed());
    EXPECT_EQ(TColorModel::cmDeviceRGB, c.ColorModel());
    EXPECT_TRUE(c.ParseDSCComments());
    EXPECT_FALSE(c.LockDistillerParams());
  }
}

TEST(WriteSwitches, EveryBranchDifferentFromTheDefaults) {
  TPostScriptToPDF c;
  // The options are changed in five calls that build on each other: the expected list holds the
  // values from all of them, so a later edit must not undo an earlier one.
  EditOptions(c, [&](TJobOptions& o) {
    o.ASCII85Encode = true;
    o.Resolution = 300;
    o.AutoRotation = TAutoRotation::arAll;
    o.Compatibility = TCompatibility::cbPDF13;
    o.Binding = TBinding::biRight;
  });
  EditOptions(
      c, [&](TJobOptions& o) { o.RenderingIntent = TRenderingIntent::riAbsoluteColorimetric; });
  EditOptions(c, [&](TJobOptions& o) {
    o.StartPage = 2;
    o.EndPage = -1;
    o.OverPrintMode = TOverPrintMode::opmNonZero;
    o.DetectBlends = false;
    o.CreateThumbNails = true;
    o.CompressPages = false;
    o.UseFlateCompression = false;
    o.Optimize = true;
    o.ConvertToIndexed = false;
    o.Color.Filter = TImageFilter::ifJPEG;
    o.Color.Downsample = true;
    o.Color.DownsampleType = TDownsampleType::dtBicubic;
    o.Color.Resolution = 150;
    o.Color.DownsampleTreshold = 2.0f;
    // The ZIP filter is written as /LZWEncode, and its quality decides the depth line: 8 bit gives
    // -dGrayImageDepth=8, while the JPEG filter of the colour images leaves the depth at -1.
    o.Gray.Filter = TImageFilter::ifZIP;
    o.Gray.ZIPQuality = TZIPQuality::zip8Bit;
    o.Gray.Downsample = true;
    o.Gray.DownsampleType = TDownsampleType::dtSubsample;
    o.Gray.Resolution = 100;
    // Thresholds are written with two decimals, so 1.234 becomes 1.23, as 2 becomes 2.00 and 10
    // becomes 10.00.
    o.Gray.DownsampleTreshold = 1.234f;
    o.Mono.MonoFilter = TImageFilterMono::ifmRunLengthEncode;
    o.Mono.Downsample = true;
    o.Mono.DownsampleType = TDownsampleType::dtAverage;
    o.Mono.Resolution = 600;
    o.Mono.DownsampleTreshold = 10.0f;
    o.EmbedAllFonts = false;
    o.EmbedFail = TEmbedFail::efError;
    // Without subsetting the line for MaxSubsetPct is left out altogether, so the expected list
    // goes straight on to the colour model.
    o.SubsetFonts = false;
    o.ColorModel = TColorModel::cmDeviceCMYK;
    o.ConvertCMYKToRGB = false;
  });
  EditOptions(c, [&](TJobOptions& o) {
    o.ColorConversionStrategy = TColorConversionStrategy::ccsUseDeviceIndependentColorForImages;
  });
  EditOptions(c, [&](TJobOptions& o) {
    o.PreserveOverprintSettings = true;
    o.PreserveUCRandBGInfo = true;
    o.PreserveTransferFunc = false;
    o.PreserveHalftoneInfo = true;
    o.LockDistillerParams = true;
    o.PreserveCopyPage = false;
    o.CreateJobTicket = true;
    // This also drops the five lines that depend on reading the comments, from EmitDSCWarnings to
    // ParseDSCCommentsForDocInfo, which makes it the last line of the list.
    o.ParseDSCComments = false;
  });
  const Lines expected = {"-dASCII85EncodePages=true",
                          "-r300",
                          "-dAutoRotatePages=/All",
                          "-dCompatibilityLevel=1.3",
                          "-dBinding=/Right",
                          "-dDefaultRenderingIntent=/AbsoluteColorimetric",
                          "-dStartPage=2",
                          "-dEndPage=-1",
                          "-dOPM=1",
                          "-dDetectBlends=false",
                          "-dDoThumbNails=true",
                          "-dCompressPages=false",
                          "-dUseFlateCompression=false",
                          "-dOptimize=true",
                          "-dConvertImagesToIndexed=false",
                          "-dEncodeColorImages=true",
                          "-dAutoFilterColorImages=false",
                          "-dColorImageFilter=/DCTEncode",
                          "-dColorImageDepth=-1",
                          "-dDownsampleColorImages=true",
                          "-dColorImageDownsampleType=/Bicubic",
                          "-dColorImageResolution=150",
                          "-dColorImageDownsampleThreshold=2.00",
                          "-dEncodeGrayImages=true",
                          "-dAutoFilterGrayImages=false",
                          "-dGrayImageFilter=/LZWEncode",
                          "-dGrayImageDepth=8",
                          "-dDownsampleGrayImages=true",
                          "-dGrayImageDownsampleType=/Subsample",
                          "-dGrayImageResolution=100",
                          "-dGrayImageDownsampleThreshold=1.23",
                          "-dEncodeMonoImages=true",
                          "-dMonoImageFilter=/RunLengthEncode",
                          "-dDownsampleMonoImages=true",
                          "-dMonoImageDownsampleType=/Average",
                          "-dMonoImageResolution=600",
                          "-dMonoImageDownsampleThreshold=10.00",
                          "-dEmbedAllFonts=false",
                          "-dCannotEmbedFontPolicy=/Error",
                          "-dSubsetFonts=false",
                          "-dProcessColorModel=/DeviceCMYK",
                          "-dConvertCMYKImagesToRGB=false",
                          "-dColorConversionStrategy=/UseDeviceIndependentColorForImages",
                          "-dPreserveOverprintSettings=true",
                          "-dUCRandBGInfo=/Preserve",
                          "-dTransferFunctionInfo=/Remove",
                          "-dPreserveHalftoneInfo=true",
                          "-dLockDistillerParams=true",
                          "-dPreserveCopyPage=false",
                          "-dCreateJobTicket=true",
                          "-dParseDSCComments=false"};
  EXPECT_EQ(expected, Switches(c));
}

// The lines between the first and the last given prefix, both included.
Lines Slice(const Lines& all, const std::string& from, const std::string& to) {
  Lines out;
  bool on = false;
  for (const auto& l : all) {
    // Once switched on, copying goes on up to the line with the second prefix. If that one never
    // comes, the rest of the list is returned; if the first never comes, the result is empty.
    if (l.rfind(from, 0) == 0) on = true;
    if (on) out.push_back(l);
    // Tested after the line was added, so the closing line is part of the result.
    if (on && l.rfind(to, 0) == 0) break;
  }
  return out;
}

TEST(WriteSwitches, ImageGroupEdgeCases) {
  // Each case changes a fresh converter and names only the lines of the colour group, which keeps
  // it independent of changes to the grey and mono lines.
  struct Case {
    const char* name;
    std::function<void(TPostScriptToPDF&)> set;
    Lines colour;  // from EncodeColorImages to DownsampleColorImages
  } cases[] = {
      {"colour off",
       [](auto& c) { EditOptions(c, [&](TJobOptions& o) { o.Color.Encode = false; }); },
       {"-dEncodeColorImages=false", "-dDownsampleColorImages=false"}},
      {"zip 4 bit",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) { o.Color.Filter = TImageFilter::ifZIP; });
       },
       {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false",
        "-dColorImageFilter=/LZWEncode", "-dColorImageDepth=4", "-dDownsampleColorImages=false"}},
      {"zip other value",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Filter = TImageFilter::ifZIP;
           // A number without a named quality gets the depth 8 line, the same as 8 bit, so a depth
           // is still written.
           o.Color.ZIPQuality = static_cast<TZIPQuality>(7);
         });
       },
       {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false",
        "-dColorImageFilter=/LZWEncode", "-dColorImageDepth=8", "-dDownsampleColorImages=false"}},
      {"threshold 1.5",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           // Switching downsampling on adds the type, resolution and threshold lines. Average and
           // 72 are the initial values, which are held all along but not written while it is off.
           o.Color.Downsample = true;
           o.Color.DownsampleTreshold = 1.5f;
         });
       },
       {"-dEncodeColorImages=true", "-dAutoFilterColorImages=true", "-dColorImageDepth=-1",
        "-dDownsampleColorImages=true", "-dColorImageDownsampleType=/Average",
        "-dColorImageResolution=72", "-dColorImageDownsampleThreshold=1.50"}},
      {"threshold rounds to hundredths",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Downsample = true;
           // Rounded and not cut off: 1.999 gives 2.00, where cutting after two decimals would
           // give 1.99.
           o.Color.DownsampleTreshold = 1.999f;
         });
         EditOptions(c, [&](TJobOptions& o) {
           // A type without a name gets no line, while the resolution and threshold lines are
           // still written.
           o.Color.DownsampleType = static_cast<TDownsampleType>(9);
         });  // no type line
       },
       {"-dEncodeColorImages=true", "-dAutoFilterColorImages=true", "-dColorImageDepth=-1",
        "-dDownsampleColorImages=true", "-dColorImageResolution=72",
        "-dColorImageDownsampleThreshold=2.00"}},
  };
  for (const Case& k : cases) {
    TPostScriptToPDF c;
    k.set(c);
    const Lines all = Switches(c);
    // With downsampling off there is no colour threshold line, so the slice runs on to the end of
    // the whole list and takes the grey and mono lines with it.
    Lines colour = Slice(all, "-dEncodeColorImages=", "-dColorImageDownsampleThreshold=");
    // Stop at the end of the colour group when there is no threshold line.
    Lines trimmed;
    for (const auto& l : colour) {
      // The first grey line marks the end of the colour group. For the case with colour off just
      // two lines remain before it.
      if (l.rfind("-dEncodeGrayImages", 0) == 0) break;
      trimmed.push_back(l);
    }
    EXPECT_EQ(k.colour, trimmed) << k.name;
  }
}

TEST(WriteSwitches, OptionalLinesAndOutOfRangeValues) {
  TPostScriptToPDF c;
  EditOptions(c, [&](TJobOptions& o) {
    o.ParseDSCComments = false;
    o.SubsetFonts = false;
    o.Mono.Encode = false;
    // For a value it has no text for, the converter leaves the line out. The same goes for the
    // colour model set below.
    o.AutoRotation = static_cast<TAutoRotation>(3);
    o.ColorModel = static_cast<TColorModel>(200);
  });
  const Lines l = Switches(c);
  // Looks at the start of a line only, so a switch is found whatever its value. A prefix also
  // matches longer names: "-dParseDSCComments" alone would match the line for the document info as
  // well, so the names are given in full.
  auto has = [&](const std::string& prefix) {
    for (const auto& s : l)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  };
  // Nothing may follow this line when the comments are not read, because the lines after it all
  // depend on them.
  EXPECT_EQ("-dParseDSCComments=false", l.back());
  for (const char* gone :
       {"-dEmitDSCWarnings", "-dAutoPositionEPSFiles", "-dPreserveEPSInfo", "-dPreserveOPIComments",
        "-dParseDSCCommentsForDocInfo", "-dMaxSubsetPct", "-dMonoImageFilter", "-dAutoRotatePages",
        "-dProcessColorModel"})
    EXPECT_FALSE(has(gone)) << gone;
  // Switching mono images off drops the filter line but still states that they are not encoded.
  EXPECT_TRUE(has("-dEncodeMonoImages=false"));
  EXPECT_TRUE(has("-dSubsetFonts=false"));
}

// Builds a locale with a decimal comma in a private folder; empty when not possible.
std::string MakeCommaLocale() {
  // mkdtemp fills in the X characters in place. On success the folder belongs to the caller, who
  // has to remove it.
  char dir[] = "/tmp/pqlocXXXXXX";
  if (!::mkdtemp(dir)) return {};
  const std::string cmd =
      std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  // Fails where localedef or the sources of the German locale are not installed. The caller takes
  // the empty name as a reason to skip the test.
  if (std::system(cmd.c_str()) != 0) return {};
  return dir;
}

TEST(WriteSwitches, ThresholdsIgnoreACommaLocale) {
  const std::string dir = MakeCommaLocale();
  if (dir.empty()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  // Loading a locale from LOCPATH keeps a few bytes in the C library for good, so
  // the locale is switched in a child process that reports back through a pipe.
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child makes no gtest checks, since their results would stay in its own copy of the memory.
  // It only sends text, and ends with _exit so that the exit handlers and buffered output of the
  // test program do not run twice.
  if (pid == 0) {
    ::close(fds[0]);
    ::setenv("LOCPATH", dir.c_str(), 1);
    // setlocale gives null when the locale cannot be loaded. The extra line then breaks the
    // comparison in the parent, so the test cannot pass under the plain C locale.
    std::string report = std::setlocale(LC_ALL, "de_DE.UTF-8") ? "" : "no locale\n";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    report += std::string(probe) + "\n";  // shows that the locale is really in force
    TPostScriptToPDF c;
    EditOptions(c, [&](TJobOptions& o) {
      o.Gray.Downsample = true;
      o.Gray.DownsampleTreshold = 12.5f;
      // Five digits, so that a thousands separator of the locale, as in 12.000, would show in the
      // resolution line too.
      o.Resolution = 12000;
    });
    // The lines keep the order of WriteSwitches, so the resolution comes before the grey threshold
    // in the report.
    for (const std::string& line : Switches(c))
      if (line.find("Threshold") != std::string::npos || line.rfind("-r", 0) == 0)
        report += line + "\n";
    // The report is a few dozen bytes and fits into the pipe, so one write takes it whole even
    // before the parent reads.
    ssize_t ignored = ::write(fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  // read returns 0 only when all write ends of the pipe are closed. That is why the parent closed
  // its own end first; otherwise it would wait here for good after the child has ended.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::filesystem::remove_all(dir);
  // The first line proves that the decimal comma was in force in the child; only then do the point
  // in 12.50 and the undivided 12000 mean anything.
  EXPECT_EQ("1,50\n-r12000\n-dGrayImageDownsampleThreshold=12.50\n", report);
}

// ---- Prologue ----

TEST(DistillerParams, InitialOptionsGiveThirteenLines) {
  TPostScriptToPDF c;
  // Colour and grey use the automatic filter, hence the ACS dictionaries, with the medium quality
  // as QFactor 0.9. K -1 selects CCITT Group 4 for mono. The lines are 1 + 4 + 4 + 3 + 1 = 13.
  const Lines expected = {"<<",
                          "  /ColorACSImageDict <<",
                          "    /QFactor 0.9",
                          "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1",
                          "  >>",
                          "  /GrayACSImageDict <<",
                          "    /QFactor 0.9",
                          "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1",
                          "  >>",
                          "  /MonoImageDict <<",
                          "    /K -1",
                          "  >>",
                          ">> setdistillerparams"};
  EXPECT_EQ(expected, c.DistillerParamsLines());
}

TEST(DistillerParams, Cases) {
  struct Case {
    const char* name;
    std::function<void(TPostScriptToPDF&)> set;
    Lines expected;
  } cases[] = {
      {"all off",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           // An image group that is not encoded gets no dictionary. With all three off only the
           // frame is left, which is still a complete call of setdistillerparams.
           o.Color.Encode = false;
           o.Gray.Encode = false;
           o.Mono.Encode = false;
         });
       },
       {"<<", ">> setdistillerparams"}},
      {"jpeg maximum colour, low grey, group 3",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           // A fixed JPEG filter fills ColorImageDict in place of ColorACSImageDict. Maximum
           // quality gives QFactor 0.25 and, unlike the others, samples of 1 1 1 1 without a Blend
           // entry.
           o.Color.Filter = TImageFilter::ifJPEG;
           o.Color.JPEGQuality = TJPEGQuality::jqMaximum;
           o.Gray.JPEGQuality = TJPEGQuality::jqLow;
         });
         // Group 3 differs from the initial Group 4 only in K, which is 0 instead of -1.
         EditOptions(c,
                     [&](TJobOptions& o) { o.Mono.MonoFilter = TImageFilterMono::ifmCCITTGroup3; });
       },
       {"<<", "  /ColorImageDict <<", "    /QFactor 0.25",
        "    /HSamples [1 1 1 1] /VSamples [1 1 1 1]", "  >>", "  /GrayACSImageDict <<",
        "    /QFactor 1.2", "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1", "  >>",
        "  /MonoImageDict <<", "    /K 0", "  >>", ">> setdistillerparams"}},
      {"zip and run-length: no dictionaries",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Filter = TImageFilter::ifZIP;
           // Without effect on purpose: a ZIP filter takes no JPEG settings, so even a changed
           // quality must not bring a colour dictionary into the result.
           o.Color.JPEGQuality = TJPEGQuality::jqMaximum;
           o.Gray.Filter = TImageFilter::ifJPEG;
           // The lowest quality has the largest factor, 1.5. Over the cases it goes down from 1.5
           // through 1.2, 0.9 and 0.55 to 0.25 as the quality rises.
           o.Gray.JPEGQuality = TJPEGQuality::jqMinimum;
         });
         EditOptions(
             c, [&](TJobOptions& o) { o.Mono.MonoFilter = TImageFilterMono::ifmRunLengthEncode; });
       },
       {"<<", "  /GrayImageDict <<", "    /QFactor 1.5",
        "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1", "  >>", ">> setdistillerparams"}},
      {"high quality, zip mono",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Gray.Encode = false;
           o.Color.JPEGQuality = TJPEGQuality::jqHigh;
         });
         // ZIP needs no K value, so the mono dictionary disappears just as it does for run-length.
         EditOptions(c,
                     [&](TJobOptions& o) { o.Mono.MonoFilter = TImageFilterMono::ifmZIPEncode; });
       },
       {"<<", "  /ColorACSImageDict <<", "    /QFactor 0.55",
        "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1", "  >>", ">> setdistillerparams"}},
      {"font lists",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Encode = false;
           o.Gray.Encode = false;
           o.Mono.Encode = false;
         });
         // The blanks around the names are dropped. The comma at the end opens one more name,
         // which is empty and is written as a lone slash.
         EditOptions(
             c, [&](TJobOptions& o) { o.AlwaysEmbed = " Tahoma,Tahoma-Bold , TimesNewRoman,"; });
         // Outside quotes a blank separates names just as a comma does, so this one font name
         // comes out as three. The last case shows it in quotes, where it stays one.
         EditOptions(c, [&](TJobOptions& o) { o.NeverEmbed = "Times New Roman"; });
       },
       {"<<", "  /AlwaysEmbed [", "    /Tahoma", "    /Tahoma-Bold", "    /TimesNewRoman", "    /",
        "  ]", "  /NeverEmbed [", "    /Times", "    /New", "    /Roman", "  ]",
        ">> setdistillerparams"}},
      {"blank font list",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Encode = false;
           o.Gray.Encode = false;
           o.Mono.Encode = false;
           // Blanks and tabs alone give no names, and then the AlwaysEmbed array is left out
           // entirely instead of being written empty.
           o.AlwaysEmbed = " \t ";
           o.NeverEmbed = "Arial,";
         });
       },
       {"<<", "  /NeverEmbed [", "    /Arial", "    /", "  ]", ">> setdistillerparams"}},
      {"names that would end the list are strings made names",
       [](auto& c) {
         EditOptions(c, [&](TJobOptions& o) {
           o.Color.Encode = false;
           o.Gray.Encode = false;
           o.Mono.Encode = false;
         });
         // Written as plain names, the bracket in the first entry would close the array and the
         // text after it would run as PostScript. Such a name is written as a string turned into a
         // name by cvn, with its parentheses escaped. Blanks call for this as well, but bytes
         // above 127, as in the accented letter, do not.
         EditOptions(c, [&](TJobOptions& o) {
           o.AlwaysEmbed =
               "\"A] >> setdistillerparams (x) print [ /B\",\"Times New Roman\",Caf\xc3\xa9";
         });
         EditOptions(c, [&](TJobOptions& o) {
           // The characters that PostScript gives a meaning of their own are gone through here.
           // Backslash and parentheses get a backslash, control characters become octal, so a tab
           // is \011 and byte 7f is \177, and the others stay unchanged within the string.
           o.NeverEmbed = "\"a(b)\\c\",\"%x\",\"t\tab\x7f\",x/y,{z},<w>";
         });
       },
       {"<<", "  /AlwaysEmbed [", "    (A] >> setdistillerparams \\(x\\) print [ /B) cvn",
        "    (Times New Roman) cvn", "    /Caf\xc3\xa9", "  ]", "  /NeverEmbed [",
        "    (a\\(b\\)\\\\c) cvn", "    (%x) cvn", "    (t\\011ab\\177) cvn", "    (x/y) cvn",
        "    ({z}) cvn", "    (<w>) cvn", "  ]", ">> setdistillerparams"}},
  };
  for (const Case& k : cases) {
    TPostScriptToPDF c;
    k.set(c);
    EXPECT_EQ(k.expected, c.DistillerParamsLines()) << k.name;
  }
}

TEST(DistillerParams, CommaListRule) {
  // A comma directly at the end adds an empty name, but with a blank after it there is none: "A,"
  // gives two names and "A, " gives one. Within quotes commas and blanks belong to the name, a
  // doubled quote stands for one, and a quote left open runs to the end of the text.
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"", {}},
      {"   ", {}},
      {"A", {"A"}},
      {"A,B", {"A", "B"}},
      {"A, B", {"A", "B"}},
      {"A ,B", {"A", "B"}},
      {"A,", {"A", ""}},
      {"A, ", {"A"}},
      {",,", {"", "", ""}},
      {"A,,B", {"A", "", "B"}},
      {"\"Times New Roman\",Arial", {"Times New Roman", "Arial"}},
      {"\"a, b\"", {"a, b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"open", {"open"}},
      {"A\tB\nC", {"A", "B", "C"}},
  };
  for (const auto& [text, names] : cases) EXPECT_EQ(names, SplitCommaList(text)) << text;
}

class PrivateTmpDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pqopt XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    dir_ = tmpl;
    // The value is copied into a string before TMPDIR is changed, because the pointer from getenv
    // may no longer be valid after setenv.
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // An unset TMPDIR and an empty one are different states, so the flag and not the text decides
    // whether it is set back or removed.
    if (hadOld_)
      ::setenv("TMPDIR", old_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    // Also takes away the parameter file, which WriteDistillerParams leaves in the folder after it
    // returns.
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, old_;
  bool hadOld_ = false;
};

TEST_F(PrivateTmpDir, WriteDistillerParamsWritesCrLfLinesIntoATemporaryFile) {
  TPostScriptToPDF c;
  EditOptions(c, [&](TJobOptions& o) {
    // With the image groups off the prologue has just its two frame lines, so the whole content of
    // the file can be compared.
    o.Color.Encode = false;
    o.Gray.Encode = false;
    o.Mono.Encode = false;
  });
  const std::string name = c.WriteDistillerParams();
  // The file must lie directly in the folder that TMPDIR names at the time of the call, not in a
  // subfolder.
  EXPECT_EQ(dir_, std::filesystem::path(name).parent_path().string());
  EXPECT_EQ(0u, std::filesystem::path(name).filename().string().rfind("Opt", 0));
  // Read as raw bytes, so that the carriage returns are compared as they stand in the file.
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // The last line ends in CR LF like the first, and nothing follows it.
  EXPECT_EQ("<<\r\n>> setdistillerparams\r\n", ss.str());
}

}  // namespace
}  // namespace pq
