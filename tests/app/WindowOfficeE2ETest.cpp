// SPDX-License-Identifier: AGPL-3.0-or-later
// The window on a private LibreOffice: a Writer document the user has open is
// attached, its styles fill the Bookmarks page, and Create PDF converts it with
// its headings as bookmarks while the document keeps its selection, its saved
// state and its place in the suite, which the window leaves running.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "platform/SystemInfo.h"
#include "tests/PdfOutline.h"
#include "tests/office/LibreOfficeFixture.h"
#include "tests/office/OfficeSamples.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "tests/support/MemoryRegistry.h"

namespace fs = std::filesystem;

namespace pq {
namespace {

TEST(WindowOnLibreOffice, AttachedWriterDocumentConvertsAndStaysAsTheUserHadIt) {
  test::TTempFolder scratch("pqlo");
  test::TTempFolder dir;
  // No print server of this machine is asked about printers.
  setenv("CUPS_SERVER", (dir.Path() / "no-cups.sock").c_str(), 1);
  fs::create_directories(dir.Path() / "PDF");
  std::ofstream(dir.Path() / "PDF" / "pelquin.ini") << "[Initialize]\r\nVersion=3.02\r\n";
  const std::string doc = (dir.Path() / "report.fodt").string();
  std::ofstream(doc, std::ios::binary) << test::WriterSample(2);

  // The user's LibreOffice with the document open and some text selected.
  const lo::TOfficeStartOptions options = test::PrivateSuite(scratch);
  lo::TLibreOfficeSuite user(options);
  struct TStop {
    lo::TLibreOfficeSuite& S;
    ~TStop() { S.StopStartedProcess(); }
  } stop{user};
  user.Connect(TDocumentMode::dmWord);
  const std::unique_ptr<IOfficeDocument> mine = user.Open(TDocumentMode::dmWord, doc);
  mine->RestoreViewState({0, 0, 9});
  const TViewState before = mine->ViewState();
  ASSERT_EQ(before.SelectionEnd - before.SelectionStart, 9);
  ASSERT_TRUE(mine->Saved());

  std::vector<std::string> boxes;
  SetMessageBoxHook([&](TMsgKind, const QString& Text) {
    boxes.push_back(Text.toStdString());
    return TMsgAnswer::maYes;
  });
  platform::MemoryRegistry registry;
  platform::FixedSystemInfo facts{registry};
  facts.version = platform::OsVersionInfo{10, 0, 19045, 2, ""};
  facts.productType = 1;
  platform::MemoryPrintSpooler spooler;
  spooler.Printers = {{"Pelquin Writer", std::nullopt}};
  TWindowServices services;
  services.DataFolder = [&](const std::string& Name, bool) {
    return (dir.Path() / Name).string() + "/";
  };
  services.PrintSpooler = &spooler;
  services.Conversion.SystemFacts = &facts;
  services.CommandLineArguments = std::vector<std::string>{};
  services.DisplayPresent = true;
  services.Office = [options] { return std::make_unique<lo::TLibreOfficeSuite>(options); };
  auto form = std::make_unique<TFMain>(std::move(services));
  form->FormCreate();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->CBExecute->setChecked(false);
  boxes.clear();

  form->WordCmd->trigger();
  QApplication::processEvents();
  ASSERT_EQ(form->DocumentMode, TDocumentMode::dmWord);
  EXPECT_EQ(form->EditFileToConvert->text().toStdString(), doc);
  // The built-in headings come first, under the names Writer shows.
  ASSERT_GE(form->LVStyles->topLevelItemCount(), 9);
  EXPECT_EQ(form->LVStyles->topLevelItem(0)->text(0), QStringLiteral("Heading 1"));
  EXPECT_EQ(form->LVStyles->topLevelItem(8)->text(0), QStringLiteral("Heading 9"));
  form->CBDeletePS->setChecked(true);

  ASSERT_TRUE(form->CreatePDF(doc, true)) << form->MemoMessages->toPlainText().toStdString();
  for (const std::string& text : boxes) ADD_FAILURE() << text;
  const fs::path pdf = dir.Path() / "report.pdf";
  const test::TPdfContent content = test::ReadPdfContent(pdf.string(), scratch.Path());
  ASSERT_EQ(content.Pages.size(), 2u);
  ASSERT_EQ(content.Outline.size(), 2u) << "one bookmark per chapter";
  EXPECT_EQ(content.Outline[0].Title, "Chapter 1: efficient offices");
  EXPECT_EQ(content.Outline[1].Page, 2);
  EXPECT_FALSE(fs::exists(dir.Path() / "report.ps")) << "Delete Postscript file";

  // The user's document: still open, as selected and as saved as before.
  EXPECT_EQ(mine->ViewState(), before);
  EXPECT_TRUE(mine->Saved());
  form->FormDestroy();
  form.reset();
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(user.DocumentCount(TDocumentMode::dmWord), 1)
      << "the window closed the user's document";
  EXPECT_EQ(mine->FileName(), doc);
  unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace pq
