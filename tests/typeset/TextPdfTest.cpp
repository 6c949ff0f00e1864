// SPDX-License-Identifier: AGPL-3.0-or-later
// Plain text set into PDF pages, read back with poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/FileText.h"
#include "tests/RunProgram.h"
#include "tests/TempFolder.h"
#include "typeset/TextPdf.h"

namespace pq {
namespace {

class TextPdf : public ::testing::Test {
 protected:
  test::TTempFolder Temp{"pqtextpdf"};
  std::string Tool(const std::vector<std::string>& Argv) {
    test::RunProgram(Argv, {"PATH=/usr/bin:/bin"}, Temp.Path() / "out", Temp.Path() / "err");
    return test::ReadAll(Temp.Path() / "out");
  }
  // The text's lines that hold something, each ended by "|".
  static std::string Lines(const std::string& Text) {
    std::istringstream in(Text);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.find_first_not_of(" \f") != std::string::npos) out += line + "|";
    return out;
  }
  int Pages(const std::string& Pdf) {
    std::istringstream in(Tool({"/usr/bin/pdfinfo", Pdf}));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    return 0;
  }
};

// Lines as they are; a form feed starts a page; carriage returns and
// backspaced characters do not reach the text.
TEST_F(TextPdf, SetsLinesAndPagesAsTheTextHasThem) {
  const std::string pdf = Temp.File("a.pdf");
  WriteTextAsPdf("First line\r\nB_\bBold x\by\n\fSecond page \xff end\n", pdf);
  EXPECT_EQ(Pages(pdf), 2);
  EXPECT_EQ(Lines(Tool({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf, "-"})),
            "First line|BBold y|");
  EXPECT_EQ(Lines(Tool({"/usr/bin/pdftotext", "-f", "2", "-l", "2", pdf, "-"})),
            "Second page \xc3\xbf end|");  // no UTF-8: the byte is Latin-1's ÿ
}

// A text that is no UTF-8 from its start is ISO 8859-1, as older files are.
TEST_F(TextPdf, ReadsOlderTextsAsLatin1) {
  const std::string pdf = Temp.File("latin1.pdf");
  WriteTextAsPdf("Caf\xe9 na\xefve \xbd\n", pdf);
  EXPECT_EQ(Lines(Tool({"/usr/bin/pdftotext", pdf, "-"})), "Caf\xc3\xa9 na\xc3\xafve \xc2\xbd|");
  // UTF-8 at the start: a stray byte later is U+FFFD.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "caf\xc3\xa9 line of some length to pass 64 KiB\n";
  WriteTextAsPdf(text + "stray \xff byte\n", pdf);
  const std::string got = Lines(Tool({"/usr/bin/pdftotext", pdf, "-"}));
  EXPECT_NE(got.find("|stray \xef\xbf\xbd byte|"), std::string::npos)
      << got.substr(got.size() - 80);
}

// A page holds what fits between the margins; the rest goes on.
TEST_F(TextPdf, FillsPagesAndGoesOn) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string pdf = Temp.File("long.pdf");
  WriteTextAsPdf(text, pdf);
  const int pages = Pages(pdf);
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 4);
  const std::string all = Tool({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(all.find("line 200"), std::string::npos);
  // A line of 40,000 characters is set in pieces, every character kept.
  WriteTextAsPdf(std::string(40000, 'x') + "\n", pdf);
  const std::string xs = Tool({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 'x'), 40000);
  // Empty text is one blank page.
  WriteTextAsPdf("", pdf);
  EXPECT_EQ(Pages(pdf), 1);
  EXPECT_THROW(WriteTextAsPdf("x", Temp.File("missing/x.pdf")), std::runtime_error);
}

}  // namespace
}  // namespace pq
