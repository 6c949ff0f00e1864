// SPDX-License-Identifier: AGPL-3.0-or-later
// The print spooler on a private CUPS server: installing the "Pelquin Writer"
// printer and its driver, its name round trip, its default paper, and removal.
// CUPS's own tools (lpadmin, lpoptions) set up and check what the spooler did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "office/PaperInfo.h"
#include "platform/PrintSpooler.h"
#include "tests/FileText.h"
#include "tests/PrivateCups.h"
#include "tests/RunProgram.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using platform::DriverInfo;
using platform::PrinterInfo;

test::PrivateCups* gCups = nullptr;

class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The queue's FILE: port is the program's backend, which cupsd must find.
    const char* build = std::getenv("PQ_BUILD_DIR");
    cups_ = std::make_unique<test::PrivateCups>(
        true, (fs::path(build ? build : ".") / "lib/cups/backend/pelquin").string());
    gCups = cups_.get();
    // Read by libcups at its first use, and by the data root of the driver store.
    setenv("CUPS_SERVER", cups_->Socket().c_str(), 1);
    setenv("XDG_CONFIG_HOME", cups_->Home().c_str(), 1);
  }
  void TearDown() override {
    gCups = nullptr;
    cups_.reset();
  }

 private:
  std::unique_ptr<test::PrivateCups> cups_;
};

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Runs one of CUPS's tools against the private server; its standard output.
std::string Tool(const std::vector<std::string>& argv, int* status = nullptr) {
  const fs::path out = gCups->Home() / "tool.out", err = gCups->Home() / "tool.err";
  const int st = test::RunProgram(argv, {gCups->ServerVariable(), "PATH=/usr/bin:/bin"}, out, err);
  if (status) *status = st;
  return test::ReadAll(out) + test::ReadAll(err);
}

const DriverInfo kDriverRecords[] = {
    {0, "Pelquin", "Windows 4.0", "adobeps4.drv", "adist5.ppd", "adobeps4.drv"},
    {2, "Pelquin", "Windows NT x86", "AdobePS5.dll", "adist5.ppd", "AdobePSu.dll"},
    {3, "Pelquin", "Windows NT x86", "pscript5.dll", "pdfprn.ppd", "ps5ui.dll"},
};

PrinterInfo PelquinWriter() {
  PrinterInfo p;
  p.PrinterName = "Pelquin Writer";
  p.ShareName = "PDF Printer";
  p.PortName = "FILE:";
  p.DriverName = "Pelquin";
  p.Location = "Local computer";
  p.PrintProcessor = "WinPrint";
  p.Datatype = "RAW";
  return p;
}

bool Listed(const std::string& Name) {
  auto names = platform::SystemPrintSpooler().PrinterNames();
  return std::count(names.begin(), names.end(), Name) == 1;
}

class CupsSpooler : public ::testing::Test {
 protected:
  platform::IPrintSpooler& Spooler = platform::SystemPrintSpooler();

  void Install() {
    for (const DriverInfo& d : kDriverRecords) ASSERT_TRUE(Spooler.AddPrinterDriver(d));
    ASSERT_TRUE(Spooler.AddPrinter(PelquinWriter())) << Spooler.LastError();
  }
  void TearDown() override {
    Spooler.DeletePrinter("Pelquin Writer");
    Spooler.DeletePrinterDriver("Windows NT x86", "Pelquin");
  }
};

TEST_F(CupsSpooler, InstallsAQueueWithABlankFreeNameListedAsPelquinWriter) {
  Install();
  EXPECT_EQ(Spooler.DriverNames("Windows NT x86"), std::vector<std::string>{"Pelquin"});
  EXPECT_TRUE(Spooler.DriverNames("Windows 4.0").empty());
  EXPECT_TRUE(Listed("Pelquin Writer"));

  // The queue as CUPS itself shows it.
  const std::string options = Tool({"/usr/bin/lpoptions", "-p", "Pelquin_Writer"});
  EXPECT_NE(options.find("printer-info='Pelquin Writer'"), std::string::npos) << options;
  EXPECT_NE(options.find("printer-location='Local computer'"), std::string::npos) << options;
  EXPECT_NE(options.find("device-uri=pelquin:/"), std::string::npos) << options;
  EXPECT_EQ(Spooler.PrinterPort("Pelquin Writer"), "pelquin:/");
  EXPECT_NE(options.find("printer-is-shared=false"), std::string::npos) << options;
  EXPECT_NE(options.find("printer-is-accepting-jobs=true"), std::string::npos) << options;
  EXPECT_NE(options.find("printer-make-and-model=Pelquin"), std::string::npos) << options;

  // A second install is refused and leaves exactly one printer.
  EXPECT_FALSE(Spooler.AddPrinter(PelquinWriter()));
  EXPECT_EQ(Spooler.LastError(), "The printer already exists");
  EXPECT_TRUE(Listed("Pelquin Writer"));

  EXPECT_TRUE(Spooler.DeletePrinter("Pelquin Writer")) << Spooler.LastError();
  EXPECT_FALSE(Listed("Pelquin Writer"));
  EXPECT_FALSE(Spooler.DeletePrinter("Pelquin Writer"));
  EXPECT_TRUE(Spooler.DeletePrinterDriver("Windows NT x86", "Pelquin"));
  EXPECT_TRUE(Spooler.DriverNames("Windows NT x86").empty());
  EXPECT_FALSE(Spooler.DeletePrinterDriver("Windows NT x86", "Pelquin"));
}

TEST_F(CupsSpooler, RefusesAPrinterWithoutItsDriverOrWithAnUnknownPort) {
  EXPECT_FALSE(Spooler.AddPrinter(PelquinWriter()));
  EXPECT_EQ(Spooler.LastError(), "Unknown printer driver");
  // Only the record for current Windows brings a driver.
  EXPECT_TRUE(Spooler.AddPrinterDriver(kDriverRecords[0]));
  EXPECT_TRUE(Spooler.AddPrinterDriver(kDriverRecords[1]));
  EXPECT_FALSE(Spooler.AddPrinter(PelquinWriter()));
  ASSERT_TRUE(Spooler.AddPrinterDriver(kDriverRecords[2]));
  PrinterInfo lpt = PelquinWriter();
  lpt.PortName = "LPT1:";
  EXPECT_FALSE(Spooler.AddPrinter(lpt));
  EXPECT_FALSE(Listed("Pelquin Writer"));
  // A device whose backend the server lacks, as "pelquin:/" without an
  // installed backend.
  PrinterInfo missing = PelquinWriter();
  missing.PortName = "pqmissing:/";
  EXPECT_FALSE(Spooler.AddPrinter(missing));
  EXPECT_EQ(Spooler.LastError(), platform::kPortNotInstalled);
  EXPECT_FALSE(Listed("Pelquin Writer"));
}

// A queue added before the backend existed moves to it; a port the server
// cannot serve is refused and changes nothing.
TEST_F(CupsSpooler, MovesAPrinterToAnotherPort) {
  Install();
  int st = -1;
  Tool({"/usr/sbin/lpadmin", "-p", "Pelquin_Writer", "-v", platform::kDiscardingPort}, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Spooler.PrinterPort("Pelquin Writer"), platform::kDiscardingPort);
  EXPECT_FALSE(Spooler.SetPrinterPort("Pelquin Writer", "pqmissing:/"));
  EXPECT_EQ(Spooler.LastError(), platform::kPortNotInstalled);
  EXPECT_EQ(Spooler.PrinterPort("Pelquin Writer"), platform::kDiscardingPort);
  EXPECT_TRUE(Spooler.SetPrinterPort("Pelquin Writer", "FILE:")) << Spooler.LastError();
  EXPECT_EQ(Spooler.PrinterPort("Pelquin Writer"), "pelquin:/");
  EXPECT_FALSE(Spooler.SetPrinterPort("Nobody's printer", "FILE:"));
  EXPECT_EQ(Spooler.PrinterPort("Nobody's printer"), "");
}

TEST_F(CupsSpooler, OtherPrintersKeepTheirQueueNames) {
  int st = -1;
  Tool({"/usr/sbin/lpadmin", "-p", "Office_Laser", "-D", "Office Laser", "-v", "file:///dev/null",
        "-E"},
       &st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(Listed("Office_Laser"));
  EXPECT_FALSE(Listed("Office Laser"));
  EXPECT_TRUE(Spooler.DeletePrinter("Office_Laser"));
}

// The default paper as the printer's configuration gives it, through the
// program's printer list.
TEST_F(CupsSpooler, ReadsTheDefaultPaperAsConfigured) {
  Install();
  struct Case {
    std::vector<std::string> Option;  // lpadmin options; none: as installed
    std::int16_t Code, Width, Length;
  };
  const Case cases[] = {
      {{}, 9, 2100, 2970},
      {{"-o", "media-default=na_letter_8.5x11in"}, 1, 2159, 2794},
      {{"-o", "media-default=custom_100x150mm"}, 256, 1000, 1500},
      {{"-o", "media-default=Custom.4x6in"}, 256, 1016, 1524},
      {{"-o", "media-default=iso_a5_148x210mm"}, 11, 1480, 2100},
  };
  for (const Case& c : cases) {
    if (!c.Option.empty()) {
      std::vector<std::string> argv{"/usr/sbin/lpadmin", "-p", "Pelquin_Writer"};
      argv.insert(argv.end(), c.Option.begin(), c.Option.end());
      int st = -1;
      Tool(argv, &st);
      ASSERT_EQ(st, 0);
    }
    const auto names = Spooler.PrinterNames();
    const auto at = std::find(names.begin(), names.end(), "Pelquin Writer");
    ASSERT_NE(at, names.end());
    platform::DeviceMode dm;
    ASSERT_TRUE(GetPrinterDeviceMode(Spooler, static_cast<std::int32_t>(at - names.begin()), dm))
        << c.Code;
    EXPECT_EQ(dm.DeviceName, "Pelquin Writer");
    EXPECT_EQ(dm.dmPaperSize, c.Code);
    EXPECT_EQ(dm.dmPaperWidth, c.Width) << c.Code;
    EXPECT_EQ(dm.dmPaperLength, c.Length) << c.Code;
  }

  // The system's default printer, read with no printer chosen.
  int st = -1;
  Tool({"/usr/sbin/lpadmin", "-d", "Pelquin_Writer"}, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Spooler.DefaultPrinter(), "Pelquin Writer");
  platform::DeviceMode dm;
  ASSERT_TRUE(GetPrinterDeviceMode(Spooler, -1, dm));
  EXPECT_EQ(dm.dmPaperSize, 11);
}

// A stopped server fails every call at once; one that accepts connections and
// never answers (SIGSTOP) fails them after its reply timeouts, without hanging.
TEST_F(CupsSpooler, AStoppedOrFrozenServerFailsEveryCall) {
  Install();
  using Clock = std::chrono::steady_clock;
  const auto calls = [&](bool all) {
    std::vector<std::pair<bool, double>> results;
    const auto within = [&](auto call) {
      const auto t0 = Clock::now();
      const bool answered = call();
      results.emplace_back(answered, std::chrono::duration<double>(Clock::now() - t0).count());
    };
    within([&] { return !Spooler.PrinterNames().empty(); });
    within([&] { return Spooler.DefaultDeviceMode("Pelquin Writer").has_value(); });
    if (!all) return results;  // the start-up's and the printing step's calls
    within([&] { return Spooler.DefaultPrinter().has_value(); });
    within([&] { return Spooler.AddPrinter(PelquinWriter()); });
    within([&] { return Spooler.DeletePrinter("Pelquin Writer"); });
    return results;
  };
  gCups->Stop();
  const auto stopped = calls(true);
  gCups->Start();
  gCups->Freeze();
  const auto frozen = calls(false);
  gCups->Thaw();
  for (const auto& [answered, seconds] : stopped) {
    EXPECT_FALSE(answered);
    EXPECT_LT(seconds, 2.0);
  }
  for (const auto& [answered, seconds] : frozen) {
    EXPECT_FALSE(answered);
    EXPECT_LT(seconds, 8.0);
  }
  EXPECT_TRUE(Listed("Pelquin Writer"));
}

}  // namespace
}  // namespace pq
