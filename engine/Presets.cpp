// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/Presets.h"

namespace pq {

namespace {

using A = TAutoRotation;
using C = TColorConversionStrategy;
using D = TDownsampleType;
using J = TJPEGQuality;

// Columns: all-round, screen, printer, press. Values that differ are on one line.
TJobOptions MakePreset(int i) {
  // Picks column i of a row: with i = 1, pick(1200, 600, 1200, 2400) gives 600. i must be 0 to 3,
  // and the four values are stored in the type of the first.
  auto pick = [i](auto a, auto s, auto p, auto r) {
    decltype(a) v[] = {a, s, p, r};
    return v[i];
  };
  // Options not set below keep the record's own defaults, among them OverPrintMode, the page range
  // and the ZIP qualities.
  TJobOptions p{};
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

  // The three kinds of images share the downsampling choice, type and threshold.
  p.ConvertToIndexed = true;
  for (TImageOptions* image : {&p.Color, &p.Gray, &p.Mono}) {
    image->Encode = true;
    image->Filter = TImageFilter::ifAuto;
    image->Downsample = pick(false, true, false, false);
    image->DownsampleType = pick(D::dtAverage, D::dtBicubic, D::dtSubsample, D::dtSubsample);
    // In Distiller's terms the threshold is a factor on the target resolution: with 72 dpi, images
    // above 108 dpi are downsampled. Only the screen column turns downsampling on.
    image->DownsampleTreshold = 1.5f;
  }
  p.Color.JPEGQuality = pick(J::jqMedium, J::jqMedium, J::jqHigh, J::jqMaximum);
  p.Gray.JPEGQuality = pick(J::jqMedium, J::jqMedium, J::jqHigh, J::jqMedium);
  p.Color.Resolution = pick(72, 72, 300, 300);
  p.Gray.Resolution = pick(72, 72, 300, 300);
  p.Mono.Resolution = pick(300, 300, 1200, 1200);
  p.Mono.MonoFilter = TImageFilterMono::ifmCCITTGroup4;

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
  // Copies the value set just above, so these two lines have to stay in this order.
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
  // Follows CreateJobTicket, so it is on for printer and press only.
  p.PreserveOPIComments = p.CreateJobTicket;
  p.ParseDSCCommentsForDocInfo = pick(true, false, true, true);
  return p;
}

}  // namespace

const TJobOptions* JobPreset(TOptimizeFor Preset) {
  // Built once, at the first call, and kept until the program ends, so the returned pointer stays
  // valid.
  static const TJobOptions kPresets[] = {MakePreset(0), MakePreset(1), MakePreset(2),
                                         MakePreset(3)};
  // ofCustom is 0 and gives -1, hence null; ofPress is 4 and gives column 3. The order of the
  // enumerators therefore has to match the columns of MakePreset.
  const int i = static_cast<int>(Preset) - 1;
  return i >= 0 && i < 4 ? &kPresets[i] : nullptr;
}

void ApplyJobPreset(TJobOptions& Options, TOptimizeFor Preset) {
  const TJobOptions* p = JobPreset(Preset);
  if (p == nullptr) return;
  // Starts from the whole preset and puts back the values that were the caller's. A field added to
  // TJobOptions takes the preset's value here unless it is carried over too.
  TJobOptions next = *p;
  next.OverPrintMode = Options.OverPrintMode;
  next.StartPage = Options.StartPage;
  next.EndPage = Options.EndPage;
  next.Color.ZIPQuality = Options.Color.ZIPQuality;
  next.Gray.ZIPQuality = Options.Gray.ZIPQuality;
  Options = std::move(next);
}

}  // namespace pq
