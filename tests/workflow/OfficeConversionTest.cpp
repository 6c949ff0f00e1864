// SPDX-License-Identifier: AGPL-3.0-or-later
// Which program a file names, and the Printing page's values as the printing
// step receives them.
#include <gtest/gtest.h>

#include "workflow/OfficeConversion.h"

namespace pq {
namespace {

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
  for (const auto& C : Cases) EXPECT_EQ(DocumentModeForFile(C.File), C.Mode) << C.File;
}

TEST(OfficeConversion, PrintingPageValuesReachThePrintOptions) {
  TSettings S = DefaultSettings();
  S.PrinterNames = {"Laser", "Pelquin Writer"};
  S.PSPrinter = 1;
  S.PageRange = 3;
  S.Pages = "2-3";
  S.From = 2;
  S.To = 4;
  S.Copies = 3;
  S.Collate = false;
  S.PrintWhat = 1;
  S.Print = 2;
  S.SlidesPerPage = 3;  // "6"
  S.PPGrayscale = true;
  S.ProcessLinks = true;
  S.BookmarksFromHeadings = true;
  S.IncludeDocInfo = true;
  S.FullScreen = true;
  S.DisplayPage = 4;
  S.Magnification = 13;
  const TPrintOptions O =
      PrintOptionsFromSettings(S, TDocumentMode::dmExcel, "/d/book.xlsx", true, 10);
  EXPECT_EQ(O.Mode, TDocumentMode::dmExcel);
  EXPECT_EQ(O.DocumentFile, "/d/book.xlsx");
  EXPECT_EQ(O.PrinterIndex, 1);
  EXPECT_EQ(O.PrinterName, "Pelquin Writer");
  EXPECT_EQ(O.Range, TPrintRange::rbPages);
  EXPECT_EQ(O.Pages, "2-3");
  EXPECT_EQ(O.From, 2);
  EXPECT_EQ(O.To, 4);
  EXPECT_EQ(O.Copies, 3);
  EXPECT_FALSE(O.Collate);
  EXPECT_EQ(O.PrintWhat, 1);
  EXPECT_EQ(O.PageType, 2);
  EXPECT_EQ(O.SlidesPerPage, "6");
  EXPECT_TRUE(O.Grayscale);
  EXPECT_TRUE(O.ProcessLinks && O.CreateBookmarks && O.IncludeDocInfo && O.CommandLineRun);
  EXPECT_EQ(O.DocView.Panel, TOpenPanel::opFullScreen);
  EXPECT_EQ(O.DocView.Page, 4);
  EXPECT_EQ(O.DocView.Magnification, 13);

  // No printer, no range button and no "Print what" choice stay unchosen.
  S.PSPrinter = -1;
  S.PageRange = -1;
  S.PrintWhat = -1;
  const TPrintOptions None =
      PrintOptionsFromSettings(S, TDocumentMode::dmWord, "/d/a.doc", false, 10);
  EXPECT_EQ(None.PrinterIndex, -1);
  EXPECT_EQ(None.PrinterName, "");
  EXPECT_EQ(None.Range, TPrintRange::rbNone);
  EXPECT_FALSE(None.PrintWhat.has_value());
  EXPECT_FALSE(None.CommandLineRun);
}

}  // namespace
}  // namespace pq
