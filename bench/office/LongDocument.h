// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A long text document for the layout benchmark, written as flat ODF text: a
// table of contents whose entries link to the headings, headings in three
// levels, web links, and cross-references to headings and to bookmarks. With
// the default shape LibreOffice lays it out on about 800 A4 pages with 2,500
// headings and 15,000 links.
#include <string>

namespace pq::bench {

struct TLongDocumentShape {
  int Headings = 2500;  // levels 1, 2, 3, 3, 2, 3, ... under each other
  int WebLinksPerHeading = 3;
  int Bookmarks = 1250;  // each the target of Headings / Bookmarks cross-references
  int SentencesPerParagraph = 4;
  int ParagraphsPerHeading = 2;
};

// What the document holds, as LibreOffice's layout should find it.
struct TLongDocumentCounts {
  int Headings = 0;
  int ContentsEntries = 0;  // links of the table of contents, one per heading
  int WebLinks = 0;
  int HeadingReferences = 0;   // cross-references to a heading
  int BookmarkReferences = 0;  // cross-references to a bookmark
  int Bookmarks = 0;
  int Links() const { return ContentsEntries + WebLinks + HeadingReferences + BookmarkReferences; }
};

// The document as a .fodt file's text; Counts, when given, gets what it holds.
std::string LongTextDocument(const TLongDocumentShape& Shape = {},
                             TLongDocumentCounts* Counts = nullptr);

}  // namespace pq::bench
