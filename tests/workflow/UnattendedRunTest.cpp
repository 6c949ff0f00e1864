// SPDX-License-Identifier: AGPL-3.0-or-later
// The unattended run's decisions without a conversion: the first start after
// setup, the exit status, and when the window takes over.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MemoryRegistry.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "workflow/UnattendedRun.h"

namespace pq {
namespace {

using test::ReadAll;
using test::WriteAll;

TEST(UnattendedRun, FirstStartExitStatusAndHandOverToTheWindow) {
  struct TCase {
    const char* Name;
    const char* Version;  // in the default settings file
    std::vector<std::string> Args;
    bool HasDisplay;
    std::optional<int> Status;
    bool Installs;
    bool DefaultsWritten;  // the preset's values with the current version
  } Cases[] = {
      // Nothing is converted on the first start, so a script must not see success.
      {"first start with a file", "3.01", {"a.ps"}, false, 1, true, true},
      {"first start alone", "3.01", {}, false, 0, true, true},
      {"no file, no display", "3.02", {}, false, 2, false, false},
      {"missing file, no display", "3.02", {"missing.ps"}, false, 2, false, false},
      {"missing file, a display", "3.02", {"missing.ps"}, true, std::nullopt, false, false},
  };
  for (const TCase& C : Cases) {
    test::TTempFolder Temp;
    const auto Ini = Temp.Path() / "PDF" / "pelquin.ini";
    std::filesystem::create_directories(Ini.parent_path());
    const std::string Before = std::string("[Initialize]\r\nVersion=") + C.Version + "\r\n";
    WriteAll(Ini, Before);
    platform::MemoryRegistry Registry;
    platform::MemoryPrintSpooler Spooler;
    bool Installed = false;
    TUnattendedServices Services;
    Services.DataFolder = [&](const std::string& Name, bool) {
      return (Temp.Path() / Name).string() + "/";
    };
    Services.InstallComponents = [&] { Installed = true; };
    Services.PrintSpooler = &Spooler;
    Services.Registry = &Registry;
    Services.HasDisplay = C.HasDisplay;
    std::vector<std::string> Args;
    for (const std::string& A : C.Args) Args.push_back((Temp.Path() / A).string());

    std::ostringstream Errors;
    TUnattendedRun Run(Services, Errors);
    EXPECT_EQ(Run.Run(Args), C.Status) << C.Name << "\n" << Errors.str();
    EXPECT_EQ(Installed, C.Installs) << C.Name;
    const std::string After = ReadAll(Ini);
    EXPECT_EQ(After.find("Version=3.02") != std::string::npos &&
                  After.find("Configuration=1") != std::string::npos,
              C.DefaultsWritten)
        << C.Name << "\n"
        << After;
    if (!C.Status) {
      EXPECT_EQ(After, Before) << "the window takes over from an untouched start";
    }
    // A mistyped name is said also when the window takes over.
    if (!C.Installs && !C.Args.empty()) {
      EXPECT_NE(Errors.str().find("nothing was done with these arguments (no such file or "
                                  "switch): '" +
                                  Args[0] + "'"),
                std::string::npos)
          << C.Name << "\n"
          << Errors.str();
    }
  }
}

// Every message of the start is marked as the program's, also the one of a
// missing data folder (the window takes over here, so nothing is written).
TEST(UnattendedRun, AMissingDataFolderIsSaidAsTheProgramsMessage) {
  platform::MemoryRegistry Registry;
  platform::MemoryPrintSpooler Spooler;
  TUnattendedServices Services;
  Services.DataFolder = [](const std::string&, bool) { return std::string(); };
  Services.PrintSpooler = &Spooler;
  Services.Registry = &Registry;
  Services.HasDisplay = true;
  std::ostringstream Errors;
  TUnattendedRun Run(Services, Errors);
  EXPECT_EQ(Run.Run({}), std::nullopt);
  EXPECT_EQ(Errors.str().rfind("pelquin: Write Access Deny!\n", 0), 0u) << Errors.str();
}

}  // namespace
}  // namespace pq
