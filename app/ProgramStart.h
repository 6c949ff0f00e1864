// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Program start and end of the main window: creation, first showing, the close
// question and destruction. The steps are TStartFlow's, the same as the
// unattended run's; this is their host with the window's controls and boxes.
#include <cstdint>
#include <string>

#include "workflow/StartFlow.h"

namespace pq {

class TFMain;
class TConversionRun;
class TDocumentModes;

class TProgramStart final : private IStartHost {
 public:
  TProgramStart(TFMain& Form, TConversionRun& ConversionRun, TDocumentModes& DocumentModes);

  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  bool ProcessCommandLine();
  void QuitOfficeApplication() override;
  // The window's first showing runs FormShow once (unless the services leave the
  // start-up out).
  void FirstShowing();

  bool FirstRun() const { return FFlow.FirstRun(); }
  int ExitStatus() const { return FExitStatus; }
  bool HasDisplay() const;

 private:
  // IStartHost: boxes, and the settings as the pages show them.
  void Report(const std::string& Text, bool Error) override;
  TStartAnswer Ask(const std::string& Question) override;
  void InstallComponents() override;
  TSettings CurrentSettings() const override;
  void ShowSettings(const TSettings& Settings) override;
  void LoadSettings(const std::string& FileName) override;
  void SaveSettings(const std::string& FileName) override;
  void UseDefaults() override;
  bool SetMode(TDocumentMode Mode) override;
  void SetCommandLineMode(std::uint8_t Mode) override;
  TFileOutcome ConvertFile(const std::string& FileName) override;

  TFMain& F;
  TConversionRun& Run;
  TDocumentModes& Modes;
  TStartFlow FFlow;
  int FExitStatus = 0;
  bool FFormShown = false;
};

}  // namespace pq
