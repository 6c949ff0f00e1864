// SPDX-License-Identifier: AGPL-3.0-or-later
// What the Word scans read, answered by LibreOffice through the adapter, held
// against LibreOffice's own PDF export of the same document: headings on the
// pages its outline gives, each link line over the text of its annotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "PdfOutline.h"
#include "office/scanning/ScanMarks.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {
namespace {

using test::TPdfContent;
using test::TPdfLink;
using test::TPdfLinkKind;
using test::TPdfRect;
using test::TSharedSuite;
using test::TTempFolder;

std::string Trim(std::string s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

struct TLine {
  int Page = 0;
  TPdfRect Rect;
  bool Landscape = false;
};

// The rectangles of a range's lines, walked as the link scan walks them, in
// the printed page's coordinates: the portrait row with that page's height.
std::vector<TLine> LineRects(IWordRange& Range, IWordRange& Sel, const TPdfContent& Pdf,
                             double A = 0, double B = 0) {
  std::int32_t lines = Range.ComputeStatistics(1);
  const std::int32_t start = Range.Start();
  const std::int32_t end = Range.End();
  Sel.SetStart(start);
  Sel.SetEnd(start);
  if (start > 0) {
    Sel.MoveLeft(1);
    Sel.MoveRight(1);
  } else {
    Sel.MoveRight(1);
    Sel.MoveLeft(1);
  }
  std::vector<TLine> found;
  for (std::int32_t i = 0; i < lines; ++i) {
    const TBorderDistances b = Sel.BorderDistances();
    const double x = std::max(0.0, Sel.Information(wdHorizontalPositionRelativeToPage) - b.Left);
    const double y = Sel.Information(wdVerticalPositionRelativeToPage) - b.Top;
    const double h = b.Top + Sel.FontSize() + b.Bottom;
    Sel.MoveToLineEnd();
    if (Sel.End() > end) Sel.SetEnd(end);
    const double w =
        std::max(0.0, Sel.Information(wdHorizontalPositionRelativeToPage) + b.Right - x);
    TLine l;
    l.Page = static_cast<int>(Sel.Information(wdActiveEndPageNumber));
    l.Landscape = Sel.SectionPageSetup().Orientation != 0;
    const double H = Pdf.Pages.at(static_cast<std::size_t>(l.Page - 1)).Height;
    l.Rect = {x + B, H - (y + A + h), x + w + B, H - (y + A)};
    found.push_back(l);
    Sel.MoveRight(1);
  }
  return found;
}

// LibreOffice's annotation that a line of ours lies over, if any.
const TPdfLink* Matching(const TLine& Line, const TPdfContent& Pdf, double* Best = nullptr) {
  const TPdfLink* match = nullptr;
  double best = 0;
  for (const TPdfLink& l : Pdf.Links)
    if (l.Page == Line.Page && test::Overlap(l.Rect, Line.Rect) > best) {
      best = test::Overlap(l.Rect, Line.Rect);
      match = &l;
    }
  if (Best) *Best = best;
  return best >= 0.8 ? match : nullptr;
}

std::string Describe(const TLine& L) {
  return "page " + std::to_string(L.Page) + " [" + std::to_string(L.Rect.Llx) + " " +
         std::to_string(L.Rect.Lly) + " " + std::to_string(L.Rect.Urx) + " " +
         std::to_string(L.Rect.Ury) + "]";
}

class WriterScan : public ::testing::Test {
 protected:
  lo::TLibreOfficeAutomation& Office() { return TSharedSuite::Instance()->Office(); }

  void OpenReport() {
    const std::string file = dir_.File("report.fodt");
    std::ofstream(file, std::ios::binary) << test::ReportSample(&facts_);
    std::filesystem::create_directories(dir_.Path() / "sub");
    test::WriteAll(dir_.Path() / facts_.ExistingFile, "%PDF-1.4\n");
    Office().Connect(TDocumentMode::dmWord);
    Office().Application(TDocumentMode::dmWord).Open(file);
  }

  TTempFolder dir_{"pqscan"};
  test::TReportFacts facts_;
};

TEST_F(WriterScan, ReportAnswersAsLibreOfficesOwnExportPrintsIt) {
  OpenReport();
  auto doc = Office().ActiveWordDocument();
  auto sel = Office().WordSelection();

  // Fields: the reference fields as REF and PAGEREF, the tables of contents as TOC.
  std::map<std::int32_t, int> types;
  std::vector<std::string> tocCodes;
  for (std::int32_t i = 1; i <= doc->FieldsCount(); ++i) {
    auto field = doc->Field(i);
    ++types[field->Type()];
    if (field->Type() == 13) {
      auto code = field->Code();
      tocCodes.push_back(code->Text());
      if (code->Text().find("\\h") == std::string::npos) code->SetText(code->Text() + " \\h");
    }
    if (field->Type() == 37 &&
        field->Code()->Text() == " PAGEREF " + facts_.MissingBookmark + " \\h ") {
      EXPECT_FALSE(doc->BookmarkExists(facts_.MissingBookmark));
    }
  }
  EXPECT_EQ(types[3], 1);
  EXPECT_EQ(types[37], 2);
  ASSERT_EQ(tocCodes.size(), 2u);
  EXPECT_EQ(tocCodes[0].find("\\h"), std::string::npos) << tocCodes[0];
  EXPECT_NE(tocCodes[1].find("\\h"), std::string::npos) << tocCodes[1];
  for (std::int32_t i = 1; i <= doc->TablesOfContentsCount(); ++i) doc->UpdateTableOfContents(i);
  for (std::int32_t i = 1; i <= doc->FieldsCount(); ++i) {
    if (doc->Field(i)->Type() == 13) {
      EXPECT_NE(doc->Field(i)->Code()->Text().find("\\h"), std::string::npos);
    }
  }
  EXPECT_TRUE(doc->BookmarkExists(facts_.Bookmark));

  const std::string theirs = dir_.File("export.pdf");
  Office().ExportPdf(TDocumentMode::dmWord, theirs);
  const TPdfContent pdf = test::ReadPdfContent(theirs, dir_.Path());
  ASSERT_GE(pdf.Pages.size(), 12u);

  // Headings, found by style as the heading scan finds them: each on the page
  // of LibreOffice's bookmark for it.
  std::vector<std::pair<int, const test::TPdfOutlineItem*>> outline;
  test::Flatten(pdf.Outline, 1, outline);
  struct TFound {
    std::int32_t Position;
    std::string Title;
    int Page;
  };
  std::vector<TFound> found;
  for (const char* style : {"Heading 1", "Heading 2", "Heading 3", "Appendix Heading"}) {
    doc->Range(0, 0)->Select();
    doc->Content()->Select();
    while (sel->FindStyle(style)) {
      found.push_back({sel->Start(), Trim(sel->FirstParagraph()->Text()),
                       static_cast<int>(sel->Information(wdActiveEndPageNumber))});
      sel->SetStart(sel->End());
    }
  }
  std::sort(found.begin(), found.end(),
            [](const TFound& a, const TFound& b) { return a.Position < b.Position; });
  ASSERT_EQ(found.size(), facts_.Headings.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].Title, facts_.Headings[i].Title);
    if (facts_.Headings[i].Level == 0) continue;  // not in LibreOffice's outline
    auto it = std::find_if(outline.begin(), outline.end(),
                           [&](const auto& o) { return o.second->Title == found[i].Title; });
    ASSERT_NE(it, outline.end()) << found[i].Title;
    EXPECT_EQ(found[i].Page, it->second->Page) << found[i].Title;
  }

  // Cross-references to the bookmark that exists: over LibreOffice's links
  // to the bookmark's page.
  const int targetPage =
      static_cast<int>(doc->BookmarkRange(facts_.Bookmark)->Information(wdActiveEndPageNumber));
  int references = 0;
  for (std::int32_t i = 1; i <= doc->FieldsCount(); ++i) {
    auto field = doc->Field(i);
    if ((field->Type() != 3 && field->Type() != 37) ||
        field->Code()->Text().find(" " + facts_.Bookmark + " ") == std::string::npos)
      continue;
    ++references;
    for (const TLine& line : LineRects(*field->Result(), *sel, pdf)) {
      double best = 0;
      const TPdfLink* theirsLink = Matching(line, pdf, &best);
      ASSERT_NE(theirsLink, nullptr) << field->Code()->Text() << Describe(line) << " best " << best;
      EXPECT_EQ(theirsLink->TargetPage, targetPage);
    }
  }
  EXPECT_EQ(references, 2);

  // Hyperlinks of the text: every line over LibreOffice's annotation. The
  // marks Writer's tables of contents link to are hidden ones.
  EXPECT_FALSE(doc->BookmarksShowHidden());
  for (std::int32_t i = 1; i <= doc->HyperlinksCount(); ++i) {
    auto link = doc->Hyperlink(i);
    if (!link->Address().empty()) continue;
    EXPECT_EQ(link->SubAddress().rfind("__RefHeading__", 0), 0u) << link->SubAddress();
    EXPECT_FALSE(doc->BookmarkExists(link->SubAddress()));
    break;
  }
  doc->SetBookmarksShowHidden(true);
  EXPECT_TRUE(Office().ActiveWordDocument()->BookmarksShowHidden());
  int web = 0, toc = 0, pictures = 0;
  bool wrapped = false, landscape = false, file = false, missing = false;
  for (std::int32_t i = 1; i <= doc->HyperlinksCount(); ++i) {
    auto link = doc->Hyperlink(i);
    const std::string address = link->Address(), sub = link->SubAddress();
    int linkPage = 0;
    if (address.empty()) {
      ASSERT_TRUE(doc->BookmarkExists(sub)) << sub;
      linkPage = static_cast<int>(doc->BookmarkRange(sub)->Information(wdActiveEndPageNumber));
    }
    if (link->Type() == 2) {
      ++pictures;
      EXPECT_EQ(address, facts_.PictureUrl);
      int inside = 0;
      for (std::int32_t k = 1; k <= doc->InlineShapesCount(); ++k)
        inside += doc->InlineShapeRange(k)->InRange(*link->Range()) ? 1 : 0;
      EXPECT_EQ(inside, 1);
    }
    const std::vector<TLine> lines = LineRects(*link->Range(), *sel, pdf);
    ASSERT_FALSE(lines.empty()) << address << sub;
    for (const TLine& line : lines) {
      double best = 0;
      const TPdfLink* theirsLink = Matching(line, pdf, &best);
      ASSERT_NE(theirsLink, nullptr)
          << address << sub << " line " << Describe(line) << " best overlap " << best;
      if (address.empty()) {
        EXPECT_EQ(theirsLink->Kind, TPdfLinkKind::Page);
        EXPECT_EQ(theirsLink->TargetPage, linkPage) << sub;
      }
    }
    if (address.empty()) ++toc;
    if (address == facts_.WrappedUrl) {
      wrapped = true;
      EXPECT_EQ(lines.size(), 2u);
      if (lines.size() == 2) {
        EXPECT_GT(lines[1].Rect.Ury, 0);
      }
    }
    if (address == facts_.LandscapeUrl) {
      landscape = true;
      EXPECT_TRUE(lines[0].Landscape);
      EXPECT_GT(pdf.Pages[static_cast<std::size_t>(lines[0].Page - 1)].Width,
                pdf.Pages[static_cast<std::size_t>(lines[0].Page - 1)].Height);
    }
    file |= address == facts_.ExistingFile;
    missing |= address == facts_.MissingFile;
    if (!address.empty() && link->Type() == 0) ++web;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_TRUE(landscape);
  EXPECT_TRUE(file);
  EXPECT_TRUE(missing);
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(web, 5);
  // Both tables list every outline heading, each entry a page link.
  EXPECT_EQ(toc, 2 * static_cast<int>(std::count_if(facts_.Headings.begin(), facts_.Headings.end(),
                                                    [](const auto& h) { return h.Level > 0; })));

  // The text frame's link, with the frame's margins as the link scan adds them.
  // The floating picture and the drawn box (its text outside Writer's text)
  // have no text frame.
  int frames = 0;
  ASSERT_EQ(doc->ShapesCount(), 3);
  for (std::int32_t i = 1; i <= doc->ShapesCount(); ++i) {
    auto shape = doc->Shape(i);
    if (!shape->TextFrameHasText()) continue;
    ++frames;
    auto text = shape->TextFrameTextRange();
    text->Select();
    ASSERT_EQ(text->HyperlinksCount(), 1);
    auto link = text->Hyperlink(1);
    EXPECT_EQ(link->Address(), facts_.FrameUrl);
    for (const TLine& line : LineRects(*link->Range(), *sel, pdf, shape->TextFrameMarginTop() / 2,
                                       shape->TextFrameMarginLeft() / 2)) {
      double best = 0;
      EXPECT_NE(Matching(line, pdf, &best), nullptr) << Describe(line) << " best " << best;
    }
    doc->Range(0, 0)->Select();
  }
  EXPECT_EQ(frames, 1);
}

TEST_F(WriterScan, SelectionMovesAndTextAsWordCountsThem) {
  OpenReport();
  auto doc = Office().ActiveWordDocument();
  auto sel = Office().WordSelection();
  doc->Range(0, 0)->Select();
  EXPECT_EQ(sel->Start(), 0);
  EXPECT_EQ(sel->MoveRight(1), 1);
  EXPECT_EQ(sel->Start(), 1);
  EXPECT_EQ(sel->MoveLeft(1), 1);
  EXPECT_EQ(sel->MoveLeft(1), 0);  // nothing left of the start
  auto first = doc->Range(0, 0)->FirstParagraph();
  EXPECT_EQ(first->Text(), "Preface before any chapter\r");
  EXPECT_EQ(first->ComputeStatistics(1), 1);
  EXPECT_EQ(first->Information(wdActiveEndPageNumber), 1);
  EXPECT_EQ(first->Information(wdWithInTable), 0);
  // Through the paragraph's mark, the next paragraph's place.
  sel->SetStart(first->End() - 1);
  sel->SetEnd(first->End() - 1);
  EXPECT_EQ(sel->MoveRight(1), 1);
  EXPECT_EQ(sel->Start(), first->End());
  EXPECT_TRUE(doc->Range(2, 4)->InRange(*first));
  EXPECT_FALSE(first->InRange(*doc->Range(2, 4)));
  EXPECT_THROW(sel->FindStyle("No such style"), OfficeError);
  EXPECT_THROW(doc->Range(0, 0)->Information(99), OfficeError);
  EXPECT_NEAR(doc->Content()->SectionPageSetup().PageHeight, 841.9, 1);
}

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

// The program's scans run inside the suite: the marks are those read across
// the pipe from the same document, read for the first time (two copies) and
// again, and the caller's progress hears every phase and every step.
TEST_F(WriterScan, ScansInsideTheSuiteGiveTheMarksReadAcrossThePipe) {
  OpenReport();
  const std::string copy = dir_.File("copy.fodt");
  std::filesystem::copy_file(dir_.File("report.fodt"), copy);
  TScanRequest links = test::A4LinkScan();
  TScanRequest headings;
  headings.Styles = {{"Heading 1", 1, true},
                     {"Heading 2", 2, true},
                     {"Heading 3", 3, true},
                     {facts_.CustomStyle, 1, true}};
  for (const TScanRequest* request : {&links, &headings}) {
    SCOPED_TRACE(request == &links ? "links" : "headings");
    // The report inside the suite, its copy across the pipe, each first read.
    Office().Application(TDocumentMode::dmWord).Open(dir_.File("report.fodt"));
    TProgressLog inside, across;
    const auto first = Office().ScanInSuite(*request, inside.Events());
    ASSERT_TRUE(first) << "the scans' component was not loaded into the suite";
    Office().Application(TDocumentMode::dmWord).Open(copy);
    const TMarkBlock block = ScanMarks(Office(), *request, across.Events());
    EXPECT_GT(block.Lines().size(), 10u);
    EXPECT_EQ(*first, block.Lines());
    EXPECT_FALSE(across.Texts.empty());
    EXPECT_EQ(inside.Texts, across.Texts);
    EXPECT_EQ(inside.Steps, across.Steps);
    // The copy again, now inside the suite.
    EXPECT_EQ(Office().ScanInSuite(*request, {}), ScanMarks(Office(), *request, {}).Lines());
  }
}

// Without the component, or with a damaged copy of it beside the genuine
// record, the suite is never asked to load it: the scans then read the
// document across the pipe and write the same marks, and the suite, which a
// damaged library could have crashed, goes on answering.
TEST_F(WriterScan, WithoutTheComponentTheScansRunAcrossThePipe) {
  OpenReport();
  TScanRequest headings;
  headings.Styles = {{"Heading 1", 1, true}, {"Heading 2", 2, true}};
  const auto inside = Office().ScanInSuite(headings, {});
  ASSERT_TRUE(inside) << "the scans' component was not loaded into the suite";
  const char* build = std::getenv("PQ_BUILD_DIR");
  ASSERT_NE(nullptr, build);
  const std::string name = "libpq_suite_scans.so";
  const std::filesystem::path genuine = std::filesystem::path(build) / "lib" / "pelquin" / name;
  const std::string library = test::ReadAll(genuine);
  const std::string record = test::ReadAll(genuine.string() + ".record");
  ASSERT_FALSE(library.empty());
  ASSERT_FALSE(record.empty());
  // The last byte lies in the section headers, which the loader never reads:
  // this copy would load and run.
  std::string flipped = library;
  flipped.back() = static_cast<char>(flipped.back() ^ 0x10);
  struct TCase {
    const char* What;
    std::optional<std::string> Library;  // nullopt: none
    bool WithRecord;
  };
  const TCase cases[] = {{"no component", std::nullopt, false},
                         {"no record", library, false},
                         {"truncated", library.substr(0, library.size() / 2), true},
                         {"one byte flipped", flipped, true}};
  const int suite = Office().StartedProcess();
  ASSERT_GT(suite, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder("pqcomponent");
    if (c.Library) test::WriteAll(folder.Path() / name, *c.Library);
    if (c.WithRecord) test::WriteAll(folder.Path() / (name + ".record"), record);
    lo::TOfficeStartOptions options = TSharedSuite::Instance()->Options();
    options.ScanComponentFolder = folder.Path().string();
    lo::TLibreOfficeAutomation attached(options);
    attached.Connect(TDocumentMode::dmWord);
    EXPECT_FALSE(attached.ScanInSuite(headings, {}));
    const std::string maps = test::ReadAll("/proc/" + std::to_string(suite) + "/maps");
    EXPECT_EQ(std::string::npos, maps.find(folder.Path().string())) << "loaded into the suite";
    const TMarkBlock block = RunScan(attached, headings, {});
    EXPECT_EQ(block.Lines(), *inside);
    EXPECT_EQ(Office().ScanInSuite(headings, {}), inside);
  }
}

TEST(ImpressSlides, TitlePlaceholderIsTheTitleAndAnUntitledSlideHasNone) {
  TTempFolder dir("pqslides");
  std::vector<std::string> titles;
  const std::string file = dir.File("slides.fodp");
  std::ofstream(file, std::ios::binary) << test::PresentationSample(&titles);
  lo::TLibreOfficeAutomation& office = TSharedSuite::Instance()->Office();
  office.Connect(TDocumentMode::dmPowerPoint);
  office.Application(TDocumentMode::dmPowerPoint).Open(file);
  auto slides = office.ActivePresentation();
  ASSERT_EQ(slides->SlidesCount(), 5);
  for (std::int32_t i = 1; i <= 5; ++i) {
    const std::string& title = titles[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(slides->SlideHasTitle(i), !title.empty()) << i;
    if (!title.empty()) {
      EXPECT_EQ(slides->SlideTitle(i), title);
    }
  }
  // Inside the suite the same titles become one outline entry per slide.
  TMarkBlock expected;
  for (std::size_t i = 0; i < titles.size(); ++i)
    WriteSlideOutlineMark(expected, titles[i], static_cast<std::int32_t>(i + 1));
  TScanRequest request;
  request.Kind = TScanKind::skSlideTitles;
  EXPECT_EQ(office.ScanInSuite(request, {}), expected.Lines());
}

}  // namespace
}  // namespace pq
