// SPDX-License-Identifier: AGPL-3.0-or-later
// The Office add-ins and toolbars on the real LibreOffice: one private suite
// for the test program, with a Writer document of its own open all along (as a
// user's would be), the built pelquin and pqremove led to it by
// PELQUIN_OFFICE_PIPE and PELQUIN_OFFICE_PROFILE.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "RunProgram.h"
#include "install/Components.h"
#include "install/OfficeComponents.h"
#include "install/ButtonFace.h"
#include "office/LibreOfficeFixture.h"
#include "office/OfficeSamples.h"
#include "platform/FileOperations.h"
#include "platform/FileRegistry.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::TSharedSuite;
using test::TTempFolder;
using TMode = TDocumentMode;

constexpr TMode kModes[] = {TMode::dmWord, TMode::dmExcel, TMode::dmPowerPoint};

std::string BuildBin() {
  const char* build = std::getenv("PQ_BUILD_DIR");
  return std::string(build ? build : ".") + "/bin/";
}

// Sets the environment the suite inherits before it starts, so that the
// button's pelquin finds its settings, its registry and the suite.
class TAddInSuite : public TSharedSuite {
 public:
  void SetUp() override {
    root_ = std::make_unique<TTempFolder>("pqaddin");
    for (const char* d : {"config", "home", "data", "tmp", "work"})
      fs::create_directories(root_->Path() / d);
    ::setenv("XDG_CONFIG_HOME", (root_->Path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_->Path() / "data").c_str(), 1);
    ::setenv("CUPS_SERVER", (root_->Path() / "no-cups.sock").c_str(), 1);
    TSharedSuite::SetUp();
    ::setenv("PELQUIN_OFFICE_PIPE", Options().PipeName.c_str(), 1);
    ::setenv("PELQUIN_OFFICE_PROFILE", Options().UserInstallation.c_str(), 1);
  }
  void TearDown() override {
    TSharedSuite::TearDown();
    root_.reset();
  }
  const fs::path& Root() const { return root_->Path(); }

 private:
  std::unique_ptr<TTempFolder> root_;
};

TAddInSuite* Shared() { return static_cast<TAddInSuite*>(TSharedSuite::Instance()); }

class OfficeAddIns : public ::testing::Test {
 protected:
  // The suite as the user's programs have it.
  static lo::TLibreOfficeSuite& Office() { return Shared()->Suite(); }
  static fs::path Root() { return Shared()->Root(); }

  // The user's document, open in the suite throughout.
  static void SetUpTestSuite() {
    std::ofstream(Root() / "work" / "my \"final\" letter.fodt", std::ios::binary)
        << test::WriterSample(2);
    for (TMode m : kModes) Office().Connect(m);
    Office().Open(TMode::dmWord, (Root() / "work" / "my \"final\" letter.fodt").string());
  }

  static std::string RegistryStore() {
    return (Root() / "config" / "PDF" / "registry.ini").string();
  }

  // Runs one of the built programs with the suite and this test's folders.
  static int Run(const std::vector<std::string>& Argv, std::string* Err = nullptr) {
    const fs::path err = Root() / "err.txt";
    const int status = RunProgram(
        Argv,
        {"HOME=" + (Root() / "home").string(), "XDG_CONFIG_HOME=" + (Root() / "config").string(),
         "XDG_DATA_HOME=" + (Root() / "data").string(), "TMPDIR=" + (Root() / "tmp").string(),
         "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
         "CUPS_SERVER=" + (Root() / "no-cups.sock").string(),
         "PELQUIN_OFFICE_PIPE=" + Shared()->Options().PipeName,
         "PELQUIN_OFFICE_PROFILE=" + Shared()->Options().UserInstallation},
        "/dev/null", err);
    if (Err) *Err = test::ReadAll(err);
    return status;
  }

  // The installation in this process, on a suite object of its own (as the
  // program's would be), so that its quits meet the user's document.
  static void InstallHere() {
    platform::MemoryPrintSpooler spooler;
    platform::FileRegistry registry([] { return RegistryStore(); }, [] { return nullptr; });
    TComponentSystem system(spooler, registry, platform::SystemFiles());
    system.ProgramFolder = BuildBin();
    TNoInstallProgress progress;
    lo::TLibreOfficeSuite installer(Shared()->Options());
    TOfficeComponents c(installer, registry, platform::SystemFiles());
    c.ProgramFolder = BuildBin();
    c.ButtonFace = ButtonFacePng();
    InstallComponents(system, progress,
                      [&](IInstallProgress& p) { InstallOfficeComponents(c, p); });
  }

  static std::unique_ptr<IOfficeToolbars> Toolbars(TMode Mode) {
    Office().Connect(Mode);
    return Office().Toolbars(Mode);
  }

  static std::ptrdiff_t BarsNamedPelquin(TMode Mode) {
    const std::vector<std::string> names = Toolbars(Mode)->Names();
    return std::count(names.begin(), names.end(), kToolbarName);
  }

  static std::string LibraryFolder() { return Toolbars(TMode::dmWord)->LibraryFolder(); }

  void ExpectInstalled() {
    struct {
      TMode Mode;
      const char* Library;
      const char* Caption;
      const char* Macro;
      const char* Module;  // the profile's folder of the module
    } const cases[] = {
        {TMode::dmWord, kWordLibrary, "Convert Word to PDF", "Word2PDF", "swriter"},
        {TMode::dmExcel, kExcelLibrary, "Convert Excel to PDF", "Excel2PDF", "scalc"},
        {TMode::dmPowerPoint, kPowerPointLibrary, "Convert PowerPoint to PDF", "PowerPoint2PDF",
         "simpress"},
    };
    const fs::path user = fs::path(Shared()->Options().UserInstallation) / "user";
    const std::string libraries = test::ReadAll(user / "basic" / "script.xlc");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Library);
      std::unique_ptr<IOfficeToolbars> ui = Toolbars(c.Mode);
      EXPECT_TRUE(ui->HasLibrary(c.Library));
      ASSERT_EQ(BarsNamedPelquin(c.Mode), 1);
      EXPECT_TRUE(ui->Visible(kToolbarName));
      const TToolbarButton ours{c.Caption, MacroCommand(c.Library, c.Macro), true};
      EXPECT_EQ(ui->Buttons(kToolbarName), std::vector<TToolbarButton>{ours});
      // Stored in the profile, for the next start.
      int stored = 0;
      const fs::path toolbars = user / "config" / "soffice.cfg" / "modules" / c.Module / "toolbar";
      for (const auto& f : fs::directory_iterator(toolbars))
        if (f.path().filename().string().rfind("custom_pelquin", 0) == 0) {
          ++stored;
          const std::string xml = test::ReadAll(f.path());
          EXPECT_NE(xml.find(c.Caption), std::string::npos) << xml;
          EXPECT_NE(xml.find(c.Macro), std::string::npos) << xml;
        }
      EXPECT_EQ(stored, 1);
      EXPECT_NE(libraries.find(std::string("\"") + c.Library + "\""), std::string::npos)
          << libraries;
    }
    // Word's and Excel's libraries are copies in the profile's startup folder.
    for (const char* lib : {kWordLibrary, kExcelLibrary})
      for (const char* f : kLibraryFiles)
        EXPECT_TRUE(fs::is_regular_file(fs::path(LibraryFolder()) / lib / f)) << lib << "/" << f;
  }
};

TEST_F(OfficeAddIns, FirstStartInstallsSecondRunReplacesButtonConvertsAndRemovalCleansUp) {
  // PowerPoint's add-in key of the running version, as an installed Office has it.
  platform::FileRegistry registry([] { return RegistryStore(); }, [] { return nullptr; });
  const std::string version = Office().Version(TMode::dmPowerPoint);
  const std::string own = "\\Software\\Microsoft\\Office\\" + version + "\\PowerPoint\\AddIns";
  ASSERT_TRUE(registry.OpenKey(platform::RegRoot::CurrentUser, own, true));

  // The first start of the program installs; the window program runs it.
  std::string err;
  ASSERT_EQ(Run({BuildBin() + "pelquin"}, &err), 0) << err;
  {
    SCOPED_TRACE("first start");
    ExpectInstalled();
  }
  auto key = registry.OpenKey(platform::RegRoot::CurrentUser, own + "\\Pelquin AddIn", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("Path"),
            std::string(std::getenv("PQ_BUILD_DIR")) + "/share/pelquin/Macros/PelquinPowerPoint/");
  EXPECT_TRUE(registry.OpenKey(
      platform::RegRoot::CurrentUser,
      "\\Software\\Microsoft\\Office\\12.0\\PowerPoint\\AddIns\\Pelquin AddIn", false));

  InstallHere();
  {
    SCOPED_TRACE("second run");
    ExpectInstalled();
  }
  // The user's document stayed open through every quit.
  EXPECT_EQ(Office().DocumentCount(TMode::dmWord), 1);

  // Writer's button turns the user's document into a PDF beside it.
  const fs::path pdf = Root() / "work" / "my \"final\" letter.pdf";
  Toolbars(TMode::dmWord)->Click(kToolbarName, 0);
  for (int i = 0; i < 1200 && !fs::exists(pdf); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // pelquin writes under another name and renames: once there, it is whole.
  ASSERT_TRUE(fs::exists(pdf));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(
      RunProgram({"/usr/bin/qpdf", "--check", pdf.string()}, {}, "/dev/null", Root() / "qpdf.txt"),
      0)
      << test::ReadAll(Root() / "qpdf.txt");
  const fs::path text = Root() / "text.txt";
  ASSERT_EQ(RunProgram({"/usr/bin/pdftotext", pdf.string(), text.string()}, {}, "/dev/null",
                       Root() / "err.txt"),
            0);
  EXPECT_NE(test::ReadAll(text).find("Chapter 2: efficient offices"), std::string::npos);
  EXPECT_EQ(Office().DocumentCount(TMode::dmWord), 1);

  // The user's own button on Calc's toolbar, with a face of its own.
  const std::string mine =
      "vnd.sun.star.script:Standard.Module1.Mine?language=Basic&location=application";
  Toolbars(TMode::dmExcel)->AddButton(kToolbarName, "My macro", mine, ButtonFacePng());

  ASSERT_EQ(Run({BuildBin() + "pqremove", "256"}, &err), 0) << err;
  // Toolbars holding only ours are gone; Calc's keeps the user's button alone.
  EXPECT_EQ(BarsNamedPelquin(TMode::dmWord), 0);
  EXPECT_EQ(BarsNamedPelquin(TMode::dmPowerPoint), 0);
  ASSERT_EQ(BarsNamedPelquin(TMode::dmExcel), 1);
  const TToolbarButton left{"My macro", mine, true};
  EXPECT_EQ(Toolbars(TMode::dmExcel)->Buttons(kToolbarName), std::vector<TToolbarButton>{left});
  for (const char* lib : {kWordLibrary, kExcelLibrary, kPowerPointLibrary})
    EXPECT_FALSE(Toolbars(TMode::dmWord)->HasLibrary(lib)) << lib;
  EXPECT_FALSE(fs::exists(fs::path(LibraryFolder()) / kWordLibrary));
  EXPECT_FALSE(fs::exists(fs::path(LibraryFolder()) / kExcelLibrary));
  EXPECT_FALSE(registry.OpenKey(platform::RegRoot::CurrentUser, own + "\\Pelquin AddIn", false));
  // Registrations for other versions stay, as on Windows.
  EXPECT_TRUE(registry.OpenKey(
      platform::RegRoot::CurrentUser,
      "\\Software\\Microsoft\\Office\\12.0\\PowerPoint\\AddIns\\Pelquin AddIn", false));
  // In the profile: no button or face of ours in any program; Calc keeps the
  // user's toolbar and face.
  const fs::path modules = fs::path(Shared()->Options().UserInstallation) / "user" / "config" /
                           "soffice.cfg" / "modules";
  int userBars = 0, userFaces = 0;
  for (const char* m : {"swriter", "scalc", "simpress"})
    for (const auto& f : fs::recursive_directory_iterator(modules / m)) {
      if (!f.is_regular_file()) continue;
      const std::string content = test::ReadAll(f.path());
      for (const char* macro : {"Word2PDF", "Excel2PDF", "PowerPoint2PDF"})
        EXPECT_EQ(content.find(macro), std::string::npos) << f.path();
      if (content.find("Module1.Mine") == std::string::npos) continue;
      const bool bar = f.path().filename().string().rfind("custom_pelquin", 0) == 0;
      EXPECT_EQ(std::string(m), "scalc") << f.path();
      (bar ? userBars : userFaces)++;
    }
  EXPECT_EQ(userBars, 1);
  // One image list for the small faces, one for the large.
  EXPECT_EQ(userFaces, 2);
  EXPECT_FALSE(registry.OpenKey(platform::RegRoot::LocalMachine, kAppPathsKey, false));
  EXPECT_EQ(Office().DocumentCount(TMode::dmWord), 1);
}

// The toolbars' own rules: one toolbar of a name, a picture kept while any
// button of the program runs its command, clear errors for what is not there.
TEST_F(OfficeAddIns, PicturesBelongToCommandsAndMissingToolbarsOrButtonsRaise) {
  const std::string command =
      "vnd.sun.star.script:Standard.Probe.Run?language=Basic&location=application";
  std::unique_ptr<IOfficeToolbars> ui = Toolbars(TMode::dmWord);
  ui->Add("Probe one");
  EXPECT_THROW(ui->Add("Probe one"), OfficeError);
  ui->Add("Probe two");
  ui->AddButton("Probe one", "Run", command, ButtonFacePng());
  ui->AddButton("Probe one", "Plain", command + "&plain", "");
  ui->AddButton("Probe two", "Run too", command, "");
  EXPECT_EQ(
      ui->Buttons("Probe one"),
      (std::vector<TToolbarButton>{{"Run", command, true}, {"Plain", command + "&plain", false}}));
  // The picture is the command's, so the other toolbar's button shows it too.
  EXPECT_EQ(ui->Buttons("Probe two"), (std::vector<TToolbarButton>{{"Run too", command, true}}));

  ui->RemoveButton("Probe one", 0);
  EXPECT_EQ(ui->Buttons("Probe one"),
            (std::vector<TToolbarButton>{{"Plain", command + "&plain", false}}));
  EXPECT_TRUE(ui->Buttons("Probe two")[0].HasPicture);
  ui->Remove("Probe two");
  ui->AddButton("Probe one", "Run again", command, "");
  EXPECT_FALSE(ui->Buttons("Probe one")[1].HasPicture);

  EXPECT_THROW(ui->RemoveButton("Probe one", 2), OfficeError);
  EXPECT_THROW(ui->Click("Probe one", -1), OfficeError);
  EXPECT_THROW(ui->Buttons("Probe two"), OfficeError);
  EXPECT_THROW(ui->AddButton("Probe two", "Run", command, ""), OfficeError);
  EXPECT_THROW(ui->AddButton("Probe one", "Bad", command, "not a picture"), OfficeError);
  ui->Remove("Probe one");
  const std::vector<std::string> names = ui->Names();
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind("Probe", 0) == 0; }),
            0);
}

}  // namespace
}  // namespace pq

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto* suite = new pq::TAddInSuite;
  pq::test::TSharedSuite::Instance() = suite;
  ::testing::AddGlobalTestEnvironment(suite);
  return RUN_ALL_TESTS();
}
