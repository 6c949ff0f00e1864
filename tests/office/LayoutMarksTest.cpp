// SPDX-License-Identifier: AGPL-3.0-or-later
// Layouts written out as values to the exact mark lines: the outline of the
// headings, the link annotations, the slide outline, and what the choices ask
// of the layout pass.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "FileText.h"
#include "office/marks/LayoutMarks.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

using TLines = std::vector<std::string>;

// The link tests hand these two strings to the marks as the appearance, and Link() writes the same
// two into the expected lines, so they must come through unchanged.
const std::string kBorder = "[ 0 0 0 ]";
const std::string kColor = "[ 0 0 1 ]";

// Builds one expected outline line. An entry with children gets a negative count, which in pdfmark
// means it starts closed: Out("T1", 1, 2) begins "[ /Count -2 /Title (T1) /Page 1". With Count 0
// the key is left out. The title is not escaped here, so pass only titles without parentheses or
// backslashes.
std::string Out(const std::string& Title, std::int32_t Page, std::int32_t Count = 0) {
  return std::string("[ ") + (Count > 0 ? "/Count -" + std::to_string(Count) + " " : "") +
         "/Title (" + Title + ") /Page " + std::to_string(Page) + " /View [ /Fit ] /OUT pdfmark";
}

// The label and the same-style flag keep their defaults; a test that needs them sets them on the
// finished layout.
TLayoutHeading Heading(std::string Text, std::int32_t Page, std::string Style,
                       std::int32_t OutlineLevel = 0, std::int32_t StyleOutlineLevel = 0) {
  TLayoutHeading h;
  h.Style = std::move(Style);
  h.OutlineLevel = OutlineLevel;
  h.StyleOutlineLevel = StyleOutlineLevel;
  h.Text = std::move(Text);
  h.Page = Page;
  return h;
}

// Links stays at its default, so a test that wants both kinds of marks has to switch it on itself.
TMarkChoices HeadingChoices(std::vector<THeadingStyle> Styles, bool OutlineLevels = false) {
  TMarkChoices c;
  c.Bookmarks = true;
  c.Styles = std::move(Styles);
  c.OutlineLevels = OutlineLevels;
  return c;
}

// Each row is a style name, its outline level and whether the row is ticked. An unticked row
// yields no entry, as the last case of the first test shows.
const std::vector<THeadingStyle> kHeadings = {
    {"Heading 1", 1, true}, {"Heading 2", 2, true}, {"Heading 3", 3, true}};

// ---------------------------------------------------------------- headings

TEST(HeadingMarks, LevelsBecomeATreeWithFillersAndClosedParents) {
  struct TCase {
    const char* Name;
    std::vector<THeadingStyle> Styles;
    std::vector<int> Headings;  // the heading style's number, one paragraph each on its page
    // Levels may not be skipped downwards: for {1, 3} the heading T2 sits at level 3, so an entry
    // with an empty title fills level 2 on T2's page. The count covers direct children only, which
    // is why T1 has 1 there and not 2. In the clamped case the levels 0 and 12 become 1 and 9,
    // which leaves seven fillers for levels 2 to 8.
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
    TLayout layout;
    // Title and page both follow from the position, so the second heading is T2 on page 2. In the
    // expected lines an empty title on page 2 is therefore a filler made for T2.
    for (std::size_t i = 0; i < c.Headings.size(); ++i)
      layout.Headings.push_back(Heading(std::string("T").append(std::to_string(i + 1)),
                                        static_cast<int>(i) + 1,
                                        "Heading " + std::to_string(c.Headings[i])));
    EXPECT_EQ(HeadingMarks(layout, HeadingChoices(c.Styles)).Lines(), c.Lines) << c.Name;
  }
}

TEST(HeadingMarks, DocumentOrderAcrossStylesAndOneEntryForAdjacentParagraphs) {
  TLayout layout;
  layout.Headings = {
      Heading("One", 1, "Chapter"),
      Heading("One.1", 2, "Section"),
      Heading(" \t\r", 3, "Chapter"),  // a heading of blanks
      Heading("Two.1", 4, "Section"),
      Heading("Two.2", 5, "Section"),  // the same run: one entry, on the run's last page
      Heading("Three", 6, "Chapter"),
      Heading("Three again", 6, "Chapter"),  // adjacent in the layout, not in the text
      Heading("A", 7, "Appendix"),
      Heading("Multi\nline\ttitle", 8, "chapter"),  // style names match exactly
  };
  // Index 4 is "Two.2". The flag joins it to "Two.1", so the entry keeps the first title but
  // points to page 5. "Three again" has the same style and even the same page as its neighbour,
  // yet without the flag it stays an entry of its own.
  layout.Headings[4].AfterSameStyle = true;
  // The rows stand in a different order from the headings on purpose: the entries must follow the
  // layout, not this list. "Missing" matches no heading and must do no harm.
  const std::vector<THeadingStyle> styles = {{"Section", 2, true},
                                             {"Missing", 1, true},
                                             {"Normal", 3, false},
                                             {"Chapter", 1, true},
                                             {"Appendix", 1, true}};
  // Both callbacks write into one list, so the order of the announcement and the steps can be
  // checked as well as their number.
  std::vector<std::string> events;
  TProgressEvents progress{[&](const std::string& Text, std::int32_t Max) {
                             events.push_back(Text + " " + std::to_string(Max));
                           },
                           [&] { events.push_back("step"); }};
  EXPECT_EQ(HeadingMarks(layout, HeadingChoices(styles), progress).Lines(),
            (TLines{Out("One", 1, 1), Out("One.1", 2), Out("", 3, 1), Out("Two.1", 5),
                    Out("Three", 6), Out("Three again", 6), Out("A", 7)}));
  // Nine headings give seven entries: "Two.2" joins its neighbour and "chapter" matches no row.
  // The maximum counts those entries, and with one step for each of them the list holds 1 + 7 = 8
  // events.
  EXPECT_EQ(events.front(), "Scanning headings... 7");
  EXPECT_EQ(events.size(), 8u);
}

TEST(HeadingMarks, AHeadingsListLabelStandsBeforeItsTitle) {
  TLayout layout;
  layout.Headings = {Heading("Introduction", 1, "Heading 1", 1, 1),
                     Heading("Scope", 1, "Heading 2", 2, 2),
                     Heading("Plain", 2, "Heading 1", 1, 1)};
  // The label is kept apart from the text and joined to it with one space, so "1" and
  // "Introduction" become "1 Introduction". The third heading has no label and must not get a
  // leading space.
  layout.Headings[0].Number = "1";
  layout.Headings[1].Number = "1.1";  // the label as numbered, the text as written
  // A style without numbering gives no label: the title is the text alone.
  EXPECT_EQ(HeadingMarks(layout, HeadingChoices({{"Heading 1", 1, true}, {"Heading 2", 2, true}}))
                .Lines(),
            (TLines{Out("1 Introduction", 1, 1), Out("1.1 Scope", 1), Out("Plain", 2)}));
  // The same for headings by outline level.
  EXPECT_EQ(HeadingMarks(layout, HeadingChoices({}, true)).Lines(),
            (TLines{Out("1 Introduction", 1, 1), Out("1.1 Scope", 1), Out("Plain", 2)}));
}

// A ticked row decides first, an unticked row can veto a heading, and the paragraph's own outline
// level counts for the rest. "Quoted" has level 3 straight after the level 1 entry "Custom", so a
// filler on page 4 comes between them. Level 10 is outside the outline levels and gives no entry.
TEST(HeadingMarks, OutlineLevelsMakeHeadingsWhereNoListedStyleDecides) {
  TLayout layout;
  layout.Headings = {
      Heading("Direct one", 1, "Normal", 1),         // a paragraph's own outline level
      Heading("Styled", 2, "Heading 1", 1, 1),       // found by its ticked style, once
      Heading("Next in run", 2, "Heading 1", 1, 1),  // the same run: not found again
      Heading("Direct\vtwo", 2, "Normal", 2),        // a manual line break in it
      Heading("Unticked", 3, "Heading 2", 2, 2),     // its style's row says no
      Heading("Custom", 4, "Titre", 1, 1),           // a heading style nobody listed
      Heading("Quoted", 4, "Quote", 3),              // listed, but its style gives no level
      Heading("Out of range", 5, "Normal", 10),
  };
  layout.Headings[2].AfterSameStyle = true;
  // The second row is written "heading 2" in lower case and still keeps the "Heading 2" paragraph
  // out, so this veto does not depend on case, unlike the match that makes an entry from a ticked
  // row. The "Quote" row is unticked too, but cannot veto, because that style gives no outline
  // level of its own.
  const std::vector<THeadingStyle> styles = {
      {"Heading 1", 1, true}, {"heading 2", 2, false}, {"Quote", 1, false}};
  EXPECT_EQ(HeadingMarks(layout, HeadingChoices(styles, true)).Lines(),
            (TLines{Out("Direct one", 1), Out("Styled", 2, 1), Out("Direct two", 2),
                    Out("Custom", 4, 1), Out("", 4, 1), Out("Quoted", 4)}));
  // With the direct levels gone "Styled" loses its child, so its line has no count any more.
  EXPECT_EQ(HeadingMarks(layout, HeadingChoices(styles, false)).Lines(), (TLines{Out("Styled", 2)}))
      << "without outline levels, styles only";
}

// ---------------------------------------------------------------- links

// The lines of one link annotation.
TLines Link(std::int32_t llx, std::int32_t lly, std::int32_t urx, std::int32_t ury,
            std::int32_t Page, const TLines& Action) {
  // The corners are in PDF points measured from the bottom left of the page. The comparison goes
  // line by line, so the order and the leading blanks are part of what is expected.
  TLines lines = {"[ /Rect [ " + std::to_string(llx) + " " + std::to_string(lly) + " " +
                      std::to_string(urx) + " " + std::to_string(ury) + " ]",
                  "  /Border " + kBorder, "  /Color " + kColor, "  /H /I",
                  "  /SrcPg " + std::to_string(Page)};
  lines.insert(lines.end(), Action.begin(), Action.end());
  return lines;
}
// A web address and a file end in /ANN and need the /Subtype line, while a jump to a page ends in
// /LNK and has none. The helpers differ in this on purpose.
TLines Web(const std::string& Uri) {
  return {"  /Action << /Subtype /URI /URI (" + Uri + ") >>", "  /Subtype /Link", "/ANN pdfmark"};
}
TLines ToPage(std::int32_t Page) {
  // The two blanks after /Fit belong to the expected text.
  return {"  /Page " + std::to_string(Page), "  /View [ /Fit  ]", "  /LNK pdfmark"};
}
TLines ToFile(const std::string& File) {
  return {"  /Action /Launch", "  /File (" + File + ")", "  /Subtype /Link", "/ANN pdfmark"};
}
// Puts the lines of several annotations one after another, in the order in which the marks must
// appear.
TLines Join(std::initializer_list<TLines> Parts) {
  TLines all;
  for (const TLines& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The target is set to a web address here; the test of the targets overwrites it and adds the
// target page for each case.
TLayoutLink WebLink(std::int32_t Page, std::vector<TLayoutRect> Rects,
                    std::string Address = "https://example.org/a") {
  TLayoutLink l;
  l.Page = Page;
  l.Rects = std::move(Rects);
  l.Target = TLayoutTarget::ltWebAddress;
  l.Address = std::move(Address);
  return l;
}

// The document's folder matters only for links to files, so the default path need not exist. The
// test with real files passes its own.
TMarkChoices LinkChoices(std::string DocumentFile = "/nowhere/report.odt") {
  TMarkChoices c;
  c.Links = true;
  c.Appearance = {kBorder, kColor};
  c.DocumentFile = std::move(DocumentFile);
  return c;
}

// Page 1 Letter, page 2 A4 landscape, page 3 Letter.
TLayout ThreePages() {
  TLayout layout;
  // Each pair is width, then height. Page 2 has another height, so a rectangle measured on the
  // wrong page would land elsewhere.
  layout.Pages = {{612, 792}, {842, 595}, {612, 792}};
  return layout;
}

// A layout rectangle is left, top, width and height, counted from the top of its page. {120, 99,
// 49, 12} on a page 792 high becomes 120, 792 - 111 = 681, 169 and 792 - 99 = 693. On the
// landscape page, 595 high, the same rectangle runs from 484 to 496. A left edge of 72.5 rounds to
// 72, one of 73.5 to 74.
TEST(LinkMarks, RectanglesFromThePagesTopToPdfPointsOfThatPage) {
  const TLines web = Web("https://example.org/a");
  struct TCase {
    const char* Name;
    TLayoutLink Link;
    // A rectangle that cannot be used is left out alone and the others of the link survive. One at
    // 785 with height 12 reaches to 797, past the bottom at 792, and is dropped.
    TLines Lines;
  } cases[] = {
      {"a wrapped link: one annotation per line",
       WebLink(1, {{120, 99, 49, 12}, {70, 111, 29, 12}}),
       Join({Link(120, 681, 169, 693, 1, web), Link(70, 669, 99, 681, 1, web)})},
      {"a landscape page: measured on its own height", WebLink(2, {{120, 99, 49, 12}}),
       Link(120, 484, 169, 496, 2, web)},
      {"halves to the even neighbour, of the sums", WebLink(3, {{72.5, 100.5, 50, 12}}),
       Link(72, 680, 122, 692, 3, web)},
      {"odd halves round up", WebLink(3, {{73.5, 100, 50, 12}}), Link(74, 680, 124, 692, 3, web)},
      {"below the page's bottom or left of it: dropped",
       WebLink(1, {{72, 785, 50, 12}, {-3, 100, 50, 12}, {72, 100, 50, 12}}),
       Link(72, 680, 122, 692, 1, web)},
      {"not a number, or no paper is that large",
       WebLink(1, {{std::nan(""), 100, 50, 12}, {72, 100, 1e300, 12}, {72, 100, 50, 12}}),
       Link(72, 680, 122, 692, 1, web)},
      {"a page the layout does not have", WebLink(4, {{72, 100, 50, 12}}), {}},
      {"page 0", WebLink(0, {{72, 100, 50, 12}}), {}},
      {"no rectangles", WebLink(1, {}), {}},
  };
  for (const TCase& c : cases) {
    TLayout layout = ThreePages();
    layout.Links = {c.Link};
    EXPECT_EQ(LinkMarks(layout, LinkChoices()).Lines(), c.Lines) << c.Name;
  }
}

TEST(LinkMarks, TargetsInTheDocumentAndOnDisk) {
  test::TTempFolder docs("pqmarks");
  std::filesystem::create_directory(docs.Path() / "sub");
  // The file has to be on disk, because that decides the action: an existing file is launched, a
  // name that is not found becomes a URI.
  test::WriteAll(docs.Path() / "sub" / "a.pdf", "%PDF-1.4");
  // A second folder outside the document's own, so that one target has no relative path and must
  // stay absolute.
  test::TTempFolder other("pqother");
  test::WriteAll(other.Path() / "b.pdf", "%PDF-1.4");
  const std::string document = docs.File("report.odt");

  TLayout layout = ThreePages();
  // "Intro" is there twice with different pages to show which one wins. The last value of each row
  // does not show in the expected lines, since the jump fits the whole page.
  layout.Bookmarks = {{"_Toc1", 2, 10}, {"Intro", 3, 0}, {"Intro", 1, 0}};
  layout.ReferenceMarks = {{"fig1", 2, 300}};
  struct TCase {
    TLayoutTarget Target;
    std::string Address;
    std::int32_t TargetPage;
    // Brackets around an address are removed, as the mailto case shows. Names match by exact case,
    // so "intro" finds nothing, and bookmarks and reference marks are looked up separately.
    TLines Action;  // empty: no annotation
  } cases[] = {
      {TLayoutTarget::ltWebAddress, "https://example.org/x", 0, Web("https://example.org/x")},
      {TLayoutTarget::ltWebAddress, "[mailto:a@example.org]", 0, Web("mailto:a@example.org")},
      {TLayoutTarget::ltWebAddress, " \t", 0, {}},
      {TLayoutTarget::ltFile, "sub/a.pdf", 0, ToFile("sub/a.pdf")},  // from the document's folder
      {TLayoutTarget::ltFile, docs.File("sub/a.pdf"), 0, ToFile("sub/a.pdf")},
      {TLayoutTarget::ltFile, other.File("b.pdf"), 0, ToFile(other.File("b.pdf"))},
      {TLayoutTarget::ltFile, "missing.pdf", 0, Web("missing.pdf")},
      {TLayoutTarget::ltFile, "sub", 0, Web("sub")},  // a folder opens nothing
      {TLayoutTarget::ltFile, "", 0, {}},
      {TLayoutTarget::ltPage, "", 3, ToPage(3)},
      {TLayoutTarget::ltPage, "", 0, {}},
      {TLayoutTarget::ltBookmark, "_Toc1", 0, ToPage(2)},
      {TLayoutTarget::ltBookmark, "Intro", 0, ToPage(3)},  // the first of a name
      {TLayoutTarget::ltBookmark, "intro", 0, {}},
      {TLayoutTarget::ltBookmark, "fig1", 0, {}},  // a reference mark is no bookmark
      {TLayoutTarget::ltReferenceMark, "fig1", 0, ToPage(2)},
      {TLayoutTarget::ltReferenceMark, "Nowhere", 0, {}},
  };
  for (const TCase& c : cases) {
    // On page 1 this rectangle becomes 92, 792 - 210 = 582, 117 and 592, the corners expected
    // below for every target that works.
    TLayoutLink link = WebLink(1, {{92, 200, 25, 10}}, c.Address);
    link.Target = c.Target;
    link.TargetPage = c.TargetPage;
    layout.Links = {link};
    // An empty action has to be compared with no lines at all, because Link() would still write
    // the rectangle and its appearance around it.
    EXPECT_EQ(LinkMarks(layout, LinkChoices(document)).Lines(),
              c.Action.empty() ? TLines{} : Link(92, 582, 117, 592, 1, c.Action))
        << c.Address << " " << c.TargetPage;
  }
}

// A path below the folder loses the folder's part even if the case differs, and a backslash comes
// back as a slash. "/home/u/Docs" is shorter than the folder with its closing slash, so it is not
// below it and stays whole. An empty folder cuts nothing.
TEST(LinkMarks, RelativeFilePath) {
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
      {"/home/u/Docs", "/home/u/Docs/", "/home/u/Docs"},
      {"/home/u/a.pdf", "", "/home/u/a.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeFilePath(c.File, c.Folder), c.Path) << c.File;
}

// ---------------------------------------------------------------- slides

TEST(SlideMarks, OneEntryPerSlideAnUntitledOneWithAnEmptyTitle) {
  TLayout layout;
  EXPECT_TRUE(SlideMarks(layout).Empty());
  layout.Slides = {{1, "Intro (draft)", false}, {2, "", false}, {3, "End\nof it", true}};
  // These lines have two blanks after the bracket, so Out() cannot build them. Parentheses in a
  // title are escaped and a line break becomes a blank.
  EXPECT_EQ(SlideMarks(layout).Lines(),
            (TLines{"[  /Title (Intro \\(draft\\)) /Page 1 /View [ /Fit ] /OUT pdfmark",
                    "[  /Title () /Page 2 /View [ /Fit ] /OUT pdfmark",
                    "[  /Title (End of it) /Page 3 /View [ /Fit ] /OUT pdfmark"}));
}

// ---------------------------------------------------------------- choices

TEST(LayoutMarks, WhatTheChoicesAskOfTheLayoutAndTheOrderOfTheMarks) {
  // "Heading 1" is listed twice with different levels and "Heading 2" is unticked, so the request
  // must name "Heading 1" once, leave out "Heading 2" and keep the order of the rows.
  TMarkChoices both = HeadingChoices({{"Heading 1", 1, true},
                                      {"Heading 2", 2, false},
                                      {"Heading 1", 3, true},
                                      {"Title", 1, true}});
  both.Links = true;
  both.Appearance = {kBorder, kColor};
  TLayoutRequest words;
  words.Headings = true;
  words.HeadingStyles = {"Heading 1", "Title"};
  words.Links = true;
  EXPECT_EQ(LayoutRequestFor(TDocumentMode::dmWord, both), words);
  both.OutlineLevels = true;
  words.OutlineLevels = true;
  EXPECT_EQ(LayoutRequestFor(TDocumentMode::dmWord, both), words);

  // A presentation takes its outline from the slides, so neither the heading styles nor the links
  // of the choices reach its request.
  TLayoutRequest slides;
  slides.Slides = true;
  EXPECT_EQ(LayoutRequestFor(TDocumentMode::dmPowerPoint, both), slides);
  for (TDocumentMode kind : {TDocumentMode::dmExcel, TDocumentMode::dmPostScript})
    EXPECT_EQ(LayoutRequestFor(kind, both), TLayoutRequest{});
  // The ticked styles and the outline levels are still set in this copy. With bookmarks off they
  // must not cause a request for headings.
  TMarkChoices none = both;
  none.Bookmarks = none.Links = false;
  EXPECT_EQ(LayoutRequestFor(TDocumentMode::dmWord, none), TLayoutRequest{});
  none.Styles = {{"Heading 1", 1, false}};
  none.OutlineLevels = false;
  none.Bookmarks = true;
  EXPECT_EQ(LayoutRequestFor(TDocumentMode::dmWord, none), TLayoutRequest{})
      << "nothing ticked: no headings asked for";

  // All three kinds of content are filled in, so each mode has something it must leave out.
  TLayout layout = ThreePages();
  layout.Headings = {Heading("H", 1, "Title")};
  layout.Links = {WebLink(1, {{72, 100, 50, 12}})};
  layout.Slides = {{1, "S", false}};
  // The outline first, then the links; a presentation gets only its slides.
  EXPECT_EQ(LayoutMarks(TDocumentMode::dmWord, layout, both).Lines(),
            Join({TLines{Out("H", 1)}, Link(72, 680, 122, 692, 1, Web("https://example.org/a"))}));
  EXPECT_EQ(LayoutMarks(TDocumentMode::dmPowerPoint, layout, both).Lines(),
            (TLines{"[  /Title (S) /Page 1 /View [ /Fit ] /OUT pdfmark"}));
  EXPECT_TRUE(LayoutMarks(TDocumentMode::dmExcel, layout, both).Empty());
  // Without bookmarks Word still gets its links, but a presentation gets nothing, because its
  // slide entries are bookmarks too.
  both.Bookmarks = false;
  EXPECT_EQ(LayoutMarks(TDocumentMode::dmWord, layout, both).Lines(),
            Link(72, 680, 122, 692, 1, Web("https://example.org/a")));
  EXPECT_TRUE(LayoutMarks(TDocumentMode::dmPowerPoint, layout, both).Empty());
}

}  // namespace
}  // namespace pq
