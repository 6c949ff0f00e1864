// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/OfficeComponents.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "install/ButtonFace.h"
#include "install/Folders.h"

namespace pq {

namespace {

using platform::RegRoot;

constexpr TDocumentMode kWord = TDocumentMode::dmWord;
constexpr TDocumentMode kExcel = TDocumentMode::dmExcel;
constexpr TDocumentMode kPowerPoint = TDocumentMode::dmPowerPoint;

std::string WithSlash(std::string Path) {
  if (Path.empty() || Path.back() != '/') Path += '/';
  return Path;
}

std::string ShippedLibrary(const TOfficeComponents& C, const std::string& Library) {
  return platform::ProgramDataFolder(C.ProgramFolder) + "Macros/" + Library + "/";
}

void Idle(const TOfficeComponents& C) {
  if (C.ProcessMessages) C.ProcessMessages();
}

// Copies the library's files into Folder, each over an existing copy; false
// when one could not be copied.
bool CopyLibrary(TOfficeComponents& C, const std::string& Library, const std::string& Folder) {
  bool all = true;
  // CopyFile stands left of &&, so one failed file does not keep the others from being copied.
  for (const char* f : kLibraryFiles)
    all = C.Files.CopyFile(ShippedLibrary(C, Library) + f, Folder + f) && all;
  return all;
}

// Files that are absent are skipped, so a partly copied library can be cleared too. The folder
// comes last, once the listed files are out of it.
void DeleteLibrary(TOfficeComponents& C, const std::string& Folder) {
  for (const char* f : kLibraryFiles)
    if (C.Files.FileExists(Folder + f)) C.Files.DeleteFile(Folder + f);
  C.Files.RemoveFolder(Folder);
}

// The button the first start puts on a program's toolbar: what tells ours
// from the buttons the user adds there.
struct TOurButton {
  const char* Caption;
  std::string Command;
};

// Installation writes these texts and DeleteToolbar compares against them later. Changing a
// caption or macro name means that buttons from an earlier installation are no longer recognised
// as ours.
TOurButton OurButton(TDocumentMode Mode) {
  switch (Mode) {
    case kWord:
      return {"Convert Word to PDF", MacroCommand(kWordLibrary, "Word2PDF")};
    case kExcel:
      return {"Convert Excel to PDF", MacroCommand(kExcelLibrary, "Excel2PDF")};
    default:
      return {"Convert PowerPoint to PDF", MacroCommand(kPowerPointLibrary, "PowerPoint2PDF")};
  }
}

bool HasToolbar(IOfficeToolbars& Toolbars) {
  const std::vector<std::string> names = Toolbars.Names();
  return std::find(names.begin(), names.end(), kToolbarName) != names.end();
}

// Our button goes with its picture; what the user added to the toolbar stays,
// and the toolbar goes only when nothing is left on it (then true). Raises
// when there is no toolbar of ours.
bool RemoveOurButtons(IOfficeToolbars& Toolbars, TDocumentMode Mode) {
  const TOurButton ours = OurButton(Mode);
  // What a removal killed half-way left behind.
  Toolbars.DropUnusedPicture(ours.Command);
  const std::vector<TToolbarButton> buttons = Toolbars.Buttons(kToolbarName);
  std::size_t left = buttons.size();
  // From the end: a removal moves only the buttons already looked at.
  for (std::size_t i = buttons.size(); i-- > 0;)
    if (buttons[i].Command == ours.Command && buttons[i].Caption == ours.Caption) {
      Toolbars.RemoveButton(kToolbarName, static_cast<std::int32_t>(i));
      --left;
    }
  if (left == 0) Toolbars.Remove(kToolbarName);
  return left == 0;
}

// Our toolbar with our button at its end, in place of an older button of
// ours; buttons the user put there stay.
void ReplaceToolbar(TOfficeComponents& C, IOfficeToolbars& Toolbars, TDocumentMode Mode) {
  if (!HasToolbar(Toolbars) || RemoveOurButtons(Toolbars, Mode)) Toolbars.Add(kToolbarName);
  const TOurButton ours = OurButton(Mode);
  Toolbars.AddButton(kToolbarName, ours.Caption, ours.Command, C.ButtonFace);
}

// The leading backslash lets the error texts join a key directly to "HKEY_CURRENT_USER".
std::string PowerPointKey(const std::string& Version) {
  return "\\Software\\Microsoft\\Office\\" + Version + "\\PowerPoint\\AddIns";
}

void WriteAddInValues(TOfficeComponents& C, const std::string& Key) {
  auto key = C.Registry.OpenKey(RegRoot::CurrentUser, Key, true);
  if (!key) throw InstallError("The registry key HKEY_CURRENT_USER" + Key + " cannot be written.");
  // The entry points into the program folder because PowerPoint's library is not copied, so the
  // files must stay there while it is registered.
  key->WriteString("Path", ShippedLibrary(C, kPowerPointLibrary));
  key->WriteInteger("AutoLoad", 1);
}

void OpenOrCreate(TOfficeComponents& C, const std::string& Key) {
  if (!C.Registry.OpenKey(RegRoot::CurrentUser, Key, true))
    throw InstallError("The registry key HKEY_CURRENT_USER" + Key + " cannot be written.");
}

// Without an AddIns key for the connected version nothing is written. Otherwise that version comes
// first, then 8.0 to 15.0 whether present or not, each path opened from the top down. A connected
// "12.0" is thus written twice, with the same values.
void RegisterPowerPointAddIn(TOfficeComponents& C, const std::string& Version) {
  const std::string own = PowerPointKey(Version);
  if (!C.Registry.OpenKey(RegRoot::CurrentUser, own, false)) return;
  WriteAddInValues(C, own + "\\" + kPowerPointAddInKey);
  for (int n = 8; n <= 15; ++n) {
    const std::string office = "\\Software\\Microsoft\\Office\\" + std::to_string(n) + ".0";
    OpenOrCreate(C, office);
    OpenOrCreate(C, office + "\\PowerPoint");
    OpenOrCreate(C, office + "\\PowerPoint\\AddIns");
    WriteAddInValues(C, office + "\\PowerPoint\\AddIns\\" + kPowerPointAddInKey);
  }
}

void InstallWord(TOfficeComponents& C) {
  if (!C.Files.FileExists(ShippedLibrary(C, kWordLibrary) + kLibraryFiles[0])) return;
  C.Office.Connect(kWord);
  std::unique_ptr<IOfficeToolbars> toolbars = C.Office.Toolbars(kWord);
  const std::string folder = WithSlash(toolbars->LibraryFolder()) + kWordLibrary + "/";
  if (CopyLibrary(C, kWordLibrary, folder)) toolbars->AddLibrary(folder);
  // A toolbar that cannot be made stops nothing.
  try {
    ReplaceToolbar(C, *toolbars, kWord);
  } catch (const std::exception&) {
    Idle(C);
  }
  C.Office.Disconnect(kWord, true);
}

// Excel's steps after the copy stop at the first failure, and the program is
// then left as it is.
void InstallExcel(TOfficeComponents& C) {
  if (!C.Files.FileExists(ShippedLibrary(C, kExcelLibrary) + kLibraryFiles[0])) return;
  C.Office.Connect(kExcel);
  std::unique_ptr<IOfficeToolbars> toolbars = C.Office.Toolbars(kExcel);
  const std::string folder = WithSlash(toolbars->LibraryFolder()) + kExcelLibrary + "/";
  const bool copied = CopyLibrary(C, kExcelLibrary, folder);
  if (!copied) Idle(C);
  try {
    if (copied) toolbars->AddLibrary(folder);
    ReplaceToolbar(C, *toolbars, kExcel);
    C.Office.Disconnect(kExcel, true);
  } catch (const std::exception&) {
    Idle(C);
  }
}

void InstallPowerPoint(TOfficeComponents& C) {
  C.Office.Connect(kPowerPoint);
  RegisterPowerPointAddIn(C, C.Office.Version(kPowerPoint));
  try {
    std::unique_ptr<IOfficeToolbars> toolbars = C.Office.Toolbars(kPowerPoint);
    // Loaded where it lies, as PowerPoint's add-in is.
    toolbars->AddLibrary(ShippedLibrary(C, kPowerPointLibrary));
    ReplaceToolbar(C, *toolbars, kPowerPoint);
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(kPowerPoint, true);
}

// The program's library registration goes before the files it points at;
// the toolbar's removal stops nothing.
void RemoveProgram(TOfficeComponents& C, TDocumentMode Mode, const char* Library) {
  C.Office.Connect(Mode);
  std::unique_ptr<IOfficeToolbars> toolbars = C.Office.Toolbars(Mode);
  const std::string copy = WithSlash(toolbars->LibraryFolder()) + Library + "/";
  toolbars->RemoveLibrary(Library);
  try {
    RemoveOurButtons(*toolbars, Mode);
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(Mode, true);
  DeleteLibrary(C, copy);
}

}  // namespace

// For Word's button the name part reads "PelquinWord.Pelquin.Word2PDF". The location makes the
// suite search its own libraries, not the open document.
std::string MacroCommand(const std::string& Library, const std::string& Macro) {
  return "vnd.sun.star.script:" + Library + ".Pelquin." + Macro +
         "?language=Basic&location=application";
}

void InstallOfficeComponents(TOfficeComponents& C, IInstallProgress& Progress) {
  // No SetStep comes before this, as the window already shows the Word step.
  InstallWord(C);
  Progress.SetStep("Installing Excel component");
  InstallExcel(C);
  Progress.SetStep("Installing PowerPoint component");
  InstallPowerPoint(C);
}

void RemoveOfficeComponents(TOfficeComponents& C) {
  RemoveProgram(C, kWord, kWordLibrary);
  // Excel's steps stop at the first failure, and the program is then left as
  // it is; its copy goes all the same.
  C.Office.Connect(kExcel);
  std::unique_ptr<IOfficeToolbars> excel = C.Office.Toolbars(kExcel);
  const std::string copy = WithSlash(excel->LibraryFolder()) + kExcelLibrary + "/";
  try {
    excel->RemoveLibrary(kExcelLibrary);
    RemoveOurButtons(*excel, kExcel);
    C.Office.Disconnect(kExcel, true);
  } catch (const std::exception&) {
  }
  DeleteLibrary(C, copy);

  C.Office.Connect(kPowerPoint);
  const std::string key = PowerPointKey(C.Office.Version(kPowerPoint)) + "\\" + kPowerPointAddInKey;
  if (C.Registry.OpenKey(RegRoot::CurrentUser, key, false))
    C.Registry.DeleteKey(RegRoot::CurrentUser, key);
  try {
    std::unique_ptr<IOfficeToolbars> toolbars = C.Office.Toolbars(kPowerPoint);
    toolbars->RemoveLibrary(kPowerPointLibrary);
    RemoveOurButtons(*toolbars, kPowerPoint);
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(kPowerPoint, true);
}

TOfficeInstallSteps OfficeInstallSteps(TOfficeMaker Office, platform::IRegistry& Registry,
                                       std::function<void()> ProcessMessages) {
  if (!Office) return {};
  return [Office = std::move(Office), &Registry,
          ProcessMessages = std::move(ProcessMessages)](IInstallProgress& Progress) {
    std::unique_ptr<IOfficeSuite> office = Office();
    TOfficeComponents c(*office, Registry, platform::SystemFiles());
    c.ProgramFolder = GetProgramFolder();
    c.ButtonFace = ButtonFacePng();
    c.ProcessMessages = ProcessMessages;
    InstallOfficeComponents(c, Progress);
  };
}

TOfficeRemoveSteps OfficeRemoveSteps(TOfficeMaker Office, platform::IRegistry& Registry) {
  if (!Office) return {};
  return [Office = std::move(Office), &Registry] {
    std::unique_ptr<IOfficeSuite> office = Office();
    TOfficeComponents c(*office, Registry, platform::SystemFiles());
    c.ProgramFolder = GetProgramFolder();
    RemoveOfficeComponents(c);
  };
}

}  // namespace pq
