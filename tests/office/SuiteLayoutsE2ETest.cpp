// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass inside the suite's process (our component) and across the
// pipe give one layout; a component that is missing or does not match its
// build record is never loaded into the suite, and the pass then runs across
// the pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::TSharedSuite;
using test::TTempFolder;

// What a progress bar is told: each phase's text and every step.
struct TProgressLog {
  std::vector<std::string> Texts;
  int Steps = 0;
  TProgressEvents Events() {
    TProgressEvents e;
    e.Start = [this](const std::string& Text, std::int32_t) { Texts.push_back(Text); };
    e.Step = [this] { ++Steps; };
    return e;
  }
};

fs::path BuiltComponent() {
  const char* build = std::getenv("PQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "lib" / "pelquin" / "libpq_suite_scans.so";
}

bool LoadedFrom(int Suite, const fs::path& Folder) {
  return test::ReadAll("/proc/" + std::to_string(Suite) + "/maps").find(Folder.string() + "/") !=
         std::string::npos;
}

class SuiteLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared suite starts LibreOffice and ends it after the last case.
    TSharedSuite::Instance()->Suite().Connect(TDocumentMode::dmWord);
    suite_ = TSharedSuite::Instance()->Suite().StartedProcess();
    ASSERT_GT(suite_, 0);
    report_ = dir_.File("report.fodt");
    std::ofstream(report_, std::ios::binary) << test::ReportSample(&facts_);
    fs::create_directories(dir_.Path() / "sub");
    test::WriteAll(dir_.Path() / facts_.ExistingFile, "%PDF-1.4\n");
    slides_ = dir_.File("slides.fodp");
    std::ofstream(slides_, std::ios::binary) << test::PresentationSample();
    request_.Headings = true;
    request_.HeadingStyles = {"Heading 1", "Heading 2", "Heading 3", facts_.CustomStyle};
    request_.OutlineLevels = true;
    request_.Links = true;
    request_.Slides = true;
  }

  // A suite on the shared LibreOffice loading the component from Folder.
  static lo::TLibreOfficeSuite& Suite(std::optional<lo::TLibreOfficeSuite>& Slot,
                                      const fs::path& Folder) {
    lo::TOfficeStartOptions options = TSharedSuite::Instance()->Options();
    options.ScanComponentFolder = Folder.string();
    Slot.emplace(options);
    Slot->Connect(TDocumentMode::dmWord);
    Slot->Connect(TDocumentMode::dmPowerPoint);
    return *Slot;
  }

  TLayout Layout(lo::TLibreOfficeSuite& Suite, TDocumentMode Kind, const std::string& File,
                 TProgressLog* Progress = nullptr) {
    auto doc = Suite.Open(Kind, File);
    return doc->Layout(request_, Progress ? Progress->Events() : TProgressEvents{});
  }

  TTempFolder dir_{"pqlayouts"};
  test::TReportFacts facts_;
  std::string report_, slides_;
  TLayoutRequest request_;
  int suite_ = 0;
};

TEST_F(SuiteLayouts, InsideTheSuiteTheLayoutIsTheOneReadAcrossThePipe) {
  std::optional<lo::TLibreOfficeSuite> in, out;
  TTempFolder none("pqcomponent");
  lo::TLibreOfficeSuite& inside = Suite(in, BuiltComponent().parent_path());
  lo::TLibreOfficeSuite& across = Suite(out, none.Path());
  TProgressLog insideProgress, acrossProgress;
  const TLayout text = Layout(inside, TDocumentMode::dmWord, report_, &insideProgress);
  ASSERT_TRUE(LoadedFrom(suite_, BuiltComponent().parent_path()))
      << "the component was not loaded into the suite";
  EXPECT_EQ(text, Layout(across, TDocumentMode::dmWord, report_, &acrossProgress));
  EXPECT_GE(text.Pages.size(), 12u);
  EXPECT_GE(text.Headings.size(), facts_.Headings.size());
  EXPECT_EQ(insideProgress.Texts, acrossProgress.Texts);
  EXPECT_EQ(insideProgress.Steps, acrossProgress.Steps);
  // Again, now that the component is loaded.
  EXPECT_EQ(Layout(inside, TDocumentMode::dmWord, report_), text);

  const TLayout slides = Layout(inside, TDocumentMode::dmPowerPoint, slides_);
  EXPECT_EQ(slides.Slides.size(), 5u);
  EXPECT_EQ(slides, Layout(across, TDocumentMode::dmPowerPoint, slides_));
}

// A damaged library could crash the suite with the user's documents in it.
TEST_F(SuiteLayouts, WithoutAMatchingComponentThePassRunsAcrossThePipe) {
  std::optional<lo::TLibreOfficeSuite> in;
  const TLayout expected =
      Layout(Suite(in, BuiltComponent().parent_path()), TDocumentMode::dmWord, report_);
  const std::string library = test::ReadAll(BuiltComponent());
  const std::string record = test::ReadAll(BuiltComponent().string() + ".record");
  ASSERT_FALSE(library.empty());
  ASSERT_FALSE(record.empty());
  // The last byte lies in the section headers, which the loader never reads:
  // this copy would load and run.
  std::string flipped = library;
  flipped.back() = static_cast<char>(flipped.back() ^ 0x10);
  const struct {
    const char* What;
    std::optional<std::string> Library;  // nullopt: none
    bool WithRecord;
  } cases[] = {{"no component", std::nullopt, false},
               {"no record", library, false},
               {"truncated", library.substr(0, library.size() / 2), true},
               {"one byte flipped", flipped, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder("pqcomponent");
    const fs::path name = BuiltComponent().filename();
    if (c.Library) test::WriteAll(folder.Path() / name, *c.Library);
    if (c.WithRecord) test::WriteAll(folder.Path() / (name.string() + ".record"), record);
    std::optional<lo::TLibreOfficeSuite> attached;
    EXPECT_EQ(Layout(Suite(attached, folder.Path()), TDocumentMode::dmWord, report_), expected);
    EXPECT_FALSE(LoadedFrom(suite_, folder.Path())) << "loaded into the suite";
  }
}

}  // namespace
}  // namespace pq
