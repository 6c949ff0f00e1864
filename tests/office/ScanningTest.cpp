// SPDX-License-Identifier: AGPL-3.0-or-later
// The three scanners on the Office stand-in: the outline built from Word
// headings, the link annotations of a Word document, the slide outline, and
// the exact mark lines each puts in front of the printed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "FileText.h"
#include "tests/support/OfficeStandIn.h"
#include "office/scanning/SlideTitles.h"
#include "office/scanning/WordHeadings.h"
#include "office/scanning/WordLinks.h"
#include "platform/CurrentFolder.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

using TDoc = TOfficeStandIn::TDocument;
using TPara = TOfficeStandIn::TParagraph;
using TLines = std::vector<std::string>;

// Marks() strips exactly this many bytes off the end of the file and takes the rest as mark lines.
// The line ends here are a bare LF, while the marks are split at CR LF.
const std::string kPrinted = "%!PS-Adobe-3.0\n(printed) show\nshowpage\n";
// Passed to ScanWordLinks as is and expected back unchanged after /Border, as kColor is after
// /Color.
const std::string kBorder = "[ 0 0 0 ]";
const std::string kColor = "[ 0 0 1 ]";

// Neighbouring paragraphs of the same style are found as one range by the heading search, so tests
// that want separate headings put a paragraph of another style between them.
TPara Para(std::string Text, std::int32_t Page = 1, std::string Style = "Normal") {
  TPara p;
  p.Text = std::move(Text);
  p.Page = Page;
  p.Style = std::move(Style);
  return p;
}

// The lines of one link annotation as the scan writes them.
TLines Link(std::int32_t llx, std::int32_t lly, std::int32_t urx, std::int32_t ury,
            std::int32_t Page, const TLines& Action) {
  // The first line opens the pdfmark with a bracket that nothing here closes. Action has to bring
  // the closing pdfmark line, as Web, ToPage and ToFile do.
  TLines lines = {"[ /Rect [ " + std::to_string(llx) + " " + std::to_string(lly) + " " +
                      std::to_string(urx) + " " + std::to_string(ury) + " ]",
                  "  /Border " + kBorder, "  /Color " + kColor, "  /H /I",
                  "  /SrcPg " + std::to_string(Page)};
  lines.insert(lines.end(), Action.begin(), Action.end());
  return lines;
}
TLines Web(const std::string& Uri) {
  return {"  /Action << /Subtype /URI /URI (" + Uri + ") >>", "  /Subtype /Link", "/ANN pdfmark"};
}
// A jump inside the document ends in /LNK, not in /ANN with a /Subtype line as Web and ToFile do.
// The two blanks after /Fit belong to the expected text, because lines are compared character by
// character.
TLines ToPage(std::int32_t Page) {
  return {"  /Page " + std::to_string(Page), "  /View [ /Fit  ]", "  /LNK pdfmark"};
}
TLines ToFile(const std::string& File) {
  return {"  /Action /Launch", "  /File (" + File + ")", "  /Subtype /Link", "/ANN pdfmark"};
}
// Keeps the order of its parts, so an expected value built with it also checks the order in which
// the annotations are written.
TLines Join(std::initializer_list<TLines> Parts) {
  TLines all;
  for (const TLines& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class Scanning : public ::testing::Test {
 protected:
  Scanning() {
    for (TDocumentMode m : {TDocumentMode::dmWord, TDocumentMode::dmPowerPoint}) {
      TDoc doc;
      // The document's folder is the temporary one, and relative link addresses are looked up
      // there. HyperlinkTargets puts its files into the same folder for that reason.
      doc.FullName = dir_.File("report.docx");
      // Letter pages: link rectangles are measured on the page.
      doc.PageSetup.PageWidth = 612;
      doc.PageSetup.PageHeight = 792;
      office_.Programs[m] = {std::string("11.0"), doc};
      office_.Programs[m].Connected = true;
    }
    test::WriteAll(ps_, kPrinted);
    // Text and maximum are joined into one string, so "Scanning fields" with six fields is
    // recorded as "Scanning fields... 6".
    progress_.Start = [this](const std::string& Text, std::int32_t Maximum) {
      starts_.push_back(Text + " " + std::to_string(Maximum));
    };
    progress_.Step = [this] { ++steps_; };
  }

  // A reference into office_, so changes a test makes through it are what the next scan reads.
  TDoc& Doc() { return office_.ActiveOf(TDocumentMode::dmWord); }

  // The lines written in front of the printed file, which must stand unchanged.
  TLines Marks() {
    const std::string text = test::ReadAll(ps_);
    EXPECT_GE(text.size(), kPrinted.size());
    // EXPECT_GE does not stop the test, so a file shorter than kPrinted still gets here. The min
    // keeps the subtraction from wrapping around, which would make substr throw instead of
    // reporting a plain mismatch.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), kPrinted.size())), kPrinted);
    TLines lines;
    const std::string front = text.substr(0, text.size() - std::min(text.size(), kPrinted.size()));
    for (std::size_t at = 0; at < front.size();) {
      const std::size_t end = front.find("\r\n", at);
      if (end == std::string::npos) {
        // The break is needed: npos + 2 wraps around to 1, and the loop would go on from near the
        // start of the text.
        ADD_FAILURE() << "a mark line without CR LF";
        break;
      }
      lines.push_back(front.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // Height comes before Width. The defaults are an upright Letter sheet, the same size as the page
  // set up in the constructor.
  void ScanLinks(std::int32_t Height = 792, std::int32_t Width = 612,
                 TLandscapePages Route = TLandscapePages::lpUpright) {
    ScanWordLinks(office_, progress_, ps_, Height, Width, kColor, kBorder, Route);
  }

  test::TTempFolder dir_{"pqscan"};
  // Initialised from dir_, so it must stay declared after it.
  std::string ps_ = dir_.File("report.ps");
  TOfficeStandIn office_;
  TProgressEvents progress_;
  // Like steps_, this adds up over all scans of one test; writing ps_ anew does not reset it.
  std::vector<std::string> starts_;
  int steps_ = 0;
};

// ---------------------------------------------------------------- headings

const std::vector<THeadingStyle> kHeadings = {
    {"Heading 1", 1, true}, {"Heading 2", 2, true}, {"Heading 3", 3, true}};

// The minus sign in /Count makes the entry appear closed in the outline. Count is the number of
// direct children, and 0 leaves the key out: Out("T1", 1, 1) gives "[ /Count -1 /Title (T1) /Page
// 1 /View [ /Fit ] /OUT pdfmark".
std::string Out(const std::string& Title, std::int32_t Page, std::int32_t Count = 0) {
  return std::string("[ ") + (Count > 0 ? "/Count -" + std::to_string(Count) + " " : "") +
         "/Title (" + Title + ") /Page " + std::to_string(Page) + " /View [ /Fit ] /OUT pdfmark";
}

// A skipped level is filled with an untitled entry that takes the page of the heading below it.
// With levels 1 and 3 on pages 1 and 2, T1 gets one child, the filler on page 2, and T2 hangs
// under that. In the clamped case the levels become 1 and 9, so seven fillers stand for levels 2
// to 8.
TEST_F(Scanning, HeadingLevelsBecomeATreeWithFillersAndClosedParents) {
  struct TCase {
    const char* Name;
    std::vector<THeadingStyle> Styles;
    std::vector<int> Headings;  // the heading style's number, one paragraph each
    TLines Lines;
  } cases[] = {
      {"1, 3", kHeadings, {1, 3}, {Out("T1", 1, 1), Out("", 2, 1), Out("T2", 2)}},
      {"starting at 2", kHeadings, {2, 3}, {Out("", 1, 1), Out("T1", 1, 1), Out("T2", 2)}},
      {"1, 2, 2, 1, 2",
       kHeadings,
       {1, 2, 2, 1, 2},
       {Out("T1", 1, 2), Out("T2", 2), Out("T3", 3), Out("T4", 4, 1), Out("T5", 5)}},
      {"lower level after a gap inserts nothing",
       kHeadings,
       {1, 3, 1},
       {Out("T1", 1, 1), Out("", 2, 1), Out("T2", 2), Out("T3", 3)}},
      {"levels from a settings file clamped to 1 and 9",
       {{"Heading 1", 0, true}, {"Heading 2", 12, true}},
       {1, 2},
       {Out("T1", 1, 1), Out("", 2, 1), Out("", 2, 1), Out("", 2, 1), Out("", 2, 1), Out("", 2, 1),
        Out("", 2, 1), Out("", 2, 1), Out("T2", 2)}},
      {"no ticked style", {{"Heading 1", 1, false}, {"Heading 2", 2, false}}, {1, 2}, {}},
  };
  for (const TCase& c : cases) {
    test::WriteAll(ps_, kPrinted);
    Doc().Paragraphs.clear();
    for (std::size_t i = 0; i < c.Headings.size(); ++i) {
      // One page per heading, so the page in an expected line tells which heading it came from; a
      // filler shows the page of the next one.
      const auto page = static_cast<std::int32_t>(i) + 1;
      std::string title = "T", style = "Heading ";
      title += std::to_string(i + 1);
      style += std::to_string(c.Headings[i]);
      Doc().Paragraphs.push_back(Para(title, page, style));
      // Keeps neighbouring headings of one style apart. Without it T2 and T3 of the case 1, 2, 2,
      // 1, 2 would be found as one range.
      Doc().Paragraphs.push_back(Para("Body text.", page));
    }
    ScanWordHeadings(office_, progress_, c.Styles, ps_);
    EXPECT_EQ(Marks(), c.Lines) << c.Name;
  }
  // The first entry comes from the first case, since starts_ keeps collecting over the whole loop.
  EXPECT_EQ(starts_.front(), "Scanning headings... 20");
}

TEST_F(Scanning, HeadingsComeInDocumentOrderAndAFailedStyleEndsOnlyItsOwnSearch) {
  Doc().Styles = {"Normal", "Chapter", "Section", "Appendix"};
  Doc().Paragraphs = {
      Para("One", 1, "Chapter"),
      Para("Text", 1),
      Para("One.1", 2, "Section"),
      Para(" \t ", 3, "Chapter"),  // a heading of blanks
      Para("Two.1", 4, "Section"),
      Para("Two.2", 4, "Section"),  // found as one range
      Para("Text", 4),
      Para("A", 6, "Appendix"),
      Para("Text", 6),
      Para("B", 7, "Appendix"),
  };
  // Searches 1 to 3 are Section's, 4 Missing's, 5 to 7 Chapter's; the second
  // of Appendix raises: A stays, B is lost.
  Doc().FailAt["Find"] = 9;
  // Listed out of document order on purpose: Section is searched first, yet One comes first in the
  // result. The unticked Normal costs no search, which the count of 9 relies on: 3 for Section, 1
  // for Missing, 3 for Chapter and 2 for Appendix.
  const std::vector<THeadingStyle> styles = {{"Section", 2, true},
                                             {"Missing", 1, true},
                                             {"Normal", 3, false},
                                             {"Chapter", 1, true},
                                             {"Appendix", 1, true}};
  ScanWordHeadings(office_, progress_, styles, ps_);
  // The untitled entry on page 3 is the heading of blanks itself. A filler would carry page 4,
  // that of Two.1. Two.2 has no entry because its range began with Two.1.
  EXPECT_EQ(Marks(), (TLines{Out("One", 1, 1), Out("One.1", 2), Out("", 3, 1), Out("Two.1", 4),
                             Out("A", 6)}));
  // Off for the searches, back on after them.
  EXPECT_EQ(Doc().ScreenUpdatingOffs, 1);
  EXPECT_TRUE(Doc().ScreenUpdating);
}

TEST_F(Scanning, OutlineLevelsMakeHeadingsWhereNoListedStyleDecides) {
  Doc().Styles = {"Normal", "Heading 1", "Heading 2", "Titre"};
  Doc().StyleOutlineLevels = {{"Heading 1", 1}, {"Heading 2", 2}, {"Titre", 1}};
  // Takes the paragraph by value and returns the changed copy, so the level can be set inside the
  // list below.
  auto At = [](TPara p, std::int32_t Level) {
    p.OutlineLevel = Level;
    return p;
  };
  Doc().Paragraphs = {
      At(Para("Direct one", 1), 1),             // a paragraph's own outline level
      At(Para("Styled", 2, "Heading 1"), 1),    // found by its ticked style, once
      At(Para("Direct\vtwo", 2), 2),            // a manual line break in it
      At(Para("Unticked", 3, "Heading 2"), 2),  // its style's row says no
      At(Para("Custom", 4, "Titre"), 1),        // a heading style nobody listed
      Para("Body", 4),
  };
  // The second row is written in lower case while the document's style is "Heading 2". It still
  // has to match, or the outline level of Unticked would bring that paragraph in.
  const std::vector<THeadingStyle> styles = {{"Heading 1", 1, true}, {"heading 2", 2, false}};
  ScanWordHeadings(office_, progress_, styles, ps_, true);
  // The line break in "Direct\vtwo" comes out as a blank. Styled qualifies by its style and by its
  // level but appears once.
  EXPECT_EQ(Marks(), (TLines{Out("Direct one", 1), Out("Styled", 2, 1), Out("Direct two", 2),
                             Out("Custom", 4)}));

  test::WriteAll(ps_, kPrinted);
  // The same document without outline levels: the two direct headings and the unlisted Titre drop
  // out, and Styled loses its child and with it the /Count.
  ScanWordHeadings(office_, progress_, styles, ps_, false);
  EXPECT_EQ(Marks(), (TLines{Out("Styled", 2)})) << "without outline levels, styles only";
}

TEST_F(Scanning, FindStyleHeadingsReadsPageTitleAndPlaceOfEachHeading) {
  Doc().Paragraphs = {Para("Intro", 1), Para("  Start  ", 2, "Heading 1"), Para("Text", 2),
                      Para("Next", 3, "Heading 1")};
  THeadingList found;
  EXPECT_TRUE(FindStyleHeadings(office_, progress_, "Heading 1", 4, found));
  // The last number is where the paragraph starts, counting one character for every paragraph
  // mark: "Intro" and its mark take 6, "  Start  " and its mark 10, "Text" and its mark 5, which
  // puts Next at 21. The title is trimmed, but the place still counts the blanks. The 4 is the
  // level passed in.
  EXPECT_EQ(found, (THeadingList{{0, 2, "Start", 4, 6}, {0, 3, "Next", 4, 21}}));
  EXPECT_EQ(steps_, 2);
  EXPECT_FALSE(FindStyleHeadings(office_, progress_, "Unknown", 1, found));
  // A style that is not there adds nothing and leaves the headings already collected in the list.
  EXPECT_EQ(found.size(), 2u);
}

// ---------------------------------------------------------------- link rules

TEST(LinkRules, FieldBookmarkName) {
  // The name is the second word of the code, whatever blanks stand around it and whatever switches
  // or text follow. A code of one word comes back whole.
  const struct {
    const char* Code;
    const char* Name;
  } cases[] = {
      {" PAGEREF _Ref123 \\h ", "_Ref123"},
      {"REF Intro", "Intro"},
      {"\tREF   Intro \\* MERGEFORMAT\r", "Intro"},
      {" GOTOBUTTON  Target  Click here ", "Target"},
      {"NOTEREF", "NOTEREF"},  // no blank: nothing to cut
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldBookmarkName(c.Code), c.Name) << c.Code;
}

TEST(LinkRules, RelativeLaunchPath) {
  // The folder is cut off when the file lies under it, without regard to case, and backslashes
  // become slashes even when nothing is cut. The last row equals the folder without its closing
  // slash, so it does not count as lying in it.
  const struct {
    const char* File;
    const char* Folder;
    const char* Path;
  } cases[] = {
      {"/home/u/Docs/sub/a.pdf", "/home/u/Docs/", "sub/a.pdf"},
      {"/HOME/U/docs/sub/a.pdf", "/home/u/Docs/", "sub/a.pdf"},
      {"/home/u/Docs/a.pdf", "/home/u/Docs/", "a.pdf"},
      {"sub\\a.pdf", "/home/u/Docs/", "sub/a.pdf"},
      {"/srv/other/a.pdf", "/home/u/Docs/", "/srv/other/a.pdf"},
      {"D:\\Other\\a.pdf", "/home/u/Docs/", "D:/Other/a.pdf"},
      {"/home/u/Docs", "/home/u/Docs/", "/home/u/Docs"},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeLaunchPath(c.File, c.Folder), c.Path) << c.File;
}

TEST(LinkRules, LinkRectangle) {
  // In the first row the upper edge is 792 - 100 = 692 and the lower one 12 less, 680, because
  // PostScript measures from the bottom. The offsets 2 and 3 move the upright rectangle 2 down and
  // 3 right. On the turned page they add 3 to the first coordinate and 2 to the second. With a
  // height of 0 the result goes negative and is not clamped.
  const struct {
    bool Landscape;
    double H, x, y, w, h, A, B;
    TLinkRect Rect;
  } cases[] = {
      {false, 792, 72, 100, 50, 12, 0, 0, {72, 680, 122, 692}},
      {false, 792, 72, 100, 50, 12, 2, 3, {75, 678, 125, 690}},
      {false, 0, 72, 100, 50, 12, 0, 0, {72, -112, 122, -100}},
      // The turned row: Word's top becomes x, its left edge y.
      {true, 792, 72, 100, 50, 12, 0, 0, {100, 72, 112, 122}},
      {true, 792, 72, 100, 50, 12, 2, 3, {103, 74, 115, 124}},
      // Halves go to the even neighbour.
      {false, 792, 72.5, 100.5, 50, 12.5, 0, 0, {72, 679, 122, 692}},
      {false, 792, 73.5, 100, 50, 12, 0, 0, {74, 680, 124, 692}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinkRectangle(c.Landscape, c.H, c.x, c.y, c.w, c.h, c.A, c.B), c.Rect)
        << c.Landscape << " " << c.x << " " << c.y;
}

// ---------------------------------------------------------------- link scan

// A paragraph of 30 characters printed on two lines of 20 on page 3, with
// border distances, and a web link over characters 10 to 24.
TEST_F(Scanning, AWrappedLinkGivesOneAnnotationPerLineOnTheRoutesGeometry) {
  TPara p = Para(std::string(30, 'x'), 3);
  p.Left = 72;
  p.Top = 100;
  p.CharsPerLine = 20;
  p.Borders = {1, 2, 1, 2};
  Doc().Paragraphs = {p, Para("following", 3)};
  // The end is exclusive: 10 to 25 covers characters 10 to 24, ten on the first printed line and
  // five on the second.
  Doc().Hyperlinks = {{0, "https://example.org/a", "", 10, 25}};
  const TLines web = Web("https://example.org/a");
  // The border distances widen the rectangles: 792 - 100 + 1 = 693 is the first line's upper edge,
  // and 72 - 2 = 70 the second line's left one. Upright landscape pages are 612 high, so the same
  // edge lies at 612 - 100 + 1 = 513. Turned, the distance from the top becomes the first
  // coordinate, 100 - 1 = 99, and the left edge the second.
  struct TCase {
    const char* Name;
    bool Landscape;
    std::int32_t Height, Width;
    TLandscapePages Route;
    TLines Lines;
  } cases[] = {
      {"portrait", false, 792, 612, TLandscapePages::lpUpright,
       Join({Link(120, 681, 169, 693, 3, web), Link(70, 669, 99, 681, 3, web)})},
      {"an A4 printer: measured on the Letter page", false, 842, 595, TLandscapePages::lpUpright,
       Join({Link(120, 681, 169, 693, 3, web), Link(70, 669, 99, 681, 3, web)})},
      {"no printer: measured on the page", false, 0, 0, TLandscapePages::lpUpright,
       Join({Link(120, 681, 169, 693, 3, web), Link(70, 669, 99, 681, 3, web)})},
      {"landscape kept upright: as high as the page is", true, 0, 0, TLandscapePages::lpUpright,
       Join({Link(120, 501, 169, 513, 3, web), Link(70, 489, 99, 501, 3, web)})},
      {"landscape turned onto the paper", true, 792, 612, TLandscapePages::lpTurned,
       Join({Link(99, 120, 111, 169, 3, web), Link(111, 70, 123, 99, 3, web)})},
      {"turned onto paper of height 0: every portrait link dropped",
       false,
       0,
       0,
       TLandscapePages::lpTurned,
       {}},
  };
  for (const TCase& c : cases) {
    test::WriteAll(ps_, kPrinted);
    for (TPara& q : Doc().Paragraphs) q.Landscape = c.Landscape;
    ScanLinks(c.Height, c.Width, c.Route);
    EXPECT_EQ(Marks(), c.Lines) << c.Name;
  }
}

// Page 1: a line of 40 characters and a filler; the bookmarks' targets on
// pages 2 and 5.
class LinkScan : public Scanning {
 protected:
  LinkScan() {
    TPara line = Para(std::string(40, 'x'), 1);
    // On the 792 high page this puts the line's upper edge at 592, which is the top of the text
    // link rectangles expected on it.
    line.Top = 200;
    Doc().Paragraphs = {line, Para("filler", 1), Para("Contents entry", 2, "Heading 1"),
                        Para("Introduction", 5, "Heading 1")};
    // Character positions in the text above: 40 characters and a mark, then "filler" and its mark,
    // put "Contents entry" at 48 to 62, and "Introduction" follows at 63 to 75. Changing any of
    // these texts moves the bookmarks. The flag marks a hidden bookmark.
    Doc().Bookmarks["_Toc1"] = {48, 62, true};
    Doc().Bookmarks["Intro"] = {63, 75, false};
  }
};

TEST_F(LinkScan, FieldsLinkToTheirBookmarksAndTablesOfContentsGetHyperlinks) {
  // The last two numbers are the field's range in the line. Characters are 5 wide and start at 72,
  // so the field at 4 to 5 gives 92 to 97, and the one at 20 to 25 gives 172 to 197.
  Doc().Fields = {{37, " PAGEREF _Toc1 \\h ", 4, 5},
                  {37, " PAGEREF _Gone \\h ", 10, 11},
                  {3, " REF Intro \\h ", 20, 25},
                  {13, " TOC \\o \"1-3\" ", 30, 31},
                  {13, " TOC \\o \"1-3\" \\h \\z ", 32, 33},
                  {88, " HYPERLINK x ", 34, 35}};
  Doc().TablesOfContents = 2;
  ScanLinks();
  EXPECT_EQ(Marks(),
            Join({Link(92, 582, 97, 592, 1, ToPage(2)), Link(172, 582, 197, 592, 1, ToPage(5))}))
      << "a hidden bookmark is found, a missing one gives nothing";
  // The table without hyperlinks had them for the scan only: its code is put
  // back and the tables are updated once more, so the document is as it was.
  EXPECT_EQ(Doc().Fields[3].Code, " TOC \\o \"1-3\" ");
  EXPECT_EQ(Doc().Fields[4].Code, " TOC \\o \"1-3\" \\h \\z ");
  // Two rounds over both tables, one after the hyperlink switch is put in and one after it is
  // taken out. The table that already had the switch is updated along with the other.
  EXPECT_EQ(Doc().TablesOfContentsUpdated, (std::vector<std::int32_t>{1, 2, 1, 2}));
  EXPECT_FALSE(Doc().ShowHiddenBookmarks) << "set back";
  EXPECT_EQ(starts_, (std::vector<std::string>{"Scanning fields... 6", "Updating tables... 2",
                                               "Scanning hyperlinks... 0",
                                               "Scanning shapes with text for hyperlinks... 0"}));
  // Six fields and two tables; the phases for hyperlinks and shapes have nothing to count.
  EXPECT_EQ(steps_, 8);
}

TEST_F(LinkScan, HyperlinkTargets) {
  std::filesystem::create_directory(dir_.Path() / "sub");
  // The file has to exist: an address that names an existing file becomes a launch action, and
  // "missing.pdf", which names none, is written as a URI.
  test::WriteAll(dir_.Path() / "sub" / "a.pdf", "%PDF-1.4");
  // A folder outside the document's, so its file keeps the full path in the mark.
  test::TTempFolder other("pqother");
  test::WriteAll(other.Path() / "b.pdf", "%PDF-1.4");
  const std::string here = platform::CurrentFolder();
  struct TCase {
    std::string Address, SubAddress;
    TLines Action;  // empty: no annotation
  } cases[] = {
      {"https://example.org/x", "", Web("https://example.org/x")},
      {"sub/a.pdf", "", ToFile("sub/a.pdf")},  // relative to the document's folder
      {dir_.File("sub/a.pdf"), "", ToFile("sub/a.pdf")},
      {other.File("b.pdf"), "", ToFile(other.File("b.pdf"))},
      {"missing.pdf", "", Web("missing.pdf")},
      {"", "Intro", ToPage(5)},
      {"", "_Toc1", ToPage(2)},
      {"", "Nowhere", {}},
      {"  ", "", {}},
  };
  for (const TCase& c : cases) {
    test::WriteAll(ps_, kPrinted);
    Doc().Hyperlinks = {{0, c.Address, c.SubAddress, 4, 9}};
    ScanLinks();
    EXPECT_EQ(Marks(), c.Action.empty() ? TLines{} : Link(92, 582, 117, 592, 1, c.Action))
        << c.Address << "#" << c.SubAddress;
  }
  // Whatever folder the scan works in to find relative files, the process must end up in the one
  // it started from.
  EXPECT_EQ(platform::CurrentFolder(), here);
}

TEST_F(LinkScan, PicturesShapesAndTextBoxes) {
  // Two of the three inline pictures lie inside the picture's link.
  Doc().InlineShapes = {{10, 11}, {12, 13}, {30, 31}};
  TOfficeStandIn::TShape floating;
  // Left and Top count from the paragraph at 72 and 200, so the rectangle starts at 72 + 50 = 122
  // and its upper edge is 792 - 200 - 20 = 572.
  floating.Left = 50;
  floating.Top = 20;
  floating.Width = 100;
  floating.Height = 40;
  TOfficeStandIn::TShape box;
  TPara text = Para("Click here for more", 1);
  text.Left = 300;
  text.Top = 500;
  box.Paragraphs = {text};
  box.Hyperlinks = {{0, "https://example.org/box", "", 0, 10}};
  // Half of this moves the link right: 300 + 3.6 is rounded to 304. Half of MarginTop moves it
  // down: 792 - 500 - 1.8 is rounded to 290.
  box.MarginLeft = 7.2;
  box.MarginTop = 3.6;
  Doc().Shapes = {floating, box};
  // The first number tells what carries the link: 2 a picture in the line, 1 a floating shape, 0
  // text. A shape's link has an empty text range and names its shape by the last number.
  Doc().Hyperlinks = {{2, "https://example.org/pic", "", 10, 13},
                      {1, "https://example.org/shape", "", 0, 0, 1}};
  ScanLinks();
  const TLines picture = Link(122, 582, 137, 592, 1, Web("https://example.org/pic"));
  EXPECT_EQ(Marks(),
            Join({picture, picture, Link(122, 532, 222, 572, 1, Web("https://example.org/shape")),
                  // Half the frame's margins: 1.8 down, 3.6 right.
                  Link(304, 280, 354, 290, 1, Web("https://example.org/box"))}));
  // Text boxes are stories of their own, so the selection has to be brought back after their links
  // are read.
  EXPECT_EQ(office_.SelectionStory, 0) << "back in the main text";
  EXPECT_EQ(office_.SelectionStart, 0);
}

TEST_F(LinkScan, AWordErrorInsideOneLinkEndsOnlyThatLink) {
  // Characters 20 to 25 of the line. This link is sound in both cases and must come through after
  // the first one fails.
  const TLines second = Link(172, 582, 197, 592, 1, Web("https://example.org/2"));
  struct TCase {
    const char* Name;
    std::string Operation;
    // Which call of Operation raises, counted from 1.
    std::int32_t Call;
    std::vector<TOfficeStandIn::THyperlink> Links;
    TLines Lines;
  } cases[] = {
      {"the first link's line end cannot be read",
       "Information(5)",
       2,
       {{0, "https://example.org/1", "", 4, 9}, {0, "https://example.org/2", "", 20, 25}},
       second},
      {"the picture's inline shapes cannot be read",
       "InlineShapes",
       1,
       {{2, "https://example.org/1", "", 10, 13}, {0, "https://example.org/2", "", 20, 25}},
       second},
  };
  Doc().InlineShapes = {{10, 11}};
  for (const TCase& c : cases) {
    test::WriteAll(ps_, kPrinted);
    Doc().FailAt = {{c.Operation, c.Call}};
    // The failing call is found by counting, so the calls of the case before must not count along.
    Doc().CallsMade.clear();
    Doc().Hyperlinks = c.Links;
    ScanLinks();
    EXPECT_EQ(Marks(), c.Lines) << c.Name;
  }
}

// The marks are held back until the scan is through. In the second case the hyperlink phase is
// already over when the shape fails, and still no line for the link at 20 to 25 reaches the file.
TEST_F(LinkScan, AWordErrorOutsideTheLinksEndsTheScanWithNothingWritten) {
  const std::string here = platform::CurrentFolder();
  struct TCase {
    const char* Name;
    bool FieldCodeFails;
  } cases[] = {{"a field's code cannot be read", true},
               {"a shape's text frame cannot be read", false}};
  for (const TCase& c : cases) {
    Doc().Fields = {{37, " PAGEREF Intro ", 4, 5}};
    Doc().Hyperlinks = {{0, "https://example.org/1", "", 20, 25}};
    TOfficeStandIn::TShape line;
    // One flag picks the failure: in the first case the shape is harmless and the field raises, in
    // the second the shape does. CallsMade is not cleared here, so the field case has to run first
    // for its call to be number 1.
    line.CanHoldText = c.FieldCodeFails;
    Doc().Shapes = {line};
    Doc().FailAt.clear();
    if (c.FieldCodeFails) Doc().FailAt["Field.Code"] = 1;
    EXPECT_THROW(ScanLinks(), OfficeError) << c.Name;
    EXPECT_EQ(test::ReadAll(ps_), kPrinted) << c.Name;
    EXPECT_EQ(platform::CurrentFolder(), here) << c.Name;
    EXPECT_TRUE(Doc().ScreenUpdating) << c.Name;
  }
  // Switched off once in each of the two cases, and found on again after both exceptions.
  EXPECT_EQ(Doc().ScreenUpdatingOffs, 2);
}

// ---------------------------------------------------------------- slides

TEST_F(Scanning, SlideTitles) {
  auto& show = office_.ActiveOf(TDocumentMode::dmPowerPoint);
  struct TCase {
    const char* Name;
    // nullopt is a slide without a title. It still gets an entry with an empty title, so entries
    // and pages stay in step.
    std::vector<std::optional<std::string>> Slides;
    // Written out instead of using Out(), because slide entries have two blanks after the opening
    // bracket. They form a flat list without /Count.
    TLines Lines;
  } cases[] = {
      {"three, the second untitled",
       {std::string("Intro (draft)"), std::nullopt, std::string("End")},
       {"[  /Title (Intro \\(draft\\)) /Page 1 /View [ /Fit ] /OUT pdfmark",
        "[  /Title () /Page 2 /View [ /Fit ] /OUT pdfmark",
        "[  /Title (End) /Page 3 /View [ /Fit ] /OUT pdfmark"}},
      {"empty presentation", {}, {}},
  };
  for (const TCase& c : cases) {
    test::WriteAll(ps_, kPrinted);
    show.Slides = c.Slides;
    ScanSlideTitles(office_, progress_, ps_);
    EXPECT_EQ(Marks(), c.Lines) << c.Name;
  }
  EXPECT_TRUE(starts_.empty() && steps_ == 0) << "the status line keeps the printing step's text";

  show.Slides = {std::string("One"), std::string("Two")};
  // The first title has been read when the second raises, so this shows that no part of the
  // outline is written on an error. The calls of the cases above are cleared next, or the second
  // call would already have passed.
  show.FailAt["SlideTitle"] = 2;
  show.CallsMade.clear();
  EXPECT_THROW(ScanSlideTitles(office_, progress_, ps_), OfficeError);
  EXPECT_EQ(test::ReadAll(ps_), kPrinted);
}

}  // namespace
}  // namespace pq
