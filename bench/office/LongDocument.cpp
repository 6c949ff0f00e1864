// SPDX-License-Identifier: AGPL-3.0-or-later
#include "LongDocument.h"

#include <algorithm>

namespace pq::bench {

namespace {

// These attributes are pasted straight after "<office:document " in LongTextDocument, which also
// closes the tag. A prefix used in the generated text has to be declared here, or the file is no
// longer well-formed XML.
const char kNamespaces[] =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.3\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.text\"";

// Each sentence ends in a space, because the next sentence, a link or a cross-reference is joined
// on directly. LongTextDocument picks one with an index modulo 4, so that number must follow the
// length of this array.
const char* const kSentences[] = {
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
    "ut labore et dolore magna aliqua. ",
    "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea "
    "commodo consequat. ",
    "Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat "
    "nulla pariatur. ",
    "Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt mollit "
    "anim id est laborum. ",
};

// Ten headings: one of level 1, two of level 2, seven of level 3.
int LevelOf(int Heading) {
  // The levels run 1 2 3 3 3 2 3 3 3 3 and then start again: heading 25 has k = 5 and gets level
  // 2. Index 0 gives level 1, so a level 3 heading never comes before its level 2 parent.
  const int k = Heading % 10;
  return k == 0 ? 1 : k == 1 || k == 5 ? 2 : 3;
}

// Heading counts from 0 and the text from 1, so index 0 reads "Heading 1 of the report". The
// contents, the heading and the references to it all take their words from here and so agree. The
// text holds no character that XML needs escaped.
std::string Title(int Heading) {
  return "Heading " + std::to_string(Heading + 1) + " of the report";
}

// The hidden bookmark LibreOffice gives a heading for references to it.
std::string HeadingMark(int Heading) {
  // The contents links, the bookmark around the heading and the cross-references all build the
  // name here. A name made differently in one of these places would leave its links without a
  // target.
  return "__RefHeading___Toc1_" + std::to_string(Heading + 1);
}

// Returns three sibling elements in the order the ODF schema wants them: the named styles, the
// automatic styles, then the master page that uses page layout pm1.
std::string Styles() {
  std::string s = "<office:styles>";
  for (int l = 1; l <= 3; ++l) {
    const std::string n = std::to_string(l);
    // The size falls by 3 pt a level: 17, 14 and 11 pt. In style names "_20_" stands for a space,
    // which an XML name cannot hold; the display name carries the real space.
    s += "<style:style style:name=\"Heading_20_" + n + "\" style:display-name=\"Heading " + n +
         "\" style:family=\"paragraph\" style:default-outline-level=\"" + n +
         "\"><style:paragraph-properties fo:margin-top=\"0.4cm\" fo:margin-bottom=\"0.2cm\" "
         "fo:keep-with-next=\"always\"/><style:text-properties fo:font-size=\"" +
         std::to_string(20 - 3 * l) + "pt\" fo:font-weight=\"bold\"/></style:style>";
    // Contents entries are indented by 0, 1 and 2 cm. The tab stop for the page numbers is at 17
    // cm, the text width that pm1 leaves: 21 cm less two margins of 2 cm.
    s += "<style:style style:name=\"Contents_20_" + n + "\" style:display-name=\"Contents " + n +
         "\" style:family=\"paragraph\"><style:paragraph-properties fo:margin-left=\"" +
         std::to_string(l - 1) +
         "cm\"><style:tab-stops><style:tab-stop style:position=\"17cm\" style:type=\"right\" "
         "style:leader-style=\"dotted\" style:leader-text=\".\"/></style:tab-stops>"
         "</style:paragraph-properties><style:text-properties fo:font-size=\"11pt\"/>"
         "</style:style>";
  }
  s += "<style:style style:name=\"Contents_20_Heading\" style:display-name=\"Contents Heading\" "
       "style:family=\"paragraph\"><style:text-properties fo:font-size=\"16pt\" "
       "fo:font-weight=\"bold\"/></style:style>"
       "<style:style style:name=\"Text_20_body\" style:display-name=\"Text body\" "
       "style:family=\"paragraph\"><style:paragraph-properties fo:margin-bottom=\"0.25cm\" "
       "fo:text-align=\"justify\"/><style:text-properties fo:font-size=\"11pt\"/></style:style>"
       "</office:styles>";
  // A4 with 2 cm margins; the body starts on a page of its own.
  s += "<office:automatic-styles><style:page-layout style:name=\"pm1\">"
       "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
       "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" "
       "fo:margin-right=\"2cm\"/></style:page-layout>"
       "<style:style style:name=\"PB\" style:family=\"paragraph\" "
       "style:parent-style-name=\"Heading_20_1\"><style:paragraph-properties "
       "fo:break-before=\"page\"/></style:style></office:automatic-styles>"
       "<office:master-styles><style:master-page style:name=\"Standard\" "
       "style:page-layout-name=\"pm1\"/></office:master-styles>";
  return s;
}

// The order of the parts (link start, text, tab, page number, link end) is the same as in the
// finished entries that Contents writes, so the index source and its body describe the same table.
std::string ContentsTemplate(int Level) {
  const std::string n = std::to_string(Level);
  return "<text:table-of-content-entry-template text:outline-level=\"" + n +
         "\" text:style-name=\"Contents_20_" + n +
         "\"><text:index-entry-link-start/><text:index-entry-text/>"
         "<text:index-entry-tab-stop style:type=\"right\" style:leader-char=\".\"/>"
         "<text:index-entry-page-number/><text:index-entry-link-end/>"
         "</text:table-of-content-entry-template>";
}

// The table of contents as LibreOffice writes one with links: each entry a
// link to its heading's bookmark. Its page numbers are estimates; the
// benchmark reads where the entries are, not what they say.
std::string Contents(int Headings, int PagesPerHundred) {
  std::string s =
      "<text:table-of-content text:name=\"Table of Contents1\" text:protected=\"true\">"
      "<text:table-of-content-source text:outline-level=\"3\">"
      "<text:index-title-template text:style-name=\"Contents_20_Heading\">Contents"
      "</text:index-title-template>";
  // One template for each level that LevelOf can return, matching the outline level of 3 in the
  // source element above.
  for (int l = 1; l <= 3; ++l) s += ContentsTemplate(l);
  s += "</text:table-of-content-source><text:index-body>"
       "<text:index-title text:name=\"Table of Contents1_Head\">"
       "<text:p text:style-name=\"Contents_20_Heading\">Contents</text:p></text:index-title>";
  // The estimate is integer arithmetic: with 30 pages per hundred headings, index 250 is given
  // page 1 + 250 * 30 / 100 = 76.
  for (int h = 0; h < Headings; ++h)
    s += "<text:p text:style-name=\"Contents_20_" + std::to_string(LevelOf(h)) +
         "\"><text:a xlink:type=\"simple\" xlink:href=\"#" + HeadingMark(h) + "\">" + Title(h) +
         "<text:tab/>" + std::to_string(1 + h * PagesPerHundred / 100) + "</text:a></text:p>";
  return s + "</text:index-body></text:table-of-content>";
}

}  // namespace

// Writes the contents first, then builds the sections in one pass over the headings. Apart from
// the contents entries, which are one per heading, each count goes up right where its item is
// written, so the counts stay true when the shape leaves no room for something.
std::string LongTextDocument(const TLongDocumentShape& Shape, TLongDocumentCounts* Counts) {
  TLongDocumentCounts counts;
  // At least one heading, since the reference targets are taken modulo this number.
  const int headings = std::max(1, Shape.Headings);
  // A section takes at most one bookmark, so more bookmarks than headings could not be placed.
  const int bookmarks = std::clamp(Shape.Bookmarks, 0, headings);
  std::string body = Contents(headings, 30);
  counts.ContentsEntries = headings;
  int link = 0;
  int nextBookmark = 0;
  for (int h = 0; h < headings; ++h) {
    // The first heading is of level 1, and PB inherits the level 1 style and adds the page break,
    // so it looks like the others of its level.
    const std::string style = h == 0 ? "PB" : "Heading_20_" + std::to_string(LevelOf(h));
    body += "<text:h text:style-name=\"" + style + "\" text:outline-level=\"" +
            std::to_string(LevelOf(h)) + "\"><text:bookmark-start text:name=\"" + HeadingMark(h) +
            "\"/>" + Title(h) + "<text:bookmark-end text:name=\"" + HeadingMark(h) +
            "\"/></text:h>";
    ++counts.Headings;
    for (int p = 0; p < Shape.ParagraphsPerHeading; ++p) {
      std::string text;
      // Bookmarks spread evenly over the sections.
      if (p == 0 && nextBookmark < bookmarks &&
          static_cast<long>(nextBookmark) * headings / std::max(1, bookmarks) <= h) {
        // Bookmark i goes into the first section whose index reaches i * headings / bookmarks.
        // With 2500 headings and 1250 bookmarks that is section 2 * i: Mark1 in section 0, Mark2
        // in section 2. The clamp above keeps these places at least one section apart, so one
        // bookmark a section is enough to place them all.
        text += "<text:bookmark text:name=\"Mark" + std::to_string(nextBookmark + 1) + "\"/>";
        ++nextBookmark;
        ++counts.Bookmarks;
      }
      for (int s = 0; s < Shape.SentencesPerParagraph; ++s) {
        // Adding h and p shifts the rotation, so neighbouring paragraphs start with different
        // sentences.
        text += kSentences[(h + p + s) % 4];
        // The section's web links go one after a sentence each, the
        // cross-references at the end of the last paragraph.
        const int slot = p * Shape.SentencesPerParagraph + s;
        // The slot numbers the sentences across the whole section. With 4 sentences a paragraph
        // and 3 links, slots 0 to 2 get one, all in the first paragraph. A section of 2 paragraphs
        // has 8 slots, so a shape asking for 20 links gets 8.
        if (slot < Shape.WebLinksPerHeading) {
          text += "See <text:a xlink:type=\"simple\" xlink:href=\"https://example.com/docs/" +
                  std::to_string(link) + "\">the page of item " + std::to_string(link) +
                  "</text:a> for more. ";
          // Runs on over the whole document, so no two web links share an address.
          ++link;
          ++counts.WebLinks;
        }
      }
      if (p + 1 == Shape.ParagraphsPerHeading) {
        // The step of 13 scatters the targets: section 200 refers to heading index 2601 % 2500 =
        // 101. As 13 and 2500 have no common factor, each heading is the target exactly once in
        // the default shape.
        const int target = (h * 13 + 1) % headings;
        text += "As said under <text:bookmark-ref text:reference-format=\"text\" text:ref-name=\"" +
                HeadingMark(target) + "\">" + Title(target) + "</text:bookmark-ref>";
        ++counts.HeadingReferences;
        // Without bookmarks there is nothing to refer to, and the modulo below would divide by
        // zero.
        if (bookmarks > 0) {
          const int mark = (h * 7) % bookmarks + 1;
          text +=
              ", and on page <text:bookmark-ref text:reference-format=\"page\" "
              "text:ref-name=\"Mark" +
              std::to_string(mark) + "\">1</text:bookmark-ref>";
          ++counts.BookmarkReferences;
        }
        text += ".";
      }
      body += "<text:p text:style-name=\"Text_20_body\">" + text + "</text:p>";
    }
  }
  // With the default shape the links are 2500 contents entries, 7500 web links, 2500 references to
  // headings and 2500 to bookmarks, 15,000 together.
  if (Counts) *Counts = counts;
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kNamespaces +
         "><office:meta><dc:title>Long report</dc:title><meta:initial-creator>Bench Author"
         "</meta:initial-creator></office:meta>" +
         Styles() + "<office:body><office:text>" + body +
         "</office:text></office:body></office:document>\n";
}

}  // namespace pq::bench
