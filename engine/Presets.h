#pragma once
// The job options of the four presets ("All-round", "Screen", "Printer", "Press").
// The converter's ApplyPreset and the settings pages' "Default values" both read
// this table.
#include <cstdint>

#include "engine/JobOptions.h"

namespace pq {

struct TJobPreset {
  // General
  bool ASCII85Encode;
  TCompatibility Compatibility;
  TAutoRotation AutoRotation;
  TBinding Binding;
  TRenderingIntent RenderingIntent;
  std::int32_t Resolution;
  bool DetectBlends, CompressPages, UseFlateCompression, CreateThumbNails, Optimize;
  // Images: the three kinds share the downsampling choice and type.
  bool ConvertToIndexed;
  bool Encode;               // colour, gray and monochrome
  TImageFilter ImageFilter;  // colour and gray
  TJPEGQuality JPEGQualityColor, JPEGQualityGray;
  bool Downsample;
  TDownsampleType DownsampleType;
  std::int32_t ImageResolutionColor, ImageResolutionGray, ImageResolutionMono;
  float DownsampleTreshold;
  TImageFilterMono ImageFilterMono;
  // Fonts (the font lists are empty in every preset)
  bool EmbedAllFonts, SubsetFonts;
  std::int32_t MaxSubsetPct;
  TEmbedFail EmbedFail;
  // Colour
  TColorModel ColorModel;
  bool ConvertCMYKToRGB;
  TColorConversionStrategy ColorConversionStrategy;
  bool PreserveOverprintSettings, PreserveUCRandBGInfo, PreserveTransferFunc, PreserveHalftoneInfo;
  // Advanced
  bool LockDistillerParams, PreserveCopyPage, CreateJobTicket, ParseDSCComments, EmitDSCWarnings,
      AutoPositionEPSFiles, PreserveEPSInfo, PreserveOPIComments, ParseDSCCommentsForDocInfo;
};

// The preset's options; null for ofCustom (and anything outside the list).
const TJobPreset* JobPreset(TOptimizeFor Preset);

}  // namespace pq
