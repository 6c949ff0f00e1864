// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A Writer report and an Impress presentation for the heading, link and slide
// scans, as flat XML. What the report holds is listed in TReportFacts so that
// tests know what to expect of it.
#include <string>
#include <vector>

#include "OfficeSamples.h"

namespace pq::test {

// Builds flat OpenDocument XML in memory and returns it as strings; writing it to a file is left
// to the caller. ReportSample appends text, headings and links to one body, notes each heading as
// it writes it, fills in the tables of contents once the heading list is complete, and hands the
// facts out with the document. PresentationSample reports its titles in the same way, while
// LinkedSlidesSample takes its link targets from the caller. No call keeps state for the next.
// Titles, texts and addresses go into the XML unescaped, so they must already be valid there.
struct TReportHeading {
  int Level;
  std::string Title;
  std::string Style;  // the paragraph style's name as Word shows it
};

// The defaults serve twice: ReportSample writes these values into the XML and then hands the same
// values to the test, so document and expectation cannot drift apart. Headings starts empty and is
// filled while the body is built. The two file names are relative, so they depend on where the
// test saves the report.
struct TReportFacts {
  std::vector<TReportHeading> Headings;  // in document order
  std::string WrappedUrl = "https://example.com/a-link-that-wraps";
  std::string PlainUrl = "https://example.com/plain";
  std::string FrameUrl = "https://example.com/in-a-frame";
  std::string PictureUrl = "https://example.com/on-a-picture";
  std::string LandscapeUrl = "https://example.com/landscape";
  std::string ExistingFile = "sub/a.pdf";  // the test creates it beside the report
  std::string MissingFile = "missing.pdf";
  std::string Bookmark = "target";
  std::string MissingBookmark = "nowhere";
  std::string CustomStyle = "Appendix Heading";
  std::string DrawnText = "Drawn box";  // a drawing shape's own text, no link in it
};

// A 1 by 1 pixel PNG.
inline const char kTinyPng[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";

// Writer's Heading 1 to 3 and the contents styles, written out so that every
// suite reads them alike.
inline std::string HeadingStyles() {
  // Returns bare style elements without a wrapper; they belong inside office:styles, where the
  // automatic styles of the report name them as parents. A space in a style name is written _20_,
  // so Heading_20_1 is shown as Heading 1.
  std::string s;
  // Sizes and indents follow from the level: headings get 17, 14 and 11 pt, and contents lines are
  // indented by 0, 1 and 2 cm. At level 3 that is 20 - 3 * 3 = 11 pt and 3 - 1 = 2 cm.
  for (int l = 1; l <= 3; ++l)
    s += "<style:style style:name=\"Heading_20_" + std::to_string(l) +
         "\" style:display-name=\"Heading " + std::to_string(l) +
         "\" style:family=\"paragraph\" style:default-outline-level=\"" + std::to_string(l) +
         "\"><style:paragraph-properties fo:margin-top=\"0.4cm\" fo:margin-bottom=\"0.2cm\"/>"
         "<style:text-properties fo:font-size=\"" +
         std::to_string(20 - 3 * l) +
         "pt\" fo:font-weight=\"bold\"/></style:style>"
         "<style:style style:name=\"Contents_20_" +
         std::to_string(l) + "\" style:display-name=\"Contents " + std::to_string(l) +
         "\" style:family=\"paragraph\"><style:paragraph-properties fo:margin-left=\"" +
         std::to_string(l - 1) +
         "cm\"/><style:text-properties fo:font-size=\"11pt\"/></style:style>";
  // The title above a table of contents has a style of its own without an outline level, so it
  // does not count as a heading of the document.
  s += "<style:style style:name=\"Contents_20_Heading\" style:display-name=\"Contents Heading\" "
       "style:family=\"paragraph\"><style:text-properties fo:font-size=\"16pt\" "
       "fo:font-weight=\"bold\"/></style:style>";
  return s;
}

// Identical paragraphs that only take up room, so that headings and links spread over the pages.
// They hold no link, bookmark or heading and so add nothing a scan should find; a count of 0 gives
// an empty string.
inline std::string Filler(int Paragraphs) {
  std::string s;
  for (int i = 0; i < Paragraphs; ++i)
    s += "<text:p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
         "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.</text:p>";
  return s;
}

// The report: starts at level 2, jumps from 1 to 3, a custom heading style,
// a table of contents without and one with hyperlinks, cross-references
// (one to a missing bookmark), web and file links, a link in a text frame and
// one on an inline picture, and a landscape page with a link; 12 pages or more.
// With FilledContents the tables of contents already list the headings (with
// page numbers still to be set), as a saved document holds them, so that
// updating them changes no line of the layout.
inline std::string ReportSample(TReportFacts* Facts = nullptr, bool FilledContents = false) {
  // Facts are gathered in a local copy, so the builders below work the same when the caller passes
  // no Facts. It starts from the defaults: what the caller's struct held before is not read.
  TReportFacts f;
  std::string body;
  std::vector<std::string> tocs;
  // Writes the heading and its expected entry in one step, which keeps Headings in document order.
  // Break picks the HB style, which starts a new page, instead of H. HB exists for levels 1 and 2
  // only, so a level 3 heading must pass false unless an HB3 style is added below.
  auto heading = [&](int Level, const std::string& Title, bool Break) {
    f.Headings.push_back({Level, Title, "Heading " + std::to_string(Level)});
    body += "<text:h text:style-name=\"" + std::string(Break ? "HB" : "H") + std::to_string(Level) +
            "\" text:outline-level=\"" + std::to_string(Level) + "\">" + Title + "</text:h>";
  };
  // A heading by style alone: it is a text:p without an outline level, recorded as level 0. The
  // style name is spelled out here and again in the style section, so a change of CustomStyle has
  // to be made in those places too.
  auto custom = [&](const std::string& Title) {
    f.Headings.push_back({0, Title, f.CustomStyle});
    body += "<text:p text:style-name=\"Appendix_20_Heading\">" + Title + "</text:p>";
  };
  // Url goes into an attribute and Text into element content as they are; an ampersand in an
  // address would have to be passed as an entity.
  auto link = [](const std::string& Url, const std::string& Text) {
    return "<text:a xlink:type=\"simple\" xlink:href=\"" + Url + "\">" + Text + "</text:a>";
  };
  // Writes a table of contents with entry templates for levels 1 to 3; Links adds the link start
  // and end marks around each entry. In place of the index body it leaves a marker such as
  // @Contents plain@, because later headings are not known yet: when the first table is written,
  // only the preface heading has been recorded.
  auto toc = [&](const std::string& Name, bool Links) {
    std::string levels;
    for (int l = 1; l <= 3; ++l)
      levels += "<text:table-of-content-entry-template text:outline-level=\"" + std::to_string(l) +
                "\" text:style-name=\"Contents_20_" + std::to_string(l) + "\">" +
                (Links ? "<text:index-entry-link-start/>" : "") +
                "<text:index-entry-chapter/><text:index-entry-text/>"
                "<text:index-entry-tab-stop style:type=\"right\" style:leader-char=\".\"/>"
                "<text:index-entry-page-number/>" +
                (Links ? "<text:index-entry-link-end/>" : "") +
                "</text:table-of-content-entry-template>";
    body += "<text:table-of-content text:name=\"" + Name +
            "\"><text:table-of-content-source text:outline-level=\"3\">"
            "<text:index-title-template text:style-name=\"Contents_20_Heading\">Contents"
            "</text:index-title-template>" +
            levels + "</text:table-of-content-source>@" + Name + "@</text:table-of-content>";
    tocs.push_back(Name);
  };

  // The page count has a floor that does not depend on fonts: seven headings with a break, two
  // appendix headings and two changes of page style make 11 forced breaks, hence at least 12
  // pages. Removing one of them lowers that floor.
  heading(2, "Preface before any chapter", false);
  toc("Contents plain", false);
  body += Filler(2);
  heading(1, "Chapter one", true);
  // The first two references point forward to a bookmark that is set only in Section two one, once
  // for its page and once for its text. The third names a bookmark the body never defines. The
  // question marks stand in until the suite updates the fields.
  body += "<text:p>Read " + link(f.PlainUrl, "the plain link") + " and see page " +
          "<text:bookmark-ref text:reference-format=\"page\" text:ref-name=\"" + f.Bookmark +
          "\">?</text:bookmark-ref> for the target, named <text:bookmark-ref "
          "text:reference-format=\"text\" text:ref-name=\"" +
          f.Bookmark +
          "\">?</text:bookmark-ref>; a lost one: <text:bookmark-ref "
          "text:reference-format=\"page\" text:ref-name=\"" +
          f.MissingBookmark + "\">?</text:bookmark-ref>.</text:p>";
  body += Filler(6);
  heading(3, "Jump to level three", false);
  body += Filler(8);
  heading(2, "Section one two", true);
  // The text before the link pushes it towards the end of the line and the link text is long, so
  // the link should cover parts of two lines. Shortening either may put it on one line and lose
  // the case.
  body += "<text:p>This paragraph runs on long enough that the link at its end wraps: " +
          link(f.WrappedUrl, "a rather long link text that surely wraps onto the next line") +
          " and goes on a little after it.</text:p>";
  body += Filler(8);
  heading(1, "Chapter two", true);
  body += "<text:p>Files: " + link(f.ExistingFile, "the existing file") + " and " +
          link(f.MissingFile, "the missing file") + ".</text:p>";
  // The link encloses the frame as draw:a instead of text:a, and the as-char anchor makes the
  // picture part of the text line.
  body +=
      "<text:p>A picture with a link: <draw:a xlink:type=\"simple\" xlink:href=\"" + f.PictureUrl +
      "\"><draw:frame draw:name=\"Picture\" text:anchor-type=\"as-char\" svg:width=\"3cm\" "
      "svg:height=\"1.5cm\"><draw:image><office:binary-data>" +
      kTinyPng + "</office:binary-data></draw:image></draw:frame></draw:a> in its line.</text:p>";
  // Here the link sits in text that is not part of the main text flow: the frame is anchored to
  // the paragraph but holds a paragraph of its own.
  body +=
      "<text:p>A frame holds a link.<draw:frame draw:name=\"Box\" text:anchor-type=\"paragraph\" "
      "svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"8cm\" svg:height=\"3cm\" draw:z-index=\"0\">"
      "<draw:text-box><text:p>Inside the frame: " +
      link(f.FrameUrl, "frame link") + " here.</text:p></draw:text-box></draw:frame></text:p>";
  // Floating objects without links: a picture holds no text, a drawn box
  // holds text of its own.
  body +=
      "<text:p>A floating picture and a drawn box.<draw:frame draw:name=\"Float\" "
      "text:anchor-type=\"paragraph\" svg:x=\"13cm\" svg:y=\"0cm\" svg:width=\"2cm\" "
      "svg:height=\"2cm\" draw:z-index=\"1\"><draw:image><office:binary-data>" +
      std::string(kTinyPng) +
      "</office:binary-data></draw:image></draw:frame><draw:rect draw:name=\"Drawn\" "
      "text:anchor-type=\"paragraph\" svg:x=\"13cm\" svg:y=\"2.5cm\" svg:width=\"3cm\" "
      "svg:height=\"1cm\" draw:z-index=\"2\"><text:p>" +
      f.DrawnText + "</text:p></draw:rect></text:p>";
  body += Filler(10);
  heading(2, "Section two one", true);
  // The bookmark encloses just the word "target", so that is what the text reference in Chapter
  // one resolves to, and the page reference gives the page this paragraph falls on.
  body += "<text:p>The <text:bookmark-start text:name=\"" + f.Bookmark +
          "\"/>target<text:bookmark-end text:name=\"" + f.Bookmark + "\"/> paragraph.</text:p>";
  body += Filler(10);
  heading(3, "Section two one one", false);
  body += Filler(6);
  heading(1, "Chapter three", true);
  toc("Contents linked", true);
  body += Filler(6);
  // The Land style names another master page, which also starts a new page. The filler after it
  // stays in landscape until the Port paragraph switches back to the upright page, again with a
  // break.
  body += "<text:p text:style-name=\"Land\">A landscape page with " +
          link(f.LandscapeUrl, "its own link") + " on it.</text:p>";
  body += Filler(3);
  body += "<text:p text:style-name=\"Port\">Back on an upright page.</text:p>";
  heading(2, "Section three one", false);
  body += Filler(12);
  custom("Appendix A");
  body += Filler(10);
  custom("Appendix B");
  body += Filler(10);
  heading(1, "Chapter four", true);
  body += Filler(14);
  heading(2, "Section four one", true);
  body += Filler(14);

  // Runs after the last heading has been recorded, so both tables can list headings that come
  // after them in the text.
  for (const std::string& name : tocs) {
    // Without FilledContents the table has no lines at all until the suite updates it, and that
    // update then moves the text below it.
    std::string index = "<text:index-body/>";
    if (FilledContents) {
      index = "<text:index-body><text:index-title text:name=\"" + name +
              "_Head\"><text:p text:style-name=\"Contents_20_Heading\">Contents</text:p>"
              "</text:index-title>";
      // Appendix headings have level 0 and are left out, as the templates cover outline levels 1
      // to 3 only: of 13 recorded headings 11 become lines. Each ends in a tab and a 0 where the
      // page number goes.
      for (const TReportHeading& h : f.Headings)
        if (h.Level > 0)
          index += "<text:p text:style-name=\"Contents_20_" + std::to_string(h.Level) + "\">" +
                   h.Title + "<text:tab/>0</text:p>";
      index += "</text:index-body>";
    }
    const std::string marker = "@" + name + "@";
    // For "Contents plain" this swaps the 16 characters of @Contents plain@ for the index. The
    // marker must be there: if find fails, replace throws std::out_of_range. Keep its spelling in
    // step with the one toc writes.
    body.replace(body.find(marker), marker.size(), index);
  }
  if (Facts) *Facts = f;
  // The xlink namespace is added here for the links, so kOfficeNamespaces must not declare it as
  // well, and must end in white space because the next attribute follows directly.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">" +
         Meta("Link Report", "Ann Author") + "<office:styles>" + HeadingStyles() +
         "<style:style style:name=\"Appendix_20_Heading\" style:display-name=\"Appendix Heading\" "
         "style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/>"
         "<style:text-properties fo:font-size=\"16pt\" fo:font-weight=\"bold\"/></style:style>"
         "</office:styles>"
         "<office:automatic-styles>"
         "<style:style style:name=\"H1\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Heading_20_1\"/>"
         "<style:style style:name=\"HB1\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Heading_20_1\"><style:paragraph-properties "
         "fo:break-before=\"page\"/></style:style>"
         "<style:style style:name=\"H2\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Heading_20_2\"/>"
         "<style:style style:name=\"HB2\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Heading_20_2\"><style:paragraph-properties "
         "fo:break-before=\"page\"/></style:style>"
         "<style:style style:name=\"H3\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Heading_20_3\"/>"
         "<style:style style:name=\"Land\" style:family=\"paragraph\" "
         "style:master-page-name=\"Landscape\"/>"
         "<style:style style:name=\"Port\" style:family=\"paragraph\" "
         "style:master-page-name=\"Standard\"/>"
         "<style:page-layout style:name=\"PortLayout\"><style:page-layout-properties "
         "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" "
         "fo:margin-bottom=\"2cm\" fo:margin-left=\"2.5cm\" fo:margin-right=\"2cm\"/>"
         "</style:page-layout>"
         "<style:page-layout style:name=\"LandLayout\"><style:page-layout-properties "
         "fo:page-width=\"29.7cm\" fo:page-height=\"21cm\" style:print-orientation=\"landscape\" "
         "fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" fo:margin-left=\"3cm\" "
         "fo:margin-right=\"2cm\"/></style:page-layout>"
         "</office:automatic-styles>"
         "<office:master-styles><style:master-page style:name=\"Standard\" "
         "style:page-layout-name=\"PortLayout\"/><style:master-page style:name=\"Landscape\" "
         "style:page-layout-name=\"LandLayout\"/></office:master-styles>"
         "<office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

// Five slides; the third has no title.
inline std::string PresentationSample(std::vector<std::string>* Titles = nullptr) {
  // The empty entry is what makes the third slide untitled. The number of entries is also the
  // number of slides, so adding a title here adds a slide.
  const std::vector<std::string> titles = {"Opening slide", "The plan", "", "Results so far",
                                           "Closing words"};
  std::string body;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // An untitled slide gets the layout AL2T0, which has no title placeholder, and no title frame
    // either. For i = 2 that gives page3 with nothing but its body text.
    const bool titled = !titles[i].empty();
    body += "<draw:page draw:name=\"page" + std::to_string(i + 1) +
            "\" draw:master-page-name=\"Default\" "
            "presentation:presentation-page-layout-name=\"" +
            (titled ? "AL1T0" : "AL2T0") + "\">";
    if (titled)
      body +=
          "<draw:frame presentation:style-name=\"pr1\" draw:layer=\"layout\" "
          "presentation:class=\"title\" svg:x=\"2cm\" "
          "svg:y=\"1cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box><text:p>" +
          titles[i] + "</text:p></draw:text-box></draw:frame>";
    // This frame has no presentation class, so its text is ordinary text and not a title, even
    // where it is the only text on the slide.
    body +=
        "<draw:frame draw:layer=\"layout\" svg:x=\"2cm\" svg:y=\"6cm\" svg:width=\"20cm\" "
        "svg:height=\"3cm\"><draw:text-box><text:p>Body text of slide " +
        std::to_string(i + 1) + "</text:p></draw:text-box></draw:frame></draw:page>";
  }
  // The empty title is handed out too, so entry i always belongs to slide i + 1.
  if (Titles) *Titles = titles;
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces +
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">" +
         Meta("Slide Sample", "Ann Author") +
         "<office:automatic-styles><style:style style:name=\"pr1\" "
         "style:family=\"presentation\"/></office:automatic-styles>"
         "<office:styles><style:presentation-page-layout style:name=\"AL1T0\">"
         "<presentation:placeholder presentation:object=\"title\" svg:x=\"2cm\" svg:y=\"1cm\" "
         "svg:width=\"20cm\" svg:height=\"3cm\"/></style:presentation-page-layout>"
         "<style:presentation-page-layout style:name=\"AL2T0\"/></office:styles>"
         "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>"
         "<office:body><office:presentation>" +
         body + "</office:presentation></office:body></office:document>";
}

// Three slides without names of their own; the first links to the others,
// to a footnote anchor no slide has, to the web and to a file beside it.
struct TSlideLinks {
  // The first two targets reach a slide in different ways: "#page2" equals the draw:name that
  // LinkedSlidesSample writes for its second slide, while "#Slide 3" equals no name in the XML and
  // depends on the name the suite shows.
  std::string ToThird = "#Slide 3";  // the name the suite shows for the slide
  std::string ToSecond = "#page2";   // the name its file gives the slide
  std::string Unresolvable = "#_ftn1";
  std::string Web = "https://example.com/web";
  std::string File = "sub/a.pdf";
};

// A test may replace single targets in L; the slides themselves stay the same. Targets are used
// both as address and as visible text, so they must be valid XML in both places.
inline std::string LinkedSlidesSample(const TSlideLinks& L = {}) {
  std::string body;
  for (int i = 1; i <= 3; ++i) {
    body += "<draw:page draw:name=\"page" + std::to_string(i) +
            "\" draw:master-page-name=\"Default\"><draw:frame svg:x=\"2cm\" svg:y=\"1cm\" "
            "svg:width=\"20cm\" svg:height=\"12cm\"><draw:text-box><text:p>Slide " +
            std::to_string(i) + "</text:p>";
    // Only the first slide carries links, one paragraph each in the order of this list, so a scan
    // should meet them in that order. The visible text repeats the target, for example "link to
    // #page2", which shows which link was found.
    if (i == 1)
      for (const std::string* href : {&L.ToThird, &L.ToSecond, &L.Unresolvable, &L.Web, &L.File})
        body += "<text:p><text:a xlink:type=\"simple\" xlink:href=\"" + *href + "\">link to " +
                *href + "</text:a></text:p>";
    body += "</draw:text-box></draw:frame></draw:page>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">" +
         Meta("Linked Slides", "Ann Author") +
         "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>"
         "<office:body><office:presentation>" +
         body + "</office:presentation></office:body></office:document>";
}

}  // namespace pq::test
