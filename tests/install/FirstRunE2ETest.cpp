// SPDX-License-Identifier: AGPL-3.0-or-later
// The first start installs "Pelquin Writer", the window lists it with its paper,
// a second first start leaves one printer, pqremove takes everything away again,
// and a stopped print server stops nothing else.
#include <QApplication>
#include <QComboBox>

#include "app/FMain.h"
#include "install/Components.h"
#include "office/PaperInfo.h"
#include "platform/FileRegistry.h"
#include "tests/install/FirstRunSupport.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using namespace pq::test;

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new FirstRunEnvironment(true));

std::optional<std::string> AppPath() {
  platform::FileRegistry store(
      [] { return (gCups->Home() / "config" / "PDF" / "registry.ini").string(); },
      [] { return std::shared_ptr<platform::RegNode>(); });
  auto key = store.OpenKey(platform::RegRoot::LocalMachine, kAppPathsKey, false);
  if (!key) return std::nullopt;
  return key->ReadString("");
}

// The main window's printer list, as its creation fills it.
std::vector<std::string> WindowPrinters() {
  int argc = 1;
  char name[] = "first_run_e2e";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
  TFMain form;
  form.FormCreate();
  std::vector<std::string> items;
  for (int i = 0; i < form.CBPrinters->count(); ++i)
    items.push_back(form.CBPrinters->itemText(i).toStdString());
  return items;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SystemPrintSpooler().DeletePrinter("Pelquin Writer");
    for (const char* d : {"config", "data"}) fs::remove_all(gCups->Home() / d);
  }
};

TEST_F(FirstRun, InstallsThePrinterOnceAndPqremoveTakesItAway) {
  RunResult r = Pelquin();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(PrinterLines(r.err).empty()) << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 1);
  EXPECT_EQ(platform::SystemPrintSpooler().DriverNames("Windows NT x86"),
            std::vector<std::string>{"Pelquin"});
  EXPECT_EQ(AppPath(), BuildBin("pelquin").string());
  const std::string entry = ReadAll(DesktopEntry());
  EXPECT_NE(entry.find("Exec=\"" + BuildBin("pelquin").string() + "\" %F\n"), std::string::npos)
      << entry;

  // The window lists it by its name, and its paper is the description's A4.
  const auto printers = WindowPrinters();
  const auto at = std::find(printers.begin(), printers.end(), "Pelquin Writer");
  ASSERT_NE(at, printers.end());
  platform::DeviceMode dm;
  ASSERT_TRUE(GetPrinterDeviceMode(platform::SystemPrintSpooler(),
                                   static_cast<std::int32_t>(at - printers.begin()), dm));
  EXPECT_EQ(dm.dmPaperSize, 9);

  // A second first start (the settings file is gone) leaves one printer.
  fs::remove(SettingsFile());
  r = Pelquin();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(PrinterLines(r.err).empty()) << "a printer already there is no failure: " << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 1);

  // Any argument but 256 removes nothing; without a display that is said at once.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"0256"}, {" 256"}, {"-256"}}) {
    r = PqRemove(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
  EXPECT_EQ(Listed("Pelquin Writer"), 1);
  EXPECT_TRUE(AppPath());
  EXPECT_TRUE(fs::exists(DesktopEntry()));

  r = PqRemove({"256", "ignored"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Listed("Pelquin Writer"), 0);
  EXPECT_TRUE(platform::SystemPrintSpooler().DriverNames("Windows NT x86").empty());
  EXPECT_FALSE(AppPath());
  EXPECT_FALSE(fs::exists(DesktopEntry()));

  // Nothing left to remove is no error.
  EXPECT_EQ(PqRemove({"256"}).status, 0);
}

// A queue an earlier version left on the discarding device moves to the backend.
TEST_F(FirstRun, MovesAQueueThatDiscardedJobsToTheBackend) {
  ASSERT_EQ(AddDiscardingQueue(), 0);
  ASSERT_EQ(platform::SystemPrintSpooler().PrinterPort("Pelquin Writer"),
            platform::kDiscardingPort);
  const RunResult r = Pelquin();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(PrinterLines(r.err).empty()) << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 1);
  EXPECT_EQ(platform::SystemPrintSpooler().PrinterPort("Pelquin Writer"), "pelquin:/");
}

// A registry store that cannot be written ends the installation with its error,
// and the unattended start still ends, with status 1.
TEST_F(FirstRun, AFailedInstallationIsReportedAndTheStartEnds) {
  fs::create_directories(gCups->Home() / "config" / "PDF" / "registry.ini");
  const RunResult r = Pelquin();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("App Paths\\Pelquin.exe cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(Listed("Pelquin Writer"), 0) << "the steps after it did not run";
}

TEST_F(FirstRun, AStoppedServerListsNoPrinterAndConversionsRunAsBefore) {
  gCups->Stop();
  RunResult first = Pelquin();
  const std::vector<std::string> printers = WindowPrinters();
  fs::copy_file(fs::path(PQ_SOURCE_DIR) / "examples" / "hello.ps",
                gCups->Home() / "work" / "hello.ps", fs::copy_options::overwrite_existing);
  RunResult convert = Pelquin({(gCups->Home() / "work" / "hello.ps").string()});
  gCups->Start();

  EXPECT_EQ(first.status, 0) << first.err;
  // Unattended, one line says why the printer is missing.
  const auto lines = PrinterLines(first.err);
  ASSERT_EQ(lines.size(), 1u) << first.err;
  EXPECT_EQ(lines[0].rfind("pelquin: the printer \"Pelquin Writer\" could not be installed: ", 0),
            0u)
      << lines[0];
  EXPECT_TRUE(AppPath()) << "the installation went on";
  EXPECT_TRUE(printers.empty());
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_EQ(ReadAll(gCups->Home() / "work" / "hello.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace pq
