// SPDX-License-Identifier: AGPL-3.0-or-later
// What the layout pass reads of a text document, held against LibreOffice's
// own PDF export of the same document: headings on the pages its outline
// gives, each line of a link over the annotation LibreOffice writes for it and
// leading where that one leads. And a presentation's slide titles (their
// marks are office_marks_test's).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "PdfOutline.h"
#include "office/libreoffice/LibreOfficeSuite.h"

namespace pq {
namespace {

using test::TPdfContent;
using test::TPdfLink;
using test::TPdfLinkKind;
using test::TPdfRect;
using test::TSharedSuite;
using test::TTempFolder;

// A rectangle of the layout in the printed page's coordinates.
TPdfRect PdfRect(const TLayout& Layout, int Page, const TLayoutRect& R) {
  const double h = Layout.Pages.at(static_cast<std::size_t>(Page - 1)).Height;
  return {R.Left, h - (R.Top + R.Height), R.Left + R.Width, h - R.Top};
}

// LibreOffice's annotation that a line of ours lies over, if any.
const TPdfLink* Matching(int Page, const TPdfRect& Rect, const TPdfContent& Pdf, double* Best) {
  const TPdfLink* match = nullptr;
  double best = 0;
  for (const TPdfLink& l : Pdf.Links)
    if (l.Page == Page && test::Overlap(l.Rect, Rect) > best) {
      best = test::Overlap(l.Rect, Rect);
      match = &l;
    }
  *Best = best;
  return best >= 0.8 ? match : nullptr;
}

std::string Describe(int Page, const TPdfRect& R) {
  return "page " + std::to_string(Page) + " [" + std::to_string(R.Llx) + " " +
         std::to_string(R.Lly) + " " + std::to_string(R.Urx) + " " + std::to_string(R.Ury) + "]";
}

class WriterScan : public ::testing::Test {
 protected:
  lo::TLibreOfficeSuite& Suite() { return TSharedSuite::Instance()->Suite(); }

  void TearDown() override {
    if (doc_) doc_->Close();
  }

  TTempFolder dir_{"pqscan"};
  test::TReportFacts facts_;
  std::unique_ptr<IOfficeDocument> doc_;
};

TEST_F(WriterScan, ReportLaysOutAsLibreOfficesOwnExportPrintsIt) {
  const std::string file = dir_.File("report.fodt");
  std::ofstream(file, std::ios::binary) << test::ReportSample(&facts_);
  std::filesystem::create_directories(dir_.Path() / "sub");
  test::WriteAll(dir_.Path() / facts_.ExistingFile, "%PDF-1.4\n");
  Suite().Connect(TDocumentMode::dmWord);
  doc_ = Suite().Open(TDocumentMode::dmWord, file);
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1", "Heading 2", "Heading 3", facts_.CustomStyle};
  request.Links = true;
  const TLayout layout = doc_->Layout(request, {});

  // Both tables of contents with links, as the layout pass reads them.
  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs, true);
  const TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  ASSERT_GE(pdf.Pages.size(), 12u);
  ASSERT_EQ(layout.Pages.size(), pdf.Pages.size());

  // Headings, found by style: each on the page of LibreOffice's bookmark for it.
  std::vector<std::pair<int, const test::TPdfOutlineItem*>> outline;
  test::Flatten(pdf.Outline, 1, outline);
  ASSERT_EQ(layout.Headings.size(), facts_.Headings.size());
  for (std::size_t i = 0; i < layout.Headings.size(); ++i) {
    const TLayoutHeading& h = layout.Headings[i];
    EXPECT_EQ(h.Text, facts_.Headings[i].Title);
    if (facts_.Headings[i].Level == 0) continue;  // not in LibreOffice's outline
    auto it = std::find_if(outline.begin(), outline.end(),
                           [&](const auto& o) { return o.second->Title == h.Text; });
    ASSERT_NE(it, outline.end()) << h.Text;
    EXPECT_EQ(h.Page, it->second->Page) << h.Text;
  }

  // The bookmark the cross-references name is there, the one the lost
  // reference names is not.
  std::map<std::string, int> bookmarks;
  for (const TLayoutAnchor& b : layout.Bookmarks) bookmarks[b.Name] = b.Page;
  ASSERT_EQ(bookmarks.count(facts_.Bookmark), 1u);
  EXPECT_EQ(bookmarks.count(facts_.MissingBookmark), 0u);

  // Every line of every link over LibreOffice's annotation; a link into the
  // document on the page LibreOffice's leads to.
  int references = 0, contents = 0;
  std::multiset<std::string> addresses;
  for (const TLayoutLink& link : layout.Links) {
    SCOPED_TRACE(link.Address);
    ASSERT_FALSE(link.Rects.empty());
    int targetPage = 0;
    if (link.Target == TLayoutTarget::ltBookmark) {
      if (link.Address == facts_.MissingBookmark) continue;  // leads nowhere
      ASSERT_EQ(bookmarks.count(link.Address), 1u);
      targetPage = bookmarks[link.Address];
      if (link.Address == facts_.Bookmark) {
        ++references;
      } else {
        // Writer's tables of contents link to hidden marks of its own.
        EXPECT_EQ(link.Address.rfind("__RefHeading__", 0), 0u);
        ++contents;
      }
    } else {
      ASSERT_TRUE(link.Target == TLayoutTarget::ltWebAddress ||
                  link.Target == TLayoutTarget::ltFile);
      addresses.insert(link.Address);
    }
    for (const TLayoutRect& r : link.Rects) {
      const TPdfRect rect = PdfRect(layout, link.Page, r);
      double best = 0;
      const TPdfLink* theirsLink = Matching(link.Page, rect, pdf, &best);
      ASSERT_NE(theirsLink, nullptr) << Describe(link.Page, rect) << " best overlap " << best;
      if (targetPage > 0) {
        EXPECT_EQ(theirsLink->Kind, TPdfLinkKind::Page);
        EXPECT_EQ(theirsLink->TargetPage, targetPage);
      }
    }
    if (link.Address == facts_.WrappedUrl) {
      EXPECT_EQ(link.Rects.size(), 2u);
    }
    if (link.Address == facts_.LandscapeUrl) {
      const auto page = static_cast<std::size_t>(link.Page - 1);
      EXPECT_GT(layout.Pages.at(page).Width, layout.Pages.at(page).Height);
      EXPECT_GT(pdf.Pages.at(page).Width, pdf.Pages.at(page).Height);
    }
    if (link.Address == facts_.ExistingFile) {
      EXPECT_EQ(link.Target, TLayoutTarget::ltFile);
    }
  }
  // The page and the text reference to the bookmark.
  EXPECT_EQ(references, 2);
  // Both tables list every outline heading, each entry a page link.
  EXPECT_EQ(contents,
            2 * static_cast<int>(std::count_if(facts_.Headings.begin(), facts_.Headings.end(),
                                               [](const auto& h) { return h.Level > 0; })));
  // One link each, the picture's and the frame's among them; the floating
  // picture and the drawn box have none.
  EXPECT_EQ(addresses,
            (std::multiset<std::string>{facts_.PlainUrl, facts_.WrappedUrl, facts_.ExistingFile,
                                        facts_.MissingFile, facts_.PictureUrl, facts_.FrameUrl,
                                        facts_.LandscapeUrl}));
}

TEST(ImpressSlides, TitlePlaceholderIsTheTitleAndAnUntitledSlideHasNone) {
  TTempFolder dir("pqslides");
  std::vector<std::string> titles;
  const std::string file = dir.File("slides.fodp");
  std::ofstream(file, std::ios::binary) << test::PresentationSample(&titles);
  lo::TLibreOfficeSuite& suite = TSharedSuite::Instance()->Suite();
  suite.Connect(TDocumentMode::dmPowerPoint);
  std::unique_ptr<IOfficeDocument> doc = suite.Open(TDocumentMode::dmPowerPoint, file);
  TLayoutRequest request;
  request.Slides = true;
  const TLayout layout = doc->Layout(request, {});
  doc->Close();
  ASSERT_EQ(layout.Slides.size(), 5u);
  for (std::size_t i = 0; i < layout.Slides.size(); ++i) {
    EXPECT_EQ(layout.Slides[i].Number, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(layout.Slides[i].Title, titles[i]) << i + 1;
    EXPECT_FALSE(layout.Slides[i].Hidden);
  }
}

}  // namespace
}  // namespace pq
