// SPDX-License-Identifier: AGPL-3.0-or-later
// The Office add-ins and toolbars of the first start and of the uninstaller, on
// the Office stand-in with a registry and files in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "install/OfficeComponents.h"
#include "tests/support/OfficeStandIn.h"
#include "platform/FileOperations.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/MemoryRegistry.h"
#include "InstallFakes.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

using platform::RegRoot;
using test::ReadOnlyRegistry;
using test::RecordingProgress;
using TMode = TDocumentMode;
using Trace = std::vector<std::string>;

const std::string kAddIns = "\\Software\\Microsoft\\Office\\11.0\\PowerPoint\\AddIns";

class OfficeComponents : public ::testing::Test {
 protected:
  OfficeComponents() {
    for (TMode m : {TMode::dmWord, TMode::dmExcel, TMode::dmPowerPoint}) {
      office.Programs[m].Version = "11.0";
      office.Programs[m].StartupPath = "/home/u/basic";
    }
    office.Objects["Excel.Application"].StartupPath = "/home/u/xlstart/";
    for (const char* lib : {kWordLibrary, kExcelLibrary, kPowerPointLibrary})
      for (const char* f : kLibraryFiles)
        files.Files[std::string("/opt/share/pelquin/Macros/") + lib + "/" + f] = lib;
  }

  void Install(platform::IRegistry& Registry) {
    TOfficeComponents c(office, Registry, files);
    c.ProgramFolder = "/opt/pq/";
    c.ButtonFace = "PNG";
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
  const std::vector<TOfficeStandIn::TCommandBar>& Bars(TMode M) {
    return office.Programs[M].CommandBars;
  }

  TOfficeStandIn office;
  platform::MemoryRegistry registry;
  platform::MemoryFiles files;
  RecordingProgress progress;
};

TEST_F(OfficeComponents, InstallsEachProgramInTurnWithItsLibraryAndToolbar) {
  Install();
  EXPECT_EQ(progress.Calls,
            (Trace{"step Installing Excel component", "step Installing PowerPoint component"}));
  const std::string excel = MacroCommand(kExcelLibrary, "Excel2PDF");
  EXPECT_EQ(
      Of("Excel"),
      (Trace{"Excel.Application: Create", "Excel.Application: StartupPath",
             "Excel.Application: Quit", "Excel: Connect",
             "Excel: AddIns.Add /home/u/xlstart/PelquinExcel/", "Excel: CommandBars",
             "Excel: Item Pelquin", "Excel: Add Pelquin", "Excel: Visible true",
             "Excel: Controls.Add", "Excel: Caption Convert Excel to PDF", "Excel: FaceId 0",
             "Excel: OnAction " + excel, "Excel: PasteFace", "Excel: Quit", "Excel: Disconnect"}));
  // Word first, PowerPoint last, each quit before the next begins.
  const auto at = [&](const std::string& l) {
    return std::find(office.Trace.begin(), office.Trace.end(), l) - office.Trace.begin();
  };
  EXPECT_LT(at("Word: Quit"), at("Excel.Application: Create"));
  EXPECT_LT(at("Excel: Quit"), at("PowerPoint: Connect"));
  EXPECT_EQ(office.Trace.back(), "PowerPoint: Disconnect");
  EXPECT_EQ(office.Trace[office.Trace.size() - 2], "PowerPoint: Quit");

  EXPECT_EQ(files.Files.at("/home/u/basic/PelquinWord/Pelquin.xba"), kWordLibrary);
  EXPECT_EQ(files.Files.at("/home/u/xlstart/PelquinExcel/script.xlb"), kExcelLibrary);
  EXPECT_EQ(office.Programs[TMode::dmWord].AddIns, Trace{"/home/u/basic/PelquinWord/"});
  // PowerPoint's library is registered where it lies.
  EXPECT_EQ(office.Programs[TMode::dmPowerPoint].AddIns,
            Trace{"/opt/share/pelquin/Macros/PelquinPowerPoint/"});

  struct TExpect {
    TMode Mode;
    std::optional<bool> Flags;  // MenuBar and Temporary
    const char* Caption;
    std::string Command;
  };
  for (const TExpect& e : {TExpect{TMode::dmWord, false, "Convert Word to PDF",
                                   MacroCommand(kWordLibrary, "Word2PDF")},
                           TExpect{TMode::dmExcel, false, "Convert Excel to PDF", excel},
                           TExpect{TMode::dmPowerPoint, std::nullopt, "Convert PowerPoint to PDF",
                                   MacroCommand(kPowerPointLibrary, "PowerPoint2PDF")}}) {
    SCOPED_TRACE(OfficeProgramName(e.Mode));
    ASSERT_EQ(Bars(e.Mode).size(), 1u);
    const auto& bar = Bars(e.Mode)[0];
    EXPECT_EQ(bar.Added, (TCommandBarAdd{"Pelquin", 1, e.Flags, e.Flags}));
    EXPECT_TRUE(bar.Visible);
    ASSERT_EQ(bar.Controls.size(), 1u);
    EXPECT_EQ(bar.Controls[0].Type, 1);
    EXPECT_EQ(bar.Controls[0].Id, 1);
    EXPECT_EQ(bar.Controls[0].Caption, e.Caption);
    EXPECT_EQ(bar.Controls[0].OnAction, e.Command);
    EXPECT_EQ(bar.Controls[0].Face, "PNG");
  }
  EXPECT_EQ(
      MacroCommand(kExcelLibrary, "Excel2PDF"),
      "vnd.sun.star.script:PelquinExcel.Pelquin.Excel2PDF?language=Basic&location=application");
}

TEST_F(OfficeComponents, ASecondRunReplacesEachToolbarAndRegistration) {
  Install();
  Install();
  for (TMode m : {TMode::dmWord, TMode::dmExcel, TMode::dmPowerPoint}) {
    ASSERT_EQ(Bars(m).size(), 1u) << OfficeProgramName(m);
    EXPECT_EQ(Bars(m)[0].Controls.size(), 1u);
    EXPECT_EQ(office.Programs[m].AddIns.size(), 1u);
  }
  EXPECT_TRUE(Has("Excel: Delete Pelquin"));
}

TEST_F(OfficeComponents, MissingLibrariesStartNoWordAndNoExcelButPowerPointAlways) {
  for (const char* lib : {kWordLibrary, kExcelLibrary})
    files.Files.erase(std::string("/opt/share/pelquin/Macros/") + lib + "/script.xlb");
  Install();
  EXPECT_EQ(Of("Word"), Trace{});
  EXPECT_EQ(Of("Excel"), Trace{});
  EXPECT_TRUE(Has("PowerPoint: Connect"));
  EXPECT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
}

TEST_F(OfficeComponents, AFailingExcelToolbarSkipsTheRestOfItsBlockAndTheQuit) {
  office.Programs[TMode::dmExcel].FailingOperation = "PasteFace";
  Install();
  const Trace excel = Of("Excel: ");
  EXPECT_EQ(excel.back(), "messages");
  EXPECT_EQ(excel[excel.size() - 2], "Excel: PasteFace");
  EXPECT_FALSE(office.Programs[TMode::dmExcel].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmPowerPoint].Quit);
}

TEST_F(OfficeComponents, FailingWordAndPowerPointToolbarsStillQuitTheirPrograms) {
  office.Programs[TMode::dmWord].FailingOperation = "Add";
  office.Programs[TMode::dmPowerPoint].FailingOperation = "Controls.Add";
  Install();
  EXPECT_TRUE(office.Programs[TMode::dmWord].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmPowerPoint].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmExcel].Quit);
  EXPECT_FALSE(Has("PowerPoint: Caption Convert PowerPoint to PDF"));
}

TEST_F(OfficeComponents, AnOldToolbarThatCannotBeFoundIsNoError) {
  office.Programs[TMode::dmExcel].FailingOperation = "Item";
  Install();
  EXPECT_TRUE(office.Programs[TMode::dmExcel].Quit);
  EXPECT_EQ(Bars(TMode::dmExcel).size(), 1u);
}

TEST_F(OfficeComponents, ProgramsThatCannotBeReachedStopTheInstallation) {
  {
    SCOPED_TRACE("Word, with its library present");
    office.Programs[TMode::dmWord].Installed = false;
    EXPECT_THROW(Install(), OfficeError);
    EXPECT_FALSE(Has("Excel.Application: Create"));
    office.Programs[TMode::dmWord].Installed = true;
  }
  {
    SCOPED_TRACE("the late-bound Excel");
    office.Trace.clear();
    office.Objects["Excel.Application"].Creation = TOfficeStandIn::TCreation::crFails;
    EXPECT_THROW(Install(), OfficeError);
    EXPECT_FALSE(Has("PowerPoint: Connect"));
    office.Objects["Excel.Application"].Creation = TOfficeStandIn::TCreation::crCreated;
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
  office.Programs.erase(TMode::dmPowerPoint);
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
    EXPECT_EQ(key->ReadString("Path"), "/opt/share/pelquin/Macros/PelquinPowerPoint/");
    EXPECT_EQ(key->ReadInteger("AutoLoad"), 1);
  }
  EXPECT_FALSE(
      registry.OpenKey(RegRoot::CurrentUser, "\\Software\\Microsoft\\Office\\16.0", false));
}

TEST_F(OfficeComponents, APowerPointKeyThatCannotBeWrittenStopsTheInstallation) {
  ReadOnlyRegistry readOnly;
  readOnly.inner.OpenKey(RegRoot::CurrentUser, kAddIns, true);
  EXPECT_THROW(Install(readOnly), InstallError);
  EXPECT_FALSE(Has("PowerPoint: CommandBars"));
}

TEST_F(OfficeComponents, RemovalTakesToolbarsLibrariesAndTheOwnVersionsRegistrationAway) {
  registry.OpenKey(RegRoot::CurrentUser, kAddIns, true);
  Install();
  Remove();
  for (TMode m : {TMode::dmWord, TMode::dmExcel, TMode::dmPowerPoint}) {
    EXPECT_TRUE(Bars(m).empty()) << OfficeProgramName(m);
    EXPECT_TRUE(office.Programs[m].AddIns.empty()) << OfficeProgramName(m);
  }
  for (const auto& [name, bytes] : files.Files)
    EXPECT_EQ(name.rfind("/opt/share/pelquin/", 0), 0u) << name;
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, kAddIns + "\\Pelquin AddIn", false));
  // Other versions' registrations stay.
  EXPECT_TRUE(registry.OpenKey(
      RegRoot::CurrentUser, "\\Software\\Microsoft\\Office\\9.0\\PowerPoint\\AddIns\\Pelquin AddIn",
      false));
  // The Excel copy goes after its registration.
  const auto at = [&](const std::string& l) {
    return std::find(files.Log.begin(), files.Log.end(), l) - files.Log.begin();
  };
  EXPECT_LT(at("delete /home/u/basic/PelquinWord/script.xlb"),
            at("rmdir /home/u/basic/PelquinWord/"));
  EXPECT_NE(at("rmdir /home/u/xlstart/PelquinExcel/"), static_cast<long>(files.Log.size()));
  EXPECT_EQ(office.Trace.back(), "PowerPoint: Disconnect");
}

TEST_F(OfficeComponents, RemovalTakesOnlyOurButtonsAndABarLeftEmpty) {
  Install();
  using TButton = TOfficeStandIn::TButton;
  const TButton ours = Bars(TMode::dmExcel)[0].Controls[0];
  TButton mine;
  mine.Caption = "My macro";
  mine.OnAction = "Mine";
  mine.Face = "MY PNG";
  // Ours side by side and after the user's button; on PowerPoint's bar look-alikes.
  office.Programs[TMode::dmExcel].CommandBars[0].Controls = {ours, ours, mine, ours};
  auto& powerPoint = office.Programs[TMode::dmPowerPoint].CommandBars[0].Controls;
  TButton sameCaption = powerPoint[0], sameAction = powerPoint[0];
  sameCaption.OnAction = "Mine";
  sameAction.Caption = "Mine";
  powerPoint = {sameCaption, powerPoint[0], sameAction};
  office.Trace.clear();
  Remove();

  EXPECT_TRUE(Bars(TMode::dmWord).empty());
  EXPECT_TRUE(Has("Word: Delete Pelquin"));
  ASSERT_EQ(Bars(TMode::dmExcel).size(), 1u);
  ASSERT_EQ(Bars(TMode::dmExcel)[0].Controls.size(), 1u);
  EXPECT_EQ(Bars(TMode::dmExcel)[0].Controls[0].Face, "MY PNG");
  EXPECT_FALSE(Has("Excel: Delete Pelquin"));
  // The Excel block ran to its end.
  EXPECT_TRUE(office.Programs[TMode::dmExcel].Quit);
  ASSERT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
  const auto& left = Bars(TMode::dmPowerPoint)[0].Controls;
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].OnAction, "Mine");
  EXPECT_EQ(left[1].Caption, "Mine");
}

TEST_F(OfficeComponents, RemovalWithoutToolbarsSkipsOnlyTheExcelQuit) {
  Remove();
  EXPECT_FALSE(office.Programs[TMode::dmExcel].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmWord].Quit);
  EXPECT_TRUE(office.Programs[TMode::dmPowerPoint].Quit);
}

TEST_F(OfficeComponents, RemovalStopsAtAMissingPowerPointAfterTheExcelSteps) {
  Install();
  office.Programs[TMode::dmPowerPoint].Installed = false;
  EXPECT_THROW(Remove(), OfficeError);
  EXPECT_TRUE(Bars(TMode::dmExcel).empty());
  EXPECT_EQ(Bars(TMode::dmPowerPoint).size(), 1u);
}

}  // namespace
}  // namespace pq
