// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Distiller-style job options: the enumerations and the one record that holds a
// full set of options (the converter's, a preset's). Ordinals are stored in
// settings files and used as list indexes by the settings pages, so their order
// is fixed.
#include <cstdint>
#include <string>
#include <vector>

namespace pq {

enum class TOptimizeFor : std::uint8_t { ofCustom, ofAllRound, ofScreen, ofPrinter, ofPress };
enum class TCompatibility : std::uint8_t { cbPDF12, cbPDF13, cbPDF14 };
enum class TAutoRotation : std::uint8_t { arPageByPage, arAll, arNone };
enum class TBinding : std::uint8_t { biLeft, biRight };
enum class TRenderingIntent : std::uint8_t {
  riDefault,
  riPerceptual,
  riSaturation,
  riRelativeColorimetric,
  riAbsoluteColorimetric
};
enum class TOverPrintMode : std::uint8_t { opmFull, opmNonZero };
enum class TImageFilter : std::uint8_t { ifAuto, ifJPEG, ifZIP };
enum class TImageFilterMono : std::uint8_t {
  ifmCCITTGroup3,
  ifmCCITTGroup4,
  ifmZIPEncode,
  ifmRunLengthEncode
};
enum class TJPEGQuality : std::uint8_t { jqMinimum, jqLow, jqMedium, jqHigh, jqMaximum };
enum class TZIPQuality : std::uint8_t { zip4Bit, zip8Bit };
enum class TDownsampleType : std::uint8_t { dtAverage, dtBicubic, dtSubsample };
enum class TEmbedFail : std::uint8_t { efOK, efWarning, efError };
enum class TColorModel : std::uint8_t { cmDeviceGray, cmDeviceRGB, cmDeviceCMYK };
enum class TColorConversionStrategy : std::uint8_t {
  ccsLeaveColorUnchanged,
  ccsUseDeviceIndependentColor,
  ccsUseDeviceIndependentColorForImages,
  ccsSRGB
};

// One kind of images (colour, grey or monochrome). Monochrome images take
// MonoFilter and have no quality: Filter, JPEGQuality and ZIPQuality stay unused there;
// colour and grey images leave MonoFilter unused.
struct TImageOptions {
  bool Encode = false;
  TImageFilter Filter{};
  TImageFilterMono MonoFilter{};
  TJPEGQuality JPEGQuality{};
  TZIPQuality ZIPQuality = TZIPQuality::zip4Bit;
  bool Downsample = false;
  TDownsampleType DownsampleType{};
  std::int32_t Resolution = 0;  // dpi
  float DownsampleTreshold = 0;

  bool operator==(const TImageOptions&) const = default;
};

// The archive standard a PDF is made to: none, or PDF/A-1b, -2b, -3b.
enum class TPdfA : std::uint8_t { paNone, paPdfA1b, paPdfA2b, paPdfA3b };

// Every job option but the preset choice (OptimizeFor).
struct TJobOptions {
  // General
  TCompatibility Compatibility{};
  bool ASCII85Encode = false;
  std::int32_t Resolution = 0;
  TAutoRotation AutoRotation{};
  TRenderingIntent RenderingIntent{};
  TOverPrintMode OverPrintMode = TOverPrintMode::opmFull;
  std::int32_t StartPage = 0;
  std::int32_t EndPage = 0;
  TBinding Binding{};
  bool CompressPages = false;
  bool UseFlateCompression = false;
  bool DetectBlends = false;
  bool CreateThumbNails = false;
  bool Optimize = false;

  // Images
  bool ConvertToIndexed = false;
  TImageOptions Color, Gray, Mono;

  // Fonts
  bool EmbedAllFonts = false;
  bool SubsetFonts = false;
  std::int32_t MaxSubsetPct = 0;
  TEmbedFail EmbedFail{};
  std::string AlwaysEmbed;  // font names separated by commas
  std::string NeverEmbed;

  // Colour
  TColorModel ColorModel{};
  bool ConvertCMYKToRGB = false;
  TColorConversionStrategy ColorConversionStrategy{};
  bool PreserveOverprintSettings = false;
  bool PreserveUCRandBGInfo = false;
  bool PreserveTransferFunc = false;
  bool PreserveHalftoneInfo = false;

  // Advanced
  bool LockDistillerParams = false;
  bool PreserveCopyPage = false;
  bool CreateJobTicket = false;
  bool ParseDSCComments = false;
  bool EmitDSCWarnings = false;
  bool AutoPositionEPSFiles = false;
  bool PreserveEPSInfo = false;
  bool PreserveOPIComments = false;
  bool ParseDSCCommentsForDocInfo = false;

  // Archive and protection, applied to the PDF Ghostscript wrote (Optimize
  // above linearizes it). Passwords themselves are never options: only the
  // files that hold them.
  TPdfA PdfA = TPdfA::paNone;
  bool Encrypt = false;
  bool AllowPrint = true;
  bool AllowCopy = true;
  bool AllowChange = true;
  bool AllowComments = true;
  bool AllowForms = true;
  std::string UserPasswordFile;
  std::string OwnerPasswordFile;

  bool operator==(const TJobOptions&) const = default;
};

// The Ghostscript switches of the options, one per line (a custom run's argument file).
std::vector<std::string> SwitchLines(const TJobOptions& Options);
// The Distiller parameters prologue of the options, without line ends.
std::vector<std::string> DistillerParamsLines(const TJobOptions& Options);

// Splits a font list by the comma-list rule (quoted names may hold blanks and commas).
std::vector<std::string> SplitCommaList(const std::string& Text);

}  // namespace pq
