#pragma once
// TPostScriptToPDF: turns one PostScript file into one PDF through Ghostscript's
// pdfwrite device, run by libpqbridge, with Distiller-style job options.
// A plain object (no widget). Text is UTF-8 throughout.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/JobOptions.h"
#include "Product.h"

namespace pq {

namespace platform {
class IRegistry;
}

class TPostScriptToPDF;

// Ghostscript asks for input. The handler may put up to Len bytes into Buffer
// (which arrives empty) and returns how many it supplied; 0 is the end of input.
using TStdInCallBack =
    std::function<std::int32_t(TPostScriptToPDF* Sender, std::string& Buffer, std::int32_t Len)>;
// Ghostscript's output (or the bridge's own message). Buffer holds the whole text;
// Len is the length as the bridge delivered it: the byte count of Ghostscript's
// text, 0 for the bridge's own zero-terminated messages.
using TStdOutCallBack =
    std::function<void(TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len)>;

// A page of the job is done; Page counts from 1. Arrives on the thread that runs Execute.
using TPageCallBack = std::function<void(TPostScriptToPDF* Sender, std::int32_t Page)>;

class TPostScriptToPDF {
 public:
  TPostScriptToPDF();
  TPostScriptToPDF(const TPostScriptToPDF&) = delete;
  TPostScriptToPDF& operator=(const TPostScriptToPDF&) = delete;
  ~TPostScriptToPDF();

  // Runs one conversion; true unless a failure was detected (LastError says
  // which). Throws only what writing the prologue or the argument file throws
  // (temporary files are removed first).
  bool Execute();

  // Sets every job option from the current OptimizeFor (not through the setters).
  void ApplyPreset();
  // Appends the custom switch lines (used when OptimizeFor is ofCustom).
  void WriteSwitches(std::vector<std::string>& Lines) const;
  // Writes the Distiller parameters prologue into a new temporary file ("Opt...")
  // and returns its name.
  std::string WriteDistillerParams() const;
  // The prologue's lines, without line ends.
  std::vector<std::string> DistillerParamsLines() const;
  // Looks for Ghostscript's library; fills GhostScriptPath and GhostScriptDll.
  bool FindGhostscript();

  // Registry used by FindGhostscript; null means the system's registry.
  void SetRegistry(platform::IRegistry* Registry) { FRegistry = Registry; }

  // --- Events ---
  TStdInCallBack OnInputNeeded;
  TStdOutCallBack OnMessage;
  TStdOutCallBack OnError;
  // Set: the job reports each page it finishes (through a page-device hook that a
  // document setting its own EndPage procedure replaces: then no page is reported).
  TPageCallBack OnPageDone;

  // --- Files, Ghostscript place, run behaviour ---
  const std::string& PostScriptFileName() const { return FPostScriptFileName; }
  void SetPostScriptFileName(const std::string& Value);
  const std::string& PDFFileName() const { return FPDFFileName; }
  void SetPDFFileName(const std::string& Value) { FPDFFileName = Value; }
  bool AutoPDFName() const { return FAutoPDFName; }
  void SetAutoPDFName(bool Value);
  const std::string& GhostScriptPath() const { return FGhostScriptPath; }
  void SetGhostScriptPath(const std::string& Value);
  const std::string& GhostScriptDll() const { return FGhostScriptDll; }
  void SetGhostScriptDll(const std::string& Value) { FGhostScriptDll = Value; }
  const std::string& GhostScriptExe() const { return FGhostScriptExe; }
  void SetGhostScriptExe(const std::string& Value) { FGhostScriptExe = Value; }
  bool AutoFindGSPath() const { return FAutoFindGSPath; }
  void SetAutoFindGSPath(bool Value);
  bool DeletePSFile() const { return FDeletePSFile; }
  void SetDeletePSFile(bool Value) { FDeletePSFile = Value; }
  bool ExecuteViewer() const { return FExecuteViewer; }
  void SetExecuteViewer(bool Value) { FExecuteViewer = Value; }
  // True: a file of the name PDFFileName is replaced by the new PDF, in one rename
  // once the new PDF is complete. False (initial): such a file makes the run fail
  // and stays as it was.
  bool ReplaceExistingPDF() const { return FReplaceExistingPDF; }
  void SetReplaceExistingPDF(bool Value) { FReplaceExistingPDF = Value; }
  // Seconds the Ghostscript job may run; 0 (initial) is no limit. A job still
  // running then is stopped and the run fails; nothing of it is kept.
  std::int32_t TimeLimit() const { return FTimeLimit; }
  void SetTimeLimit(std::int32_t Seconds) { FTimeLimit = Seconds < 0 ? 0 : Seconds; }
  // True: the job runs in a child process that Stop can end at any moment (and
  // whose crash fails only the run). A time limit implies it.
  bool Stoppable() const { return FStoppable; }
  void SetStoppable(bool Value) { FStoppable = Value; }
  // From any thread: a stoppable job running now ends at once and its Execute
  // fails; nothing of it is kept. Cleared when the next Execute starts.
  void Stop() { FStopRequested = true; }
  // The last Execute ended because Stop was called.
  bool Stopped() const { return FStopped; }
  // Why the last Execute failed, naming the file and the reason; empty after a
  // success. Ghostscript's own text arrives through the events only.
  const std::string& LastError() const { return FLastError; }
  // Why the PDF of the last successful Execute was not opened although
  // ExecuteViewer asked for it (no viewer to start); empty otherwise.
  const std::string& ViewerProblem() const { return FViewerProblem; }

  // --- Job options: every setter except SetOptimizeFor puts OptimizeFor back to ofCustom ---
  TOptimizeFor OptimizeFor() const { return FOptimizeFor; }
  void SetOptimizeFor(TOptimizeFor Value);

  // General
  TCompatibility Compatibility() const { return FCompatibility; }
  void SetCompatibility(TCompatibility V) { SetOption(FCompatibility, V); }
  bool ASCII85Encode() const { return FASCII85Encode; }
  void SetASCII85Encode(bool V) { SetOption(FASCII85Encode, V); }
  std::int32_t Resolution() const { return FResolution; }
  void SetResolution(std::int32_t V) { SetOption(FResolution, V); }
  TAutoRotation AutoRotation() const { return FAutoRotation; }
  void SetAutoRotation(TAutoRotation V) { SetOption(FAutoRotation, V); }
  TRenderingIntent RenderingIntent() const { return FRenderingIntent; }
  void SetRenderingIntent(TRenderingIntent V) { SetOption(FRenderingIntent, V); }
  TOverPrintMode OverPrintMode() const { return FOverPrintMode; }
  void SetOverPrintMode(TOverPrintMode V) { SetOption(FOverPrintMode, V); }
  std::int32_t StartPage() const { return FStartPage; }
  void SetStartPage(std::int32_t V) { SetOption(FStartPage, V); }
  std::int32_t EndPage() const { return FEndPage; }
  void SetEndPage(std::int32_t V) { SetOption(FEndPage, V); }
  TBinding Binding() const { return FBinding; }
  void SetBinding(TBinding V) { SetOption(FBinding, V); }
  bool CompressPages() const { return FCompressPages; }
  void SetCompressPages(bool V) { SetOption(FCompressPages, V); }
  bool UseFlateCompression() const { return FUseFlateCompression; }
  void SetUseFlateCompression(bool V) { SetOption(FUseFlateCompression, V); }
  bool DetectBlends() const { return FDetectBlends; }
  void SetDetectBlends(bool V) { SetOption(FDetectBlends, V); }
  bool CreateThumbNails() const { return FCreateThumbNails; }
  void SetCreateThumbNails(bool V) { SetOption(FCreateThumbNails, V); }
  bool Optimize() const { return FOptimize; }
  void SetOptimize(bool V) { SetOption(FOptimize, V); }

  // Images
  bool ConvertToIndexed() const { return FConvertToIndexed; }
  void SetConvertToIndexed(bool V) { SetOption(FConvertToIndexed, V); }
  bool EncodeColor() const { return FEncodeColor; }
  void SetEncodeColor(bool V) { SetOption(FEncodeColor, V); }
  TImageFilter ImageFilterColor() const { return FImageFilterColor; }
  void SetImageFilterColor(TImageFilter V) { SetOption(FImageFilterColor, V); }
  TJPEGQuality JPEGQualityColor() const { return FJPEGQualityColor; }
  void SetJPEGQualityColor(TJPEGQuality V) { SetOption(FJPEGQualityColor, V); }
  TZIPQuality ZIPQualityColor() const { return FZIPQualityColor; }
  void SetZIPQualityColor(TZIPQuality V) { SetOption(FZIPQualityColor, V); }
  bool DownsampleColor() const { return FDownsampleColor; }
  void SetDownsampleColor(bool V) { SetOption(FDownsampleColor, V); }
  TDownsampleType DownsampleTypeColor() const { return FDownsampleTypeColor; }
  void SetDownsampleTypeColor(TDownsampleType V) { SetOption(FDownsampleTypeColor, V); }
  std::int32_t ImageResolutionColor() const { return FImageResolutionColor; }
  void SetImageResolutionColor(std::int32_t V) { SetOption(FImageResolutionColor, V); }
  float DownsampleTresholdColor() const { return FDownsampleTresholdColor; }
  void SetDownsampleTresholdColor(float V) { SetOption(FDownsampleTresholdColor, V); }

  bool EncodeGray() const { return FEncodeGray; }
  void SetEncodeGray(bool V) { SetOption(FEncodeGray, V); }
  TImageFilter ImageFilterGray() const { return FImageFilterGray; }
  void SetImageFilterGray(TImageFilter V) { SetOption(FImageFilterGray, V); }
  TJPEGQuality JPEGQualityGray() const { return FJPEGQualityGray; }
  void SetJPEGQualityGray(TJPEGQuality V) { SetOption(FJPEGQualityGray, V); }
  TZIPQuality ZIPQualityGray() const { return FZIPQualityGray; }
  void SetZIPQualityGray(TZIPQuality V) { SetOption(FZIPQualityGray, V); }
  bool DownsampleGray() const { return FDownsampleGray; }
  void SetDownsampleGray(bool V) { SetOption(FDownsampleGray, V); }
  TDownsampleType DownsampleTypeGray() const { return FDownsampleTypeGray; }
  void SetDownsampleTypeGray(TDownsampleType V) { SetOption(FDownsampleTypeGray, V); }
  std::int32_t ImageResolutionGray() const { return FImageResolutionGray; }
  void SetImageResolutionGray(std::int32_t V) { SetOption(FImageResolutionGray, V); }
  float DownsampleTresholdGray() const { return FDownsampleTresholdGray; }
  void SetDownsampleTresholdGray(float V) { SetOption(FDownsampleTresholdGray, V); }

  bool EncodeMono() const { return FEncodeMono; }
  void SetEncodeMono(bool V) { SetOption(FEncodeMono, V); }
  TImageFilterMono ImageFilterMono() const { return FImageFilterMono; }
  void SetImageFilterMono(TImageFilterMono V) { SetOption(FImageFilterMono, V); }
  bool DownsampleMono() const { return FDownsampleMono; }
  void SetDownsampleMono(bool V) { SetOption(FDownsampleMono, V); }
  TDownsampleType DownsampleTypeMono() const { return FDownsampleTypeMono; }
  void SetDownsampleTypeMono(TDownsampleType V) { SetOption(FDownsampleTypeMono, V); }
  std::int32_t ImageResolutionMono() const { return FImageResolutionMono; }
  void SetImageResolutionMono(std::int32_t V) { SetOption(FImageResolutionMono, V); }
  float DownsampleTresholdMono() const { return FDownsampleTresholdMono; }
  void SetDownsampleTresholdMono(float V) { SetOption(FDownsampleTresholdMono, V); }

  // Fonts
  bool EmbedAllFonts() const { return FEmbedAllFonts; }
  void SetEmbedAllFonts(bool V) { SetOption(FEmbedAllFonts, V); }
  bool SubsetFonts() const { return FSubsetFonts; }
  void SetSubsetFonts(bool V) { SetOption(FSubsetFonts, V); }
  std::int32_t MaxSubsetPct() const { return FMaxSubsetPct; }
  void SetMaxSubsetPct(std::int32_t V) { SetOption(FMaxSubsetPct, V); }
  TEmbedFail EmbedFail() const { return FEmbedFail; }
  void SetEmbedFail(TEmbedFail V) { SetOption(FEmbedFail, V); }
  // Font names separated by commas.
  const std::string& AlwaysEmbed() const { return FAlwaysEmbed; }
  void SetAlwaysEmbed(const std::string& V) { SetOption(FAlwaysEmbed, V); }
  const std::string& NeverEmbed() const { return FNeverEmbed; }
  void SetNeverEmbed(const std::string& V) { SetOption(FNeverEmbed, V); }

  // Colour
  TColorModel ColorModel() const { return FColorModel; }
  void SetColorModel(TColorModel V) { SetOption(FColorModel, V); }
  bool ConvertCMYKToRGB() const { return FConvertCMYKToRGB; }
  void SetConvertCMYKToRGB(bool V) { SetOption(FConvertCMYKToRGB, V); }
  TColorConversionStrategy ColorConversionStrategy() const { return FColorConversionStrategy; }
  void SetColorConversionStrategy(TColorConversionStrategy V) {
    SetOption(FColorConversionStrategy, V);
  }
  bool PreserveOverprintSettings() const { return FPreserveOverprintSettings; }
  void SetPreserveOverprintSettings(bool V) { SetOption(FPreserveOverprintSettings, V); }
  bool PreserveUCRandBGInfo() const { return FPreserveUCRandBGInfo; }
  void SetPreserveUCRandBGInfo(bool V) { SetOption(FPreserveUCRandBGInfo, V); }
  bool PreserveTransferFunc() const { return FPreserveTransferFunc; }
  void SetPreserveTransferFunc(bool V) { SetOption(FPreserveTransferFunc, V); }
  bool PreserveHalftoneInfo() const { return FPreserveHalftoneInfo; }
  void SetPreserveHalftoneInfo(bool V) { SetOption(FPreserveHalftoneInfo, V); }

  // Advanced
  bool LockDistillerParams() const { return FLockDistillerParams; }
  void SetLockDistillerParams(bool V) { SetOption(FLockDistillerParams, V); }
  bool PreserveCopyPage() const { return FPreserveCopyPage; }
  void SetPreserveCopyPage(bool V) { SetOption(FPreserveCopyPage, V); }
  bool CreateJobTicket() const { return FCreateJobTicket; }
  void SetCreateJobTicket(bool V) { SetOption(FCreateJobTicket, V); }
  bool ParseDSCComments() const { return FParseDSCComments; }
  void SetParseDSCComments(bool V) { SetOption(FParseDSCComments, V); }
  bool EmitDSCWarnings() const { return FEmitDSCWarnings; }
  void SetEmitDSCWarnings(bool V) { SetOption(FEmitDSCWarnings, V); }
  bool AutoPositionEPSFiles() const { return FAutoPositionEPSFiles; }
  void SetAutoPositionEPSFiles(bool V) { SetOption(FAutoPositionEPSFiles, V); }
  bool PreserveEPSInfo() const { return FPreserveEPSInfo; }
  void SetPreserveEPSInfo(bool V) { SetOption(FPreserveEPSInfo, V); }
  bool PreserveOPIComments() const { return FPreserveOPIComments; }
  void SetPreserveOPIComments(bool V) { SetOption(FPreserveOPIComments, V); }
  bool ParseDSCCommentsForDocInfo() const { return FParseDSCCommentsForDocInfo; }
  void SetParseDSCCommentsForDocInfo(bool V) { SetOption(FParseDSCCommentsForDocInfo, V); }

 private:
  template <class T, class V>
  void SetOption(T& Field, const V& Value) {
    Field = Value;
    FOptimizeFor = TOptimizeFor::ofCustom;
  }
  void UpdatePDFName();

  bool Fail(std::string Reason);
  bool RunJob(const std::string& Library, const std::string& ArgumentFile,
              const std::string& JobFolder);
  bool RunJobInWorker(const std::string& Library, const std::string& ArgumentFile,
                      const std::string& JobFolder);

  friend struct TPostScriptToPDFCallbacks;
  bool FCallbackFailed = false;  // an event handler threw during the current run
  bool FNoPage = false;          // the job ended without drawing a page
  std::int32_t FPagesDone = 0;
  bool FStoppable = false;
  std::atomic<bool> FStopRequested{false};
  bool FStopped = false;
  std::string FLastError;
  std::string FViewerProblem;

  platform::IRegistry* FRegistry = nullptr;

  std::string FPostScriptFileName;
  std::string FPDFFileName;
  bool FAutoPDFName = true;
  std::string FGhostScriptPath;
  std::string FGhostScriptDll = kGhostscriptLibrary;
  std::string FGhostScriptExe = "gs";
  bool FAutoFindGSPath = false;
  bool FDeletePSFile = false;
  bool FExecuteViewer = false;
  bool FReplaceExistingPDF = false;
  std::int32_t FTimeLimit = 0;

  TOptimizeFor FOptimizeFor = TOptimizeFor::ofAllRound;
  TCompatibility FCompatibility{};
  bool FASCII85Encode = false;
  std::int32_t FResolution = 0;
  TAutoRotation FAutoRotation{};
  TRenderingIntent FRenderingIntent{};
  TOverPrintMode FOverPrintMode = TOverPrintMode::opmFull;
  std::int32_t FStartPage = 0;
  std::int32_t FEndPage = 0;
  TBinding FBinding{};
  bool FCompressPages = false;
  bool FUseFlateCompression = false;
  bool FDetectBlends = false;
  bool FCreateThumbNails = false;
  bool FOptimize = false;
  bool FConvertToIndexed = false;
  bool FEncodeColor = false;
  TImageFilter FImageFilterColor{};
  TJPEGQuality FJPEGQualityColor{};
  TZIPQuality FZIPQualityColor = TZIPQuality::zip4Bit;
  bool FDownsampleColor = false;
  TDownsampleType FDownsampleTypeColor{};
  std::int32_t FImageResolutionColor = 0;
  float FDownsampleTresholdColor = 0;
  bool FEncodeGray = false;
  TImageFilter FImageFilterGray{};
  TJPEGQuality FJPEGQualityGray{};
  TZIPQuality FZIPQualityGray = TZIPQuality::zip4Bit;
  bool FDownsampleGray = false;
  TDownsampleType FDownsampleTypeGray{};
  std::int32_t FImageResolutionGray = 0;
  float FDownsampleTresholdGray = 0;
  bool FEncodeMono = false;
  TImageFilterMono FImageFilterMono{};
  bool FDownsampleMono = false;
  TDownsampleType FDownsampleTypeMono{};
  std::int32_t FImageResolutionMono = 0;
  float FDownsampleTresholdMono = 0;
  bool FEmbedAllFonts = false;
  bool FSubsetFonts = false;
  std::int32_t FMaxSubsetPct = 0;
  TEmbedFail FEmbedFail{};
  std::string FAlwaysEmbed;
  std::string FNeverEmbed;
  TColorModel FColorModel{};
  bool FConvertCMYKToRGB = false;
  TColorConversionStrategy FColorConversionStrategy{};
  bool FPreserveOverprintSettings = false;
  bool FPreserveUCRandBGInfo = false;
  bool FPreserveTransferFunc = false;
  bool FPreserveHalftoneInfo = false;
  bool FLockDistillerParams = false;
  bool FPreserveCopyPage = false;
  bool FCreateJobTicket = false;
  bool FParseDSCComments = false;
  bool FEmitDSCWarnings = false;
  bool FAutoPositionEPSFiles = false;
  bool FPreserveEPSInfo = false;
  bool FPreserveOPIComments = false;
  bool FParseDSCCommentsForDocInfo = false;
};

// Splits a font list by the comma-list rule (quoted names may hold blanks and commas).
std::vector<std::string> SplitCommaList(const std::string& Text);

}  // namespace pq
