// SPDX-License-Identifier: AGPL-3.0-or-later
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
class TWarmGhostscript;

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
  // Appends the custom switch lines (used when OptimizeFor is ofCustom): SwitchLines.
  void WriteSwitches(std::vector<std::string>& Lines) const;
  // Writes the Distiller parameters prologue into a new temporary file ("Opt...")
  // and returns its name.
  std::string WriteDistillerParams() const;
  // The prologue's lines, without line ends: DistillerParamsLines of Options.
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
  // Every job option at once (OptimizeFor becomes ofCustom, as with each setter).
  const TJobOptions& Options() const { return FOptions; }
  void SetOptions(const TJobOptions& Value);

  // General
  TCompatibility Compatibility() const { return FOptions.Compatibility; }
  void SetCompatibility(TCompatibility V) { SetOption(FOptions.Compatibility, V); }
  bool ASCII85Encode() const { return FOptions.ASCII85Encode; }
  void SetASCII85Encode(bool V) { SetOption(FOptions.ASCII85Encode, V); }
  std::int32_t Resolution() const { return FOptions.Resolution; }
  void SetResolution(std::int32_t V) { SetOption(FOptions.Resolution, V); }
  TAutoRotation AutoRotation() const { return FOptions.AutoRotation; }
  void SetAutoRotation(TAutoRotation V) { SetOption(FOptions.AutoRotation, V); }
  TRenderingIntent RenderingIntent() const { return FOptions.RenderingIntent; }
  void SetRenderingIntent(TRenderingIntent V) { SetOption(FOptions.RenderingIntent, V); }
  TOverPrintMode OverPrintMode() const { return FOptions.OverPrintMode; }
  void SetOverPrintMode(TOverPrintMode V) { SetOption(FOptions.OverPrintMode, V); }
  std::int32_t StartPage() const { return FOptions.StartPage; }
  void SetStartPage(std::int32_t V) { SetOption(FOptions.StartPage, V); }
  std::int32_t EndPage() const { return FOptions.EndPage; }
  void SetEndPage(std::int32_t V) { SetOption(FOptions.EndPage, V); }
  TBinding Binding() const { return FOptions.Binding; }
  void SetBinding(TBinding V) { SetOption(FOptions.Binding, V); }
  bool CompressPages() const { return FOptions.CompressPages; }
  void SetCompressPages(bool V) { SetOption(FOptions.CompressPages, V); }
  bool UseFlateCompression() const { return FOptions.UseFlateCompression; }
  void SetUseFlateCompression(bool V) { SetOption(FOptions.UseFlateCompression, V); }
  bool DetectBlends() const { return FOptions.DetectBlends; }
  void SetDetectBlends(bool V) { SetOption(FOptions.DetectBlends, V); }
  bool CreateThumbNails() const { return FOptions.CreateThumbNails; }
  void SetCreateThumbNails(bool V) { SetOption(FOptions.CreateThumbNails, V); }
  bool Optimize() const { return FOptions.Optimize; }
  void SetOptimize(bool V) { SetOption(FOptions.Optimize, V); }

  // Images
  bool ConvertToIndexed() const { return FOptions.ConvertToIndexed; }
  void SetConvertToIndexed(bool V) { SetOption(FOptions.ConvertToIndexed, V); }
  bool EncodeColor() const { return FOptions.Color.Encode; }
  void SetEncodeColor(bool V) { SetOption(FOptions.Color.Encode, V); }
  TImageFilter ImageFilterColor() const { return FOptions.Color.Filter; }
  void SetImageFilterColor(TImageFilter V) { SetOption(FOptions.Color.Filter, V); }
  TJPEGQuality JPEGQualityColor() const { return FOptions.Color.JPEGQuality; }
  void SetJPEGQualityColor(TJPEGQuality V) { SetOption(FOptions.Color.JPEGQuality, V); }
  TZIPQuality ZIPQualityColor() const { return FOptions.Color.ZIPQuality; }
  void SetZIPQualityColor(TZIPQuality V) { SetOption(FOptions.Color.ZIPQuality, V); }
  bool DownsampleColor() const { return FOptions.Color.Downsample; }
  void SetDownsampleColor(bool V) { SetOption(FOptions.Color.Downsample, V); }
  TDownsampleType DownsampleTypeColor() const { return FOptions.Color.DownsampleType; }
  void SetDownsampleTypeColor(TDownsampleType V) { SetOption(FOptions.Color.DownsampleType, V); }
  std::int32_t ImageResolutionColor() const { return FOptions.Color.Resolution; }
  void SetImageResolutionColor(std::int32_t V) { SetOption(FOptions.Color.Resolution, V); }
  float DownsampleTresholdColor() const { return FOptions.Color.DownsampleTreshold; }
  void SetDownsampleTresholdColor(float V) { SetOption(FOptions.Color.DownsampleTreshold, V); }

  bool EncodeGray() const { return FOptions.Gray.Encode; }
  void SetEncodeGray(bool V) { SetOption(FOptions.Gray.Encode, V); }
  TImageFilter ImageFilterGray() const { return FOptions.Gray.Filter; }
  void SetImageFilterGray(TImageFilter V) { SetOption(FOptions.Gray.Filter, V); }
  TJPEGQuality JPEGQualityGray() const { return FOptions.Gray.JPEGQuality; }
  void SetJPEGQualityGray(TJPEGQuality V) { SetOption(FOptions.Gray.JPEGQuality, V); }
  TZIPQuality ZIPQualityGray() const { return FOptions.Gray.ZIPQuality; }
  void SetZIPQualityGray(TZIPQuality V) { SetOption(FOptions.Gray.ZIPQuality, V); }
  bool DownsampleGray() const { return FOptions.Gray.Downsample; }
  void SetDownsampleGray(bool V) { SetOption(FOptions.Gray.Downsample, V); }
  TDownsampleType DownsampleTypeGray() const { return FOptions.Gray.DownsampleType; }
  void SetDownsampleTypeGray(TDownsampleType V) { SetOption(FOptions.Gray.DownsampleType, V); }
  std::int32_t ImageResolutionGray() const { return FOptions.Gray.Resolution; }
  void SetImageResolutionGray(std::int32_t V) { SetOption(FOptions.Gray.Resolution, V); }
  float DownsampleTresholdGray() const { return FOptions.Gray.DownsampleTreshold; }
  void SetDownsampleTresholdGray(float V) { SetOption(FOptions.Gray.DownsampleTreshold, V); }

  bool EncodeMono() const { return FOptions.Mono.Encode; }
  void SetEncodeMono(bool V) { SetOption(FOptions.Mono.Encode, V); }
  TImageFilterMono ImageFilterMono() const { return FOptions.Mono.MonoFilter; }
  void SetImageFilterMono(TImageFilterMono V) { SetOption(FOptions.Mono.MonoFilter, V); }
  bool DownsampleMono() const { return FOptions.Mono.Downsample; }
  void SetDownsampleMono(bool V) { SetOption(FOptions.Mono.Downsample, V); }
  TDownsampleType DownsampleTypeMono() const { return FOptions.Mono.DownsampleType; }
  void SetDownsampleTypeMono(TDownsampleType V) { SetOption(FOptions.Mono.DownsampleType, V); }
  std::int32_t ImageResolutionMono() const { return FOptions.Mono.Resolution; }
  void SetImageResolutionMono(std::int32_t V) { SetOption(FOptions.Mono.Resolution, V); }
  float DownsampleTresholdMono() const { return FOptions.Mono.DownsampleTreshold; }
  void SetDownsampleTresholdMono(float V) { SetOption(FOptions.Mono.DownsampleTreshold, V); }

  // Fonts
  bool EmbedAllFonts() const { return FOptions.EmbedAllFonts; }
  void SetEmbedAllFonts(bool V) { SetOption(FOptions.EmbedAllFonts, V); }
  bool SubsetFonts() const { return FOptions.SubsetFonts; }
  void SetSubsetFonts(bool V) { SetOption(FOptions.SubsetFonts, V); }
  std::int32_t MaxSubsetPct() const { return FOptions.MaxSubsetPct; }
  void SetMaxSubsetPct(std::int32_t V) { SetOption(FOptions.MaxSubsetPct, V); }
  TEmbedFail EmbedFail() const { return FOptions.EmbedFail; }
  void SetEmbedFail(TEmbedFail V) { SetOption(FOptions.EmbedFail, V); }
  // Font names separated by commas.
  const std::string& AlwaysEmbed() const { return FOptions.AlwaysEmbed; }
  void SetAlwaysEmbed(const std::string& V) { SetOption(FOptions.AlwaysEmbed, V); }
  const std::string& NeverEmbed() const { return FOptions.NeverEmbed; }
  void SetNeverEmbed(const std::string& V) { SetOption(FOptions.NeverEmbed, V); }

  // Colour
  TColorModel ColorModel() const { return FOptions.ColorModel; }
  void SetColorModel(TColorModel V) { SetOption(FOptions.ColorModel, V); }
  bool ConvertCMYKToRGB() const { return FOptions.ConvertCMYKToRGB; }
  void SetConvertCMYKToRGB(bool V) { SetOption(FOptions.ConvertCMYKToRGB, V); }
  TColorConversionStrategy ColorConversionStrategy() const {
    return FOptions.ColorConversionStrategy;
  }
  void SetColorConversionStrategy(TColorConversionStrategy V) {
    SetOption(FOptions.ColorConversionStrategy, V);
  }
  bool PreserveOverprintSettings() const { return FOptions.PreserveOverprintSettings; }
  void SetPreserveOverprintSettings(bool V) { SetOption(FOptions.PreserveOverprintSettings, V); }
  bool PreserveUCRandBGInfo() const { return FOptions.PreserveUCRandBGInfo; }
  void SetPreserveUCRandBGInfo(bool V) { SetOption(FOptions.PreserveUCRandBGInfo, V); }
  bool PreserveTransferFunc() const { return FOptions.PreserveTransferFunc; }
  void SetPreserveTransferFunc(bool V) { SetOption(FOptions.PreserveTransferFunc, V); }
  bool PreserveHalftoneInfo() const { return FOptions.PreserveHalftoneInfo; }
  void SetPreserveHalftoneInfo(bool V) { SetOption(FOptions.PreserveHalftoneInfo, V); }

  // Advanced
  bool LockDistillerParams() const { return FOptions.LockDistillerParams; }
  void SetLockDistillerParams(bool V) { SetOption(FOptions.LockDistillerParams, V); }
  bool PreserveCopyPage() const { return FOptions.PreserveCopyPage; }
  void SetPreserveCopyPage(bool V) { SetOption(FOptions.PreserveCopyPage, V); }
  bool CreateJobTicket() const { return FOptions.CreateJobTicket; }
  void SetCreateJobTicket(bool V) { SetOption(FOptions.CreateJobTicket, V); }
  bool ParseDSCComments() const { return FOptions.ParseDSCComments; }
  void SetParseDSCComments(bool V) { SetOption(FOptions.ParseDSCComments, V); }
  bool EmitDSCWarnings() const { return FOptions.EmitDSCWarnings; }
  void SetEmitDSCWarnings(bool V) { SetOption(FOptions.EmitDSCWarnings, V); }
  bool AutoPositionEPSFiles() const { return FOptions.AutoPositionEPSFiles; }
  void SetAutoPositionEPSFiles(bool V) { SetOption(FOptions.AutoPositionEPSFiles, V); }
  bool PreserveEPSInfo() const { return FOptions.PreserveEPSInfo; }
  void SetPreserveEPSInfo(bool V) { SetOption(FOptions.PreserveEPSInfo, V); }
  bool PreserveOPIComments() const { return FOptions.PreserveOPIComments; }
  void SetPreserveOPIComments(bool V) { SetOption(FOptions.PreserveOPIComments, V); }
  bool ParseDSCCommentsForDocInfo() const { return FOptions.ParseDSCCommentsForDocInfo; }
  void SetParseDSCCommentsForDocInfo(bool V) { SetOption(FOptions.ParseDSCCommentsForDocInfo, V); }

 private:
  template <class T, class V>
  void SetOption(T& Field, const V& Value) {
    Field = Value;
    FOptimizeFor = TOptimizeFor::ofCustom;
  }
  void UpdatePDFName();

  bool Fail(std::string Reason);
  // The job runs in a process of its own (see Stoppable).
  bool JobInWorker() const;
  // Output: the descriptor of the unfinished PDF, which Ghostscript writes.
  bool RunJob(const std::string& Library, const std::string& ArgumentFile,
              const std::string& JobFolder, int Output, bool InWorker);
  bool RunJobInWorker(const std::string& Library, const std::string& ArgumentFile,
                      const std::string& JobFolder, int Output);
  // The job in the warm Ghostscript: Switches are the job's own, Files run in
  // order inside the job's encapsulation.
  bool RunJobWarm(TWarmGhostscript& Warm, const std::string& Library,
                  const std::vector<std::string>& Switches, const std::vector<std::string>& Files,
                  int Output);
  // Why the finished PDF in Output must not take the target's place; empty when
  // it may.
  std::string OutputProblem(int Output) const;

  friend struct TPostScriptToPDFCallbacks;
  bool FCallbackFailed = false;  // an event handler threw during the current run
  bool FNoPage = false;          // the job ended without drawing a page
  bool FCloseFailed = false;     // Ghostscript could not finish writing its output
  int FCloseProblem = 0;         // why, as the file system said then (an errno value)
  int FOutputFd = -1;            // the unfinished PDF while the job runs
  std::string FErrorTail;        // the end of Ghostscript's error text so far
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
  TJobOptions FOptions;
};

}  // namespace pq
