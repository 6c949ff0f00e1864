// SPDX-License-Identifier: AGPL-3.0-or-later
// The PostScript job that carries a printed PDF: the byte count its reader
// needs, the copies line, and nothing left behind when the PDF is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "FileText.h"
#include "tests/TempFolder.h"
#include "office/PrintedPdf.h"

namespace pq {
namespace {

TEST(PrintedPdf, JobCarriesThePdfBytesAndTheCopies) {
  test::TTempFolder dir("pqjob");
  static const char kBytes[] = "%PDF-1.4\n\0binary\r\nbytes";
  const std::string pdf = std::string(kBytes, sizeof kBytes - 1) + "\n%%EOF\n";
  test::WriteAll(dir.File("a.pdf"), pdf);
  struct TCase {
    int Copies;
    bool Collate;
    std::string Line;
  } cases[] = {{1, true, "\n1 true PQPrintPDF\n"},
               {3, false, "\n3 false PQPrintPDF\n"},
               {0, true, "\n1 true PQPrintPDF\n"}};
  for (const TCase& c : cases) {
    WritePdfAsPostScript(dir.File("a.pdf"), dir.File("a.ps"), c.Copies, c.Collate);
    const std::string job = test::ReadAll(dir.File("a.ps"));
    const std::string head = std::to_string(pdf.size()) + " PQReadPDF\n";
    const std::size_t at = job.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(job.substr(at + head.size(), pdf.size()), pdf);
    EXPECT_EQ(job.substr(at + head.size() + pdf.size()), c.Line);
  }
}

TEST(PrintedPdf, MissingPdfRaisesAndLeavesNoFile) {
  test::TTempFolder dir("pqjob");
  EXPECT_THROW(WritePdfAsPostScript(dir.File("none.pdf"), dir.File("a.ps"), 1, true),
               std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace pq
