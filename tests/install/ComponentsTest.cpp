// SPDX-License-Identifier: AGPL-3.0-or-later
// The first-run installation and the uninstaller's work, on stand-ins for the
// spooler, the registry and the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "install/Components.h"
#include "platform/FileOperations.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/MemoryRegistry.h"
#include "InstallFakes.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

using platform::RegRoot;
using test::ReadOnlyRegistry;
using test::RecordingProgress;

class Components : public ::testing::Test {
 protected:
  platform::MemoryPrintSpooler spooler;
  platform::MemoryRegistry registry;
  platform::MemoryFiles files;
  RecordingProgress progress;
  std::vector<std::string> reports;

  TComponentSystem System(int Code = 10) {
    TComponentSystem s{spooler, registry, files};
    s.VersionCode = Code;
    s.WindowsFolder = "/win/";
    s.ProgramFolder = "/opt/pq/";
    s.DesktopEntries = "/apps/";
    s.Report = [this](const std::string& line) { reports.push_back(line); };
    return s;
  }

  // Keeps the order of the log, so comparing the result also checks the sequence of the copies.
  // rfind with position 0 tests for a prefix.
  std::vector<std::string> Copies() const {
    std::vector<std::string> c;
    for (const auto& l : files.Log)
      if (l.rfind("copy ", 0) == 0) c.push_back(l);
    return c;
  }
};

std::string Copy(const std::string& from, const std::string& to) {
  return "copy /win/" + from + " /win/" + to;
}

TEST_F(Components, EachVersionGroupGetsItsFilesDriversAndOnePrinter) {
  const std::vector<std::string> gs = {Copy("system32/gswin32c.exe", "gswin32c.exe"),
                                       Copy("system32/gsdll32.dll", "gsdll32.dll"),
                                       Copy("system32/pqbridge.dll", "pqbridge.dll")};
  std::vector<std::string> nine = gs;
  for (const char* f : {"ADOBEPS4.HLP", "ADOBEPS4.DRV", "adfonts.mfm", "ICONLIB.DLL", "PSMON.DLL",
                        "defprtr2.ppd", "ADIST5.PPD"})
    nine.push_back(Copy(std::string("system32/port/me/") + f, std::string("system/") + f));
  std::vector<std::string> nt4 = gs;
  for (const char* f :
       {"AdobePS5.ntf", "AdobePS5.dll", "ADOBEPSU.HLP", "AdobePSu.dll", "defprtr2.ppd"})
    nt4.push_back(Copy(std::string("system32/port/nt/") + f, std::string("system/") + f));
  // Stands outside the loop because this file comes from the me folder, although the rest of this
  // group's driver files come from nt.
  nt4.push_back(Copy("system32/port/me/ADIST5.PPD", "system/ADIST5.PPD"));

  struct Case {
    int Code;
    std::vector<std::string> Copies;
    std::vector<std::string> DriverFiles;  // driver files of the records, in the order added
  };
  // Codes 0 and 5 share one group, 6 and 7 the next, 8 and 10 the last. The two older groups add
  // their own driver first and then pscript5.dll, which is the only one for 8 and 10.
  const Case cases[] = {
      {0, nine, {"adobeps4.drv", "pscript5.dll"}},
      {5, nine, {"adobeps4.drv", "pscript5.dll"}},
      {6, nt4, {"AdobePS5.dll", "pscript5.dll"}},
      {7, nt4, {"AdobePS5.dll", "pscript5.dll"}},
      {8, {}, {"pscript5.dll"}},
      {10, {}, {"pscript5.dll"}},
  };
  for (const Case& c : cases) {
    // The spooler and the files start empty for each code, so the log and the count of added
    // printers belong to one installation. The registry and the progress calls carry over from
    // case to case.
    spooler = {};
    files = {};
    auto s = System(c.Code);
    InstallComponents(s, progress);
    EXPECT_EQ(Copies(), c.Copies) << c.Code;
    std::vector<std::string> driverFiles;
    for (const auto& d : spooler.Drivers) driverFiles.push_back(d.DriverPath);
    EXPECT_EQ(driverFiles, c.DriverFiles) << c.Code;
    // ASSERT, because the next line takes the first element.
    ASSERT_EQ(spooler.Added.size(), 1u) << c.Code;
    const platform::PrinterInfo& p = spooler.Added[0];
    EXPECT_EQ(p.PrinterName, "Pelquin Writer");
    EXPECT_EQ(p.PortName, "FILE:");
    EXPECT_EQ(p.DriverName, "Pelquin");
    EXPECT_EQ(p.Location, "Local computer");
    EXPECT_EQ(p.ShareName, "PDF Printer");
    EXPECT_EQ(p.PrintProcessor, "WinPrint");
    EXPECT_EQ(p.Datatype, "RAW");
    EXPECT_EQ(p.Attributes, 0u);
    // The printer already there from the older group's step is no failure to report.
    EXPECT_TRUE(reports.empty()) << c.Code;
  }
  // The calls of all six installations are in this list, so this looks at the first window of the
  // first case.
  EXPECT_EQ(progress.Calls.front(), "show Installing PDF printer");
}

TEST_F(Components, RegistersTheProgramAndItsDesktopEntry) {
  // An older value is already there, so the test also shows that the installation overwrites it.
  registry.SetString(RegRoot::LocalMachine, kAppPathsKey, "", "old");
  auto s = System();
  // The blank and the dollar sign force the quoting and escaping that the Exec line below is
  // checked for.
  s.ProgramFolder = "/opt/My $Tools/";
  InstallComponents(s, progress);
  auto key = registry.OpenKey(RegRoot::LocalMachine, kAppPathsKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString(""), "/opt/My $Tools/pelquin");
  const std::string entry = files.Files.at("/apps/pelquin.desktop");
  // The file holds two backslashes before the dollar sign. Reading the entry's string value turns
  // them into one, and the quoting rules of Exec then turn backslash and dollar into a plain
  // dollar, which gives the real folder name.
  EXPECT_NE(entry.find("\nExec=\"/opt/My \\\\$Tools/pelquin\" %F\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  // It hides the package's entry of the same name: it offers the program for
  // the same documents.
  const char* source = std::getenv("PQ_SOURCE_DIR");
  // Building a std::string from a null pointer is undefined, so the test must stop here if the
  // variable is not set.
  ASSERT_NE(source, nullptr);
  std::ifstream shipped(std::string(source) + "/dist/pelquin.desktop");
  std::string line, types;
  while (std::getline(shipped, line))
    if (line.rfind("MimeType=", 0) == 0) types = line;
  // Shows that the MimeType line was really read; with types left empty, the next check would
  // merely look for an empty line.
  ASSERT_NE(types.find("application/postscript;"), std::string::npos) << types;
  // The line feeds on both sides demand the whole line, so an additional or absent type fails too.
  EXPECT_NE(entry.find("\n" + types + "\n"), std::string::npos) << entry;
}

TEST_F(Components, AnUnwritableAppPathsKeyEndsTheInstallationBeforeThePrinter) {
  ReadOnlyRegistry readOnly;
  TComponentSystem s{spooler, readOnly, files};
  s.ProgramFolder = "/opt/pq/";
  // The error must come before any window opens and before the spooler is touched, which the two
  // checks below confirm.
  EXPECT_THROW(InstallComponents(s, progress), InstallError);
  EXPECT_TRUE(spooler.Printers.empty());
  EXPECT_TRUE(progress.Calls.empty());
}

TEST_F(Components, DeletesThePerUserAddInCopiesOnlyWhereAppDataIsKnown) {
  const std::string word = "/home/u/AppData/Microsoft/Word/Startup/Pelquin.dot";
  const std::string excel = "/home/u/AppData/Microsoft/Excel/XLSTART/Pelquin.xla";
  files.Files[word] = files.Files[excel] = "add-in";
  auto s = System();
  InstallComponents(s, progress);
  // No AppData value is in the registry yet, so the installation cannot place the copies and must
  // leave both alone.
  EXPECT_EQ(files.Files.count(word) + files.Files.count(excel), 2u);

  // With the folder known, a second installation over the first deletes both copies.
  registry.SetString(RegRoot::CurrentUser, kShellFoldersKey, "AppData", "/home/u/AppData");
  InstallComponents(s, progress);
  EXPECT_EQ(files.Files.count(word) + files.Files.count(excel), 0u);
}

TEST_F(Components, ARefusedPrinterIsReportedInOneLineAndTheRestRuns) {
  spooler.Refuse = true;
  auto s = System();
  bool office = false;
  // The last argument stands for the Office steps; the flag shows that they still run after the
  // printer was refused.
  InstallComponents(s, progress, [&](IInstallProgress&) { office = true; });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "the printer \"Pelquin Writer\" could not be installed: Forbidden");
  EXPECT_TRUE(office);
  EXPECT_TRUE(registry.OpenKey(RegRoot::LocalMachine, kAppPathsKey, false));
}

// The printer's PDFs go to the job's user: the queue takes that user from the
// job's connection, and a spooler that cannot is said in one line.
TEST_F(Components, ThePrinterTakesTheJobsUserFromItsConnectionOrSaysItCannot) {
  auto s = System();
  InstallComponents(s, progress);
  EXPECT_EQ(spooler.Authenticated, std::vector<std::string>{"Pelquin Writer"});
  EXPECT_TRUE(reports.empty());

  // Takes the printer away first, so the second installation has to add it again and meets the
  // absent policy.
  RemoveComponents(s);
  spooler.NoAuthenticatedPolicy = true;
  InstallComponents(s, progress);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::string(kPrinterUnprotectedText) +
                            " (the print server has no policy \"authenticated\")");
  // The printer is kept even though the policy is absent; the user is only told.
  EXPECT_EQ(spooler.PrinterNames(), std::vector<std::string>{"Pelquin Writer"});
}

TEST_F(Components, TheOfficeStepsRunInTheirOwnWindowWhichClosesAlsoOnAnError) {
  auto s = System();
  EXPECT_THROW(InstallComponents(s, progress,
                                 [](IInstallProgress& p) {
                                   p.SetStep("Installing Excel component");
                                   throw std::runtime_error("no PowerPoint");
                                 }),
               std::runtime_error);
  // The exact list proves two things: the first window closes before the Office steps begin, and
  // the second closes even though its callback throws.
  EXPECT_EQ(progress.Calls, (std::vector<std::string>{"show Installing PDF printer", "close",
                                                      "show Installing Word component",
                                                      "step Installing Excel component", "close"}));
}

TEST_F(Components, TheUninstallerRemovesWhatTheInstallationMade) {
  registry.SetString(RegRoot::CurrentUser, kShellFoldersKey, "AppData", "/u");
  auto s = System();
  InstallComponents(s, progress);
  // Added after the installation, because with AppData known the installation itself would delete
  // this copy.
  files.Files["/u/Microsoft/Word/Startup/Pelquin.dot"] = "copy";
  // A subkey under the program's key, so the removal must also cope with a key that has children.
  registry.SetString(RegRoot::LocalMachine, std::string(kAppPathsKey) + "\\Sub", "x", "y");
  bool office = false;
  RemoveComponents(s, [&] { office = true; });
  EXPECT_TRUE(office);
  EXPECT_TRUE(spooler.Printers.empty());
  EXPECT_TRUE(spooler.DriverNames("Windows NT x86").empty());
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, kAppPathsKey, false));
  EXPECT_EQ(files.Files.count("/apps/pelquin.desktop"), 0u);
  EXPECT_EQ(files.Files.count("/u/Microsoft/Word/Startup/Pelquin.dot"), 0u);

  // Nothing left: every step passes over what is missing.
  EXPECT_NO_THROW(RemoveComponents(s));
}

// Pins the order of the removal: the printer goes before the Office callback, the registry key and
// the desktop entry after it. An exception from the callback therefore leaves these two in place.
TEST_F(Components, AnOfficeErrorInTheUninstallerLeavesTheLaterStepsUndone) {
  auto s = System();
  InstallComponents(s, progress);
  EXPECT_THROW(RemoveComponents(s, [] { throw std::runtime_error("Word is not installed"); }),
               std::runtime_error);
  EXPECT_TRUE(spooler.Printers.empty());
  EXPECT_TRUE(registry.OpenKey(RegRoot::LocalMachine, kAppPathsKey, false));
  EXPECT_EQ(files.Files.count("/apps/pelquin.desktop"), 1u);
}

// The argument is compared as text and not as a number, so "0256" and " 256" do not count. Further
// arguments after it do no harm, but "256" in second place is not enough.
TEST(RemoveCommand, OnlyAFirstArgumentOfExactly256Counts) {
  const std::vector<std::pair<std::vector<const char*>, bool>> cases = {
      {{"pqremove"}, false},
      {{"pqremove", "256"}, true},
      {{"pqremove", "0256"}, false},
      {{"pqremove", " 256"}, false},
      {{"pqremove", "256 "}, false},
      {{"pqremove", "2560"}, false},
      {{"pqremove", "256", "x"}, true},
      {{"pqremove", "x", "256"}, false},
  };
  // The count includes the program name, as in main. Unlike main's argv, the array has no closing
  // null pointer, so IsRemoveCommand must go by the count; the first case has no argument at index
  // 1 at all.
  for (const auto& [argv, expected] : cases)
    EXPECT_EQ(IsRemoveCommand(static_cast<int>(argv.size()), argv.data()), expected)
        << argv.size() << (argv.size() > 1 ? argv[1] : "");
}

}  // namespace
}  // namespace pq
