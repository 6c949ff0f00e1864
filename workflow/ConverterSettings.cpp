/*
 * Carries the user's settings over to the PostScript-to-PDF converter in two stages.
 * PrepareConverter gives the converter its fixed starting values, and CopySettingsToConverter then
 * writes one job's choices over them. Preparation has to come first: run afterwards, it would put
 * the page range, the thresholds and the viewer flag back to its own values. Nothing is returned;
 * the converter object holds the result, and RunConversion changes a few of its flags between the
 * copy and Execute.
 */
#include "workflow/ConverterSettings.h"

#include <algorithm>

#include "engine/CPostScriptToPDF.h"
#include "platform/UserLocale.h"
#include "Product.h"
#include "workflow/Workflow.h"

namespace pq {

namespace {

// A list without a choice counts as its first item.
template <class E>
E Ordinal(int Index) {
  // The list position is cast straight to the enumerator, so a list's items must stand in the
  // enumerators' order. Only the low end is corrected: -1 becomes 0, while 3 stays 3.
  return static_cast<E>(std::max(0, Index));
}

}  // namespace

void CopySettingsToConverter(const TSettings& S, TDocumentMode Mode, const std::string& PDFFile,
                             TPostScriptToPDF& c) {
  // The thresholds are stored as text in the user's number format; the separator is fetched once
  // so that all three are parsed alike.
  const char sep = platform::UserDecimalSeparator();
  c.SetOptimizeFor(Ordinal<TOptimizeFor>(S.Configuration));
  c.SetASCII85Encode(S.ASCII85Encode);
  c.SetResolution(S.Resolution);
  c.SetAutoRotation(Ordinal<TAutoRotation>(S.AutoRotation));
  c.SetCompatibility(Ordinal<TCompatibility>(S.Compatibility));
  c.SetBinding(Ordinal<TBinding>(S.Binding));
  c.SetRenderingIntent(Ordinal<TRenderingIntent>(S.RenderingIntent));
  c.SetStartPage(S.StartPage);
  c.SetEndPage(S.EndPage);
  c.SetOverPrintMode(Ordinal<TOverPrintMode>(S.OPM));
  c.SetDetectBlends(S.DetectBlends);
  c.SetCreateThumbNails(S.DoThumbNails);
  c.SetCompressPages(S.CompressPages);
  c.SetUseFlateCompression(S.UseFlateCompression);
  c.SetOptimize(S.Optimize);

  c.SetConvertToIndexed(S.ConvertImagesToIndexed);
  c.SetEncodeColor(S.EncodeColor);
  c.SetImageFilterColor(Ordinal<TImageFilter>(S.ColorImageFilter));
  // One quality field serves both filters: under filter 2 its index is read as a ZIP quality,
  // otherwise as a JPEG quality. The setter not called leaves the converter's previous value in
  // place.
  if (S.ColorImageFilter == 2)
    c.SetZIPQualityColor(Ordinal<TZIPQuality>(S.JPEGQualityColor));
  else
    c.SetJPEGQualityColor(Ordinal<TJPEGQuality>(S.JPEGQualityColor));
  c.SetDownsampleColor(S.DownsampleColor);
  c.SetDownsampleTypeColor(Ordinal<TDownsampleType>(S.ColorImageDownsampleType));
  c.SetImageResolutionColor(S.ResolutionColor);
  // Text that is no number throws from here, with the options above already changed and those
  // below, down to the PDF name, still as they were.
  c.SetDownsampleTresholdColor(ParseUserFloat(S.ColorImageDownsampleTreshold, sep));

  c.SetEncodeGray(S.EncodeGray);
  c.SetImageFilterGray(Ordinal<TImageFilter>(S.GrayImageFilter));
  if (S.GrayImageFilter == 2)
    c.SetZIPQualityGray(Ordinal<TZIPQuality>(S.JPEGQualityGray));
  else
    c.SetJPEGQualityGray(Ordinal<TJPEGQuality>(S.JPEGQualityGray));
  c.SetDownsampleGray(S.DownsampleGray);
  c.SetDownsampleTypeGray(Ordinal<TDownsampleType>(S.GrayImageDownsampleType));
  c.SetImageResolutionGray(S.ResolutionGray);
  c.SetDownsampleTresholdGray(ParseUserFloat(S.GrayImageDownsampleTreshold, sep));

  c.SetEncodeMono(S.EncodeMono);
  // Monochrome images have a filter enumeration of their own, and no quality is passed for them.
  c.SetImageFilterMono(Ordinal<TImageFilterMono>(S.MonoImageFilter));
  c.SetDownsampleMono(S.DownsampleMono);
  c.SetDownsampleTypeMono(Ordinal<TDownsampleType>(S.MonoImageDownsampleType));
  c.SetImageResolutionMono(S.ResolutionMono);
  c.SetDownsampleTresholdMono(ParseUserFloat(S.MonoImageDownsampleTreshold, sep));

  c.SetEmbedAllFonts(S.EmbedAll);
  c.SetEmbedFail(Ordinal<TEmbedFail>(S.EmbedFail));
  c.SetSubsetFonts(S.Subset);
  c.SetMaxSubsetPct(S.MaxSubset);
  c.SetAlwaysEmbed(S.AlwaysEmbed);
  c.SetNeverEmbed(S.NeverEmbed);

  c.SetColorModel(Ordinal<TColorModel>(S.ColorModel));
  c.SetConvertCMYKToRGB(S.CMYKToRGB);
  // No button chosen leaves the converter's strategy as it was.
  if (S.Unchanged)
    c.SetColorConversionStrategy(TColorConversionStrategy::ccsLeaveColorUnchanged);
  else if (S.DIB)
    c.SetColorConversionStrategy(TColorConversionStrategy::ccsUseDeviceIndependentColor);
  else if (S.ImageDIB)
    c.SetColorConversionStrategy(TColorConversionStrategy::ccsUseDeviceIndependentColorForImages);
  else if (S.RGB)
    c.SetColorConversionStrategy(TColorConversionStrategy::ccsSRGB);
  c.SetPreserveOverprintSettings(S.Overprint);
  c.SetPreserveUCRandBGInfo(S.RandBG);
  c.SetPreserveTransferFunc(S.TransferFunc);
  c.SetPreserveHalftoneInfo(S.HalfTone);

  // The two flags have opposite senses: AllowOverride true means a lock of false.
  c.SetLockDistillerParams(!S.AllowOverride);
  c.SetPreserveCopyPage(S.CopyPage);
  c.SetCreateJobTicket(S.JobTicket);
  c.SetParseDSCComments(S.DSCComments);
  c.SetEmitDSCWarnings(!S.LogDSCComments);
  c.SetAutoPositionEPSFiles(S.AutoEPS);
  c.SetPreserveEPSInfo(S.EPSInfo);
  c.SetPreserveOPIComments(S.OPIInfo);
  c.SetParseDSCCommentsForDocInfo(S.DocInfo);

  c.SetGhostScriptPath(S.GhostDir);
  c.SetExecuteViewer(S.Execute);
  // In the PostScript mode the input is the user's own file, so DeletePS is ignored there. For an
  // Office job RunConversion sets this flag to false again after the copy, because the job's
  // folder removes the file.
  c.SetDeletePSFile(S.DeletePS && Mode != TDocumentMode::dmPostScript);
  c.SetPDFFileName(PDFFile);
}

void PrepareConverter(TPostScriptToPDF& Converter, platform::IRegistry* Registry) {
  Converter.SetAutoPDFName(false);
  Converter.SetGhostScriptDll(kGhostscriptLibrary);
  Converter.SetGhostScriptExe("gs");
  Converter.SetExecuteViewer(false);
  Converter.SetOverPrintMode(TOverPrintMode::opmFull);
  Converter.SetStartPage(0);
  Converter.SetEndPage(0);
  // The copy sets a ZIP quality only under filter 2, so these values hold until a job picks that
  // filter.
  Converter.SetZIPQualityColor(TZIPQuality::zip4Bit);
  Converter.SetZIPQualityGray(TZIPQuality::zip4Bit);
  Converter.SetDownsampleTresholdColor(1.5f);
  Converter.SetDownsampleTresholdGray(1.5f);
  Converter.SetDownsampleTresholdMono(1.5f);
  Converter.SetOptimizeFor(TOptimizeFor::ofCustom);
  if (Registry) Converter.SetRegistry(Registry);
}

}  // namespace pq
