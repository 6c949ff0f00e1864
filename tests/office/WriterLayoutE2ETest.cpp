// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass of a text document on a private LibreOffice, across the
// pipe: its pages against LibreOffice's own export, and its headings and links
// against what the older scans read of the same documents (measured once,
// written down here).
#include <gtest/gtest.h>

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "PdfOutline.h"
#include "office/libreoffice/LayoutPass.h"
#include "office/libreoffice/LibreOfficeSuite.h"
#include "office/marks/LayoutMarks.h"

namespace pq {
namespace {

using test::TSharedSuite;
using test::TTempFolder;

// Runs lo::WriterLayout on documents opened in one shared LibreOffice and holds the resulting
// pages, headings and links against that program's own PDF export and against tables of expected
// values. Open loads a file through the suite, then looks the same document up over a second
// connection, and that reference is what the layout pass gets. Annotations turns the links into
// PDF rectangles with resolved targets, and Near compares them with the tables. The last test
// checks that a pass leaves selection, window, undo titles and the modified flag as they were. A
// document must be open before a pass or an export, and TearDown closes it.
class WriterLayoutPass : public ::testing::Test {
 protected:
  lo::TLibreOfficeSuite& Suite() { return TSharedSuite::Instance()->Suite(); }

  // File opened in the suite, and the same document as the layout pass gets it.
  lo::Reference<lo::css::lang::XComponent> Open(const std::string& File) {
    file_ = File;
    Suite().Connect(TDocumentMode::dmWord);
    document_ = Suite().Open(TDocumentMode::dmWord, file_);
    // The session is built from the shared instance's options and connects after the suite has
    // opened the file, so that the document can be found among the open ones below.
    session_.Connect();
    // The file path is what ties the two views of the document together. If no open document
    // matches, doc_ stays empty.
    for (const auto& doc : session_.OpenDocuments())
      if (lo::DocumentFile(doc) == file_) doc_ = doc;
    // An EXPECT rather than an ASSERT, because a fatal gtest assertion returns without a value and
    // does not compile in a function that returns one. The caller gets an empty reference in that
    // case.
    EXPECT_TRUE(doc_.is()) << File << " is not open";
    return doc_;
  }

  // ReportSample fills facts_ while it writes the report, so a test may read facts_ only after
  // this call. FilledContents is off unless a test needs the expected links that lie inside the
  // tables of contents.
  lo::Reference<lo::css::lang::XComponent> OpenReport(bool FilledContents = false) {
    const std::string file = dir_.File("report.fodt");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // Open has LibreOffice read the file.
    std::ofstream(file, std::ios::binary) << test::ReportSample(&facts_, FilledContents);
    std::filesystem::create_directories(dir_.Path() / "sub");
    // The expected links tell a file target ("file sub/a.pdf") from an address ("uri
    // missing.pdf"), so the report gets a real file to point at before it is opened.
    test::WriteAll(dir_.Path() / facts_.ExistingFile, "%PDF-1.4\n");
    return Open(file);
  }

  void TearDown() override {
    // gtest also calls TearDown after a fatal assertion, so a test that stops early still closes
    // its document in the shared suite. The pointer is null if nothing was opened.
    if (document_) document_->Close();
  }

  // Declared first and so destroyed last: the folder outlives the members that refer to the
  // document stored in it.
  TTempFolder dir_{"pqlayout"};
  test::TReportFacts facts_;
  std::string file_;
  std::unique_ptr<IOfficeDocument> document_;
  lo::Reference<lo::css::lang::XComponent> doc_;
  test::TPdfContent exported_;  // LibreOffice's own export, where a test reads it
  lo::TUnoSession session_{TSharedSuite::Instance()->Options()};
};

TEST_F(WriterLayoutPass, PagesHaveTheSizesLibreOfficePrints) {
  const auto doc = OpenReport();
  // A default request asks for neither headings nor links, yet the page sizes still have to come
  // back.
  const TLayout layout = lo::WriterLayout(doc, {}, {});
  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);
  const test::TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  // Fatal, because the loop below indexes the layout's pages by the PDF's page count.
  ASSERT_EQ(layout.Pages.size(), pdf.Pages.size());
  // Shows that the report really has a page wider than it is high. With portrait pages alone, the
  // size checks would say nothing about mixed orientation.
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

using TTitledPages = std::vector<std::pair<std::string, int>>;

// The report's headings as the older heading scan found them: title and page
// in document order, by the styles Heading 1 to 3 and the custom one.
const TTitledPages kOlderStyleHeadings = {{"Preface before any chapter", 1},
                                          {"Chapter one", 2},
                                          {"Jump to level three", 2},
                                          {"Section one two", 4},
                                          {"Chapter two", 5},
                                          {"Section two one", 6},
                                          {"Section two one one", 6},
                                          {"Chapter three", 8},
                                          {"Section three one", 10},
                                          {"Appendix A", 11},
                                          {"Appendix B", 12},
                                          {"Chapter four", 13},
                                          {"Section four one", 15}};

TEST_F(WriterLayoutPass, HeadingsAreThoseTheOlderScanFindsOnTheSamePages) {
  const auto doc = OpenReport();
  // Heading 1 with outline levels: every outline heading, not the custom ones.
  TTitledPages outlined = kOlderStyleHeadings;
  // rfind with position 0 matches only at the start of the title, so this is a "starts with" test.
  // It drops the two Appendix entries and leaves 11 of the 13 headings.
  std::erase_if(outlined, [](const auto& h) { return h.first.rfind("Appendix", 0) == 0; });
  struct TCase {
    std::vector<std::string> Styles;
    bool OutlineLevels;
    TTitledPages Older;
  };
  // The first case finds all headings by style name alone. The second names one style and relies
  // on outline levels for the rest, which leaves out the custom style. The third shows that an
  // unknown style gives an empty list and no error.
  const std::vector<TCase> cases = {
      {{"Heading 1", "Heading 2", "Heading 3", facts_.CustomStyle}, false, kOlderStyleHeadings},
      {{"Heading 1"}, true, outlined},
      {{"No such style"}, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Styles.front() + (c.OutlineLevels ? " with outline levels" : ""));
    TLayoutRequest request;
    request.Headings = true;
    request.OutlineLevels = c.OutlineLevels;
    request.HeadingStyles = c.Styles;
    const TLayout layout = lo::WriterLayout(doc, request, {});
    TTitledPages ours;
    for (const TLayoutHeading& h : layout.Headings) {
      ours.emplace_back(h.Text, h.Page);
      EXPECT_GE(h.Top, 0);
      // Pages count from 1, so page 1 is index 0. A page of 0 would wrap to a huge index, and at()
      // would throw instead of reading a wrong page.
      EXPECT_LT(h.Top, layout.Pages.at(static_cast<std::size_t>(h.Page - 1)).Height);
    }
    // The vectors are compared element by element, so a wrong order, a duplicate or an extra
    // heading fails as well as a wrong page.
    EXPECT_EQ(ours, c.Older);
  }

  // Each heading tells its style as listed, its level and its style's level.
  TLayoutRequest request;
  request.Headings = true;
  // Only the custom style is listed, and outline levels bring in the others. Together they must
  // give every heading of the report, in the order of facts_.Headings.
  request.HeadingStyles = {facts_.CustomStyle};
  request.OutlineLevels = true;
  const TLayout layout = lo::WriterLayout(doc, request, {});
  ASSERT_EQ(layout.Headings.size(), facts_.Headings.size());
  for (std::size_t i = 0; i < layout.Headings.size(); ++i) {
    const TLayoutHeading& h = layout.Headings[i];
    EXPECT_EQ(h.Text, facts_.Headings[i].Title);
    EXPECT_EQ(h.Style, facts_.Headings[i].Style);
    EXPECT_EQ(h.OutlineLevel, facts_.Headings[i].Level);
    // In this report a paragraph's own level and the level of its style agree, so both are held
    // against the same expected value.
    EXPECT_EQ(h.StyleOutlineLevel, facts_.Headings[i].Level);
  }
}

// One link annotation: its page, rectangle in PDF points and target.
struct TAnnotation {
  // Counts from 1. The rectangle beside it has its origin at the bottom left of that page, unlike
  // the layout's rectangles, which are measured from the top.
  int Page = 0;
  test::TPdfRect Rect;
  std::string Target;  // "page N", "uri X" or "file X"
};

std::string Describe(const TAnnotation& A) {
  return "page " + std::to_string(A.Page) + " [" + std::to_string(A.Rect.Llx) + " " +
         std::to_string(A.Rect.Lly) + " " + std::to_string(A.Rect.Urx) + " " +
         std::to_string(A.Rect.Ury) + "] " + A.Target;
}

// The annotations the older link scan wrote for the report with its contents
// filled in (A4, after a layout pass), in PDF points of the page.
const std::vector<TAnnotation> kOlderReportLinks = {
    {2, {274, 736, 280, 748}, "page 6"},
    {2, {418, 736, 425, 748}, "page 6"},
    {1, {99, 722, 538, 733}, "page 1"},
    {1, {71, 709, 538, 720}, "page 2"},
    {1, {128, 696, 538, 707}, "page 2"},
    {1, {99, 684, 538, 695}, "page 4"},
    {1, {71, 671, 538, 682}, "page 5"},
    {1, {99, 658, 538, 669}, "page 6"},
    {1, {128, 645, 538, 656}, "page 6"},
    {1, {71, 632, 538, 643}, "page 8"},
    {1, {99, 620, 538, 631}, "page 10"},
    {1, {71, 607, 538, 618}, "page 13"},
    {1, {99, 594, 538, 605}, "page 15"},
    {2, {106, 736, 186, 748}, "uri https://example.com/plain"},
    {4, {481, 740, 530, 752}, "uri https://example.com/a-link-that-wraps"},
    {4, {71, 726, 372, 738}, "uri https://example.com/a-link-that-wraps"},
    {5, {108, 736, 202, 748}, "file sub/a.pdf"},
    {5, {232, 736, 325, 748}, "uri missing.pdf"},
    {5, {203, 722, 288, 734}, "uri https://example.com/on-a-picture"},
    {8, {99, 718, 538, 729}, "page 1"},
    {8, {71, 706, 538, 717}, "page 2"},
    {8, {128, 693, 538, 704}, "page 2"},
    {8, {99, 680, 538, 691}, "page 4"},
    {8, {71, 667, 538, 678}, "page 5"},
    {8, {99, 654, 538, 665}, "page 6"},
    {8, {128, 642, 538, 653}, "page 6"},
    {8, {71, 629, 538, 640}, "page 8"},
    {8, {99, 616, 538, 627}, "page 10"},
    {8, {71, 603, 538, 614}, "page 13"},
    {8, {99, 590, 538, 601}, "page 15"},
    {9, {226, 541, 297, 553}, "uri https://example.com/landscape"},
    {5, {306, 665, 368, 677}, "uri https://example.com/in-a-frame"},
};

// Those it wrote for the parts sample.
const std::vector<TAnnotation> kOlderPartsLinks = {
    {1, {298, 624, 346, 636}, "uri https://example.com/cell"},
    {1, {101, 591, 181, 603}, "uri https://example.com/broken"},
    {1, {57, 577, 527, 589}, "uri https://example.com/broken"},
    {1, {57, 563, 94, 575}, "uri https://example.com/broken"},
};

// The layout's links as annotations, bookmarks looked up by name.
std::vector<TAnnotation> Annotations(const TLayout& Layout) {
  std::vector<TAnnotation> found;
  for (const TLayoutLink& l : Layout.Links) {
    // Stays empty when the link's kind is not handled here or its name is not found, and such a
    // link is left out of the result.
    std::string target;
    switch (l.Target) {
      case TLayoutTarget::ltWebAddress:
        target = "uri " + l.Address;
        break;
      case TLayoutTarget::ltFile:
        target = "file " + l.Address;
        break;
      case TLayoutTarget::ltBookmark:
        // Bookmark links carry a name, not a page, so the page comes from the layout's own list.
        // Should a name occur twice, the last entry counts.
        for (const TLayoutAnchor& b : Layout.Bookmarks)
          if (b.Name == l.Address) target = "page " + std::to_string(b.Page);
        break;
      case TLayoutTarget::ltReferenceMark:
        for (const TLayoutAnchor& m : Layout.ReferenceMarks)
          if (m.Name == l.Address) target = "page " + std::to_string(m.Page);
        break;
      default:
        break;
    }
    if (target.empty()) continue;  // a bookmark that is not there
    // The page height is needed to flip the vertical axis. On a page 842 points high, a rectangle
    // with Top 94 and Height 12 gets the lower edge 842 - 106 = 736 and the upper edge 842 - 94 =
    // 748.
    const double h = Layout.Pages.at(static_cast<std::size_t>(l.Page - 1)).Height;
    // Each rectangle becomes an annotation of its own, so a link that wraps onto a second line
    // gives two entries with the same target, as in the expected tables.
    for (const TLayoutRect& r : l.Rects)
      found.push_back(
          {l.Page, {r.Left, h - (r.Top + r.Height), r.Left + r.Width, h - r.Top}, target});
  }
  return found;
}

bool Near(const TAnnotation& A, const TAnnotation& B, double Points) {
  // Page and target must be equal, and each of the four edges may differ by up to Points, the
  // limit included. With 1 point, a left edge of 274 matches 275 but not 275.5.
  return A.Page == B.Page && A.Target == B.Target && std::abs(A.Rect.Llx - B.Rect.Llx) <= Points &&
         std::abs(A.Rect.Lly - B.Rect.Lly) <= Points &&
         std::abs(A.Rect.Urx - B.Rect.Urx) <= Points && std::abs(A.Rect.Ury - B.Rect.Ury) <= Points;
}

TEST_F(WriterLayoutPass, LinksLieWhereTheOlderScanPutsThem) {
  const auto doc = OpenReport(true);
  lo::Reference<lo::css::util::XModifiable> modifiable(doc, lo::UNO_QUERY_THROW);
  // A precondition for the check after the pass: had the document been modified from the start,
  // the flag could not show whether the pass left it clean.
  ASSERT_FALSE(modifiable->isModified());
  TLayoutRequest request;
  request.Links = true;
  const TLayout layout = lo::WriterLayout(doc, request, {});
  // The table of contents given links for the pass has its own format back.
  EXPECT_FALSE(modifiable->isModified());
  const std::vector<TAnnotation> ours = Annotations(layout);
  const std::vector<TAnnotation>& older = kOlderReportLinks;
  // Collects the expected links without a counterpart instead of failing on each, since one of
  // them is known to differ.
  std::vector<TAnnotation> missing;
  for (const TAnnotation& a : older)
    if (std::none_of(ours.begin(), ours.end(), [&](const auto& o) { return Near(a, o, 1); }))
      missing.push_back(a);
  // The link in the frame lies where LibreOffice prints it; the older scan
  // shifted it by half the frame's padding.
  ASSERT_EQ(missing.size(), 1u) << Describe(missing.front());
  EXPECT_EQ(missing[0].Target, "uri " + facts_.FrameUrl);
  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);
  const test::TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  const auto frame = std::find_if(ours.begin(), ours.end(), [&](const TAnnotation& a) {
    return a.Target == "uri " + facts_.FrameUrl;
  });
  ASSERT_NE(frame, ours.end());
  // Compares just the left and top edges, within a point. The export's target is the bare address,
  // so the "uri " prefix used in our annotations is not part of this comparison.
  EXPECT_TRUE(std::any_of(pdf.Links.begin(), pdf.Links.end(), [&](const test::TPdfLink& l) {
    return l.Target == facts_.FrameUrl && l.Page == frame->Page &&
           std::abs(l.Rect.Llx - frame->Rect.Llx) <= 1 &&
           std::abs(l.Rect.Ury - frame->Rect.Ury) <= 1;
  })) << Describe(*frame);
  // The search above goes from the expected links to ours and would not notice a surplus link. The
  // equal count does.
  EXPECT_EQ(ours.size(), older.size());
}

// Headings in a table and numbered, links in a table, broken by hand and on
// a floating picture, and a reference mark with a cross-reference to it.
std::string PartsSample() {
  // The shared start of a link element, left open inside the href attribute: each use below adds
  // the address, then the closing quote and bracket.
  const std::string link = "<text:a xlink:type=\"simple\" xlink:href=\"";
  auto outline = [] {
    std::string levels;
    // Each level displays as many numbers as its depth, so a level 2 heading under the first
    // chapter reads "1.1" and not just "1".
    for (int l = 1; l <= 2; ++l)
      levels += "<text:outline-level-style text:level=\"" + std::to_string(l) +
                "\" style:num-format=\"1\" text:display-levels=\"" + std::to_string(l) + "\"/>";
    return "<text:outline-style style:name=\"Outline\">" + levels + "</text:outline-style>";
  };
  // Starting from a std::string makes the + operators join text; two bare literals cannot be
  // added. The heading in the table cell, the link with both a manual break and a wrap, and the
  // mark with its reference each feed a check in the test below.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         test::kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:styles>" +
         test::HeadingStyles() + outline() +
         "</office:styles><office:body><office:text>"
         "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">Numbered</text:h>" +
         test::Filler(2) +
         "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"2\"/>"
         "<table:table-row><table:table-cell><text:h text:style-name=\"Heading_20_2\" "
         "text:outline-level=\"2\">In a cell</text:h></table:table-cell><table:table-cell>"
         "<text:p>" +
         link +
         "https://example.com/cell\">cell link</text:a></text:p></table:table-cell>"
         "</table:table-row></table:table>"
         "<text:p>Before " +
         link +
         "https://example.com/broken\">a link broken<text:line-break/>by hand and running on "
         "long enough to wrap onto one more line of the page, surely</text:a> after.</text:p>"
         "<text:p>Mark <text:reference-mark text:name=\"mark\"/>here; see page "
         "<text:reference-ref text:reference-format=\"page\" text:ref-name=\"mark\">?"
         "</text:reference-ref>.<draw:a xlink:type=\"simple\" xlink:href=\"https://example.com/"
         "floating\"><draw:frame draw:name=\"Linked\" text:anchor-type=\"paragraph\" "
         "svg:x=\"9cm\" svg:y=\"1cm\" svg:width=\"3cm\" svg:height=\"2cm\" draw:z-index=\"0\">"
         "<draw:image><office:binary-data>" +
         test::kTinyPng + "</office:binary-data></draw:image></draw:frame></draw:a></text:p>" +
         test::Filler(30) + "</office:text></office:body></office:document>";
}

TEST_F(WriterLayoutPass, TablesNumbersBreaksAndFloatingLinksAsTheOlderScanReadsThem) {
  const std::string file = dir_.File("parts.fodt");
  std::ofstream(file, std::ios::binary) << PartsSample();
  ASSERT_TRUE(Open(file).is());
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1", "Heading 2"};
  request.Links = true;
  const TLayout layout = lo::WriterLayout(doc_, request, {});

  std::vector<std::pair<std::string, int>> headings;
  for (const TLayoutHeading& h : layout.Headings) headings.emplace_back(h.Text, h.Page);
  // The older scan: both on the first page.
  EXPECT_EQ(headings, (TTitledPages{{"Numbered", 1}, {"In a cell", 1}}));
  // Fatal, as the two headings are indexed right after.
  ASSERT_EQ(layout.Headings.size(), 2u);
  EXPECT_EQ(layout.Headings[0].Number, "1");
  EXPECT_EQ(layout.Headings[1].Number, "1.1");
  // The bookmarks carry the list labels, as LibreOffice's own export has them.
  TMarkChoices choices;
  choices.Bookmarks = true;
  // Maps the two styles to bookmark levels 1 and 2, matching the depth of the headings in the
  // sample.
  choices.Styles = {{"Heading 1", 1, true}, {"Heading 2", 2, true}};
  std::vector<std::string> ourTitles;
  // Kept in a variable so that the marks live for the whole loop over their lines.
  const TMarkBlock marks = HeadingMarks(layout, choices);
  // "/Title (" is 8 characters long, so the title starts at at + 8 and runs to the next closing
  // bracket: "/Title (1 Numbered)" gives "1 Numbered". This works for titles without brackets or
  // escapes, like the two here.
  for (const std::string& line : marks.Lines())
    if (const auto at = line.find("/Title ("); at != std::string::npos)
      ourTitles.push_back(line.substr(at + 8, line.find(')', at + 8) - at - 8));
  const std::string theirs = dir_.File("parts.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);
  std::vector<std::pair<int, const test::TPdfOutlineItem*>> flat;
  // Read into the fixture's member because flat holds pointers into its outline, which must stay
  // alive while the titles are copied and the links are checked later on.
  exported_ = test::ReadPdfContent(theirs, dir_.Path());
  test::Flatten(exported_.Outline, 1, flat);
  std::vector<std::string> theirTitles;
  for (const auto& [depth, item] : flat) theirTitles.push_back(item->Title);
  // Ours are checked against fixed titles first, then against the export, so two equally wrong
  // lists cannot pass.
  EXPECT_EQ(ourTitles, (std::vector<std::string>{"1 Numbered", "1.1 In a cell"}));
  EXPECT_EQ(ourTitles, theirTitles);

  ASSERT_EQ(layout.ReferenceMarks.size(), 1u);
  EXPECT_EQ(layout.ReferenceMarks[0].Name, "mark");
  EXPECT_EQ(layout.ReferenceMarks[0].Page, 1);

  const std::vector<TAnnotation> ours = Annotations(layout);
  const std::vector<TAnnotation>& older = kOlderPartsLinks;
  for (const TAnnotation& a : older)
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const auto& o) { return Near(a, o, 1); }))
        << Describe(a);
  // Three lines of the link broken by hand, one in the table; the floating
  // picture's link is in neither (a frame tells no place of its own). The
  // cross-reference to the reference mark leads to its page, as in
  // LibreOffice's own export.
  EXPECT_EQ(ours.size(), older.size() + 1);
  // Picks out the one link that is near none of the expected entries. With four expected and five
  // found, that is the cross-reference.
  const auto reference = std::find_if(ours.begin(), ours.end(), [&](const TAnnotation& o) {
    return std::none_of(older.begin(), older.end(), [&](const auto& a) { return Near(a, o, 1); });
  });
  ASSERT_NE(reference, ours.end());
  // Annotations resolved this page by looking up the mark's name among the layout's reference
  // marks.
  EXPECT_EQ(reference->Target, "page 1");
  const bool exported =
      std::any_of(exported_.Links.begin(), exported_.Links.end(), [&](const auto& l) {
        // The position is compared by overlap rather than edge by edge: over 0.8 counts as the
        // same place, provided page and target page agree too.
        return l.Page == reference->Page && l.TargetPage == 1 &&
               test::Overlap(l.Rect, reference->Rect) > 0.8;
      });
  EXPECT_TRUE(exported) << Describe(*reference);
}

// A run on the user's own document leaves it as the user had it: the
// selection, the window, the undo history and whether it has changes.
TEST_F(WriterLayoutPass, TheUsersDocumentStaysAsItWas) {
  const auto doc = OpenReport();
  lo::Reference<lo::css::frame::XModel> model(doc, lo::UNO_QUERY_THROW);
  lo::Reference<lo::css::text::XTextViewCursorSupplier> views(model->getCurrentController(),
                                                              lo::UNO_QUERY_THROW);
  const auto view = views->getViewCursor();
  lo::Reference<lo::css::awt::XWindow2> window(
      model->getCurrentController()->getFrame()->getContainerWindow(), lo::UNO_QUERY_THROW);
  // Read before the first pass, so the later checks compare with the state the document was opened
  // in.
  const bool shown = window->isVisible();
  lo::Reference<lo::css::util::XModifiable> modifiable(doc, lo::UNO_QUERY_THROW);
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1"};
  request.Links = true;
  // Both states are needed: a pass that leaves changes behind fails in the first round, and one
  // that simply clears the flag fails in the second.
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "with changes" : "saved");
    // A few letters of the first heading selected.
    view->gotoStart(false);
    // Moves two characters on without selecting, then extends over the next four. The selection
    // thus starts inside the text, and a cursor sent back to the document's start would be
    // noticed.
    view->goRight(2, false);
    view->goRight(4, true);
    const std::string selected = lo::S(view->getString());
    ASSERT_EQ(selected.size(), 4u);
    // This is the live view cursor itself and moves with it, while kept is a separate text cursor
    // that marks where the selection was before the pass.
    const lo::Reference<lo::css::text::XTextRange> here(view, lo::UNO_QUERY_THROW);
    const lo::Reference<lo::css::text::XTextRange> kept(
        view->getText()->createTextCursorByRange(here), lo::UNO_QUERY_THROW);
    modifiable->setModified(changed);
    // Taken after the selection and the modified flag are set, so that any difference afterwards
    // comes from the pass.
    const auto undo = Suite().UndoTitles(TDocumentMode::dmWord);
    const TLayout layout = lo::WriterLayout(doc, request, {});
    // Makes sure the pass did its work; the checks that follow would prove little if it had read
    // nothing.
    EXPECT_FALSE(layout.Links.empty());
    EXPECT_EQ(lo::S(view->getString()), selected);
    // Equal text alone could be the same letters elsewhere. A result of 0 from both comparisons
    // means that start and end are at the very same positions.
    lo::Reference<lo::css::text::XTextRangeCompare> compare(view->getText(), lo::UNO_QUERY_THROW);
    EXPECT_EQ(compare->compareRegionStarts(here, kept), 0);
    EXPECT_EQ(compare->compareRegionEnds(here, kept), 0);
    EXPECT_EQ(modifiable->isModified(), changed);
    EXPECT_EQ(Suite().UndoTitles(TDocumentMode::dmWord), undo);
    EXPECT_EQ(window->isVisible(), shown);
  }

  // A picture the user selected stays selected.
  lo::Reference<lo::css::drawing::XDrawPageSupplier> page(doc, lo::UNO_QUERY_THROW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  lo::Reference<lo::css::container::XIndexAccess> shapes(page->getDrawPage(), lo::UNO_QUERY_THROW);
#pragma GCC diagnostic pop
  lo::Reference<lo::css::view::XSelectionSupplier> selection(model->getCurrentController(),
                                                             lo::UNO_QUERY_THROW);
  lo::Reference<lo::css::uno::XInterface> picture;
  // Stops at the first shape with the wanted name. A shape that does not offer XNamed gives an
  // empty reference through UNO_QUERY and is passed over.
  for (sal_Int32 i = 0; i < shapes->getCount() && !picture.is(); ++i) {
    lo::Reference<lo::css::container::XNamed> named(shapes->getByIndex(i), lo::UNO_QUERY);
    if (named.is() && named->getName() == "Float") picture.set(named, lo::UNO_QUERY);
  }
  ASSERT_TRUE(picture.is());
  // The result is checked because a refused selection would leave the text selected and make the
  // final comparison meaningless.
  ASSERT_TRUE(selection->select(lo::Any(picture)));
  EXPECT_FALSE(lo::WriterLayout(doc, request, {}).Links.empty());
  lo::Reference<lo::css::uno::XInterface> selected(selection->getSelection(), lo::UNO_QUERY);
  // Comparing UNO references tests object identity, so this must be the very same picture and not
  // merely one with the same name.
  EXPECT_EQ(selected, picture);
}

}  // namespace
}  // namespace pq
