// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/UnattendedRun.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <sstream>

#include "Product.h"
#include "engine/DscPages.h"
#include "engine/GhostscriptLocation.h"
#include "install/Components.h"
#include "install/Folders.h"
#include "install/OfficeComponents.h"
#include "install/WinInfo.h"
#include "office/PaperCheck.h"
#include "platform/PrintSpooler.h"
#include "platform/ProcessStart.h"
#include "platform/SystemInfo.h"
#include "platform/SignalCleanup.h"
#include "platform/Registry.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "workflow/ConverterSettings.h"
#include "workflow/PrintJob.h"

namespace pq {

namespace {
// Closing a document after its conversion may take this long, whatever the
// time limit of the conversion.
constexpr int kCloseSeconds = 60;

// Why no PDF was made from File, in one line: what the run's failure line says
// after the file's name.
std::string ReasonFor(const std::string& File, const TFileOutcome& Outcome) {
  const std::string Line =
      FailureLine(File, Outcome.Errors, GhostscriptReason(GhostscriptText(Outcome.Messages)));
  const std::string Head = "pelquin: no PDF was made from " + File + ": ";
  return Line.rfind(Head, 0) == 0 ? Line.substr(Head.size()) : "Ghostscript made no PDF";
}
}  // namespace

TUnattendedServices::TUnattendedServices()
    : DataFolder(SystemDataFolder()),
      PrintSpooler(&platform::SystemPrintSpooler()),
      Registry(&platform::SystemRegistry()) {}

// Nobody can answer: every text goes to standard error, every question takes its
// default answer.
class TUnattendedRun::TFeedback final : public IRunFeedback {
 public:
  explicit TFeedback(TUnattendedRun& Run) : R(Run) {}
  void ShowError(const std::string& Text) override { R.Say(Text); }
  bool AskYesNo(const std::string& Text) override {
    R.Say(Text);
    return true;
  }
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void ClearMessages() override {
    R.FMessages.clear();
    R.FChunks.clear();
  }

 private:
  TUnattendedRun& R;
};

TUnattendedRun::TUnattendedRun(TUnattendedServices Services, std::ostream& Errors)
    : FServices(std::move(Services)),
      FErrors(Errors),
      FFlow(*this, FServices.DataFolder, Errors),
      FProgress(Errors, FServices.Terminal && !FServices.Quiet) {
  PrepareConverter(FConverter, FServices.Registry);
  FConverter.SetTimeLimit(FServices.TimeLimit);
  auto Collect = [this](TPostScriptToPDF*, const std::string& Buffer, std::int32_t) {
    FMessages.push_back(MessageEntry(Buffer));
    FChunks.push_back(Buffer);
  };
  FConverter.OnMessage = Collect;
  FConverter.OnError = Collect;
  FConverter.OnPageDone = [this](TPostScriptToPDF*, std::int32_t Page) {
    FProgress.SetPages(Page, FAnnounced);
  };
  std::error_code Error;
  FFolder = std::filesystem::current_path(Error).string();
}

// A signal from here on finds no automation object to abandon.
TUnattendedRun::~TUnattendedRun() {
  // A run asked to end goes no further: the signal's hook ends the process.
  platform::AwaitSignalEnd();
  platform::SetSignalHook({});
  platform::SetSignalNote({});
}

void TUnattendedRun::Print(const std::string& Text) {
  FProgress.Clear();
  FErrors << Text;
  if (Text.empty() || Text.back() != '\n') FErrors << '\n';
  FErrors.flush();
}

void TUnattendedRun::Say(const std::string& Text) {
  const std::string Line = Text.rfind("pelquin: ", 0) == 0 ? Text : "pelquin: " + Text;
  if (FKeepSaid)
    FSaid.push_back(Line);
  else
    Print(Line);
}

void TUnattendedRun::Report(const std::string& Text, bool) { Say(Text); }

void TUnattendedRun::UpdateSignalNote() {
  std::string Note = FProgress.Enabled() ? "\r\033[K" : "";
  if (FFiles > 1 && !FServices.Quiet)
    Note +=
        SummaryLine(FDone - static_cast<int>(FFailed.size()), FFailed, true, FFiles - FDone) + "\n";
  platform::SetSignalNote(Note);
}

namespace {

// Counts the files a command line converts, without converting any.
class TFileCounter final : public ICommandLineHost {
 public:
  int Files = 0;
  void SetPostScriptMode() override {}
  bool SetWordMode() override { return true; }
  bool SetExcelMode() override { return true; }
  bool SetPowerPointMode() override { return true; }
  void SetCommandLineMode(std::uint8_t) override {}
  void LoadSettingsFile(const std::string&) override {}
  void ConvertFile(const std::string&) override { ++Files; }
  void ApplySwitch(TCommandLineSwitch) override {}
  void QuitOfficeApplication() override {}
  void ArgumentsUnused(const std::vector<std::string>&) override {}
};

}  // namespace

// Nobody can answer: the question is said and takes its default answer.
TStartAnswer TUnattendedRun::Ask(const std::string& Question) {
  Report(Question, false);
  return TStartAnswer::saYes;
}

bool TUnattendedRun::CheckGhostscript() {
  return CheckGhostscriptFolder(FSettings.GhostDir, *FServices.Registry);
}

void TUnattendedRun::InstallComponents() {
  if (FServices.InstallComponents) return FServices.InstallComponents();
  TNoInstallProgress Progress;
  InstallForThisUser(
      *FServices.PrintSpooler, *FServices.Registry,
      GetWindowsVersionCode(*FServices.Conversion.SystemFacts), Progress,
      [this](const std::string& Line) { Report(Line, true); },
      OfficeInstallSteps(FServices.Office, *FServices.Registry));
}

void TUnattendedRun::LoadSettings(const std::string& FileName) {
  for (const std::string& Message : pq::LoadSettings(FileName, FSettings, false))
    Report(FileName + ": " + Message, true);
  ReadUnattendedKeys(FileName);
}

void TUnattendedRun::SaveSettings(const std::string& FileName) {
  FSettings.GhostDir = FSettings.ConverterPath;
  CheckGhostscript();
  pq::SaveSettings(FileName, FSettings);
}

void TUnattendedRun::UseDefaults() {
  FSettings.Configuration = 1;
  ApplyDefaults(FSettings);
}

std::optional<int> TUnattendedRun::Run(const std::vector<std::string>& Args) {
  FSettings.PrinterNames = FServices.PrintSpooler->PrinterNames();
  FSettings.PSPrinter = -1;
  FFlow.Start();
  const bool GhostscriptFound = CheckGhostscript();
  FSettings.ConverterPath = FSettings.GhostDir;
  FMode = TDocumentMode::dmPostScript;

  TFileCounter Counter;
  RunCommandLine(Args, Counter);
  FFiles = Counter.Files;
  FDone = 0;
  FFailed.clear();
  if (!FFlow.FirstRun()) UpdateSignalNote();
  const std::optional<int> Status = FFlow.Decide(Args, FServices.HasDisplay);
  FProgress.Clear();
  platform::SetSignalNote({});
  if (!Status) {
    // The window that takes over shows them in its status line; the terminal
    // learns of a mistyped name here, before the window starts.
    if (!FFlow.UnusedArguments().empty()) Print(UnusedArgumentsMessage(FFlow.UnusedArguments()));
    return std::nullopt;
  }
  if (FFiles > 1 && FDone > 0 && !FServices.Quiet)
    Print(SummaryLine(FDone - static_cast<int>(FFailed.size()), FFailed));
  FFlow.ReportGhostscript(GhostscriptFound);
  // The settings written at exit do not change what the conversions achieved.
  try {
    FFlow.Finish();
  } catch (const std::exception& E) {
    Report(E.what(), true);
  }
  return Status;
}

bool TUnattendedRun::SetMode(TDocumentMode Mode) {
  if (Mode != TDocumentMode::dmPostScript) return AttachOffice(Mode);
  FMode = TDocumentMode::dmPostScript;
  return true;
}

// A suite that is missing or does not answer leaves the PostScript mode, without
// a message; the reason is kept for the document that needed it.
bool TUnattendedRun::AttachOffice(TDocumentMode Mode) {
  FMode = TDocumentMode::dmPostScript;
  if (!FServices.Office) {
    FOfficeFailure = "no office suite is available";
    return false;
  }
  try {
    if (!FOffice) FOffice = FServices.Office();
    FOffice->Connect(Mode);
  } catch (const std::exception& E) {
    FOfficeFailure = E.what();
    return false;
  }
  FMode = Mode;
  // The Office modes start with the first "Print what" item and two slides per page;
  // a settings file may ask for every sheet of a workbook.
  FSettings.PrintWhat = Mode == TDocumentMode::dmExcel && FWholeWorkbook ? 1 : 0;
  if (Mode == TDocumentMode::dmPowerPoint) FSettings.SlidesPerPage = 0;
  return true;
}

bool TUnattendedRun::AttachFor(const std::string& FileName) {
  if (FOffice && FMode != TDocumentMode::dmPostScript) FOffice->Disconnect(FMode, false);
  FMode = TDocumentMode::dmPostScript;
  const TDocumentMode Kind = ModeForNamedFile(FCommandLineMode, FileName);
  return Kind == TDocumentMode::dmPostScript || AttachOffice(Kind);
}

// Closes only what this run opened (the suite ends only when nothing else is
// open in it). A document chosen by its extension quits its own program too, so
// that no document of ours stays open in a suite nobody sees.
void TUnattendedRun::QuitOfficeApplication() {
  const TDocumentMode Mode = OfficeModeToQuit(FCommandLineMode, FMode);
  if (!FOffice || Mode == TDocumentMode::dmPostScript || !FOffice->Connected(Mode)) return;
  FOffice->Disconnect(Mode, true);
}

TFileOutcome TUnattendedRun::ConvertOfficeFile(const std::string& FileName, TDocumentMode Kind) {
  platform::AwaitSignalEnd();
  bool Produced = false;
  FMessages.clear();
  FChunks.clear();
  const int Limit = FServices.TimeLimit;
  try {
    FSettings.Execute = false;
    if (!FOffice && FServices.Office) {
      FOffice = FServices.Office();
      IOfficeSuite* Office = FOffice.get();
      platform::SetSignalHook([Office] { Office->Abandon(); });
    }
    // One conversion at a time works with the suite, attaching included;
    // Ghostscript's part runs without the turn.
    std::unique_ptr<IOfficeTurn> Turn;
    if (FOffice) {
      FOffice->SetTimeLimit(Limit);
      Turn = FOffice->TakeTurn(Limit);
    }
    if (!AttachFor(FileName)) {
      Report(FileName + " is a " + OfficeProgramName(Kind) +
                 " document, and the office suite cannot be reached: " + FOfficeFailure,
             true);
    } else {
      FSettings.GhostDir = FSettings.ConverterPath;
      CheckGhostscript();
      const int Code = GetWindowsVersionCode(*FServices.Conversion.SystemFacts);
      TOfficeJobRequest Request = OfficeJobRequestFromSettings(
          FSettings, FMode, FileName,
          std::filesystem::path(FileName).replace_extension(".pdf").string(), true, Code);
      Request.TimeLimit = Limit;
      // The note on the paper is said at once, as every line, prefixed.
      std::ostringstream PaperNote;
      Request.Paper = UnattendedPaperQuestion(PaperNote);
      TFeedback Feedback(*this);
      TOfficeJobContext Context{*FOffice,       *FServices.PrintSpooler, FConverter,
                                Feedback,       FServices.Conversion,    {},
                                std::move(Turn)};
      struct TSayNotes {
        TUnattendedRun& R;
        std::ostringstream& Notes;
        ~TSayNotes() {
          std::istringstream Lines(Notes.str());
          for (std::string Line; std::getline(Lines, Line);) R.Print("pelquin: " + Line);
        }
      } SayNotes{*this, PaperNote};
      Produced = RunOfficeJob(Request, FSettings, Context).Produced;
    }
  } catch (const std::exception& E) {
    Say(E.what());
  } catch (...) {
    Say("Unknown error");
  }
  platform::AwaitSignalEnd();
  std::unique_ptr<IOfficeTurn> Turn;
  try {
    // Quitting is bounded on its own: a slow conversion still ends its program.
    if (FOffice) {
      FOffice->SetTimeLimit(kCloseSeconds);
      Turn = FOffice->TakeTurn(kCloseSeconds);
    }
    QuitOfficeApplication();
    // Later waits (the next file, the end of the program) have only their own limit.
    if (FOffice) FOffice->SetTimeLimit(0);
  } catch (const std::exception& E) {
    Report(E.what(), true);
  }
  Turn.reset();
  return {Produced, Produced ? std::vector<std::string>{} : FMessages, {}, false};
}

void TUnattendedRun::ReadUnattendedKeys(const std::string& FileName) {
  try {
    FWholeWorkbook =
        IniFile::Load(FileName).ReadBool("Unattended", "WholeWorkbook", FWholeWorkbook);
  } catch (const std::exception&) {
    // An unreadable file was reported by the settings' own reading.
  }
}

TFileOutcome TUnattendedRun::ConvertFile(const std::string& FileName) {
  const std::string Shown = ShownName(FileName, FFolder);
  const bool PostScript =
      ModeForNamedFile(FCommandLineMode, FileName) == TDocumentMode::dmPostScript;
  FAnnounced = PostScript && FProgress.Enabled() ? AnnouncedPages(FileName) : 0;
  FProgress.SetFile(FDone, FFiles, Shown);
  FSaid.clear();
  FChunks.clear();
  FKeepSaid = true;
  if (!FServices.UserPasswordFile.empty()) FSettings.UserPasswordFile = FServices.UserPasswordFile;
  if (!FServices.OwnerPasswordFile.empty())
    FSettings.OwnerPasswordFile = FServices.OwnerPasswordFile;
  TFileOutcome Outcome = ConvertNamedFile(FileName);
  FKeepSaid = false;
  FProgress.Clear();
  ++FDone;
  if (Outcome.Produced) {
    for (const std::string& Line : FSaid) Print(Line);
    // Said this once: nothing keeps it.
    if (const std::string& Owner = FConverter.MadeOwnerPassword(); !Owner.empty())
      Print("pelquin: " + ShownName(FConverter.PDFFileName(), FFolder) +
            ": permissions without an owner password: its owner password, made at random, is " +
            Owner);
  } else {
    FFailed.push_back(Shown);
    Outcome.Errors = FSaid;
    Outcome.Messages = FChunks;
    Outcome.Verbose = FServices.Verbose;
  }
  FSaid.clear();
  UpdateSignalNote();
  FResults.push_back({FileName, std::filesystem::path(FileName).replace_extension(".pdf").string(),
                      Outcome.Produced,
                      Outcome.Produced ? std::string() : ReasonFor(FileName, Outcome)});
  return Outcome;
}

TFileOutcome TUnattendedRun::ConvertNamedFile(const std::string& FileName) {
  const TDocumentMode Kind = ModeForNamedFile(FCommandLineMode, FileName);
  const std::string PDFFile = std::filesystem::path(FileName).replace_extension(".pdf").string();
  return Kind != TDocumentMode::dmPostScript ? ConvertOfficeFile(FileName, Kind)
                                             : ConvertPostScript(FileName, PDFFile);
}

TFileOutcome TUnattendedRun::ConvertPostScript(const std::string& FileName,
                                               const std::string& PDFFile) {
  bool Produced = false;
  try {
    FSettings.Execute = false;
    FMode = TDocumentMode::dmPostScript;
    FSettings.GhostDir = FSettings.ConverterPath;
    CheckGhostscript();
    TFeedback Feedback(*this);
    Produced = RunConversion(FSettings, FMode, FileName, PDFFile, false, FConverter, Feedback,
                             FServices.Conversion);
  } catch (const std::exception& E) {
    Say(E.what());
  } catch (...) {
    Say("Unknown error");
  }
  return {Produced, Produced ? std::vector<std::string>{} : FMessages, {}, false};
}

int TUnattendedRun::RunPrintJob(const std::string& Document, const std::string& Title,
                                const std::string& Pdf, const TPrintJobOptions& Options) {
  UseDefaults();
  FSettings.PSPrinter = -1;
  // The folder comes without its final "/" when it is not made.
  const std::string Folder = FServices.DataFolder("PDF", false);
  const std::string File = (std::filesystem::path(Folder) / "pelquin.ini").string();
  std::error_code Error;
  if (!Folder.empty() && std::filesystem::exists(File, Error)) LoadSettings(File);
  // The print dialog's choice of a preset, as choosing it in the window would.
  if (Options.Preset > 0) {
    FSettings.Configuration = Options.Preset;
    ApplyDefaults(FSettings);
  }
  CheckGhostscript();
  FSettings.ConverterPath = FSettings.GhostDir;
  FSettings.Execute = false;
  FSettings.DeletePS = false;
  std::string Job;
  try {
    Job = PreparePrintJob(Document, Title, Options);
  } catch (const std::exception& E) {
    Print(std::string("pelquin: ") + E.what());
    return 1;
  }
  const TFileOutcome Outcome = ConvertPostScript(Job, Pdf);
  if (Outcome.Produced) return 0;
  // The line that says most: Ghostscript's error, else its last message.
  std::string Why = "Ghostscript made no PDF";
  // Ghostscript's error with its command, joined across the callbacks' pieces.
  if (const std::string Reason = GhostscriptReason(GhostscriptText(FChunks));
      Reason.rfind('/', 0) == 0) {
    Print("pelquin: Ghostscript: " + Reason);
    return 1;
  }
  for (auto It = Outcome.Messages.rbegin(); It != Outcome.Messages.rend(); ++It)
    if (!It->empty() &&
        (Why == "Ghostscript made no PDF" || It->find("Error") != std::string::npos))
      Why = "Ghostscript: " + It->substr(0, It->find('\n'));
  Print("pelquin: " + Why);
  return 1;
}

}  // namespace pq
