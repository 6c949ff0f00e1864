// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/Conversion.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/CPostScriptToPDF.h"
#include "install/WinInfo.h"
#include "platform/ProcessStart.h"
#include "platform/Shell.h"
#include "platform/SignalCleanup.h"
#include "platform/TempFiles.h"
#include "workflow/ConverterSettings.h"

namespace pq {

namespace {

constexpr char kPartPrefix[] = ".pqpart";  // the converter's prefix: one clean-up for both

// A free name beside the target for the batch script to write: the old PDF keeps
// its name until the finished file takes its place in one rename. The name is
// left uncreated, since its appearing tells that the script has started writing.
std::string BatchPartName(const std::string& PDFFile) {
  std::filesystem::path Folder = std::filesystem::path(PDFFile).parent_path();
  if (Folder.empty()) Folder = std::filesystem::path(".");
  platform::RemoveOrphans(Folder.string(), kPartPrefix);
  const std::string Partial = platform::NewOwnedFile(Folder.string(), kPartPrefix);
  std::remove(Partial.c_str());
  return Partial;
}

bool RunBatchRoute(const TSettings& Settings, const std::string& PostScriptFile,
                   const std::string& PDFFile, IRunFeedback& Feedback,
                   const TConversionServices& Services) {
  Feedback.ShowProgress("Creating PDF...", 20);
  platform::IProcessStarter& Starter = *Services.ProcessStarter;
  std::string Partial;
  try {
    Partial = BatchPartName(PDFFile);
  } catch (const std::system_error& E) {
    Feedback.ShowError("Could not write the PDF-file " + PDFFile + ": " + E.code().message());
    return false;
  }
  platform::TSignalCleanupPath Cleanup(Partial);
  struct TRemovePart {
    const std::string& Name;
    ~TRemovePart() { std::remove(Name.c_str()); }
  } RemovePart{Partial};

  const TBatchResult Result = RunBatchScript(
      PostScriptFile, Partial, Starter, [&] { Feedback.ProcessMessages(); }, Services.BatchWaits);
  if (Result != TBatchResult::brFinished) {
    Feedback.ShowError(BatchFailureMessage(Result, PDFFile, Services.BatchWaits));
    return false;
  }
  std::error_code Error;
  if (!std::filesystem::is_regular_file(Partial, Error) ||
      std::filesystem::file_size(Partial, Error) == 0) {
    Feedback.ShowError("Ghostscript's batch script wrote no PDF for " + PostScriptFile);
    return false;
  }
  if (const int Err = platform::CommitFile(Partial, PDFFile, true); Err != 0) {
    Feedback.ShowError("Could not write the PDF-file " + PDFFile + ": " +
                       std::generic_category().message(Err));
    return false;
  }
  if (Settings.Execute)
    if (const std::string Problem = platform::ShellOpen(PDFFile); !Problem.empty())
      Feedback.ShowError(Problem);
  return true;
}

}  // namespace

std::string TargetProblem(const std::string& PDFFile) {
  if (PDFFile.find_first_not_of(" \t") == std::string::npos)
    return "No name was given for the PDF-file";
  const std::filesystem::path Target(PDFFile);
  std::filesystem::path Folder = Target.parent_path();
  if (Folder.empty()) Folder = ".";
  std::error_code Error;
  const char* Why = nullptr;
  if (std::filesystem::is_directory(Target, Error))
    Why = "Is a directory";
  else if (!std::filesystem::exists(Folder, Error))
    Why = "No such file or directory";
  else if (!std::filesystem::is_directory(Folder, Error))
    Why = "Not a directory";
  if (Why == nullptr) return {};
  return "Could not write the PDF-file " + PDFFile + ": " + Why;
}

bool ReadyToConvert(const std::string& PDFFile, bool Interactive, IRunFeedback& Feedback) {
  // A target that cannot be written is said before any work starts.
  if (const std::string Problem = TargetProblem(PDFFile); !Problem.empty()) {
    Feedback.ShowError(Problem);
    return false;
  }
  if (Interactive) {
    Feedback.ShowStatus("Checking for existing files...");
    Feedback.ProcessMessages();
    std::error_code Error;
    if (std::filesystem::exists(PDFFile, Error) &&
        !Feedback.AskYesNo("The PDF-file:\n\r" + PDFFile + "\n\ralready exists.\n\r" +
                           "Do you want to overwrite it?"))
      return false;
  }
  Feedback.ClearMessages();
  return true;
}

bool ConvertInput(const TSettings& Settings, TDocumentMode Mode, const TConversionInput& Input,
                  const std::string& PDFFile, TPostScriptToPDF& Converter, IRunFeedback& Feedback,
                  const TConversionServices& Services) {
  const int Code = GetWindowsVersionCode(*Services.SystemFacts);
  switch (RouteForVersionCode(Code)) {
    case TConversionRoute::crBatchScript:
      return RunBatchRoute(Settings, Input.PostScriptFile, PDFFile, Feedback, Services);
    case TConversionRoute::crNone:
      return false;
    case TConversionRoute::crConverter:
      break;
  }
  Converter.SetPostScriptFileName(Input.PostScriptFile);
  Converter.SetInputFiles(Input.Inputs);
  CopySettingsToConverter(Settings, Mode, PDFFile, Converter);
  // The job's folder goes with the job; a PostScript file kept is copied out.
  if (Mode != TDocumentMode::dmPostScript) Converter.SetDeletePSFile(false);
  // The question is answered (or nobody could be asked): the old PDF stays
  // under its name until the finished one replaces it in one step.
  Converter.SetReplaceExistingPDF(true);
  Feedback.ShowProgress("Creating PDF...", 20);
  struct TForgetInputs {
    TPostScriptToPDF& C;
    ~TForgetInputs() { C.SetInputFiles({}); }
  } Forget{Converter};
  const bool Ok =
      Services.ExecuteConverter ? Services.ExecuteConverter(Converter) : Converter.Execute();
  // A run the user stopped needs no error box.
  if (!Ok && Converter.Stopped())
    Feedback.ShowStatus(Converter.LastError());
  else if (!Ok && !Converter.LastError().empty())
    Feedback.ShowError(Converter.LastError());
  // The PDF is made; only the viewer asked for could not be started.
  if (Ok && !Converter.ViewerProblem().empty()) Feedback.ShowError(Converter.ViewerProblem());
  return Ok;
}

bool RunConversion(const TSettings& Settings, TDocumentMode Mode, const std::string& FileName,
                   const std::string& PDFFile, bool Interactive, TPostScriptToPDF& Converter,
                   IRunFeedback& Feedback, const TConversionServices& Services) {
  if (!ReadyToConvert(PDFFile, Interactive, Feedback)) return false;

  // An Office document goes through its own job (OfficeJob.h).
  return ConvertInput(Settings, Mode, {FileName, {}}, PDFFile, Converter, Feedback, Services);
}

std::string MessageEntry(const std::string& Buffer) {
  std::string Entry = NormalizeLineBreaks(Buffer);
  if (Entry.size() >= 2 && Entry.compare(Entry.size() - 2, 2, "\r\n") == 0)
    Entry.resize(Entry.size() - 2);
  std::string Out;
  for (std::size_t I = 0; I < Entry.size(); ++I) {
    if (Entry[I] == '\r' && I + 1 < Entry.size() && Entry[I + 1] == '\n') continue;
    Out += Entry[I];
  }
  return Out;
}

}  // namespace pq
