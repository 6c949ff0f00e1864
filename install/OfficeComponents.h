// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Office add-ins and their toolbars: installed by the first start after the
// printer (Word, Excel, PowerPoint in turn, with the progress window showing
// which), removed again by the uninstaller. On LibreOffice an add-in is a Basic
// macro library (a folder) that the suite loads at every start once it is
// registered; the Word and Excel ones are copied into the startup folder, the
// PowerPoint one stays in the program folder.
#include <functional>
#include <memory>
#include <string>

#include "core/OfficeDocument.h"
#include "core/OfficeToolbars.h"
#include "install/Components.h"
#include "platform/FileOperations.h"
#include "platform/Registry.h"

namespace pq {

// The macro libraries under "Macros/" in the program's data folder
// (platform::ProgramDataFolder), and the files each holds.
inline constexpr const char* kWordLibrary = "PelquinWord";
inline constexpr const char* kExcelLibrary = "PelquinExcel";
inline constexpr const char* kPowerPointLibrary = "PelquinPowerPoint";
inline constexpr const char* kLibraryFiles[] = {"script.xlb", "dialog.xlb", "Pelquin.xba"};
inline constexpr const char* kToolbarName = "Pelquin";
inline constexpr const char* kPowerPointAddInKey = "Pelquin AddIn";

// What the button of the program's toolbar runs: the macro Macro of the
// module "Pelquin" in Library, as the suite's script URL.
std::string MacroCommand(const std::string& Library, const std::string& Macro);

struct TOfficeComponents {
  TOfficeComponents(IOfficeSuite& O, platform::IRegistry& R, platform::IFileOperations& F)
      : Office(O), Registry(R), Files(F) {}
  IOfficeSuite& Office;
  platform::IRegistry& Registry;
  platform::IFileOperations& Files;
  std::string ProgramFolder;  // ends in "/"
  std::string ButtonFace;     // the buttons' picture (PNG bytes)
  // Lets pending window messages run; empty: nothing to run.
  std::function<void()> ProcessMessages;
};

// The installation's Office steps, run with the progress window showing
// "Installing Word component". Throws what a step outside the toolbar blocks
// throws (InstallError for a registry key that cannot be written, OfficeError
// for a program that cannot be reached).
void InstallOfficeComponents(TOfficeComponents& C, IInstallProgress& Progress);

// The uninstaller's Office steps; throws what a step outside the toolbar
// blocks throws.
void RemoveOfficeComponents(TOfficeComponents& C);

// Makes the office suite the steps drive, once per installation or removal.
using TOfficeMaker = std::function<std::unique_ptr<IOfficeSuite>()>;

// The two steps on this user's system: the program folder, the system's files
// and the buttons' picture. Empty when there is no Office to drive.
TOfficeInstallSteps OfficeInstallSteps(TOfficeMaker Office, platform::IRegistry& Registry,
                                       std::function<void()> ProcessMessages = {});
TOfficeRemoveSteps OfficeRemoveSteps(TOfficeMaker Office, platform::IRegistry& Registry);
}  // namespace pq
