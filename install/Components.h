// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the first start after setup installs (the PostScript printer "Pelquin
// Writer" and its driver, the App Paths entry and the desktop entry) and what
// the uninstaller removes again. The Office add-ins plug in through the two
// step hooks, so that this code stays free of Office and of windows.
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/FileOperations.h"
#include "platform/PrintSpooler.h"
#include "platform/Registry.h"

namespace pq {

// A step that must not fail did (a registry key that cannot be written); the
// remaining steps are skipped.
class InstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The progress window, as the installation drives it.
class IInstallProgress {
 public:
  virtual ~IInstallProgress() = default;
  // Creates and shows the window naming the step, and lets pending window messages run.
  virtual void Show(const std::string& Step) = 0;
  // Names the next step, repaints and lets pending window messages run.
  virtual void SetStep(const std::string& Step) = 0;
  // Closes and destroys the window; nothing when none is shown.
  virtual void Close() = 0;
};

// The system the installation changes.
struct TComponentSystem {
  TComponentSystem(platform::IPrintSpooler& S, platform::IRegistry& R, platform::IFileOperations& F)
      : Spooler(S), Registry(R), Files(F) {}
  platform::IPrintSpooler& Spooler;
  platform::IRegistry& Registry;
  platform::IFileOperations& Files;
  int VersionCode = 10;        // GetWindowsVersionCode
  std::string WindowsFolder;   // "windir" followed by "/"
  std::string ProgramFolder;   // ends in "/"
  std::string DesktopEntries;  // folder of desktop entries; empty: none written
  // Told in one line why the printer is missing after the installation; empty:
  // nothing is said (an interactive start looks at no result).
  std::function<void(const std::string&)> Report;
};

// The Office components: steps run with the progress window after the printer
// is installed (Word, Excel and PowerPoint add-ins and toolbars), and the
// uninstaller's Office steps before the registry clean-up. Empty until the
// Office add-ins exist.
using TOfficeInstallSteps = std::function<void(IInstallProgress& Progress)>;
using TOfficeRemoveSteps = std::function<void()>;

inline constexpr const char* kPrinterName = "Pelquin Writer";
inline constexpr const char* kDriverName = "Pelquin";
// Said once when the print server refuses the printer because its backend
// (which makes the PDFs) is not installed, as in a build run from its tree.
// Said once when the print server cannot take a job's user from its connection.
inline constexpr const char* kPrinterUnprotectedText =
    "the printer \"Pelquin Writer\" takes the user a job names, so any local user can put "
    "PDFs into another user's folder";
inline constexpr const char* kPrinterNeedsBackendText =
    "the printer \"Pelquin Writer\" needs the installed backend (pelquin in CUPS's backend "
    "folder): no printer was added";
inline constexpr const char* kAppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Pelquin.exe";
inline constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kDesktopEntryName = "pelquin.desktop";

// The first-run installation; throws InstallError (or what an Office step
// throws) and leaves at once, the progress window closed.
void InstallComponents(TComponentSystem& System, IInstallProgress& Progress,
                       const TOfficeInstallSteps& OfficeSteps = {});

// The first-run installation on this user's system: windir, the program folder and
// the desktop entries folder filled in. Report, when set, hears why the printer is
// missing (unattended starts); throws as InstallComponents does.
void InstallForThisUser(platform::IPrintSpooler& Spooler, platform::IRegistry& Registry,
                        int VersionCode, IInstallProgress& Progress,
                        std::function<void(const std::string&)> Report,
                        const TOfficeInstallSteps& OfficeSteps = {});

// A progress window nobody sees.
class TNoInstallProgress final : public IInstallProgress {
 public:
  void Show(const std::string&) override {}
  void SetStep(const std::string&) override {}
  void Close() override {}
};

// Adds the printer with the fixed record; true when the spooler added it.
bool AddPostScriptPrinter(platform::IPrintSpooler& Spooler, const std::string& PrinterName,
                          const std::string& PortName, const std::string& DriverName,
                          const std::string& PrintProcessor);

// The uninstaller's argument test: at least one argument, the first exactly "256".
bool IsRemoveCommand(int Argc, const char* const* Argv);

// The uninstaller's work; what an Office step throws ends it at that point.
void RemoveComponents(TComponentSystem& System, const TOfficeRemoveSteps& OfficeSteps = {});

// Opens the printer and deletes it; true only when both worked.
bool DeletePrinterByName(platform::IPrintSpooler& Spooler, const std::string& Name);

// The desktop entry that offers the program for PostScript files.
std::string DesktopEntryText(const std::string& ProgramFolder);

}  // namespace pq
