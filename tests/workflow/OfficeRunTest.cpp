// SPDX-License-Identifier: AGPL-3.0-or-later
// Office documents named on the command line, on the fake office suite and the real
// Ghostscript: the document is opened, printed beside itself, converted, and the
// program is told to quit; a suite that cannot be reached or a document it cannot
// open fails the run and leaves neither a PDF nor a PostScript file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FakeOfficeSuite.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "workflow/UnattendedRun.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// Holds one unattended run and all it touches. A test sets the switches, calls Run with the
// command line, then checks the exit code, the files in Temp, the text in Errors and the fake
// suite behind Office. Run writes the settings file, wires the services to this object and starts
// the runner.
struct TOfficeRun {
  test::TTempFolder Temp;
  platform::MemoryPrintSpooler Spooler;
  // Null until the run asks for the suite, and valid only while Runner lives.
  test::TFakeOfficeSuite* Office = nullptr;  // owned by the run
  bool Installed = true;
  bool WithSuite = true;
  std::optional<std::string> PrintError;
  std::ostringstream Errors;
  // Declared last and so destroyed first, while the spooler, the error stream and the folder it
  // was given still exist.
  std::unique_ptr<TUnattendedRun> Runner;

  fs::path Doc(const std::string& Name) { return Temp.Path() / Name; }

  // The default settings of a later start; DeletePS as asked.
  std::optional<int> Run(const std::vector<std::string>& Args, bool DeletePS,
                         const std::vector<std::string>& KnownFiles) {
    // Has to agree with DataFolder below, which answers the name "PDF" with this same folder.
    const fs::path Ini = Temp.Path() / "PDF" / "pelquin.ini";
    fs::create_directories(Ini.parent_path());
    test::WriteAll(Ini, std::string("[Initialize]\r\nVersion=3.02\r\n[General]\r\nDeletePS=") +
                            (DeletePS ? "1" : "0") + "\r\n");
    TUnattendedServices Services;
    // The services point back into this object, so it must not be moved or destroyed while Runner
    // is in use.
    Services.DataFolder = [this](const std::string& Name, bool) {
      return (Temp.Path() / Name).string() + "/";
    };
    Services.PrintSpooler = &Spooler;
    // Without a suite the Office service stays empty, which is how a test plays a program with no
    // suite configured.
    if (WithSuite) {
      // Called during the run, so Installed and PrintError must be set before Run. The list of
      // files is copied and does not depend on the caller's vector.
      Services.Office = [this, KnownFiles] {
        auto O = std::make_unique<test::TFakeOfficeSuite>();
        O->Installed = Installed;
        // Only the paths listed here can be opened; a file that merely exists on disk is refused.
        for (const std::string& F : KnownFiles) {
          test::TFakeDocument D;
          D.Info.Title = "Fake title";
          D.Layout.Slides = {{1, "One", false}};
          D.PrintError = PrintError;
          O->Files[F] = D;
        }
        // Remembered before ownership passes to the run with the return.
        Office = O.get();
        return O;
      };
    }
    // The run owns the suite: it stays for the test to look at.
    Runner = std::make_unique<TUnattendedRun>(Services, Errors);
    return Runner->Run(Args);
  }
  // Looks for the recorded call that disconnects the program and also tells it to quit. It reads
  // through Office, so the run must have created the suite.
  bool Quit(TDocumentMode Mode) const {
    const std::string Call = "Disconnect " + OfficeProgramName(Mode) + " quit";
    return std::find(Office->Calls.begin(), Office->Calls.end(), Call) != Office->Calls.end();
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
    // A new object per case, so no file or recorded call of one case can satisfy the checks of the
    // next.
    TOfficeRun R;
    const fs::path Doc = R.Doc(C.Name);
    test::WriteAll(Doc, "document bytes");
    std::vector<std::string> Args;
    if (C.Word) Args.push_back(C.Word);
    Args.push_back(Doc.string());
    EXPECT_EQ(R.Run(Args, C.DeletePS, {Doc.string()}), 0) << C.Name << "\n" << R.Errors.str();
    // Fatal, because the checks below read through this pointer.
    ASSERT_NE(R.Office, nullptr) << C.Name;
    // Works on a copy of the path: letter.doc gives letter.pdf and letter.ps in the same folder.
    const fs::path Pdf = fs::path(Doc).replace_extension(".pdf");
    const fs::path Ps = fs::path(Doc).replace_extension(".ps");
    EXPECT_TRUE(fs::exists(Pdf)) << C.Name;
    // The PostScript file must be there exactly when DeletePS is off: book.xls leaves book.ps,
    // letter.doc leaves none.
    EXPECT_EQ(fs::exists(Ps), !C.DeletePS) << C.Name;
    // Only the document's own program printed it, once.
    ASSERT_EQ(R.Office->Opened.size(), 1u) << C.Name;
    const test::TFakeDocument& D = *R.Office->Opened[0];
    EXPECT_EQ(D.Kind, C.Mode) << C.Name;
    ASSERT_EQ(D.Prints.size(), 1u) << C.Name;
    EXPECT_TRUE(D.Closed) << C.Name;
    EXPECT_TRUE(R.Quit(C.Mode)) << C.Name << ": the program was not told to quit";
    EXPECT_FALSE(R.Office->Connected(C.Mode)) << C.Name;
    if (C.Mode == TDocumentMode::dmExcel) {
      EXPECT_EQ(D.Prints[0].Content, TPrintContent::pcActiveSheet)
          << "the first item, \"Active sheet\"";
    }
    if (C.Mode == TDocumentMode::dmPowerPoint) {
      EXPECT_EQ(D.Prints[0].Content, TPrintContent::pcSlides);
      EXPECT_EQ(D.Prints[0].SlidesPerPage, 2) << "two slides per page, as the mode starts";
    }
  }
}

TEST(OfficeRun, ASettingsFileAsksForTheWholeWorkbook) {
  TOfficeRun R;
  const fs::path Doc = R.Doc("book.xlsx");
  test::WriteAll(Doc, "document bytes");
  const fs::path Cfg = Doc.parent_path() / "workbook.cfg";
  // The same kind of document without this file prints its active sheet, so pcWorkbook can come
  // only from the setting.
  test::WriteAll(Cfg, "[Unattended]\r\nWholeWorkbook=1\r\n");
  ASSERT_EQ(R.Run({"/cfg", Cfg.string(), Doc.string()}, true, {Doc.string()}), 0) << R.Errors.str();
  ASSERT_EQ(R.Office->Opened.size(), 1u);
  const test::TFakeDocument& D = *R.Office->Opened[0];
  ASSERT_EQ(D.Prints.size(), 1u);
  EXPECT_EQ(D.Prints[0].Content, TPrintContent::pcWorkbook) << "every sheet";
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
  // The cases fail at successive stages: no suite to ask, a suite whose program is not installed,
  // and a working suite that does not know the file.
  for (const auto& C : Cases) {
    TOfficeRun R;
    R.WithSuite = C.WithSuite;
    R.Installed = C.Installed;
    const fs::path Doc = R.Doc("report.docx");
    test::WriteAll(Doc, "not a document");
    std::vector<std::string> Known;
    if (C.Known) Known.push_back(Doc.string());
    // DeletePS is off, so a missing .ps below means that none was kept, not that it was cleaned
    // away as the settings asked.
    EXPECT_EQ(R.Run({Doc.string()}, false, Known), 1) << C.Case;
    // The message is read from Errors and not from the suite, as Office is still null in the first
    // case.
    EXPECT_NE(R.Errors.str().find(C.Message), std::string::npos) << C.Case << "\n"
                                                                 << R.Errors.str();
    EXPECT_FALSE(fs::exists(R.Doc("report.pdf"))) << C.Case;
    EXPECT_FALSE(fs::exists(R.Doc("report.ps"))) << C.Case;
  }
}

TEST(OfficeRun, APrintErrorKeepsTheOlderPdfAndLeavesNoPostScript) {
  TOfficeRun R;
  // Given to each document the fake suite offers, so the file opens normally and the failure comes
  // at the print.
  R.PrintError = "LibreOffice Writer cannot print \"Comments\"";
  const fs::path Doc = R.Doc("report.docx");
  test::WriteAll(Doc, "x");
  test::WriteAll(R.Doc("report.pdf"), "%PDF-old");
  EXPECT_EQ(R.Run({"doc", Doc.string()}, true, {Doc.string()}), 1);
  EXPECT_NE(R.Errors.str().find("cannot print \"Comments\""), std::string::npos) << R.Errors.str();
  // The old content must be untouched, so a failed print may not empty or replace the target
  // beforehand.
  EXPECT_EQ(test::ReadAll(R.Doc("report.pdf")), "%PDF-old");
  EXPECT_FALSE(fs::exists(R.Doc("report.ps")));
  // A failed print still has to close the document and quit the program, or it would be left
  // running with nobody to end it.
  EXPECT_TRUE(R.Quit(TDocumentMode::dmWord));
  ASSERT_EQ(R.Office->Opened.size(), 1u);
  EXPECT_TRUE(R.Office->Opened[0]->Closed);
}

}  // namespace
}  // namespace pq
