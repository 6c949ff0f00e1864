#include "workflow/Conversion.h"

#include <cstdio>
#include <filesystem>

#include "engine/CPostScriptToPDF.h"
#include "install/WinInfo.h"
#include "platform/ProcessStart.h"
#include "platform/Shell.h"
#include "workflow/ConverterSettings.h"

namespace pq {

bool RunConversion(const TSettings& Settings, TDocumentMode Mode, const std::string& FileName,
                   const std::string& PDFFile, bool Interactive, TPostScriptToPDF& Converter,
                   IRunFeedback& Feedback, const TConversionServices& Services) {
  bool Replace = true;
  if (Interactive) {
    Feedback.ShowStatus("Checking for existing files...");
    Feedback.ProcessMessages();
    std::error_code Error;
    if (std::filesystem::exists(PDFFile, Error))
      Replace = Feedback.AskYesNo("The PDF-file:\n\r" + PDFFile + "\n\ralready exists.\n\r" +
                                  "Do you want to overwrite it?");
  }
  if (!Replace) return false;
  // The old PDF is only set aside here; it is put back unless a new one appears.
  TPdfReplacement Replacement(PDFFile);
  Feedback.ClearMessages();

  // In the PostScript mode the file itself is converted.
  std::string PostScriptFile = FileName;
  if (Mode != TDocumentMode::dmPostScript) {
    std::optional<std::string> Printed;
    if (Services.PrintOfficeDocument) Printed = Services.PrintOfficeDocument();
    if (!Printed) return Replacement.Commit(false);
    PostScriptFile = *Printed;
  }

  const int Code = Services.SystemFacts ? GetWindowsVersionCode(*Services.SystemFacts)
                                        : GetWindowsVersionCode();
  switch (RouteForVersionCode(Code)) {
    case TConversionRoute::crBatchScript: {
      Feedback.ShowProgress("Creating PDF...", 20);
      platform::IProcessStarter& Starter = Services.ProcessStarter
                                               ? *Services.ProcessStarter
                                               : platform::SystemProcessStarter();
      const TBatchResult Result = RunBatchScript(
          PostScriptFile, PDFFile, Starter, [&] { Feedback.ProcessMessages(); },
          Services.BatchWaits);
      const bool Produced = Replacement.Commit(Result == TBatchResult::brFinished);
      if (Result != TBatchResult::brFinished)
        Feedback.ShowError(BatchFailureMessage(Result, PDFFile, Services.BatchWaits));
      if (Produced) {
        if (Settings.DeletePS && Mode != TDocumentMode::dmPostScript)
          std::remove(PostScriptFile.c_str());
        if (Settings.Execute) platform::ShellOpen(PDFFile);
      }
      return Produced;
    }
    case TConversionRoute::crNone:
      Replacement.Commit(false);
      return false;
    case TConversionRoute::crConverter: {
      Converter.SetPostScriptFileName(PostScriptFile);
      CopySettingsToConverter(Settings, Mode, PDFFile, Converter);
      Feedback.ShowProgress("Creating PDF...", 20);
      const bool Ok = Converter.Execute();
      return Replacement.Commit(Ok);
    }
  }
  return false;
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
