// SPDX-License-Identifier: AGPL-3.0-or-later
// Bookmarks and links of Office documents converted by `pelquin doc|ppt` on the
// real LibreOffice and Ghostscript, held against LibreOffice's own PDF export
// of the same documents: every bookmark on its heading's page, every link
// annotation over LibreOffice's for the same text. The printer is a private
// CUPS queue whose paper is the documents' (A4).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "PdfOutline.h"
#include "PrivateCups.h"
#include "RunProgram.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using test::TPdfContent;
using test::TPdfLink;
using test::TPdfLinkKind;
using test::TPdfOutlineItem;
using test::TSharedSuite;
using test::TTempFolder;

test::PrivateCups* gCups = nullptr;

// Started before the suite's UNO threads exist (it forks).
class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    cups_ = std::make_unique<test::PrivateCups>();
    gCups = cups_.get();
    // The printer the unattended run prints to, on the documents' paper.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"/usr/sbin/lpadmin", "-p", "Pelquin_Writer", "-D",
                                   "Pelquin Writer", "-v", "file:///dev/null", "-E", "-o",
                                   "media-default=iso_a4_210x297mm"},
          std::vector<std::string>{"/usr/sbin/lpadmin", "-d", "Pelquin_Writer"}}) {
      const fs::path out = cups_->Home() / "lpadmin.out";
      ASSERT_EQ(test::RunProgram(argv, {cups_->ServerVariable(), "PATH=/usr/bin:/bin"}, out, out),
                0)
          << test::ReadAll(out);
    }
  }
  void TearDown() override {
    gCups = nullptr;
    cups_.reset();
  }

 private:
  std::unique_ptr<test::PrivateCups> cups_;
};

struct TEntry {
  int Depth;
  std::string Title;
  int Count;  // as written: negative for a closed parent
  int Page;
};

std::vector<TEntry> Entries(const TPdfContent& Pdf) {
  std::vector<std::pair<int, const TPdfOutlineItem*>> flat;
  test::Flatten(Pdf.Outline, 1, flat);
  std::vector<TEntry> out;
  for (const auto& [depth, item] : flat)
    out.push_back({depth, item->Title, item->Count, item->Page});
  return out;
}

// The page of the first line that reads Title in the PDF's text.
int PageOfLine(const std::string& PdfText, const std::string& Title) {
  std::istringstream pages(PdfText);
  std::string page;
  int n = 0;
  while (std::getline(pages, page, '\f')) {
    ++n;
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line))
      if (line == Title) return n;
  }
  return 0;
}

class ScanGate : public ::testing::Test {
 protected:
  static lo::TLibreOfficeSuite& Suite() { return TSharedSuite::Instance()->Suite(); }

  void SetUp() override {
    for (const char* d : {"work", "config", "tmp", "home"}) fs::create_directories(dir_.Path() / d);
    // Keeps the suite alive across pelquin's runs, which close what they open.
    keeper_ = dir_.File("keeper.fodt");
    std::ofstream(keeper_, std::ios::binary) << test::WriterSample(1);
    Suite().Connect(TDocumentMode::dmWord);
    Suite().Open(TDocumentMode::dmWord, keeper_);
    ASSERT_EQ(Pelquin({}).Status, 0);  // writes the settings
  }

  std::string Work(const std::string& Name) const { return (dir_.Path() / "work" / Name).string(); }

  using TResult = test::TPelquinRun;
  TResult Pelquin(std::vector<std::string> Args) const {
    return test::RunPelquinOnSuite(std::move(Args), dir_.Path(), gCups->ServerVariable());
  }

  // The custom style ticked on the Bookmarks page at level 1.
  void TickStyle(const std::string& Name) {
    const fs::path ini = dir_.Path() / "config" / "PDF" / "pelquin.ini";
    std::string text = test::ReadAll(ini);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const auto at = text.find("[Styles]");
    if (at != std::string::npos) {
      const auto next = text.find("\n[", at);
      text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
    }
    text += eol + "[Styles]" + eol + "Count=1" + eol + "Checked_0=1" + eol + "Level_0=1" + eol +
            "Name_0=" + Name + eol;
    test::WriteAll(ini, text);
  }

  std::string Text(const std::string& Pdf) const {
    const fs::path out = dir_.Path() / "text.out";
    EXPECT_EQ(test::RunProgram({"/usr/bin/pdftotext", "-layout", Pdf, "-"}, {"PATH=/usr/bin:/bin"},
                               out, out),
              0);
    return test::ReadAll(out);
  }

  TTempFolder dir_{"pqgate"};
  std::string keeper_;
};

TEST_F(ScanGate, WordReportOutlineAndLinksAgreeWithLibreOfficesExport) {
  test::TReportFacts facts;
  const std::string doc = Work("report.fodt");
  std::ofstream(doc, std::ios::binary) << test::ReportSample(&facts, true);
  fs::create_directories(dir_.Path() / "work" / "sub");
  test::WriteAll(dir_.Path() / "work" / facts.ExistingFile, "%PDF-1.4\n");
  TickStyle(facts.CustomStyle);

  const TResult r = Pelquin({"doc", doc, "/bookmarks", "/links"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const TPdfContent ours = test::ReadPdfContent(Work("report.pdf"), dir_.Path());

  // LibreOffice's own export of the document as the layout pass reads it:
  // both tables of contents with hyperlinks, updated.
  Suite().Open(TDocumentMode::dmWord, doc);
  const std::string exported = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, exported, true);
  const TPdfContent theirs = test::ReadPdfContent(exported, dir_.Path());
  const std::string theirText = Text(exported);
  ASSERT_EQ(ours.Pages.size(), theirs.Pages.size());
  ASSERT_GE(ours.Pages.size(), 12u);

  // The outline: the headings in document order with fillers for the level
  // gaps, closed parents counting their children, each on LibreOffice's page.
  std::vector<TEntry> expected;
  {
    const std::vector<TEntry> theirsOutline = Entries(theirs);
    auto pageOf = [&](const test::TReportHeading& h) {
      if (h.Level == 0) return PageOfLine(theirText, h.Title);
      for (const TEntry& e : theirsOutline)
        if (e.Title == h.Title) return e.Page;
      return 0;
    };
    int previous = 0;
    for (const test::TReportHeading& h : facts.Headings) {
      const int level = h.Level == 0 ? 1 : h.Level;
      const int page = pageOf(h);
      ASSERT_GT(page, 0) << h.Title;
      for (int l = previous + 1; l < level; ++l) expected.push_back({l, "", 0, page});
      expected.push_back({level, h.Title, 0, page});
      previous = level;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
      for (std::size_t k = i + 1; k < expected.size() && expected[k].Depth > expected[i].Depth; ++k)
        if (expected[k].Depth == expected[i].Depth + 1) --expected[i].Count;
  }
  const std::vector<TEntry> outline = Entries(ours);
  ASSERT_EQ(outline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(outline[i].Title, expected[i].Title) << i;
    EXPECT_EQ(outline[i].Depth, expected[i].Depth) << expected[i].Title;
    EXPECT_EQ(outline[i].Count, expected[i].Count) << expected[i].Title;
    EXPECT_EQ(outline[i].Page, expected[i].Page) << expected[i].Title;
  }

  // The links: each of ours over one of LibreOffice's on the same page, of the
  // kind and target as written in the document; a wrapped link is two of ours.
  std::map<std::string, int> uris;
  int launches = 0, pages = 0;
  for (const TPdfLink& l : ours.Links) {
    const TPdfLink* match = nullptr;
    double best = 0;
    for (const TPdfLink& t : theirs.Links)
      if (t.Page == l.Page && test::Overlap(t.Rect, l.Rect) > best) {
        best = test::Overlap(t.Rect, l.Rect);
        match = &t;
      }
    ASSERT_GE(best, 0.8) << "page " << l.Page << " " << l.Target << " [" << l.Rect.Llx << " "
                         << l.Rect.Lly << " " << l.Rect.Urx << " " << l.Rect.Ury << "]";
    switch (l.Kind) {
      case TPdfLinkKind::URI:
        ++uris[l.Target];
        break;
      case TPdfLinkKind::Launch:
        ++launches;
        EXPECT_EQ(l.Target, facts.ExistingFile);
        break;
      case TPdfLinkKind::Page:
        ++pages;
        EXPECT_EQ(match->Kind, TPdfLinkKind::Page);
        EXPECT_EQ(l.TargetPage, match->TargetPage) << "page " << l.Page;
        break;
      default:
        ADD_FAILURE() << "a link of another kind on page " << l.Page;
    }
  }
  EXPECT_EQ(uris[facts.WrappedUrl], 2);
  for (const std::string& url :
       {facts.PlainUrl, facts.LandscapeUrl, facts.PictureUrl, facts.FrameUrl, facts.MissingFile})
    EXPECT_EQ(uris[url], 1) << url;
  EXPECT_EQ(launches, 1);
  const int outlineHeadings = static_cast<int>(std::count_if(
      facts.Headings.begin(), facts.Headings.end(), [](const auto& h) { return h.Level > 0; }));
  // Two tables of contents listing every outline heading, and the two
  // references to the bookmark that exists (none for the missing one).
  EXPECT_EQ(pages, 2 * outlineHeadings + 2);
}

// A Letter document whose first page is landscape and whose headings have
// only an outline level (no heading style): a table of contents with
// hyperlinks, a web link and a cross-reference.
std::string LetterSample(const std::string& Url) {
  std::string body;
  auto h = [&](int Level, const std::string& Title, bool Break) {
    body += "<text:h text:style-name=\"" + std::string(Break ? "PB" : "Standard") +
            "\" text:outline-level=\"" + std::to_string(Level) + "\">" + Title + "</text:h>";
  };
  std::string levels;
  for (int l = 1; l <= 2; ++l)
    levels += "<text:table-of-content-entry-template text:outline-level=\"" + std::to_string(l) +
              "\" text:style-name=\"Standard\"><text:index-entry-link-start/>"
              "<text:index-entry-text/><text:index-entry-tab-stop style:type=\"right\"/>"
              "<text:index-entry-page-number/><text:index-entry-link-end/>"
              "</text:table-of-content-entry-template>";
  body +=
      "<text:p text:style-name=\"L\">Landscape cover with "
      "<text:a xlink:type=\"simple\" xlink:href=\"" +
      Url +
      "\">the web link</text:a>, and see page <text:bookmark-ref "
      "text:reference-format=\"page\" text:ref-name=\"there\">?</text:bookmark-ref>."
      "</text:p>"
      "<text:table-of-content text:name=\"Contents\"><text:table-of-content-source "
      "text:outline-level=\"2\">" +
      levels +
      "</text:table-of-content-source><text:index-body>"
      "<text:p text:style-name=\"Standard\">Introduction<text:tab/>0</text:p>"
      "<text:p text:style-name=\"Standard\">Two lines<text:tab/>0</text:p>"
      "<text:p text:style-name=\"Standard\">Method<text:tab/>0</text:p>"
      "</text:index-body></text:table-of-content>";
  h(1, "Introduction", true);
  body += test::Filler(6);
  h(2, "Two<text:line-break/>lines", false);
  body += test::Filler(10);
  h(1, "Method", true);
  body +=
      "<text:p>The <text:bookmark-start text:name=\"there\"/>target<text:bookmark-end "
      "text:name=\"there\"/> is here.</text:p>" +
      test::Filler(4);
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         test::kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:automatic-styles>"
         "<style:style style:name=\"L\" style:family=\"paragraph\" "
         "style:master-page-name=\"Land\"/>"
         "<style:style style:name=\"PB\" style:family=\"paragraph\" "
         "style:master-page-name=\"Port\"><style:paragraph-properties fo:break-before=\"page\"/>"
         "<style:text-properties fo:font-size=\"16pt\"/></style:style>"
         "<style:page-layout style:name=\"LL\"><style:page-layout-properties "
         "fo:page-width=\"11in\" fo:page-height=\"8.5in\" style:print-orientation=\"landscape\" "
         "fo:margin=\"1in\"/></style:page-layout>"
         "<style:page-layout style:name=\"PL\"><style:page-layout-properties "
         "fo:page-width=\"8.5in\" fo:page-height=\"11in\" fo:margin=\"1in\"/></style:page-layout>"
         "</office:automatic-styles><office:master-styles>"
         "<style:master-page style:name=\"Land\" style:page-layout-name=\"LL\"/>"
         "<style:master-page style:name=\"Port\" style:page-layout-name=\"PL\"/>"
         "</office:master-styles><office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

// Pages, outline and links agree with LibreOffice's export whether the
// printer is missing or has other paper (A4): each page keeps its own size.
TEST_F(ScanGate, ALetterDocumentWithoutOrWithAnA4PrinterAgreesWithTheExport) {
  const std::string url = "https://example.com/letter";
  const std::string doc = Work("letter.fodt");
  std::ofstream(doc, std::ios::binary) << LetterSample(url);

  // No printer, then an A4 printer.
  std::vector<test::TPelquinRun> runs;
  for (const bool printer : {false, true}) {
    runs.push_back(test::RunPelquinOnSuite(
        {"doc", doc, "/bookmarks", "/links"}, dir_.Path(),
        printer ? gCups->ServerVariable()
                : "CUPS_SERVER=" + (dir_.Path() / "no-cups.sock").string()));
    fs::rename(Work("letter.pdf"), Work(printer ? "a4.pdf" : "none.pdf"));
  }

  // The export of the document with its table of contents updated, as the
  // layout pass reads it.
  Suite().Open(TDocumentMode::dmWord, doc);
  const std::string exported = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, exported, true);
  const TPdfContent theirs = test::ReadPdfContent(exported, dir_.Path());
  ASSERT_EQ(theirs.Pages.size(), 4u);
  ASSERT_GT(theirs.Pages[0].Width, theirs.Pages[0].Height) << "the first page is landscape";

  for (const bool printer : {false, true}) {
    SCOPED_TRACE(printer ? "an A4 printer" : "no printer");
    const test::TPelquinRun& r = runs[printer ? 1 : 0];
    ASSERT_EQ(r.Status, 0) << r.Err;
    const TPdfContent ours =
        test::ReadPdfContent(Work(printer ? "a4.pdf" : "none.pdf"), dir_.Path());

    ASSERT_EQ(ours.Pages.size(), theirs.Pages.size());
    for (std::size_t i = 0; i < ours.Pages.size(); ++i) {
      EXPECT_NEAR(ours.Pages[i].Width, theirs.Pages[i].Width, 0.5) << "page " << i + 1;
      EXPECT_NEAR(ours.Pages[i].Height, theirs.Pages[i].Height, 0.5) << "page " << i + 1;
    }

    // Headings by outline level alone, on the export's pages, titles on one line.
    const std::vector<TEntry> outline = Entries(ours), exportOutline = Entries(theirs);
    ASSERT_EQ(outline.size(), 3u);
    ASSERT_EQ(exportOutline.size(), 3u);
    const char* titles[] = {"Introduction", "Two lines", "Method"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(outline[i].Title, titles[i]);
      EXPECT_EQ(outline[i].Depth, exportOutline[i].Depth) << titles[i];
      EXPECT_EQ(outline[i].Page, exportOutline[i].Page) << titles[i];
    }

    // Every link of ours lies within 2 points of the export's for the same text.
    int uris = 0, pages = 0;
    for (const TPdfLink& l : ours.Links) {
      const TPdfLink* match = nullptr;
      for (const TPdfLink& t : theirs.Links)
        if (t.Page == l.Page && test::Overlap(t.Rect, l.Rect) > 0.5) match = &t;
      ASSERT_NE(match, nullptr) << "page " << l.Page << " [" << l.Rect.Llx << " " << l.Rect.Lly
                                << " " << l.Rect.Urx << " " << l.Rect.Ury << "]";
      EXPECT_NEAR(l.Rect.Lly, match->Rect.Lly, 2) << "page " << l.Page;
      EXPECT_NEAR(l.Rect.Ury, match->Rect.Ury, 2) << "page " << l.Page;
      EXPECT_NEAR(l.Rect.Llx, match->Rect.Llx, 2) << "page " << l.Page;
      if (l.Kind == TPdfLinkKind::URI) {
        ++uris;
        EXPECT_EQ(l.Target, url);
      } else if (l.Kind == TPdfLinkKind::Page) {
        ++pages;
        EXPECT_EQ(l.TargetPage, match->TargetPage);
      }
    }
    EXPECT_EQ(uris, 1);
    EXPECT_EQ(pages, 4) << "three contents entries and the cross-reference";
    // Without a printer nothing is said; with another paper one short line.
    if (printer)
      EXPECT_NE(r.Err.find("Note: the printer's default paper is"), std::string::npos) << r.Err;
    else
      EXPECT_EQ(r.Err, "");
  }
}

TEST_F(ScanGate, PresentationGetsOneBookmarkPerSlide) {
  std::vector<std::string> titles;
  const std::string doc = Work("slides.fodp");
  std::ofstream(doc, std::ios::binary) << test::PresentationSample(&titles);
  const TResult r = Pelquin({"ppt", doc, "/bookmarks"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const TPdfContent ours = test::ReadPdfContent(Work("slides.pdf"), dir_.Path());
  ASSERT_EQ(ours.Outline.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ours.Outline[i].Title, titles[i]);
    EXPECT_EQ(ours.Outline[i].Page, static_cast<int>(i + 1));
    EXPECT_TRUE(ours.Outline[i].Kids.empty());
    EXPECT_EQ(ours.Outline[i].Count, 0);
  }
}

}  // namespace
}  // namespace pq

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new pq::CupsEnvironment);
  pq::test::TSharedSuite::Instance() = new pq::test::TSharedSuite;
  ::testing::AddGlobalTestEnvironment(pq::test::TSharedSuite::Instance());
  return RUN_ALL_TESTS();
}
