// SPDX-License-Identifier: AGPL-3.0-or-later
// Writes the layout benchmark's long text document and says what it holds:
//   bench_long_document FILE.fodt [headings]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "LongDocument.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_long_document FILE.fodt [headings]\n");
    return 2;
  }
  pq::bench::TLongDocumentShape shape;
  // Text that is not a number gives 0, which LongTextDocument raises to one heading. The other
  // shape values keep their defaults; the bookmarks are cut to the number of headings.
  if (argc > 2) shape.Headings = std::atoi(argv[2]);
  pq::bench::TLongDocumentCounts counts;
  const std::string text = pq::bench::LongTextDocument(shape, &counts);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so the test below also sees an error that shows up
  // only then, such as a full disk. A failed open leaves the same state.
  out.close();
  if (!out) {
    std::fprintf(stderr, "bench_long_document: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf(
      "%s: %zu bytes, %d headings, %d links (%d contents entries, %d web links, "
      "%d references to headings, %d to bookmarks), %d bookmarks\n",
      argv[1], text.size(), counts.Headings, counts.Links(), counts.ContentsEntries,
      counts.WebLinks, counts.HeadingReferences, counts.BookmarkReferences, counts.Bookmarks);
  return 0;
}
