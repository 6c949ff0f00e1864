// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the main window asks of the system, handed to it when it is made. The
// system's own services are chosen once, when the value is made; tests put
// stand-ins here. The pointers are never null.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "workflow/Conversion.h"
#include "workflow/OfficeJob.h"
#include "workflow/StartFlow.h"

class QFileDialog;

namespace pq {

namespace platform {
class IPrintSpooler;
class IRegistry;
}  // namespace platform

struct TWindowServices {
  TWindowServices();
  // Registry the Ghostscript search reads.
  platform::IRegistry* Registry;
  platform::IPrintSpooler* PrintSpooler;
  // System facts and the batch script's start for the conversion run, both set
  // to the system's.
  TConversionServices Conversion;
  TDataFolderLookup DataFolder;
  // The first-run installation; empty: none.
  std::function<void()> InstallComponentsStep;
  // Arguments after the program name; none: the process's own.
  std::optional<std::vector<std::string>> CommandLineArguments;
  // Whether a user can see the window; none: ask Qt (offscreen means nobody can).
  std::optional<bool> DisplayPresent;
  // Runs the open or save dialog of the settings commands and returns the chosen
  // file, empty for Cancel; empty: the dialog itself.
  std::function<std::string(QFileDialog* Dialog)> RunSettingsDialog;
  // False: the first showing leaves the start-up out (settings, Ghostscript,
  // command line), for tests that look at the pages alone.
  bool StartUpOnFirstShow = true;
  // The office suite behind the Word, Excel and PowerPoint modes. Empty: none, as
  // on a machine without it (the window program sets LibreOffice here).
  TSuiteFactory Office;
};

}  // namespace pq
