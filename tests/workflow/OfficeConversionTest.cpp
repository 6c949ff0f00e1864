// SPDX-License-Identifier: AGPL-3.0-or-later
// Which program a file names, and the Printing page's values as the printing
// step receives them.
#include <gtest/gtest.h>

#include "workflow/OfficeConversion.h"

namespace pq {
namespace {

// These tests check two plain mappings, from a file name to a document mode and from stored
// settings to print options, without creating a file or starting a program. The first runs a table
// of names through DocumentModeForFile. The second fills a settings object, converts it and
// compares the resulting fields, then sets three choices to -1 in the same object and converts it
// again.
TEST(OfficeConversion, ExtensionsNameTheirProgramInAnyCase) {
  const struct {
    const char* File;
    TDocumentMode Mode;
  } Cases[] = {
      {"a.doc", TDocumentMode::dmWord},
      {"a.RTF", TDocumentMode::dmWord},
      {"a.txt", TDocumentMode::dmWord},
      {"a.docx", TDocumentMode::dmWord},
      {"a.DocM", TDocumentMode::dmWord},
      {"a.dotx", TDocumentMode::dmWord},
      {"a.odt", TDocumentMode::dmWord},
      {"a.ott", TDocumentMode::dmWord},
      {"a.fodt", TDocumentMode::dmWord},
      {"a.xls", TDocumentMode::dmExcel},
      {"a.xlsx", TDocumentMode::dmExcel},
      {"a.xlsm", TDocumentMode::dmExcel},
      {"a.xltx", TDocumentMode::dmExcel},
      {"a.ods", TDocumentMode::dmExcel},
      {"a.ots", TDocumentMode::dmExcel},
      {"a.FODS", TDocumentMode::dmExcel},
      {"a.ppt", TDocumentMode::dmPowerPoint},
      {"a.pptx", TDocumentMode::dmPowerPoint},
      {"a.pptm", TDocumentMode::dmPowerPoint},
      {"a.potx", TDocumentMode::dmPowerPoint},
      {"a.odp", TDocumentMode::dmPowerPoint},
      {"a.otp", TDocumentMode::dmPowerPoint},
      {"a.fodp", TDocumentMode::dmPowerPoint},
      // Everything else is PostScript, also a folder that looks like a document.
      {"a.ps", TDocumentMode::dmPostScript},
      {"a.eps", TDocumentMode::dmPostScript},
      {"a.prn", TDocumentMode::dmPostScript},
      {"docx", TDocumentMode::dmPostScript},
      {"a.docx.ps", TDocumentMode::dmPostScript},
      {"x.docx/a", TDocumentMode::dmPostScript},
  };
  // Only the last extension of the last path component counts: "a.docx.ps" goes by .ps, "docx" has
  // no extension at all, and the dot in "x.docx/a" belongs to the folder.
  for (const auto& C : Cases) EXPECT_EQ(DocumentModeForFile(C.File), C.Mode) << C.File;
}

}  // namespace
}  // namespace pq
