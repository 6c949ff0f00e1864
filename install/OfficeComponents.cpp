// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/OfficeComponents.h"

#include <exception>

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
  for (const char* f : kLibraryFiles)
    all = C.Files.CopyFile(ShippedLibrary(C, Library) + f, Folder + f) && all;
  return all;
}

void DeleteLibrary(TOfficeComponents& C, const std::string& Folder) {
  for (const char* f : kLibraryFiles)
    if (C.Files.FileExists(Folder + f)) C.Files.DeleteFile(Folder + f);
  C.Files.RemoveFolder(Folder);
}

// The button the first start puts on a program's toolbar: what tells ours
// from the buttons the user adds there.
struct TOurButton {
  const char* Caption;
  std::string OnAction;
};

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

struct TToolbarPlan {
  TCommandBarAdd Bar;
  TOurButton Button;
};

// The toolbar with its one button, in place of an older one of the same name.
void ReplaceToolbar(TOfficeComponents& C, TDocumentMode Mode, const TToolbarPlan& Plan) {
  std::unique_ptr<ICommandBars> bars = C.Office.CommandBars(Mode);
  try {
    bars->Item(kToolbarName)->Delete();
  } catch (const OfficeError&) {
    // There was none.
  }
  std::unique_ptr<ICommandBar> bar = bars->Add(Plan.Bar);
  bar->SetVisible(true);
  std::unique_ptr<ICommandBarButton> button = bar->Controls()->Add(msoControlButton, 1);
  button->SetCaption(Plan.Button.Caption);
  button->SetFaceId(0);
  button->SetOnAction(Plan.Button.OnAction);
  button->PasteFace(C.ButtonFace);
}

// Position, MenuBar and Temporary given (Excel's form), or Position only.
TToolbarPlan Toolbar(bool Full, TDocumentMode Mode) {
  TToolbarPlan plan{{}, OurButton(Mode)};
  plan.Bar.Name = kToolbarName;
  plan.Bar.Position = msoBarTop;
  if (Full) {
    plan.Bar.MenuBar = false;
    plan.Bar.Temporary = false;
  }
  return plan;
}

std::string PowerPointKey(const std::string& Version) {
  return "\\Software\\Microsoft\\Office\\" + Version + "\\PowerPoint\\AddIns";
}

void WriteAddInValues(TOfficeComponents& C, const std::string& Key) {
  auto key = C.Registry.OpenKey(RegRoot::CurrentUser, Key, true);
  if (!key) throw InstallError("The registry key HKEY_CURRENT_USER" + Key + " cannot be written.");
  key->WriteString("Path", ShippedLibrary(C, kPowerPointLibrary));
  key->WriteInteger("AutoLoad", 1);
}

void OpenOrCreate(TOfficeComponents& C, const std::string& Key) {
  if (!C.Registry.OpenKey(RegRoot::CurrentUser, Key, true))
    throw InstallError("The registry key HKEY_CURRENT_USER" + Key + " cannot be written.");
}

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
  const std::string folder =
      WithSlash(C.Office.Application(kWord).StartupPath()) + kWordLibrary + "/";
  if (CopyLibrary(C, kWordLibrary, folder)) C.Office.AddIns(kWord)->Add(folder);
  // Word's toolbar is ours: it gets the Excel toolbar's form, and its failure
  // stops nothing.
  try {
    ReplaceToolbar(C, kWord, Toolbar(true, kWord));
  } catch (const std::exception&) {
    Idle(C);
  }
  C.Office.Disconnect(kWord, true);
}

void InstallExcel(TOfficeComponents& C) {
  if (!C.Files.FileExists(ShippedLibrary(C, kExcelLibrary) + kLibraryFiles[0])) return;
  std::string copy;
  if (auto excel = C.Office.CreateOleObject("Excel.Application")) {
    const std::string folder = WithSlash(excel->StartupPath()) + kExcelLibrary + "/";
    excel->Quit();
    if (CopyLibrary(C, kExcelLibrary, folder))
      copy = folder;
    else
      Idle(C);
  }
  try {
    C.Office.Connect(kExcel);
    if (!copy.empty()) C.Office.AddIns(kExcel)->Add(copy);
    ReplaceToolbar(C, kExcel, Toolbar(true, kExcel));
    C.Office.Disconnect(kExcel, true);
  } catch (const std::exception&) {
    Idle(C);
  }
}

void InstallPowerPoint(TOfficeComponents& C) {
  C.Office.Connect(kPowerPoint);
  RegisterPowerPointAddIn(C, C.Office.Version(kPowerPoint));
  try {
    // Registered where it lies, as PowerPoint's add-in is.
    C.Office.AddIns(kPowerPoint)->Add(ShippedLibrary(C, kPowerPointLibrary));
    ReplaceToolbar(C, kPowerPoint, Toolbar(false, kPowerPoint));
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(kPowerPoint, true);
}

// Our button goes with its face; what the user added to the toolbar stays,
// and the toolbar goes only when nothing is left on it.
void DeleteToolbar(TOfficeComponents& C, TDocumentMode Mode) {
  const TOurButton ours = OurButton(Mode);
  std::unique_ptr<ICommandBar> bar = C.Office.CommandBars(Mode)->Item(kToolbarName);
  std::unique_ptr<ICommandBarControls> controls = bar->Controls();
  // From the end: a deletion moves only the buttons already looked at.
  for (std::int32_t i = controls->Count(); i >= 1; --i) {
    std::unique_ptr<ICommandBarButton> button = controls->Item(i);
    if (button->OnAction() == ours.OnAction && button->Caption() == ours.Caption) button->Delete();
  }
  if (controls->Count() == 0) bar->Delete();
}

}  // namespace

std::string MacroCommand(const std::string& Library, const std::string& Macro) {
  return "vnd.sun.star.script:" + Library + ".Pelquin." + Macro +
         "?language=Basic&location=application";
}

void InstallOfficeComponents(TOfficeComponents& C, IInstallProgress& Progress) {
  InstallWord(C);
  Progress.SetStep("Installing Excel component");
  InstallExcel(C);
  Progress.SetStep("Installing PowerPoint component");
  InstallPowerPoint(C);
}

void RemoveOfficeComponents(TOfficeComponents& C) {
  // Word: the registration goes before the files it points at.
  C.Office.Connect(kWord);
  const std::string word =
      WithSlash(C.Office.Application(kWord).StartupPath()) + kWordLibrary + "/";
  C.Office.AddIns(kWord)->Remove(kWordLibrary);
  try {
    DeleteToolbar(C, kWord);
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(kWord, true);
  DeleteLibrary(C, word);

  // Excel: the copy is found through a late-bound instance, and deleted once
  // the guarded block has dropped its registration.
  std::string excel;
  if (auto app = C.Office.CreateOleObject("Excel.Application")) {
    excel = WithSlash(app->StartupPath()) + kExcelLibrary + "/";
    app->Quit();
  }
  try {
    C.Office.Connect(kExcel);
    C.Office.AddIns(kExcel)->Remove(kExcelLibrary);
    DeleteToolbar(C, kExcel);
    C.Office.Disconnect(kExcel, true);
  } catch (const std::exception&) {
  }
  if (!excel.empty()) DeleteLibrary(C, excel);

  C.Office.Connect(kPowerPoint);
  const std::string key = PowerPointKey(C.Office.Version(kPowerPoint)) + "\\" + kPowerPointAddInKey;
  if (C.Registry.OpenKey(RegRoot::CurrentUser, key, false))
    C.Registry.DeleteKey(RegRoot::CurrentUser, key);
  try {
    C.Office.AddIns(kPowerPoint)->Remove(kPowerPointLibrary);
    DeleteToolbar(C, kPowerPoint);
  } catch (const std::exception&) {
  }
  C.Office.Disconnect(kPowerPoint, true);
}

TOfficeInstallSteps OfficeInstallSteps(TOfficeMaker Office, platform::IRegistry& Registry,
                                       std::function<void()> ProcessMessages) {
  if (!Office) return {};
  return [Office = std::move(Office), &Registry,
          ProcessMessages = std::move(ProcessMessages)](IInstallProgress& Progress) {
    std::unique_ptr<IOfficeAutomation> office = Office();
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
    std::unique_ptr<IOfficeAutomation> office = Office();
    TOfficeComponents c(*office, Registry, platform::SystemFiles());
    c.ProgramFolder = GetProgramFolder();
    RemoveOfficeComponents(c);
  };
}

}  // namespace pq
