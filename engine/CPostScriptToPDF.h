// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// TPostScriptToPDF: turns one PostScript file into one PDF through Ghostscript's
// pdfwrite device, run by libpqbridge, with Distiller-style job options.
// A plain object (no widget). Text is UTF-8 throughout.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/JobOptions.h"
#include "engine/PdfFinishing.h"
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

  // Sets every job option from the current OptimizeFor (which stays).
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
  // The files Ghostscript runs in order in place of the PostScript file, which
  // then only names the job in messages: an Office job's marks and its printed
  // PDF. They lie in a folder of the caller's own that only this user can
  // enter, so they are run where they are, not copied. Empty (initial): the
  // PostScript file is copied and run.
  const std::vector<std::string>& InputFiles() const { return FInputFiles; }
  void SetInputFiles(std::vector<std::string> Files) { FInputFiles = std::move(Files); }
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
  // Passwords asked for by the window, in memory only: they stand in for the
  // password files of the job options. Null: the files.
  void SetPasswords(const TPdfProtection* Value) {
    FPasswords = Value ? std::optional<TPdfProtection>(*Value) : std::nullopt;
  }
  // The owner password the last run made at random (permissions asked for
  // without one); empty when it made none. Said once by the caller.
  const std::string& MadeOwnerPassword() const { return FMadeOwnerPassword; }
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

  // --- Job options: read through the accessors below, changed as one record
  // (SetOptions), which puts OptimizeFor back to ofCustom ---
  TOptimizeFor OptimizeFor() const { return FOptimizeFor; }
  void SetOptimizeFor(TOptimizeFor Value);
  // Every job option at once; OptimizeFor becomes ofCustom.
  const TJobOptions& Options() const { return FOptions; }
  void SetOptions(const TJobOptions& Value);

  // General
  TCompatibility Compatibility() const { return FOptions.Compatibility; }
  bool ASCII85Encode() const { return FOptions.ASCII85Encode; }
  std::int32_t Resolution() const { return FOptions.Resolution; }
  TAutoRotation AutoRotation() const { return FOptions.AutoRotation; }
  TRenderingIntent RenderingIntent() const { return FOptions.RenderingIntent; }
  TOverPrintMode OverPrintMode() const { return FOptions.OverPrintMode; }
  std::int32_t StartPage() const { return FOptions.StartPage; }
  std::int32_t EndPage() const { return FOptions.EndPage; }
  TBinding Binding() const { return FOptions.Binding; }
  bool CompressPages() const { return FOptions.CompressPages; }
  bool UseFlateCompression() const { return FOptions.UseFlateCompression; }
  bool DetectBlends() const { return FOptions.DetectBlends; }
  bool CreateThumbNails() const { return FOptions.CreateThumbNails; }
  bool Optimize() const { return FOptions.Optimize; }

  // Images
  bool ConvertToIndexed() const { return FOptions.ConvertToIndexed; }
  bool EncodeColor() const { return FOptions.Color.Encode; }
  TImageFilter ImageFilterColor() const { return FOptions.Color.Filter; }
  TJPEGQuality JPEGQualityColor() const { return FOptions.Color.JPEGQuality; }
  TZIPQuality ZIPQualityColor() const { return FOptions.Color.ZIPQuality; }
  bool DownsampleColor() const { return FOptions.Color.Downsample; }
  TDownsampleType DownsampleTypeColor() const { return FOptions.Color.DownsampleType; }
  std::int32_t ImageResolutionColor() const { return FOptions.Color.Resolution; }
  float DownsampleTresholdColor() const { return FOptions.Color.DownsampleTreshold; }

  bool EncodeGray() const { return FOptions.Gray.Encode; }
  TImageFilter ImageFilterGray() const { return FOptions.Gray.Filter; }
  TJPEGQuality JPEGQualityGray() const { return FOptions.Gray.JPEGQuality; }
  TZIPQuality ZIPQualityGray() const { return FOptions.Gray.ZIPQuality; }
  bool DownsampleGray() const { return FOptions.Gray.Downsample; }
  TDownsampleType DownsampleTypeGray() const { return FOptions.Gray.DownsampleType; }
  std::int32_t ImageResolutionGray() const { return FOptions.Gray.Resolution; }
  float DownsampleTresholdGray() const { return FOptions.Gray.DownsampleTreshold; }

  bool EncodeMono() const { return FOptions.Mono.Encode; }
  TImageFilterMono ImageFilterMono() const { return FOptions.Mono.MonoFilter; }
  bool DownsampleMono() const { return FOptions.Mono.Downsample; }
  TDownsampleType DownsampleTypeMono() const { return FOptions.Mono.DownsampleType; }
  std::int32_t ImageResolutionMono() const { return FOptions.Mono.Resolution; }
  float DownsampleTresholdMono() const { return FOptions.Mono.DownsampleTreshold; }

  // Fonts
  bool EmbedAllFonts() const { return FOptions.EmbedAllFonts; }
  bool SubsetFonts() const { return FOptions.SubsetFonts; }
  std::int32_t MaxSubsetPct() const { return FOptions.MaxSubsetPct; }
  TEmbedFail EmbedFail() const { return FOptions.EmbedFail; }
  // Font names separated by commas.
  const std::string& AlwaysEmbed() const { return FOptions.AlwaysEmbed; }
  const std::string& NeverEmbed() const { return FOptions.NeverEmbed; }

  // Colour
  TColorModel ColorModel() const { return FOptions.ColorModel; }
  bool ConvertCMYKToRGB() const { return FOptions.ConvertCMYKToRGB; }
  TColorConversionStrategy ColorConversionStrategy() const {
    return FOptions.ColorConversionStrategy;
  }
  bool PreserveOverprintSettings() const { return FOptions.PreserveOverprintSettings; }
  bool PreserveUCRandBGInfo() const { return FOptions.PreserveUCRandBGInfo; }
  bool PreserveTransferFunc() const { return FOptions.PreserveTransferFunc; }
  bool PreserveHalftoneInfo() const { return FOptions.PreserveHalftoneInfo; }

  // Advanced
  bool LockDistillerParams() const { return FOptions.LockDistillerParams; }
  bool PreserveCopyPage() const { return FOptions.PreserveCopyPage; }
  bool CreateJobTicket() const { return FOptions.CreateJobTicket; }
  bool ParseDSCComments() const { return FOptions.ParseDSCComments; }
  bool EmitDSCWarnings() const { return FOptions.EmitDSCWarnings; }
  bool AutoPositionEPSFiles() const { return FOptions.AutoPositionEPSFiles; }
  bool PreserveEPSInfo() const { return FOptions.PreserveEPSInfo; }
  bool PreserveOPIComments() const { return FOptions.PreserveOPIComments; }
  bool ParseDSCCommentsForDocInfo() const { return FOptions.ParseDSCCommentsForDocInfo; }

 private:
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
  std::vector<std::string> FInputFiles;
  std::string FPDFFileName;
  bool FAutoPDFName = true;
  std::string FGhostScriptPath;
  std::string FGhostScriptDll = kGhostscriptLibrary;
  std::string FGhostScriptExe = "gs";
  bool FAutoFindGSPath = false;
  bool FDeletePSFile = false;
  bool FExecuteViewer = false;
  bool FReplaceExistingPDF = false;
  std::optional<TPdfProtection> FPasswords;
  std::string FMadeOwnerPassword;
  std::int32_t FTimeLimit = 0;

  TOptimizeFor FOptimizeFor = TOptimizeFor::ofAllRound;
  TJobOptions FOptions;
};

}  // namespace pq
