// SPDX-License-Identifier: AGPL-3.0-or-later
// The page count a PostScript file announces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/DscPages.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// One table drives AnnouncedPages: each row's text goes to the same in.ps in turn, and the count
// read back must match. A number in the header is taken at its first mention, 3 before 9, while
// (atend) hands over to the trailer, where the last mention counts, 5 after 2. Everything without
// a usable count gives 0.
TEST(AnnouncedPages, ReadsTheHeaderOrTheTrailer) {
  test::TTempFolder temp;
  // These 307200 bytes part the (atend) line from its trailer, so 12 is found only by also looking
  // at the end.
  const std::string filler(300 * 1024, 'x');  // past the part read from the front
  const struct {
    const char* what;
    std::string text;
    std::int32_t pages;
  } cases[] = {
      {"header", "%!PS-Adobe-3.0\n%%Pages: 450\n%%EndComments\n", 450},
      {"CR line ends, tab", "%!PS-Adobe-3.0\r%%Pages:\t7\r%%EndComments\r", 7},
      {"first count wins", "%!PS\n%%Pages: 3\n%%Pages: 9\n", 3},
      {"atend, trailer",
       "%!PS\n%%Pages: (atend)\n%%EndComments\n" + filler + "\n%%Trailer\n%%Pages: 12\n%%EOF\n",
       12},
      {"atend, last count of the trailer", "%!PS\n%%Pages: (atend)\n%%Pages: 2\n%%Pages: 5\n", 5},
      {"atend without a count", "%!PS\n%%Pages: (atend)\n%%EOF\n", 0},
      {"none", "%!PS\n72 72 moveto showpage\n", 0},
      {"not at a line start", "%!PS\n(%%Pages: 4) pop\n", 0},
      {"no number", "%!PS\n%%Pages: many\n", 0},
      {"zero", "%!PS\n%%Pages: 0\n", 0},
      {"empty file", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = temp.Path() / "in.ps";
    test::WriteAll(file, c.text);
    EXPECT_EQ(AnnouncedPages(file.string()), c.pages);
  }
  // A missing file gives 0 too, so the result alone does not tell it from a file without a count.
  EXPECT_EQ(AnnouncedPages((temp.Path() / "missing.ps").string()), 0);
}

}  // namespace
}  // namespace pq
