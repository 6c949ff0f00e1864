#pragma once
// Distiller-style job option enumerations. Ordinals are stored in settings files
// and used as list indexes by the settings pages, so their order is fixed.
#include <cstdint>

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

}  // namespace pq
