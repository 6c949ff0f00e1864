// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A run of the program with files named, without any window: the start and end
// of TStartFlow on the settings value, every message on standard error, and the
// conversions of the command line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "core/DocumentMode.h"
#include "settings/Settings.h"
#include "workflow/CommandLine.h"
#include "workflow/Conversion.h"
#include "workflow/OfficeConversion.h"
#include "workflow/OfficeJob.h"
#include "workflow/PrintJob.h"
#include "workflow/RunReport.h"
#include "workflow/StartFlow.h"

namespace pq {

namespace platform {
class IPrintSpooler;
class IRegistry;
}  // namespace platform

// The services of an unattended run: the system's own, chosen once when the
// value is made; tests put stand-ins here. The pointers are never null.
struct TUnattendedServices {
  TUnattendedServices();
  TDataFolderLookup DataFolder;
  // The first-run installation; empty: the installation for this user, without a window.
  std::function<void()> InstallComponents;
  platform::IPrintSpooler* PrintSpooler;
  platform::IRegistry* Registry;
  // SystemFacts and ProcessStarter set to the system's.
  TConversionServices Conversion;
  bool HasDisplay = false;
  int TimeLimit = 0;      // seconds a conversion may take; 0 none
  bool Verbose = false;   // Ghostscript's whole messages for a failed file
  bool Quiet = false;     // no progress line and no summary
  bool Terminal = false;  // standard error is a terminal: the progress line is shown
  // Password files of encrypted PDFs, in place of the settings' own when set.
  std::string UserPasswordFile, OwnerPasswordFile;
  // The office suite for Word, Excel and PowerPoint documents; empty: none, so
  // those documents cannot be converted.
  TSuiteFactory Office;
};

// What became of one named file: its PDF, or why none was made.
struct TNamedFileResult {
  std::string Document;
  std::string Pdf;
  bool Produced = false;
  std::string Why;  // one line, without the program's prefix
};

class TUnattendedRun final : private IStartHost {
 public:
  // Messages, and the texts of boxes nobody can answer, go to Errors.
  TUnattendedRun(TUnattendedServices Services, std::ostream& Errors);
  ~TUnattendedRun() override;
  TUnattendedRun(const TUnattendedRun&) = delete;
  TUnattendedRun& operator=(const TUnattendedRun&) = delete;

  // The exit status; none when nothing named exists and a window can be shown,
  // so the window should take over (nothing has been changed then).
  std::optional<int> Run(const std::vector<std::string>& Args);

  // A print job: Document (PostScript, PDF or text) made into Pdf with the
  // user's default settings file (or the preset the job chose), Title the PDF's
  // title unless the document gives one. No first start, nothing saved, every
  // message on Errors, the last line saying why when no PDF was made. The exit
  // status.
  int RunPrintJob(const std::string& Document, const std::string& Title, const std::string& Pdf,
                  const TPrintJobOptions& Options = {});

  const TSettings& Settings() const { return FSettings; }
  // The named files converted or tried by Run, in order.
  const std::vector<TNamedFileResult>& Results() const { return FResults; }
  // Run was the first start after setup, which converts nothing.
  bool FirstRun() const { return FFlow.FirstRun(); }

 private:
  class TFeedback;

  bool CheckGhostscript();
  // A line on standard error as it is.
  void Print(const std::string& Text);
  // A message of the run, prefixed; while a file converts it is kept, to be
  // said after it (made) or as its reason (failed).
  void Say(const std::string& Text);
  // What the signal handler says when the run is stopped now.
  void UpdateSignalNote();

  // IStartHost: messages and questions on standard error, the settings value.
  void Report(const std::string& Text, bool Error) override;
  TStartAnswer Ask(const std::string& Question) override;
  void InstallComponents() override;
  TSettings CurrentSettings() const override { return FSettings; }
  void ShowSettings(const TSettings& Settings) override { FSettings = Settings; }
  void LoadSettings(const std::string& FileName) override;
  void SaveSettings(const std::string& FileName) override;
  void UseDefaults() override;
  bool SetMode(TDocumentMode Mode) override;
  void SetCommandLineMode(std::uint8_t Mode) override { FCommandLineMode = Mode; }
  TFileOutcome ConvertFile(const std::string& FileName) override;
  void QuitOfficeApplication() override;

  // Keys only this run reads ([Unattended] WholeWorkbook: every sheet of a
  // workbook instead of the active one); the window has no control for them.
  void ReadUnattendedKeys(const std::string& FileName);
  // Connects the mode's program; false (and the reason kept) when it cannot be reached.
  bool AttachOffice(TDocumentMode Mode);
  // Chooses the mode for the file and attaches its program; false when the
  // program cannot be attached.
  bool AttachFor(const std::string& FileName);
  TFileOutcome ConvertPostScript(const std::string& FileName, const std::string& PDFFile);
  TFileOutcome ConvertNamedFile(const std::string& FileName);
  TFileOutcome ConvertOfficeFile(const std::string& FileName, TDocumentMode Kind);

  TUnattendedServices FServices;
  std::ostream& FErrors;
  TStartFlow FFlow;
  TSettings FSettings;
  TPostScriptToPDF FConverter;
  TDocumentMode FMode = TDocumentMode::dmPostScript;
  std::uint8_t FCommandLineMode = 0;
  bool FWholeWorkbook = false;
  std::vector<std::string> FMessages;  // Ghostscript's messages of the current run
  std::vector<std::string> FChunks;    // the same as the callbacks gave them
  std::vector<std::string> FSaid;      // the run's messages while a file converts
  bool FKeepSaid = false;
  TProgressLine FProgress;
  std::string FFolder;  // the current folder, for the names the summary shows
  int FFiles = 0;       // files the command line names
  int FDone = 0;
  std::vector<std::string> FFailed;
  std::int32_t FAnnounced = 0;  // pages the current file announces
  std::unique_ptr<IOfficeSuite> FOffice;
  std::string FOfficeFailure;  // why the suite could not be attached
  std::vector<TNamedFileResult> FResults;
};

}  // namespace pq
