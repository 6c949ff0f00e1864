// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass of a text document on a private LibreOffice, across the
// pipe: its pages against LibreOffice's own export, and its headings and links
// against what the older scans read through the automation adapter.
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
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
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
#include "office/scanning/ScanMarks.h"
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
  lo::Reference<lo::css::lang::XComponent> OpenReport(bool FilledContents = false) {
    file_ = dir_.File("report.fodt");
    std::ofstream(file_, std::ios::binary) << test::ReportSample(&facts_, FilledContents);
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

// One link annotation: its page, rectangle in PDF points and target.
struct TAnnotation {
  int Page = 0;
  test::TPdfRect Rect;
  std::string Target;  // "page N", "uri X" or "file X"
};

std::string Describe(const TAnnotation& A) {
  return "page " + std::to_string(A.Page) + " [" + std::to_string(A.Rect.Llx) + " " +
         std::to_string(A.Rect.Lly) + " " + std::to_string(A.Rect.Urx) + " " +
         std::to_string(A.Rect.Ury) + "] " + A.Target;
}

// The older link scan's annotations, from its marks.
std::vector<TAnnotation> OlderLinks(IOfficeAutomation& Office) {
  std::vector<TAnnotation> found;
  auto after = [](const std::string& Line, const std::string& Key) {
    const auto at = Line.find(Key);
    return at == std::string::npos ? std::string() : Line.substr(at + Key.size());
  };
  const TMarkBlock marks = ScanMarks(Office, test::A4LinkScan(), {});
  for (const std::string& line : marks.Lines()) {
    if (const std::string r = after(line, "/Rect [ "); !r.empty()) {
      found.emplace_back();
      std::sscanf(r.c_str(), "%lf %lf %lf %lf", &found.back().Rect.Llx, &found.back().Rect.Lly,
                  &found.back().Rect.Urx, &found.back().Rect.Ury);
    } else if (const std::string p = after(line, "/SrcPg "); !p.empty()) {
      found.back().Page = std::stoi(p);
    } else if (const std::string t = after(line, "  /Page "); !t.empty()) {
      found.back().Target = "page " + t;
    } else if (const std::string u = after(line, "/URI ("); !u.empty()) {
      found.back().Target = "uri " + u.substr(0, u.find(") >>"));
    } else if (const std::string f = after(line, "/File ("); !f.empty()) {
      found.back().Target = "file " + f.substr(0, f.rfind(')'));
    }
  }
  return found;
}

// The layout's links as annotations, bookmarks looked up by name.
std::vector<TAnnotation> Annotations(const TLayout& Layout) {
  std::vector<TAnnotation> found;
  for (const TLayoutLink& l : Layout.Links) {
    std::string target;
    switch (l.Target) {
      case TLayoutTarget::ltWebAddress:
        target = "uri " + l.Address;
        break;
      case TLayoutTarget::ltFile:
        target = "file " + l.Address;
        break;
      case TLayoutTarget::ltBookmark:
        for (const TLayoutAnchor& b : Layout.Bookmarks)
          if (b.Name == l.Address) target = "page " + std::to_string(b.Page);
        break;
      default:
        break;
    }
    if (target.empty()) continue;  // a bookmark that is not there
    const double h = Layout.Pages.at(static_cast<std::size_t>(l.Page - 1)).Height;
    for (const TLayoutRect& r : l.Rects)
      found.push_back(
          {l.Page, {r.Left, h - (r.Top + r.Height), r.Left + r.Width, h - r.Top}, target});
  }
  return found;
}

bool Near(const TAnnotation& A, const TAnnotation& B, double Points) {
  return A.Page == B.Page && A.Target == B.Target && std::abs(A.Rect.Llx - B.Rect.Llx) <= Points &&
         std::abs(A.Rect.Lly - B.Rect.Lly) <= Points &&
         std::abs(A.Rect.Urx - B.Rect.Urx) <= Points && std::abs(A.Rect.Ury - B.Rect.Ury) <= Points;
}

TEST_F(WriterLayoutPass, LinksLieWhereTheOlderScanPutsThem) {
  const auto doc = OpenReport(true);
  lo::Reference<lo::css::util::XModifiable> modifiable(doc, lo::UNO_QUERY_THROW);
  ASSERT_FALSE(modifiable->isModified());
  TLayoutRequest request;
  request.Links = true;
  const TLayout layout = lo::WriterLayout(doc, request, {});
  // The table of contents given links for the pass has its own format back.
  EXPECT_FALSE(modifiable->isModified());
  const std::vector<TAnnotation> ours = Annotations(layout);
  const std::vector<TAnnotation> older = OlderLinks(Office());
  std::vector<TAnnotation> missing;
  for (const TAnnotation& a : older)
    if (std::none_of(ours.begin(), ours.end(), [&](const auto& o) { return Near(a, o, 1); }))
      missing.push_back(a);
  // The link in the frame lies where LibreOffice prints it; the older scan
  // shifted it by half the frame's padding.
  ASSERT_EQ(missing.size(), 1u) << Describe(missing.front());
  EXPECT_EQ(missing[0].Target, "uri " + facts_.FrameUrl);
  const std::string theirs = dir_.File("export.pdf");
  Office().ExportPdf(TDocumentMode::dmWord, theirs);
  const test::TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  const auto frame = std::find_if(ours.begin(), ours.end(), [&](const TAnnotation& a) {
    return a.Target == "uri " + facts_.FrameUrl;
  });
  ASSERT_NE(frame, ours.end());
  EXPECT_TRUE(std::any_of(pdf.Links.begin(), pdf.Links.end(), [&](const test::TPdfLink& l) {
    return l.Target == facts_.FrameUrl && l.Page == frame->Page &&
           std::abs(l.Rect.Llx - frame->Rect.Llx) <= 1 &&
           std::abs(l.Rect.Ury - frame->Rect.Ury) <= 1;
  })) << Describe(*frame);
  EXPECT_EQ(ours.size(), older.size());
}

// Headings in a table and numbered, links in a table, broken by hand and on
// a floating picture, and a reference mark with a cross-reference to it.
std::string PartsSample() {
  const std::string link = "<text:a xlink:type=\"simple\" xlink:href=\"";
  auto outline = [] {
    std::string levels;
    for (int l = 1; l <= 2; ++l)
      levels += "<text:outline-level-style text:level=\"" + std::to_string(l) +
                "\" style:num-format=\"1\" text:display-levels=\"" + std::to_string(l) + "\"/>";
    return "<text:outline-style style:name=\"Outline\">" + levels + "</text:outline-style>";
  };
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
  file_ = dir_.File("parts.fodt");
  std::ofstream(file_, std::ios::binary) << PartsSample();
  Office().Connect(TDocumentMode::dmWord);
  Office().Application(TDocumentMode::dmWord).Open(file_);
  session_.Connect();
  for (const auto& doc : session_.OpenDocuments())
    if (lo::DocumentFile(doc) == file_) doc_ = doc;
  ASSERT_TRUE(doc_.is());
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1", "Heading 2"};
  request.Links = true;
  const TLayout layout = lo::WriterLayout(doc_, request, {});

  std::vector<std::pair<std::string, int>> headings;
  for (const TLayoutHeading& h : layout.Headings) headings.emplace_back(h.Text, h.Page);
  EXPECT_EQ(headings,
            OlderHeadings(Office(), {{"Heading 1", 1, true}, {"Heading 2", 2, true}}, false));
  ASSERT_EQ(layout.Headings.size(), 2u);
  EXPECT_EQ(layout.Headings[0].Number, "1");
  EXPECT_EQ(layout.Headings[1].Number, "1.1");

  ASSERT_EQ(layout.ReferenceMarks.size(), 1u);
  EXPECT_EQ(layout.ReferenceMarks[0].Name, "mark");
  EXPECT_EQ(layout.ReferenceMarks[0].Page, 1);

  const std::vector<TAnnotation> ours = Annotations(layout);
  const std::vector<TAnnotation> older = OlderLinks(Office());
  for (const TAnnotation& a : older)
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const auto& o) { return Near(a, o, 1); }))
        << Describe(a);
  EXPECT_EQ(ours.size(), older.size());
  // Three lines of the link broken by hand, one in the table; the floating
  // picture's link is in neither (a frame tells no place of its own).
  EXPECT_EQ(ours.size(), 4u);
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
  const bool shown = window->isVisible();
  lo::Reference<lo::css::util::XModifiable> modifiable(doc, lo::UNO_QUERY_THROW);
  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1"};
  request.Links = true;
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "with changes" : "saved");
    // A few letters of the first heading selected.
    view->gotoStart(false);
    view->goRight(2, false);
    view->goRight(4, true);
    const std::string selected = lo::S(view->getString());
    ASSERT_EQ(selected.size(), 4u);
    const lo::Reference<lo::css::text::XTextRange> here(view, lo::UNO_QUERY_THROW);
    const lo::Reference<lo::css::text::XTextRange> kept(
        view->getText()->createTextCursorByRange(here), lo::UNO_QUERY_THROW);
    modifiable->setModified(changed);
    const auto undo = Office().UndoTitles(TDocumentMode::dmWord);
    const TLayout layout = lo::WriterLayout(doc, request, {});
    EXPECT_FALSE(layout.Links.empty());
    EXPECT_EQ(lo::S(view->getString()), selected);
    lo::Reference<lo::css::text::XTextRangeCompare> compare(view->getText(), lo::UNO_QUERY_THROW);
    EXPECT_EQ(compare->compareRegionStarts(here, kept), 0);
    EXPECT_EQ(compare->compareRegionEnds(here, kept), 0);
    EXPECT_EQ(modifiable->isModified(), changed);
    EXPECT_EQ(Office().UndoTitles(TDocumentMode::dmWord), undo);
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
  for (sal_Int32 i = 0; i < shapes->getCount() && !picture.is(); ++i) {
    lo::Reference<lo::css::container::XNamed> named(shapes->getByIndex(i), lo::UNO_QUERY);
    if (named.is() && named->getName() == "Float") picture.set(named, lo::UNO_QUERY);
  }
  ASSERT_TRUE(picture.is());
  ASSERT_TRUE(selection->select(lo::Any(picture)));
  EXPECT_FALSE(lo::WriterLayout(doc, request, {}).Links.empty());
  lo::Reference<lo::css::uno::XInterface> selected(selection->getSelection(), lo::UNO_QUERY);
  EXPECT_EQ(selected, picture);
}

}  // namespace
}  // namespace pq
