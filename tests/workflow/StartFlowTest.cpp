// SPDX-License-Identifier: AGPL-3.0-or-later
// The start-and-exit flow on a recording host: what is written at exit follows
// what the start found, and the lines a script reads have one shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "workflow/StartFlow.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// The settings as a value; messages recorded, nothing converted.
class TRecordingHost final : public IStartHost {
 public:
  std::vector<std::string> Reports;
  TSettings S;
  void Report(const std::string& Text, bool) override { Reports.push_back(Text); }
  TStartAnswer Ask(const std::string&) override { return TStartAnswer::saNo; }
  void InstallComponents() override {}
  TSettings CurrentSettings() const override { return S; }
  void ShowSettings(const TSettings& Settings) override { S = Settings; }
  void LoadSettings(const std::string& FileName) override { LoadSettingsFile(FileName); }
  void LoadSettingsFile(const std::string& FileName) {
    for (const std::string& M : pq::LoadSettings(FileName, S, false)) Reports.push_back(M);
  }
  void SaveSettings(const std::string& FileName) override { pq::SaveSettings(FileName, S); }
  void UseDefaults() override {
    S.Configuration = 1;
    ApplyDefaults(S);
  }
  bool SetMode(TDocumentMode) override { return true; }
  void SetCommandLineMode(std::uint8_t) override {}
  TFileOutcome ConvertFile(const std::string&) override { return {}; }
  void QuitOfficeApplication() override {}
};

// The start's finding holds to the end: a file it could not write is not written
// at exit even when it could be by then, and one it could write that cannot be
// written any more is an error, not a silent loss.
TEST(StartFlow, WhatTheStartFoundAboutTheSettingsFileDecidesTheExit) {
  for (const bool WritableAtStart : {false, true}) {
    SCOPED_TRACE(WritableAtStart ? "writable at start" : "unwritable at start");
    test::TTempFolder Temp;
    const fs::path Ini = Temp.Path() / "PDF" / "pelquin.ini";
    fs::create_directories(Ini.parent_path());
    if (WritableAtStart)
      test::WriteAll(Ini, "[Initialize]\r\nVersion=3.02\r\n");
    else
      fs::create_directory(Ini);
    TRecordingHost Host;
    std::ostringstream Caller;
    TStartFlow Flow(
        Host, [&](const std::string& Name, bool) { return (Temp.Path() / Name).string() + "/"; },
        Caller);
    Flow.Start();
    EXPECT_EQ(Host.Reports.size(), WritableAtStart ? 0u : 1u);
    // The other way round before the end.
    if (WritableAtStart) {
      fs::remove(Ini);
      fs::create_directory(Ini);
      EXPECT_ANY_THROW(Flow.Finish());
    } else {
      fs::remove(Ini);
      EXPECT_NO_THROW(Flow.Finish());
      EXPECT_FALSE(fs::exists(Ini)) << test::ReadAll(Ini);
    }
  }
}

TEST(StartFlow, NoPdfLinesNameTheFileThenEachMessageOnALine) {
  EXPECT_EQ(NoPdfMadeText("a.ps", {}), "pelquin: no PDF was made from a.ps\n");
  EXPECT_EQ(NoPdfMadeText("a.ps", {"Error: /undefined", "", "\nOperand stack:\n 1"}),
            "pelquin: no PDF was made from a.ps: Ghostscript: /undefined (a name that is not "
            "defined)\n");
  EXPECT_EQ(NoPdfMadeText("a.ps", {"Error: /undefined", "", "\nOperand stack:\n 1"}, {}, true),
            "pelquin: no PDF was made from a.ps: Ghostscript: /undefined (a name that is not "
            "defined)\npelquin:   Error: /undefined\npelquin:   Operand stack:\npelquin:    1\n");
}

}  // namespace
}  // namespace pq
