// SPDX-License-Identifier: AGPL-3.0-or-later
// A printed PDF through its PostScript job and the converter on the real
// Ghostscript: glyphs that carry their text in an ActualText span (one glyph
// standing for many characters, as LibreOffice draws characters no font has)
// keep that text in the PDF's text layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "RunProgram.h"
#include "engine/CPostScriptToPDF.h"
#include "office/PrintedPdf.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

// A PDF of the given page contents with one font: Helvetica whose code 1
// draws "a" and reads as U+65E5 through its ToUnicode.
std::string SamplePdf(const std::vector<std::string>& Pages) {
  const std::string cmap =
      "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CMapName/U def\n"
      "1 begincodespacerange<00><FF>endcodespacerange\n"
      "1 beginbfchar<01><65E5>endbfchar\n"
      "endcmap CMapName currentdict/CMap defineresource pop end end";
  std::string kids;
  for (std::size_t i = 0; i < Pages.size(); ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  std::vector<std::string> objects = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(Pages.size()) + ">>",
      "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding<</Differences[1/a]>>"
      "/ToUnicode 4 0 R>>",
      "<</Length " + std::to_string(cmap.size()) + ">>stream\n" + cmap + "\nendstream"};
  for (std::size_t i = 0; i < Pages.size(); ++i) {
    objects.push_back(
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]"
        "/Resources<</Font<</F1 3 0 R>>>>/Contents " +
        std::to_string(6 + 2 * i) + " 0 R>>");
    objects.push_back("<</Length " + std::to_string(Pages[i].size()) + ">>stream\n" + Pages[i] +
                      "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n", xref;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::string count = std::to_string(objects.size() + 1);
  return pdf + "xref\n0 " + count + "\n0000000000 65535 f \n" + xref + "trailer\n<</Size " + count +
         "/Root 1 0 R>>\nstartxref\n" + std::to_string(pdf.size()) + "\n%%EOF\n";
}

std::string PageText(const std::string& Pdf, int Page, const test::TTempFolder& Dir) {
  const std::string n = std::to_string(Page);
  EXPECT_EQ(test::RunProgram({"/usr/bin/pdftotext", "-f", n, "-l", n, Pdf, "-"}, {},
                             Dir.File("text.out"), Dir.File("text.err")),
            0)
      << test::ReadAll(Dir.File("text.err"));
  return test::ReadAll(Dir.File("text.out"));
}

TEST(PrintedPdfOnGhostscript, ActualTextOfAGlyphReachesTheTextLayer) {
  test::TTempFolder dir("pqjob");
  // Each span holds code 1 under another text, shown by every text operator;
  // page 2 gives code 1 texts that page 1 used differently.
  const std::string page1 =
      "BT /F1 12 Tf 20 150 Td 14 TL\n"
      "/Span<</ActualText<FEFF4E16>>>BDC(\\001)Tj EMC\n"
      "/Span<</ActualText<FEFF754C>>>BDC[-100(\\001)]TJ EMC\n"
      "/Span<</ActualText<FEFF8A9E>>>BDC(\\001)' EMC\n"
      "/Span<</ActualText(x)>>BDC 0 0(\\001)\" EMC\n"
      "/Span<</ActualText<FEFF30C6>>>BDC/P<</MCID 0>>BDC(\\001)Tj EMC EMC\n"
      "ET";
  const std::string page2 =
      "BT /F1 12 Tf 20 150 Td\n"
      "/Span<</ActualText<FEFF30AD>>>BDC(\\001)Tj EMC\n"
      "/Span<</ActualText<FEFF4E16>>>BDC(\\001)Tj EMC\n"
      "ET";
  test::WriteAll(dir.File("printed.pdf"), SamplePdf({page1, page2}));
  WritePdfAsPostScript(dir.File("printed.pdf"), dir.File("job.ps"), 1, true);

  TPostScriptToPDF converter;
  std::string messages;
  converter.OnError = [&](TPostScriptToPDF*, const std::string& b, std::int32_t) { messages += b; };
  ASSERT_TRUE(converter.FindGhostscript());
  converter.SetPostScriptFileName(dir.File("job.ps"));
  ASSERT_TRUE(converter.Execute()) << messages;

  const std::string first = PageText(converter.PDFFileName(), 1, dir);
  // U+4E16 U+754C, then U+8A9E, then "x" and U+30C6 on the third line.
  EXPECT_NE(first.find("\xE4\xB8\x96\xE7\x95\x8C"), std::string::npos) << first;
  EXPECT_NE(first.find("\xE8\xAA\x9E\n"), std::string::npos) << first;
  EXPECT_NE(first.find("x\xE3\x83\x86"), std::string::npos) << first;
  // U+30AD U+4E16
  EXPECT_EQ(PageText(converter.PDFFileName(), 2, dir).substr(0, 6), "\xE3\x82\xAD\xE4\xB8\x96");
}

}  // namespace
}  // namespace pq
