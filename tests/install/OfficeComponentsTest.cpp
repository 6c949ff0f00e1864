// SPDX-License-Identifier: AGPL-3.0-or-later
// The Office add-ins and toolbars of the first start and of the uninstaller, on
// a fake suite with a registry and files in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "InstallFakes.h"
#include "install/OfficeComponents.h"
#include "platform/FileOperations.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "tests/support/MemoryRegistry.h"

namespace pq {
namespace {

using platform::RegRoot;
using test::ReadOnlyRegistry;
using test::RecordingProgress;
using test::TFakeButton;
using test::TFakeToolbar;
using TMode = TDocumentMode;
using Trace = std::vector<std::string>;

constexpr TMode kModes[] = {TMode::dmWord, TMode::dmExcel, TMode::dmPowerPoint};
const std::string kAddIns = "\\Software\\Microsoft\\Office\\11.0\\PowerPoint\\AddIns";
const std::string kShipped = "/opt/share/pelquin/Macros/";

class OfficeComponents : public ::testing::Test {
 protected:
  OfficeComponents() {
    for (TMode m : kModes) office.Programs[m].Ui.LibraryFolder = "/home/u/basic";
    office.Programs[TMode::dmExcel].Ui.LibraryFolder = "/home/u/xlstart/";
    for (const char* lib : {kWordLibrary, kExcelLibrary, kPowerPointLibrary})
      for (const char* f : kLibraryFiles) files.Files[kShipped + lib + "/" + f] = lib;
  }

  void Install(platform::IRegistry& Registry) {
    TOfficeComponents c(office, Registry, files);
    c.ProgramFolder = "/opt/pq/";
    c.ButtonFace = "PNG";
    // Message handling is written into the same trace as the Office calls, which makes its place
    // among them testable.
    c.ProcessMessages = [this] { office.Trace.push_back("messages"); };
    InstallOfficeComponents(c, progress);
  }
  void Install() { Install(registry); }
  void Remove() {
    TOfficeComponents c(office, registry, files);
    c.ProgramFolder = "/opt/pq/";
    RemoveOfficeComponents(c);
  }

  // The trace lines of one program (prefix "Word: ", "Excel", ...).
  Trace Of(const std::string& Prefix) const {
    Trace t;
    for (const auto& l : office.Trace)
      if (l.rfind(Prefix, 0) == 0 || l == "messages") t.push_back(l);
    return t;
  }
  bool Has(const std::string& Line) const {
    return std::find(office.Trace.begin(), office.Trace.end(), Line) != office.Trace.end();
  }
  std::ptrdiff_t At(const std::string& Line) const {
    return std::find(office.Trace.begin(), office.Trace.end(), Line) - office.Trace.begin();
  }
  std::vector<TFakeToolbar>& Bars(TMode M) { return office.Programs[M].Ui.Toolbars; }

  test::TInstallSuite office;
  platform::MemoryRegistry registry;
  platform::MemoryFiles files;
  RecordingProgress progress;
};

TEST_F(OfficeComponents, InstallsEachProgramInTurnWithItsLibraryAndToolbar) {
  Install();
  EXPECT_EQ(progress.Calls,
            (Trace{"step Installing Excel component", "step Installing PowerPoint component"}));
  const std::string excel = MacroCommand(kExcelLibrary, "Excel2PDF");
  EXPECT_EQ(Of("Excel"), (Trace{"Excel: Connect", "Excel: LibraryFolder",
                                "Excel: AddLibrary /home/u/xlstart/PelquinExcel/", "Excel: Names",
                                "Excel: Add Pelquin",
                                "Excel: AddButton Pelquin Convert Excel to PDF", "Excel: Quit"}));
  // Word first, PowerPoint last, each quit before the next begins.
  EXPECT_LT(At("Word: Quit"), At("Excel: Connect"));
  EXPECT_LT(At("Excel: Quit"), At("PowerPoint: Connect"));
  EXPECT_EQ(office.Trace.back(), "PowerPoint: Quit");

  EXPECT_EQ(files.Files.at("/home/u/basic/PelquinWord/Pelquin.xba"), kWordLibrary);
  EXPECT_EQ(files.Files.at("/home/u/xlstart/PelquinExcel/script.xlb"), kExcelLibrary);
  EXPECT_EQ(office.Programs[TMode::dmWord].Ui.Libraries, Trace{"/home/u/basic/PelquinWord/"});
  // PowerPoint's library is loaded where it lies.
  EXPECT_EQ(office.Programs[TMode::dmPowerPoint].Ui.Libraries,
            Trace{kShipped + "PelquinPowerPoint/"});

  const std::pair<TMode, TFakeButton> ours[] = {
      {TMode::dmWord, {"Convert Word to PDF", MacroCommand(kWordLibrary, "Word2PDF"), "PNG"}},
      {TMode::dmExcel, {"Convert Excel to PDF", excel, "PNG"}},
      {TMode::dmPowerPoint,
       {"Convert PowerPoint to PDF", MacroCommand(kPowerPointLibrary, "PowerPoint2PDF"), "PNG"}}};
  for (const auto& [mode, button] : ours) {
    SCOPED_TRACE(OfficeProgramName(mode));
    ASSERT_EQ(Bars(mode).size(), 1u);
    EXPECT_EQ(Bars(mode)[0].Name, "Pelquin");
    EXPECT_TRUE(Bars(mode)[0].Visible);
    EXPECT_EQ(Bars(mode)[0].Buttons, std::vector<TFakeButton>{button});
    EXPECT_TRUE(office.Programs[mode].Quit);
  }
  EXPECT_EQ(
      excel,
      "vnd.sun.star.script:PelquinExcel.Pelquin.Excel2PDF?language=Basic&location=application");
}

TEST_F(OfficeComponents, ASecondRunReplacesEachToolbarAndRegistration) {
  Install();
  Install();
  for (TMode m : kModes) {
    SCOPED_TRACE(OfficeProgramName(m));
    ASSERT_EQ(Bars(m).size(), 1u);
    EXPECT_EQ(Bars(m)[0].Buttons.size(), 1u);
    EXPECT_EQ(office.Programs[m].Ui.Libraries.size(), 1u);
    EXPECT_TRUE(Has(OfficeProgramName(m) + ": Remove Pelquin"));
  }
}

TEST_F(OfficeComponents, ASecondRunKeepsTheButtonsTheUserPutOnOurToolbar) {
  Install();
  const TFakeButton ours = Bars(TMode::dmExcel)[0].Buttons[0];
  const TFakeButton mine{"My macro", "Mine", "MY PNG"};
  Bars(TMode::dmExcel)[0].Buttons = {ours, mine};
  Install();
  ASSERT_EQ(Bars(TMode::dmExcel).size(), 1u);
  EXPECT_EQ(Bars(TMode::dmExcel)[0].Buttons, (std::vector<TFakeButton>{mine, ours}));
}

TEST_F(OfficeComponents, MissingLibrariesStartNoWordAndNoExcelButPowerPointAlways) {
  for (const char* lib : {kWordLibrary, kExcelLibrary})
    files.Files.erase(kShipped + lib + "/script.xlb");
  Install();
  EXPECT_EQ(Of("Word"), Trace{});
  EXPECT_EQ(Of("Excel"), Trace{});
  EXPECT_TRUE(Has("PowerPoint: Connect"));
  EXPECT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
}

TEST_F(OfficeComponents, ALibraryThatCannotBeCopiedIsNotLoadedButItsToolbarIsMade) {
  for (const char* lib : {kWordLibrary, kExcelLibrary})
    files.Files.erase(kShipped + lib + "/dialog.xlb");
  Install();
  for (TMode m : {TMode::dmWord, TMode::dmExcel}) {
    SCOPED_TRACE(OfficeProgramName(m));
    EXPECT_TRUE(office.Programs[m].Ui.Libraries.empty());
    EXPECT_EQ(Bars(m).size(), 1u);
    EXPECT_TRUE(office.Programs[m].Quit);
  }
  // Excel lets messages run once the copy failed.
  EXPECT_EQ(Of("Excel: ")[2], "messages");
}

// A failure in a program's toolbar steps stops nothing else; only Excel's
// stops its own quit, and says so by letting messages run.
TEST_F(OfficeComponents, AFailingToolbarStepStopsOnlyItsProgramsBlock) {
  struct TCase {
    TMode Mode;
    const char* Failing;
    bool Quit;
  } const cases[] = {
      {TMode::dmWord, "Names", true},           {TMode::dmWord, "Add", true},
      {TMode::dmWord, "AddButton", true},       {TMode::dmExcel, "AddLibrary", false},
      {TMode::dmExcel, "AddButton", false},     {TMode::dmPowerPoint, "AddLibrary", true},
      {TMode::dmPowerPoint, "AddButton", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(OfficeProgramName(c.Mode) + " " + c.Failing);
    office.Programs.clear();
    office.Trace.clear();
    for (TMode m : kModes) office.Programs[m].Ui.LibraryFolder = "/home/u/basic";
    office.Programs[c.Mode].Ui.FailingOperation = c.Failing;
    Install();
    const Trace own = Of(OfficeProgramName(c.Mode) + ": ");
    const std::string op = OfficeProgramName(c.Mode) + ": " + c.Failing;
    const auto failed = std::find_if(own.begin(), own.end(), [&](const std::string& l) {
      return l == op || l.rfind(op + " ", 0) == 0;
    });
    ASSERT_NE(failed, own.end());
    if (c.Mode != TMode::dmPowerPoint) {
      ASSERT_NE(failed + 1, own.end());
      EXPECT_EQ(failed[1], "messages");
    }
    EXPECT_EQ(office.Programs[c.Mode].Quit, c.Quit);
    for (TMode m : kModes)
      if (m != c.Mode) {
        EXPECT_TRUE(office.Programs[m].Quit) << OfficeProgramName(m);
        EXPECT_EQ(Bars(m).size(), 1u) << OfficeProgramName(m);
      }
  }
}

TEST_F(OfficeComponents, ProgramsThatCannotBeReachedStopTheInstallation) {
  {
    SCOPED_TRACE("Word, with its library present");
    office.Programs[TMode::dmWord].Installed = false;
    EXPECT_THROW(Install(), OfficeError);
    EXPECT_FALSE(Has("Excel: Connect"));
    office.Programs[TMode::dmWord].Installed = true;
  }
  {
    SCOPED_TRACE("Excel");
    office.Trace.clear();
    office.Programs[TMode::dmExcel].Installed = false;
    EXPECT_THROW(Install(), OfficeError);
    EXPECT_FALSE(Has("PowerPoint: Connect"));
    office.Programs[TMode::dmExcel].Installed = true;
  }
  {
    SCOPED_TRACE("PowerPoint");
    office.Trace.clear();
    office.Programs[TMode::dmPowerPoint].Installed = false;
    EXPECT_THROW(Install(), OfficeError);
    EXPECT_TRUE(office.Programs[TMode::dmExcel].Quit);
    EXPECT_TRUE(Bars(TMode::dmPowerPoint).empty());
  }
}

TEST_F(OfficeComponents, TheInstallationClosesItsWindowWhenPowerPointIsMissing) {
  office.Programs[TMode::dmPowerPoint].Installed = false;
  platform::MemoryPrintSpooler spooler;
  TComponentSystem system{spooler, registry, files};
  system.ProgramFolder = "/opt/pq/";
  TOfficeComponents c(office, registry, files);
  c.ProgramFolder = "/opt/pq/";
  EXPECT_THROW(InstallComponents(system, progress,
                                 [&](IInstallProgress& p) { InstallOfficeComponents(c, p); }),
               OfficeError);
  EXPECT_EQ(progress.Calls.back(), "close");
  EXPECT_NE(std::find(progress.Calls.begin(), progress.Calls.end(),
                      "step Installing PowerPoint component"),
            progress.Calls.end());
}

TEST_F(OfficeComponents, PowerPointEntriesOnlyWhenTheAddInsKeyOfItsVersionExists) {
  Install();
  for (int n = 8; n <= 15; ++n)
    EXPECT_FALSE(registry.OpenKey(
        RegRoot::CurrentUser, "\\Software\\Microsoft\\Office\\" + std::to_string(n) + ".0", false));

  registry.OpenKey(RegRoot::CurrentUser, kAddIns, true);
  Install();
  for (const std::string v : {"8.0", "9.0", "11.0", "15.0"}) {
    auto key = registry.OpenKey(
        RegRoot::CurrentUser,
        "\\Software\\Microsoft\\Office\\" + v + "\\PowerPoint\\AddIns\\Pelquin AddIn", false);
    ASSERT_TRUE(key) << v;
    EXPECT_EQ(key->ReadString("Path"), kShipped + "PelquinPowerPoint/");
    EXPECT_EQ(key->ReadInteger("AutoLoad"), 1);
  }
  EXPECT_FALSE(
      registry.OpenKey(RegRoot::CurrentUser, "\\Software\\Microsoft\\Office\\16.0", false));
}

TEST_F(OfficeComponents, APowerPointKeyThatCannotBeWrittenStopsTheInstallation) {
  ReadOnlyRegistry readOnly;
  readOnly.inner.OpenKey(RegRoot::CurrentUser, kAddIns, true);
  EXPECT_THROW(Install(readOnly), InstallError);
  EXPECT_FALSE(Has("PowerPoint: AddLibrary " + kShipped + "PelquinPowerPoint/"));
  EXPECT_TRUE(Bars(TMode::dmPowerPoint).empty());
}

TEST_F(OfficeComponents, RemovalTakesToolbarsLibrariesAndTheOwnVersionsRegistrationAway) {
  registry.OpenKey(RegRoot::CurrentUser, kAddIns, true);
  Install();
  office.Trace.clear();
  Remove();
  for (TMode m : kModes) {
    SCOPED_TRACE(OfficeProgramName(m));
    EXPECT_TRUE(Bars(m).empty());
    EXPECT_TRUE(office.Programs[m].Ui.Libraries.empty());
    EXPECT_TRUE(office.Programs[m].Quit);
  }
  for (const auto& [name, bytes] : files.Files) EXPECT_EQ(name.rfind(kShipped, 0), 0u) << name;
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, kAddIns + "\\Pelquin AddIn", false));
  // Other versions' registrations stay.
  EXPECT_TRUE(registry.OpenKey(
      RegRoot::CurrentUser, "\\Software\\Microsoft\\Office\\9.0\\PowerPoint\\AddIns\\Pelquin AddIn",
      false));
  // A copy's files go after its registration, the folder after its files.
  EXPECT_LT(At("Word: RemoveLibrary PelquinWord"), At("Word: Quit"));
  const auto at = [&](const std::string& l) {
    return std::find(files.Log.begin(), files.Log.end(), l) - files.Log.begin();
  };
  EXPECT_LT(at("delete /home/u/basic/PelquinWord/script.xlb"),
            at("rmdir /home/u/basic/PelquinWord/"));
  EXPECT_NE(at("rmdir /home/u/xlstart/PelquinExcel/"), static_cast<long>(files.Log.size()));
  EXPECT_EQ(office.Trace.back(), "PowerPoint: Quit");
}

TEST_F(OfficeComponents, RemovalTakesOnlyOurButtonsAndABarLeftEmpty) {
  Install();
  const TFakeButton ours = Bars(TMode::dmExcel)[0].Buttons[0];
  const TFakeButton mine{"My macro", "Mine", "MY PNG"};
  // Ours side by side and after the user's button; on PowerPoint's bar look-alikes.
  Bars(TMode::dmExcel)[0].Buttons = {ours, ours, mine, ours};
  auto& powerPoint = Bars(TMode::dmPowerPoint)[0].Buttons;
  TFakeButton sameCaption = powerPoint[0], sameCommand = powerPoint[0];
  sameCaption.Command = "Mine";
  sameCommand.Caption = "Mine";
  powerPoint = {sameCaption, powerPoint[0], sameCommand};
  office.Trace.clear();
  Remove();

  EXPECT_TRUE(Bars(TMode::dmWord).empty());
  EXPECT_TRUE(Has("Word: Remove Pelquin"));
  ASSERT_EQ(Bars(TMode::dmExcel).size(), 1u);
  EXPECT_EQ(Bars(TMode::dmExcel)[0].Buttons, std::vector<TFakeButton>{mine});
  EXPECT_FALSE(Has("Excel: Remove Pelquin"));
  // The Excel block ran to its end.
  EXPECT_TRUE(office.Programs[TMode::dmExcel].Quit);
  ASSERT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
  EXPECT_EQ(Bars(TMode::dmPowerPoint)[0].Buttons,
            (std::vector<TFakeButton>{sameCaption, sameCommand}));
}

TEST_F(OfficeComponents, RemovalWithoutToolbarsSkipsOnlyTheExcelQuitAndDropsLeftPictures) {
  Remove();
  // A removal killed half-way may have left a picture without its button.
  for (const auto& [mode, command] :
       {std::pair{TMode::dmWord, MacroCommand(kWordLibrary, "Word2PDF")},
        std::pair{TMode::dmExcel, MacroCommand(kExcelLibrary, "Excel2PDF")},
        std::pair{TMode::dmPowerPoint, MacroCommand(kPowerPointLibrary, "PowerPoint2PDF")}})
    EXPECT_TRUE(Has(OfficeProgramName(mode) + ": DropUnusedPicture " + command));
  EXPECT_FALSE(office.Programs[TMode::dmExcel].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmWord].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmPowerPoint].Quit);
}

TEST_F(OfficeComponents, RemovalStopsAtAMissingPowerPointAfterTheExcelSteps) {
  Install();
  // PowerPoint comes last in the removal as well. Its failure reaches the caller, but Excel's
  // toolbar has gone by then and PowerPoint's own is left as it was.
  office.Programs[TMode::dmPowerPoint].Installed = false;
  EXPECT_THROW(Remove(), OfficeError);
  EXPECT_TRUE(Bars(TMode::dmExcel).empty());
  EXPECT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
}

}  // namespace
}  // namespace pq
