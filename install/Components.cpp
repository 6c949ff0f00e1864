// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/Components.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "install/Folders.h"
#include "platform/DataRoot.h"

namespace pq {

namespace {

using platform::DriverInfo;
using platform::RegRoot;

// Ghostscript files that the older Windows groups need in the Windows folder.
constexpr const char* kGhostscriptFiles[] = {"gswin32c.exe", "gsdll32.dll", "pqbridge.dll"};

// Install9xOrNt4 copies these from system32/port/me to system for version codes up to 5.
constexpr const char* k9xDriverFiles[] = {"ADOBEPS4.HLP", "ADOBEPS4.DRV", "adfonts.mfm",
                                          "ICONLIB.DLL",  "PSMON.DLL",    "defprtr2.ppd",
                                          "ADIST5.PPD"};
// ADIST5.PPD is not in this list because it comes from the other folder, port/me; Install9xOrNt4
// copies it separately, as kNt4Driver names it.
constexpr const char* kNt4DriverFiles[] = {"AdobePS5.ntf", "AdobePS5.dll", "ADOBEPSU.HLP",
                                           "AdobePSu.dll", "defprtr2.ppd"};

const DriverInfo k9xDriver{
    0, kDriverName, "Windows 4.0", "adobeps4.drv", "adist5.ppd", "adobeps4.drv"};
const DriverInfo kNt4Driver{
    2, kDriverName, "Windows NT x86", "AdobePS5.dll", "adist5.ppd", "AdobePSu.dll"};
// InstallComponents adds this one for every version code, after the older driver of the same name
// where there is one.
const DriverInfo kDriver{3,          kDriverName, "Windows NT x86", "pscript5.dll", "pdfprn.ppd",
                         "ps5ui.dll"};

// The per-user copies of the Word and Excel add-ins, removed on every install
// and by the uninstaller.
void DeleteUserAddInCopies(TComponentSystem& System) {
  auto key = System.Registry.OpenKey(RegRoot::CurrentUser, kShellFoldersKey, false);
  // Without the key or its AppData value the folder is unknown, and nothing is deleted.
  if (!key) return;
  const auto appData = key->ReadString("AppData");
  if (!appData) return;
  const std::string microsoft = *appData + "/Microsoft/";
  for (const char* copy : {"Word/Startup/Pelquin.dot", "Excel/XLSTART/Pelquin.xla"})
    if (System.Files.FileExists(microsoft + copy)) System.Files.DeleteFile(microsoft + copy);
}

// The program's executable: "pelquin" in the program folder.
std::string ProgramFile(const std::string& ProgramFolder) { return ProgramFolder + "pelquin"; }

// One Exec argument: quoted, with the characters that stay special inside
// quotes escaped, then written as a desktop-entry string value.
std::string ExecArgument(const std::string& Path) {
  std::string quoted = "\"";
  for (char c : Path) {
    // First layer, the quoting inside Exec: a dollar sign gets a backslash before it, and a
    // percent sign is doubled so that it is not read as a field code such as %F.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  // Second layer: a desktop-entry string is unescaped before Exec is unquoted, so each backslash
  // of the first layer is doubled. One backslash in the path ends up as four, and a dollar sign
  // gets two before it.
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// Runs for version codes below 8. The files are copied before the driver that names them is added,
// and the printer comes last because it refers to the driver by name. InstallComponents later adds
// a printer of the same name; if the spooler refuses that one, it finds this one present.
void Install9xOrNt4(TComponentSystem& System) {
  const std::string& win = System.WindowsFolder;
  for (const char* f : kGhostscriptFiles) System.Files.CopyFile(win + "system32/" + f, win + f);
  if (System.VersionCode <= 5) {
    for (const char* f : k9xDriverFiles)
      System.Files.CopyFile(win + "system32/port/me/" + f, win + "system/" + f);
    System.Spooler.AddPrinterDriver(k9xDriver);
  } else {
    for (const char* f : kNt4DriverFiles)
      System.Files.CopyFile(win + "system32/port/nt/" + f, win + "system/" + f);
    System.Files.CopyFile(win + "system32/port/me/ADIST5.PPD", win + "system/ADIST5.PPD");
    System.Spooler.AddPrinterDriver(kNt4Driver);
  }
  AddPostScriptPrinter(System.Spooler, kPrinterName, "FILE:", kDriverName, "WinPrint");
}

void RegisterProgram(TComponentSystem& System) {
  auto key = System.Registry.OpenKey(RegRoot::LocalMachine, kAppPathsKey, true);
  // Throwing here skips everything after it in InstallComponents, the printer and the Office steps
  // included; what Install9xOrNt4 did before stays.
  if (!key)
    throw InstallError(std::string("The registry key HKEY_LOCAL_MACHINE\\") + kAppPathsKey +
                       " cannot be written.");
  // The empty name writes the key's default value, where Windows looks for the program's full
  // path.
  key->WriteString("", ProgramFile(System.ProgramFolder));
  // Where a desktop looks for the program: not looked at, like the other files.
  if (!System.DesktopEntries.empty())
    System.Files.WriteFile(System.DesktopEntries + kDesktopEntryName,
                           DesktopEntryText(System.ProgramFolder));
}

// A printer of ours from before the backend printed to a device that discards
// every job: it moves to the backend, or goes when the backend is missing.
void MendDiscardingPrinter(TComponentSystem& System) {
  // A printer on any other port is left as it is.
  if (System.Spooler.PrinterPort(kPrinterName) != platform::kDiscardingPort) return;
  if (System.Spooler.SetPrinterPort(kPrinterName, "FILE:")) return;
  // Only a missing backend justifies deleting the printer; after any other failure to move it, it
  // stays.
  if (System.Spooler.LastError() != platform::kPortNotInstalled) return;
  const bool removed = System.Spooler.DeletePrinter(kPrinterName);
  if (System.Report)
    System.Report(std::string("the printer \"") + kPrinterName + "\" " +
                  (removed ? "was removed" : "should be removed") +
                  ": it discarded every job, and the backend that makes its PDFs is not installed");
}

// Closes the progress window when its scope ends, also when a step throws. It is made before Show,
// so a Show that throws is covered too; Close does nothing when no window is shown.
class ProgressGuard {
 public:
  explicit ProgressGuard(IInstallProgress& P) : p_(P) {}
  ~ProgressGuard() { p_.Close(); }
  ProgressGuard(const ProgressGuard&) = delete;
  ProgressGuard& operator=(const ProgressGuard&) = delete;

 private:
  IInstallProgress& p_;
};

}  // namespace

bool AddPostScriptPrinter(platform::IPrintSpooler& Spooler, const std::string& PrinterName,
                          const std::string& PortName, const std::string& DriverName,
                          const std::string& PrintProcessor) {
  platform::PrinterInfo info;
  info.PrinterName = PrinterName;
  info.ShareName = "PDF Printer";
  info.PortName = PortName;
  info.DriverName = DriverName;
  info.Location = "Local computer";
  info.PrintProcessor = PrintProcessor;
  info.Datatype = "RAW";
  return Spooler.AddPrinter(info);
}

// %F stands outside the quoted program path, so the desktop replaces it with the chosen files,
// while a percent sign in the path itself stays literal.
std::string DesktopEntryText(const std::string& ProgramFolder) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Pelquin Writer\n"
         "Comment=Convert PostScript files to PDF\n"
         "Exec=" +
         ExecArgument(ProgramFile(ProgramFolder)) +
         " %F\n"
         "Icon=pelquin\n"
         // As the package's entry of the same name, which this one hides.
         "MimeType=application/postscript;application/msword;"
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
         "application/vnd.oasis.opendocument.text;application/rtf;application/vnd.ms-excel;"
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;"
         "application/vnd.oasis.opendocument.spreadsheet;application/vnd.ms-powerpoint;"
         "application/vnd.openxmlformats-officedocument.presentationml.presentation;"
         "application/vnd.oasis.opendocument.presentation;\n"
         "Categories=Office;\n"
         "Terminal=false\n";
}

// The order matters when something fails: a registry key that cannot be written ends the
// installation before the printer, whereas a printer that cannot be added is only reported and the
// Office steps still run.
void InstallComponents(TComponentSystem& System, IInstallProgress& Progress,
                       const TOfficeInstallSteps& OfficeSteps) {
  if (System.VersionCode < 8) Install9xOrNt4(System);
  RegisterProgram(System);
  DeleteUserAddInCopies(System);

  {
    // The block ends this guard, and so closes the window, before the Office steps show theirs.
    ProgressGuard window(Progress);
    Progress.Show("Installing PDF printer");
    System.Spooler.AddPrinterDriver(kDriver);
    if (AddPostScriptPrinter(System.Spooler, kPrinterName, "FILE:", kDriverName, "WinPrint")) {
      // Its PDFs go to the job's user: that must be who sent the job.
      if (!System.Spooler.AuthenticateJobs(kPrinterName) && System.Report)
        System.Report(std::string(kPrinterUnprotectedText) + " (" + System.Spooler.LastError() +
                      ")");
    } else {
      // Read before PrinterNames is called, so that this further spooler call cannot replace the
      // reason.
      const std::string why = System.Spooler.LastError();
      const auto names = System.Spooler.PrinterNames();
      bool present = false;
      for (const auto& n : names) present = present || n == kPrinterName;
      // A printer that is already there, as on a repeated installation, is no failure: it is only
      // mended if it discards its jobs.
      if (present)
        MendDiscardingPrinter(System);
      else if (System.Report && why == platform::kPortNotInstalled)
        System.Report(kPrinterNeedsBackendText);
      else if (System.Report)
        System.Report(std::string("the printer \"") + kPrinterName + "\" could not be installed" +
                      (why.empty() ? "" : ": " + why));
    }
  }

  // With an empty hook no second window appears.
  if (OfficeSteps) {
    ProgressGuard window(Progress);
    Progress.Show("Installing Word component");
    OfficeSteps(Progress);
  }
}

// Argc is tested first, so Argv[1] is not read when there is no argument, and strcmp never gets a
// null pointer. The whole text must match: "2560" is refused.
bool IsRemoveCommand(int Argc, const char* const* Argv) {
  return Argc >= 2 && Argv[1] && std::strcmp(Argv[1], "256") == 0;
}

bool DeletePrinterByName(platform::IPrintSpooler& Spooler, const std::string& Name) {
  return Spooler.DeletePrinter(Name);
}

// The printer goes before the driver it uses. The results of the removals are not looked at, so a
// printer that is already gone does not stop the rest. If OfficeSteps throws, the App Paths key,
// the desktop entry and the add-in copies remain.
void RemoveComponents(TComponentSystem& System, const TOfficeRemoveSteps& OfficeSteps) {
  DeletePrinterByName(System.Spooler, kPrinterName);
  System.Spooler.DeletePrinterDriver("Windows NT x86", kDriverName);
  if (OfficeSteps) OfficeSteps();
  System.Registry.DeleteKey(RegRoot::LocalMachine, kAppPathsKey);
  // Mirrors the test in RegisterProgram; with an empty folder the bare file name would be deleted
  // relative to the current directory.
  if (!System.DesktopEntries.empty())
    System.Files.DeleteFile(System.DesktopEntries + kDesktopEntryName);
  DeleteUserAddInCopies(System);
}

void InstallForThisUser(platform::IPrintSpooler& Spooler, platform::IRegistry& Registry,
                        int VersionCode, IInstallProgress& Progress,
                        std::function<void(const std::string&)> Report,
                        const TOfficeInstallSteps& OfficeSteps) {
  // Holds references to Spooler and Registry, which the caller keeps alive during this call.
  TComponentSystem system(Spooler, Registry, platform::SystemFiles());
  system.VersionCode = VersionCode;
  const char* windir = std::getenv("windir");
  // getenv gives null for an unset variable, which std::string must not be built from; the folder
  // is then just "/". InstallComponents uses it only for version codes below 8.
  system.WindowsFolder = std::string(windir ? windir : "") + "/";
  system.ProgramFolder = GetProgramFolder();
  system.DesktopEntries = platform::DesktopEntriesFolder();
  system.Report = std::move(Report);
  InstallComponents(system, Progress, OfficeSteps);
}

}  // namespace pq
