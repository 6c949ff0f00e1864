// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass of a text document on a private LibreOffice, across the
// pipe: its pages against LibreOffice's own export, and its headings and links
// against what the older scans read through the automation adapter.
#include <gtest/gtest.h>

#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "PdfOutline.h"
#include "office/libreoffice/LayoutPass.h"
#include "office/scanning/WordHeadings.h"

namespace pq {
namespace {

using test::TSharedSuite;
using test::TTempFolder;

class WriterLayoutPass : public ::testing::Test {
 protected:
  lo::TLibreOfficeAutomation& Office() { return TSharedSuite::Instance()->Office(); }

  // The report opened through the adapter, and the same document as the
  // layout pass gets it.
  lo::Reference<lo::css::lang::XComponent> OpenReport() {
    file_ = dir_.File("report.fodt");
    std::ofstream(file_, std::ios::binary) << test::ReportSample(&facts_);
    std::filesystem::create_directories(dir_.Path() / "sub");
    test::WriteAll(dir_.Path() / facts_.ExistingFile, "%PDF-1.4\n");
    Office().Connect(TDocumentMode::dmWord);
    Office().Application(TDocumentMode::dmWord).Open(file_);
    session_.Connect();
    for (const auto& doc : session_.OpenDocuments())
      if (lo::DocumentFile(doc) == file_) doc_ = doc;
    EXPECT_TRUE(doc_.is()) << "the report is not open";
    return doc_;
  }

  void TearDown() override {
    lo::Reference<lo::css::util::XCloseable> closeable(doc_, lo::UNO_QUERY);
    if (closeable.is()) closeable->close(true);
  }

  TTempFolder dir_{"pqlayout"};
  test::TReportFacts facts_;
  std::string file_;
  lo::Reference<lo::css::lang::XComponent> doc_;
  lo::TUnoSession session_{TSharedSuite::Instance()->Options()};
};

TEST_F(WriterLayoutPass, PagesHaveTheSizesLibreOfficePrints) {
  const auto doc = OpenReport();
  const TLayout layout = lo::WriterLayout(doc, {}, {});
  const std::string theirs = dir_.File("export.pdf");
  Office().ExportPdf(TDocumentMode::dmWord, theirs);
  const test::TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  ASSERT_EQ(layout.Pages.size(), pdf.Pages.size());
  bool landscape = false;
  for (std::size_t i = 0; i < pdf.Pages.size(); ++i) {
    EXPECT_NEAR(layout.Pages[i].Width, pdf.Pages[i].Width, 0.5) << "page " << i + 1;
    EXPECT_NEAR(layout.Pages[i].Height, pdf.Pages[i].Height, 0.5) << "page " << i + 1;
    landscape = landscape || layout.Pages[i].Width > layout.Pages[i].Height;
  }
  EXPECT_TRUE(landscape);
  // Nothing asked for, nothing read.
  EXPECT_TRUE(layout.Headings.empty());
  EXPECT_TRUE(layout.Links.empty());
}

// The older heading scan's entries: title and page in document order.
std::vector<std::pair<std::string, int>> OlderHeadings(IOfficeAutomation& Office,
                                                       const std::vector<THeadingStyle>& Styles,
                                                       bool OutlineLevels) {
  THeadingList found;
  for (const THeadingStyle& s : Styles) FindStyleHeadings(Office, {}, s.Name, s.Level, found);
  if (OutlineLevels)
    for (std::int32_t level = 1; level <= 9; ++level)
      FindOutlineHeadings(Office, {}, level, Styles, found);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return CompareHeadingPositions(a, b) < 0; });
  std::vector<std::pair<std::string, int>> entries;
  for (const THeadingInfo& h : found) entries.emplace_back(h.Title, h.Page);
  return entries;
}

TEST_F(WriterLayoutPass, HeadingsAreThoseTheOlderScanFindsOnTheSamePages) {
  const auto doc = OpenReport();
  struct TCase {
    std::vector<THeadingStyle> Styles;
    bool OutlineLevels;
  };
  const std::vector<TCase> cases = {
      {{{"Heading 1", 1, true},
        {"Heading 2", 2, true},
        {"Heading 3", 3, true},
        {facts_.CustomStyle, 1, true}},
       false},
      {{{"Heading 1", 1, true}}, true},
      {{{"No such style", 1, true}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Styles.front().Name + (c.OutlineLevels ? " with outline levels" : ""));
    TLayoutRequest request;
    request.Headings = true;
    request.OutlineLevels = c.OutlineLevels;
    for (const THeadingStyle& s : c.Styles) request.HeadingStyles.push_back(s.Name);
    const TLayout layout = lo::WriterLayout(doc, request, {});
    std::vector<std::pair<std::string, int>> ours;
    for (const TLayoutHeading& h : layout.Headings) {
      ours.emplace_back(h.Text, h.Page);
      EXPECT_GE(h.Top, 0);
      EXPECT_LT(h.Top, layout.Pages.at(static_cast<std::size_t>(h.Page - 1)).Height);
    }
    EXPECT_EQ(ours, OlderHeadings(Office(), c.Styles, c.OutlineLevels));
  }

  // Each heading tells its style as listed, its level and its style's level.
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {facts_.CustomStyle};
  request.OutlineLevels = true;
  const TLayout layout = lo::WriterLayout(doc, request, {});
  ASSERT_EQ(layout.Headings.size(), facts_.Headings.size());
  for (std::size_t i = 0; i < layout.Headings.size(); ++i) {
    const TLayoutHeading& h = layout.Headings[i];
    EXPECT_EQ(h.Text, facts_.Headings[i].Title);
    EXPECT_EQ(h.Style, facts_.Headings[i].Style);
    EXPECT_EQ(h.OutlineLevel, facts_.Headings[i].Level);
    EXPECT_EQ(h.StyleOutlineLevel, facts_.Headings[i].Level);
  }
}

}  // namespace
}  // namespace pq
