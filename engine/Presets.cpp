/*
 * Builds the option sets of the four presets at compile time and hands out pointers into the
 * finished table. One function fills a whole set from a column number: options that differ go
 * through a four-value choice, the others are plain assignments common to all presets. The lookup
 * turns the enumeration value into that column number, so the columns must keep the enumeration's
 * order.
 */
#include "engine/Presets.h"

namespace pq {

namespace {

using A = TAutoRotation;
using C = TColorConversionStrategy;
using D = TDownsampleType;
using J = TJPEGQuality;

// Columns: all-round, screen, printer, press. Values that differ are on one line.
constexpr TJobPreset MakePreset(int i) {
  // The array takes the type of the first value, so a value from another enumeration does not
  // compile. With i = 3, Resolution becomes 2400.
  auto pick = [i](auto a, auto s, auto p, auto r) {
    decltype(a) v[] = {a, s, p, r};
    return v[i];
  };
  TJobPreset p{};
  p.ASCII85Encode = false;
  p.Compatibility = TCompatibility::cbPDF14;
  p.AutoRotation = pick(A::arPageByPage, A::arPageByPage, A::arNone, A::arNone);
  p.Binding = TBinding::biLeft;
  p.RenderingIntent = TRenderingIntent::riDefault;
  p.Resolution = pick(1200, 600, 1200, 2400);
  p.DetectBlends = true;
  p.CompressPages = true;
  p.UseFlateCompression = true;
  p.CreateThumbNails = pick(false, false, false, true);
  p.Optimize = pick(false, true, true, true);

  p.ConvertToIndexed = true;
  p.Encode = true;
  p.ImageFilter = TImageFilter::ifAuto;
  p.JPEGQualityColor = pick(J::jqMedium, J::jqMedium, J::jqHigh, J::jqMaximum);
  p.JPEGQualityGray = pick(J::jqMedium, J::jqMedium, J::jqHigh, J::jqMedium);
  p.Downsample = pick(false, true, false, false);
  p.DownsampleType = pick(D::dtAverage, D::dtBicubic, D::dtSubsample, D::dtSubsample);
  p.ImageResolutionColor = pick(72, 72, 300, 300);
  p.ImageResolutionGray = pick(72, 72, 300, 300);
  p.ImageResolutionMono = pick(300, 300, 1200, 1200);
  p.DownsampleTreshold = 1.5f;
  p.ImageFilterMono = TImageFilterMono::ifmCCITTGroup4;

  p.EmbedAllFonts = pick(true, false, true, true);
  p.SubsetFonts = true;
  p.MaxSubsetPct = 100;
  p.EmbedFail = pick(TEmbedFail::efWarning, TEmbedFail::efWarning, TEmbedFail::efWarning,
                     TEmbedFail::efError);

  p.ColorModel = TColorModel::cmDeviceRGB;
  p.ConvertCMYKToRGB = true;
  p.ColorConversionStrategy = pick(C::ccsLeaveColorUnchanged, C::ccsSRGB,
                                   C::ccsUseDeviceIndependentColor, C::ccsLeaveColorUnchanged);
  p.PreserveOverprintSettings = pick(false, false, true, true);
  // Copied from the field above, so that one must be set first; both are true for printer and
  // press only.
  p.PreserveUCRandBGInfo = p.PreserveOverprintSettings;
  p.PreserveTransferFunc = true;
  p.PreserveHalftoneInfo = false;

  p.LockDistillerParams = false;
  p.PreserveCopyPage = true;
  p.CreateJobTicket = pick(false, false, true, true);
  p.ParseDSCComments = true;
  p.EmitDSCWarnings = true;
  p.AutoPositionEPSFiles = true;
  p.PreserveEPSInfo = true;
  // Follows CreateJobTicket, which therefore has to be assigned earlier.
  p.PreserveOPIComments = p.CreateJobTicket;
  p.ParseDSCCommentsForDocInfo = pick(true, false, true, true);
  return p;
}

// The table lives as long as the program, so callers may keep the pointers they get.
constexpr TJobPreset kPresets[] = {MakePreset(0), MakePreset(1), MakePreset(2), MakePreset(3)};

}  // namespace

const TJobPreset* JobPreset(TOptimizeFor Preset) {
  // ofCustom is 0 and has no column, so it becomes -1 and yields null; ofPress is 4 and becomes
  // index 3.
  const int i = static_cast<int>(Preset) - 1;
  return i >= 0 && i < 4 ? &kPresets[i] : nullptr;
}

}  // namespace pq
