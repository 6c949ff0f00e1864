// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Small Writer, Calc and Impress documents as flat XML, written by the tests.
#include <string>
#include <vector>

namespace pq::test {

// Builds whole flat OpenDocument files in memory, so that a test can write one to disk or change
// its text first. Each sample makes its pages, sheets or slides in a loop, then joins the XML
// declaration, these shared attributes, a mimetype, the metadata and the body. The attributes are
// spliced into the open start tag of office:document, so they must end with a space. The mimetype
// and the element inside office:body must name the same kind of document. WithProperties works on
// a finished sample and swaps its metadata block.
inline const char kOfficeNamespaces[] =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.3\" ";

// Title and Author are joined in without escaping, so a bare ampersand or less-than sign would
// break the XML. The fixed subject and creation date are expected in converted PDFs, the date as
// D:20240506070809, so a change here must be made there too.
inline std::string Meta(const std::string& Title, const std::string& Author) {
  return "<office:meta><dc:title>" + Title + "</dc:title><meta:initial-creator>" + Author +
         "</meta:initial-creator><dc:subject>Samples</dc:subject>"
         "<meta:keyword>alpha</meta:keyword>"
         "<meta:creation-date>2024-05-06T07:08:09</meta:creation-date></office:meta>";
}

// Document (one of the samples below) with other properties; the texts go in
// as they are, so they must be valid XML text.
inline std::string WithProperties(std::string Document, const std::string& Title,
                                  const std::string& Author, const std::string& Subject,
                                  const std::vector<std::string>& Keywords) {
  // This block carries no creation date, so a sample that passes through here loses the one Meta
  // gave it.
  std::string meta = "<office:meta><dc:title>" + Title + "</dc:title><meta:initial-creator>" +
                     Author + "</meta:initial-creator><dc:subject>" + Subject + "</dc:subject>";
  // Each keyword gets an element of its own; an empty list leaves none.
  for (const std::string& k : Keywords) meta += "<meta:keyword>" + k + "</meta:keyword>";
  meta += "</office:meta>";
  const std::string::size_type from = Document.find("<office:meta>");
  const std::string::size_type to = Document.find("</office:meta>");
  // A document without both tags comes back unchanged and nothing reports it, so a mistyped sample
  // shows only in later checks.
  if (from == std::string::npos || to == std::string::npos) return Document;
  // 14 is the length of the closing tag. The new block brings both tags, so the old ones must go:
  // a block from 100 whose closing tag starts at 300 loses 214 characters.
  return Document.replace(from, to + 14 - from, meta);
}

// Pages of ligatures, accents, Greek and a table, each page starting with a
// heading; Pages of at least 1.
inline std::string WriterSample(int Pages = 2) {
  std::string body;
  for (int i = 1; i <= Pages; ++i) {
    // Only headings after the first take the PB style, which breaks the page before them, so three
    // pages need two breaks. The std::string is needed because two character pointers cannot be
    // added. Tests replace the word "efficient" to tell documents apart, so it should stay in the
    // heading alone. In the accented words, a hex escape swallows any hex digit right after it;
    // split the literal there.
    body += std::string("<text:h text:outline-level=\"1\"") +
            (i > 1 ? " text:style-name=\"PB\"" : "") + ">Chapter " + std::to_string(i) +
            ": efficient offices</text:h>"
            "<text:p>The official staff affirmed the difficult affinity: ffi fi fl ff ffl.</text:p>"
            "<text:p>Accents: caf\xC3\xA9, na\xC3\xAFve, Z\xC3\xBCrich, \xC3\x85ngstr\xC3\xB6m, "
            "S\xC3\xA3o Paulo, se\xC3\xB1or, \xC5\x93uvre.</text:p>"
            "<text:p>Greek: \xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCE\xB2\xCE\xAE\xCF\x84\xCE\xB1 "
            "\xCE\xB3\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1 \xE2\x80\x94 "
            "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.</text:p>"
            "<table:table table:name=\"T" +
            std::to_string(i) +
            "\">"
            "<table:table-column table:number-columns-repeated=\"2\"/>"
            "<table:table-row><table:table-cell><text:p>Cell one</text:p></table:table-cell>"
            "<table:table-cell><text:p>Cell two</text:p></table:table-cell></table:table-row>"
            "<table:table-row><table:table-cell><text:p>Zelle drei</text:p></table:table-cell>"
            "<table:table-cell><text:p>\xCE\xBA\xCE\xB5\xCE\xBB\xCE\xAF page " +
            std::to_string(i) + "</text:p></table:table-cell></table:table-row></table:table>";
  }
  // PB must be defined here under the name the headings use, or the pages run together.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces + "office:mimetype=\"application/vnd.oasis.opendocument.text\">" +
         Meta("Sample Report", "Ann Author") +
         "<office:automatic-styles><style:style style:name=\"PB\" style:family=\"paragraph\">"
         "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
         "</office:automatic-styles><office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

// A workbook of Sheets sheets, each small enough for one page.
inline std::string CalcSample(int Sheets = 3) {
  std::string body;
  // The sheet name has no space ("Sheet1") while the cell text has one ("Sheet 1"), so a test that
  // replaces the cell text leaves the name alone.
  for (int i = 1; i <= Sheets; ++i)
    body += "<table:table table:name=\"Sheet" + std::to_string(i) +
            "\"><table:table-row><table:table-cell office:value-type=\"string\">"
            "<text:p>Sheet " +
            std::to_string(i) +
            " caf\xC3\xA9</text:p></table:table-cell>"
            "</table:table-row></table:table>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces + "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">" +
         Meta("Sample Workbook", "Ann Author") + "<office:body><office:spreadsheet>" + body +
         "</office:spreadsheet></office:body></office:document>";
}

// Slides slides, each with a title box.
inline std::string ImpressSample(int Slides = 7) {
  // The slides refer to layout AL1T0 and master page Default, which are both defined below; rename
  // them in both places.
  std::string body;
  for (int i = 1; i <= Slides; ++i)
    body +=
        "<draw:page draw:name=\"page" + std::to_string(i) +
        "\" draw:master-page-name=\"Default\" presentation:presentation-page-layout-name=\"AL1T0\">"
        "<draw:frame presentation:class=\"title\" draw:layer=\"layout\" "
        "svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
        "<text:p>Slide " +
        std::to_string(i) +
        " title</text:p></draw:text-box></draw:frame>"
        "</draw:page>";
  // The placeholder repeats the position and size of the title frame on the slides, 20 by 3 cm at
  // 2 and 1 cm.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         kOfficeNamespaces +
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">" +
         Meta("Sample Slides", "Ann Author") +
         "<office:styles><style:presentation-page-layout style:name=\"AL1T0\">"
         "<presentation:placeholder presentation:object=\"title\" svg:x=\"2cm\" svg:y=\"1cm\" "
         "svg:width=\"20cm\" svg:height=\"3cm\"/></style:presentation-page-layout></office:styles>"
         "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>"
         "<office:body><office:presentation>" +
         body + "</office:presentation></office:body></office:document>";
}

}  // namespace pq::test
