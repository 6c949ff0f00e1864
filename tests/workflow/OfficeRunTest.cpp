// SPDX-License-Identifier: AGPL-3.0-or-later
// Office documents named on the command line, on the Office stand-in and the real
// Ghostscript: the document is opened, printed beside itself, converted, and the
// program is told to quit; a suite that cannot be reached or a document it cannot
// open fails the run and leaves neither a PDF nor a PostScript file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/OfficeStandIn.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "workflow/UnattendedRun.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

struct TOfficeRun {
  test::TTempFolder Temp;
  platform::MemoryPrintSpooler Spooler;
  TOfficeStandIn* Office = nullptr;  // owned by the run
  bool Installed = true;
  bool WithSuite = true;
  std::optional<std::string> PrintError;
  std::ostringstream Errors;
  std::unique_ptr<TUnattendedRun> Runner;

  fs::path Doc(const std::string& Name) { return Temp.Path() / Name; }

  // The default settings of a later start; DeletePS as asked.
  std::optional<int> Run(const std::vector<std::string>& Args, bool DeletePS,
                         const std::vector<std::string>& KnownFiles) {
    const fs::path Ini = Temp.Path() / "PDF" / "pelquin.ini";
    fs::create_directories(Ini.parent_path());
    test::WriteAll(Ini, std::string("[Initialize]\r\nVersion=3.02\r\n[General]\r\nDeletePS=") +
                            (DeletePS ? "1" : "0") + "\r\n");
    TUnattendedServices Services;
    Services.DataFolder = [this](const std::string& Name, bool) {
      return (Temp.Path() / Name).string() + "/";
    };
    Services.PrintSpooler = &Spooler;
    if (WithSuite) {
      Services.Office = [this, KnownFiles] {
        auto O = std::make_unique<TOfficeStandIn>();
        for (TDocumentMode M :
             {TDocumentMode::dmWord, TDocumentMode::dmExcel, TDocumentMode::dmPowerPoint}) {
          O->Programs[M].Version = "7.4";
          O->Programs[M].Installed = Installed;
        }
        O->Objects["Excel.Application"] = {TOfficeStandIn::TCreation::crCreated, "7.4"};
        for (const std::string& F : KnownFiles) {
          TOfficeStandIn::TDocument D;
          D.Properties[1] = std::string("Stand-in title");
          D.Slides = {std::string("One")};
          D.PrintError = PrintError;
          O->Files[F] = D;
        }
        Office = O.get();
        return O;
      };
    }
    // The run owns the stand-in: it stays for the test to look at.
    Runner = std::make_unique<TUnattendedRun>(Services, Errors);
    return Runner->Run(Args);
  }
};

TEST(OfficeRun, ModeWordsAndExtensionsPrintConvertAndQuit) {
  const struct {
    const char* Word;  // mode word, or none
    const char* Name;
    TDocumentMode Mode;
    bool DeletePS;
  } Cases[] = {
      {"doc", "letter.doc", TDocumentMode::dmWord, true},
      {"xls", "book.xls", TDocumentMode::dmExcel, false},
      {"ppt", "slides.ppt", TDocumentMode::dmPowerPoint, true},
      // The extension alone chooses the program; the mode word wins over it.
      {nullptr, "report.DOCX", TDocumentMode::dmWord, false},
      {nullptr, "sheet.ods", TDocumentMode::dmExcel, true},
      {nullptr, "talk.fodp", TDocumentMode::dmPowerPoint, false},
      {"xls", "named-as-text.txt", TDocumentMode::dmExcel, true},
  };
  for (const auto& C : Cases) {
    TOfficeRun R;
    const fs::path Doc = R.Doc(C.Name);
    test::WriteAll(Doc, "document bytes");
    std::vector<std::string> Args;
    if (C.Word) Args.push_back(C.Word);
    Args.push_back(Doc.string());
    EXPECT_EQ(R.Run(Args, C.DeletePS, {Doc.string()}), 0) << C.Name << "\n" << R.Errors.str();
    ASSERT_NE(R.Office, nullptr) << C.Name;
    const fs::path Pdf = fs::path(Doc).replace_extension(".pdf");
    const fs::path Ps = fs::path(Doc).replace_extension(".ps");
    EXPECT_TRUE(fs::exists(Pdf)) << C.Name;
    EXPECT_EQ(fs::exists(Ps), !C.DeletePS) << C.Name;
    // Only the document's own program printed it, once: a command-line run sends
    // no second Word print.
    const auto& Prog = R.Office->Programs[C.Mode];
    ASSERT_TRUE(Prog.ActiveDocument.has_value()) << C.Name;
    const auto& D = *Prog.ActiveDocument;
    const std::size_t Prints =
        D.WordPrints.size() + D.ExcelPrints.size() + D.PowerPointPrints.size();
    EXPECT_EQ(Prints, 1u) << C.Name;
    EXPECT_TRUE(Prog.Quit) << C.Name << ": the program was not told to quit";
    EXPECT_FALSE(Prog.Connected) << C.Name;
    if (C.Mode == TDocumentMode::dmExcel) {
      EXPECT_TRUE(D.ExcelPrints.at(0).ActiveSheet) << "the first item, \"Active sheet\"";
    }
    if (C.Mode == TDocumentMode::dmPowerPoint) {
      EXPECT_EQ(D.PowerPointPrints.at(0).Options.OutputType, 1) << "slides";
    }
  }
}

TEST(OfficeRun, ASettingsFileAsksForTheWholeWorkbook) {
  TOfficeRun R;
  const fs::path Doc = R.Doc("book.xlsx");
  test::WriteAll(Doc, "document bytes");
  const fs::path Cfg = Doc.parent_path() / "workbook.cfg";
  test::WriteAll(Cfg, "[Unattended]\r\nWholeWorkbook=1\r\n");
  ASSERT_EQ(R.Run({"/cfg", Cfg.string(), Doc.string()}, true, {Doc.string()}), 0) << R.Errors.str();
  const auto& D = *R.Office->Programs[TDocumentMode::dmExcel].ActiveDocument;
  ASSERT_EQ(D.ExcelPrints.size(), 1u);
  EXPECT_FALSE(D.ExcelPrints.at(0).ActiveSheet) << "every sheet";
}

TEST(OfficeRun, NoSuiteOrAnUnopenableDocumentFailsAndLeavesNothing) {
  const struct {
    const char* Case;
    bool WithSuite;
    bool Installed;
    bool Known;  // the suite can open the file
    const char* Message;
  } Cases[] = {
      {"no suite configured", false, true, true, "the office suite cannot be reached"},
      {"suite missing", true, false, true, "The program is not installed"},
      {"document refused", true, true, false, "This file could not be found"},
  };
  for (const auto& C : Cases) {
    TOfficeRun R;
    R.WithSuite = C.WithSuite;
    R.Installed = C.Installed;
    const fs::path Doc = R.Doc("report.docx");
    test::WriteAll(Doc, "not a document");
    std::vector<std::string> Known;
    if (C.Known) Known.push_back(Doc.string());
    EXPECT_EQ(R.Run({Doc.string()}, false, Known), 1) << C.Case;
    EXPECT_NE(R.Errors.str().find(C.Message), std::string::npos) << C.Case << "\n"
                                                                 << R.Errors.str();
    EXPECT_FALSE(fs::exists(R.Doc("report.pdf"))) << C.Case;
    EXPECT_FALSE(fs::exists(R.Doc("report.ps"))) << C.Case;
  }
}

TEST(OfficeRun, APrintErrorKeepsTheOlderPdfAndLeavesNoPostScript) {
  TOfficeRun R;
  R.PrintError = "LibreOffice Writer cannot print \"Comments\"";
  const fs::path Doc = R.Doc("report.docx");
  test::WriteAll(Doc, "x");
  test::WriteAll(R.Doc("report.pdf"), "%PDF-old");
  EXPECT_EQ(R.Run({"doc", Doc.string()}, true, {Doc.string()}), 1);
  EXPECT_NE(R.Errors.str().find("cannot print \"Comments\""), std::string::npos) << R.Errors.str();
  EXPECT_EQ(test::ReadAll(R.Doc("report.pdf")), "%PDF-old");
  EXPECT_FALSE(fs::exists(R.Doc("report.ps")));
  EXPECT_TRUE(R.Office->Programs[TDocumentMode::dmWord].Quit);
}

}  // namespace
}  // namespace pq
