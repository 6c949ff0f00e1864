#pragma once
// Program start and end of the main window: creation, first showing, the close
// question and destruction, with the first-run decision, the command line and the
// exit status that an unattended run reports.
#include <string>

#include "workflow/CommandLine.h"

namespace pq {

class TFMain;
class TConversionRun;
class TDocumentModes;

class TProgramStart {
 public:
  TProgramStart(TFMain& Form, TConversionRun& Run, TDocumentModes& Modes);

  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  bool ProcessCommandLine();
  void QuitOfficeApplication();
  // The window's first showing runs FormShow once (unless the services leave the
  // start-up out).
  void FirstShowing();

  bool FirstRun() const { return FFirstRun; }
  int ExitStatus() const { return FExitStatus; }
  bool HasDisplay() const;

 private:
  class TWindowCommandLine;

  TFMain& F;
  TConversionRun& Run;
  TDocumentModes& Modes;
  bool FFirstRun = false;
  bool FCommandLineRun = false;
  // The Version the default settings file carried at start.
  std::string FStartSettingsVersion;
  TCommandLineOutcome FCommandLineOutcome;
  int FExitStatus = 0;
  bool FFormShown = false;
};

}  // namespace pq
