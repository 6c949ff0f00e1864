// SPDX-License-Identifier: AGPL-3.0-or-later
// The window's Office modes on the fake office suite: what each mode shows, attaching
// with the suite missing, the Word connection check, the suite's events reaching
// the window's thread, the Bookmarks page's styles, and opening by extension.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/OfficeModes.h"
#include "tests/support/FakeOfficeSuite.h"
#include "tests/app/WindowTestSupport.h"

namespace pq {
namespace {

// The fake suite, and a connection that can be lost: then every call on the
// suite fails as a program that went away does.
class TLosableSuite : public test::TFakeOfficeSuite {
 public:
  // Set by a test after the window has attached, so that a working connection breaks halfway.
  bool Lost = false;
  // The check comes before the fake is asked, so a lost suite throws and cannot hand out a count
  // from before.
  std::int32_t DocumentCount(TDocumentMode Kind) override {
    Check();
    return TFakeOfficeSuite::DocumentCount(Kind);
  }
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Kind) override {
    Check();
    return TFakeOfficeSuite::ActiveDocument(Kind);
  }

 private:
  void Check() const {
    if (Lost) throw OfficeError("The program is gone");
  }
};

class OfficeModes : public ::testing::Test {
 protected:
  // The hook is set before any window exists, so boxes raised while one is built are recorded too.
  // Answering maOK at once keeps a test from waiting for a user.
  void SetUp() override {
    SetMessageBoxHook([this](TMsgKind, const QString& Text) {
      Boxes.push_back(Text.toStdString());
      return TMsgAnswer::maOK;
    });
  }
  // The window goes first, while the hook can still record what its closing says. The hook must
  // then be cleared because it captures this fixture.
  void TearDown() override {
    Window.reset();
    SetMessageBoxHook(nullptr);
  }

  // A window whose office suite is the fake, with a document open in each
  // program; Installed false: the suite is missing.
  void Make(bool Installed = true, bool WithSuite = true) {
    // With WithSuite false, Services.Office stays empty: the window then has no way at all to get
    // a suite, which is a different case from a suite that is not installed.
    TWindowServices Services;
    if (WithSuite) {
      // Installed is captured by value because the factory may run after Make's parameter is gone.
      Services.Office = [this, Installed] {
        auto O = std::make_unique<TLosableSuite>();
        O->Installed = Installed;
        for (auto [Mode, Name] : {std::pair{TDocumentMode::dmWord, "/d/letter.docx"},
                                  std::pair{TDocumentMode::dmExcel, "/d/book.xlsx"},
                                  std::pair{TDocumentMode::dmPowerPoint, "/d/talk.pptx"}}) {
          test::TFakeDocument D;
          D.Kind = Mode;
          D.FileName = Name;
          // Only one built-in heading is among the three styles; the other two are what the style
          // list test expects as its additional rows.
          D.Styles = {{"Default Paragraph Style", 0, 0}, {"Heading 1", 1, 1}, {"Quotation", 0, 0}};
          D.OwnedByUser = true;
          // The document is shared with the suite, so a test that changes its name or selection
          // here changes what the window reads next.
          Active[Mode] = O->AddOpen(D);
        }
        test::TFakeDocument Opened;
        Opened.FileName = "/d/new.odt";
        // Not open in any program, only there to be opened by its path.
        O->Files["/d/new.odt"] = Opened;
        // The plain pointer is taken before ownership passes to the window, and is good only as
        // long as that window lives.
        Office = O.get();
        return O;
      };
    }
    // On a repeated call the new window is built before the old one is destroyed.
    Window = std::make_unique<test::TWindow>(std::move(Services));
  }
  TFMain& F() { return *Window->Main; }
  // Asks about the tab itself, which can be visible without being the current page.
  bool TabVisible(QWidget* Page) {
    return F().PageControl->isTabVisible(F().PageControl->indexOf(Page));
  }
  bool TabEnabled(QWidget* Page) {
    return F().PageControl->isTabEnabled(F().PageControl->indexOf(Page));
  }
  // Compares whole entries, so "Disconnect Word" does not match "Disconnect Word quit".
  bool Called(const std::string& Call) const {
    return std::find(Office->Calls.begin(), Office->Calls.end(), Call) != Office->Calls.end();
  }

  std::unique_ptr<test::TWindow> Window;
  TLosableSuite* Office = nullptr;  // owned by the window
  std::map<TDocumentMode, std::shared_ptr<test::TFakeDocument>> Active;
  std::vector<std::string> Boxes;
};

TEST_F(OfficeModes, EachToolbarCommandAttachesAndShowsItsModesColumn) {
  // The command is a pointer to a member and not to an action, because each case builds a new
  // window and has to find the action in that one.
  const struct {
    QAction* TFMain::*Command;
    TDocumentMode Mode;
    const char* Label;
    bool Bookmarks, Links, FromTo, Selection, Print, PowerPointBoxes;
    const char* Current;
    const char* Pages;
    std::vector<const char*> PrintWhat;
    const char* File;
  } Cases[] = {
      {&TFMain::WordCmd,
       TDocumentMode::dmWord,
       "Word file to convert:",
       true,
       true,
       false,
       true,
       true,
       false,
       "Current page",
       "Pages",
       {"Document", "Document Properties", "Comments", "Styles", "AutoText entries",
        "Key Assignments"},
       "/d/letter.docx"},
      {&TFMain::ExcelCmd,
       TDocumentMode::dmExcel,
       "Excel file to convert:",
       false,
       false,
       true,
       false,
       false,
       false,
       "Current sheet",
       "Pages",
       {"Active sheet", "Entire Workbook"},
       "/d/book.xlsx"},
      {&TFMain::PowerPointCmd,
       TDocumentMode::dmPowerPoint,
       "PowerPoint file to convert:",
       false,
       true,
       true,
       true,
       false,
       true,
       "Current slide",
       "Slides",
       {"Slides", "Handouts", "Notes Pages", "Outline View"},
       "/d/talk.pptx"},
  };
  for (const auto& C : Cases) {
    Make();
    F().GhostscriptFound = true;
    // Set to true beforehand, so that finding it false later proves that attaching cleared it.
    F().OpenedByProgram = true;
    (F().*C.Command)->trigger();
    QApplication::processEvents();
    const std::string Name = C.Label;
    EXPECT_EQ(F().DocumentMode, C.Mode) << Name;
    EXPECT_EQ(F().LblFileToConvert->text().remove(QLatin1Char('&')).toStdString(), C.Label);
    EXPECT_TRUE(TabVisible(F().TSDisplay)) << Name;
    EXPECT_EQ(TabVisible(F().TSBookmarks), C.Bookmarks) << Name;
    EXPECT_TRUE(TabEnabled(F().TSPrinting)) << Name;
    EXPECT_EQ(F().GBLinks->isEnabled(), C.Links) << Name;
    EXPECT_EQ(F().CBLinks->isEnabled(), C.Links) << Name;
    EXPECT_TRUE(F().CBBookmarks->isEnabled() && F().CBIncDocInfo->isEnabled() &&
                F().CBDeletePS->isEnabled())
        << Name;
    EXPECT_EQ(F().RBCurrent->text().remove(QLatin1Char('&')).toStdString(), C.Current);
    EXPECT_EQ(F().RBPages->text().remove(QLatin1Char('&')).toStdString(), C.Pages);
    ASSERT_EQ(F().CBPrintWhat->count(), static_cast<int>(C.PrintWhat.size())) << Name;
    for (int I = 0; I < F().CBPrintWhat->count(); ++I)
      EXPECT_EQ(F().CBPrintWhat->itemText(I).toStdString(),
                C.PrintWhat[static_cast<std::size_t>(I)]);
    EXPECT_EQ(F().CBPrintWhat->currentIndex(), 0) << Name;
    // isVisibleTo asks whether the field would show if its page did, as the Printing page need not
    // be current. The from/to fields and the page list exclude each other: Word has the list,
    // Excel and PowerPoint the two fields.
    EXPECT_EQ(F().EditFrom->isVisibleTo(F().TSPrinting), C.FromTo) << Name;
    EXPECT_EQ(F().EditPages->isVisibleTo(F().TSPrinting), !C.FromTo) << Name;
    EXPECT_EQ(F().RBCurrent->isEnabled(), C.Selection) << Name;
    EXPECT_EQ(F().CBPrint->isEnabled(), C.Print) << Name;
    EXPECT_EQ(F().CBPPGrayscale->isEnabled(), C.PowerPointBoxes) << Name;
    // Holds in PowerPoint mode too, where the first entry, "Slides", is selected and not
    // "Handouts".
    EXPECT_FALSE(F().GBHandouts->isEnabled()) << Name;
    // The active document fills the fields; the user attached, so nothing was
    // opened by the program.
    EXPECT_EQ(F().EditFileToConvert->text().toStdString(), C.File);
    // Only the extension changes: "/d/letter.docx" gives "/d/letter.pdf".
    EXPECT_EQ(F().EditPDFFile->text().toStdString(),
              std::filesystem::path(C.File).replace_extension(".pdf").string());
    EXPECT_FALSE(F().OpenedByProgram) << Name;
    EXPECT_TRUE(F().ConvertBtn->isEnabled()) << Name;
    EXPECT_TRUE(Boxes.empty()) << Name;
  }
}

TEST_F(OfficeModes, AttachingWithoutTheSuiteStaysInPostScriptModeWithoutAMessage) {
  // First a suite that reports itself as not installed, then no suite service at all; both must
  // look the same to the user.
  for (bool WithSuite : {true, false}) {
    Make(/*Installed=*/false, WithSuite);
    F().ExcelCmd->trigger();
    QApplication::processEvents();
    EXPECT_EQ(F().DocumentMode, TDocumentMode::dmPostScript) << WithSuite;
    EXPECT_EQ(F().LblFileToConvert->text().remove(QLatin1Char('&')),
              QStringLiteral("PostScript file to convert:"));
    EXPECT_FALSE(TabEnabled(F().TSPrinting));
    EXPECT_TRUE(F().EditFileToConvert->text().isEmpty());
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    // Opening an Office document then fails the same quiet way.
    EXPECT_FALSE(F().OpenDocument("/d/new.odt"));
    EXPECT_TRUE(Boxes.empty());
  }
}

TEST_F(OfficeModes, WordCheckFollowsTheSelectionAndReportsALostWord) {
  Make();
  F().WordCmd->trigger();
  // Start and end both at 3 make an empty selection; moving the end to 9 below makes a real one.
  Active[TDocumentMode::dmWord]->View.SelectionStart = 3;
  Active[TDocumentMode::dmWord]->View.SelectionEnd = 3;
  // Called directly to run the Word check again without changing the page.
  F().PageControlChange();
  EXPECT_FALSE(F().RBSelection->isEnabled()) << "an empty selection";
  Active[TDocumentMode::dmWord]->View.SelectionEnd = 9;
  F().PageControlChange();
  EXPECT_TRUE(F().RBSelection->isEnabled());
  EXPECT_TRUE(Boxes.empty());

  // Word went away: one message, and the PostScript mode.
  Office->Lost = true;
  F().PageControl->setCurrentWidget(F().TSOptions);  // a page change runs the check
  QApplication::processEvents();
  // Exactly one: the check must not repeat its message after falling back to PostScript mode.
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Lost connection to Word!");
  EXPECT_EQ(F().DocumentMode, TDocumentMode::dmPostScript);
}

TEST_F(OfficeModes, EventsFromTheSuitesThreadRefreshTheWindowOnItsOwn) {
  Make();
  F().WordCmd->trigger();
  // The document and the event carry the same new name, as they would after a real switch of
  // documents.
  Active[TDocumentMode::dmWord]->FileName = "/d/other.docx";
  std::thread Raiser([this] {
    Office->Events().Push(
        {TDocumentMode::dmWord, TOfficeEventKind::ekDocumentChange, "/d/other.docx"});
  });
  // Joined before looking, so the event has surely been pushed, and an unchanged field shows that
  // the window was not touched from the other thread.
  Raiser.join();
  // Nothing changes until the window's thread runs its queued call.
  EXPECT_EQ(F().EditFileToConvert->text(), QStringLiteral("/d/letter.docx"));
  QApplication::processEvents();
  EXPECT_EQ(F().EditFileToConvert->text(), QStringLiteral("/d/other.docx"));
  EXPECT_EQ(F().EditPDFFile->text(), QStringLiteral("/d/other.pdf"));
}

// The run's own document closing raises its event on the suite's thread; when it
// reaches the window the program has been left, and nothing is read or said.
TEST_F(OfficeModes, EventsArrivingAfterTheProgramWasLeftAreDropped) {
  Make();
  // Plain action pointers are enough here, since one window serves both cases.
  const struct {
    QAction* Command;
    TDocumentMode Mode;
    TOfficeEventKind Kind;
    QString Shown;
  } Cases[] = {
      {F().WordCmd, TDocumentMode::dmWord, TOfficeEventKind::ekDocumentChange, "/d/letter.docx"},
      {F().ExcelCmd, TDocumentMode::dmExcel, TOfficeEventKind::ekSheetChange, "/d/book.xlsx"},
  };
  for (const auto& C : Cases) {
    C.Command->trigger();
    ASSERT_EQ(F().EditFileToConvert->text(), C.Shown);
    // A new name that would turn up in the field if the window still read the document.
    Active[C.Mode]->FileName = "/d/other.odt";
    // Leaving the program comes before the push, so the event reaches a window that is no longer
    // connected.
    F().QuitOfficeApplication();
    ASSERT_FALSE(Office->Connected(C.Mode));
    Office->Events().Push({C.Mode, C.Kind, "/d/other.odt"});
    QApplication::processEvents();
    EXPECT_EQ(F().EditFileToConvert->text(), C.Shown) << "nothing read from the program left";
  }
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(OfficeModes, IncludeBoxesRebuildTheStyleListFromWritersStyles) {
  Make();
  F().WordCmd->trigger();
  auto Rows = [this] {
    std::vector<std::string> Names;
    for (int I = 0; I < F().LVStyles->topLevelItemCount(); ++I)
      Names.push_back(F().LVStyles->topLevelItem(I)->text(0).toStdString());
    return Names;
  };
  // Nine rows although the document has only "Heading 1": the built-in headings are listed whether
  // or not the document holds them.
  ASSERT_EQ(Rows().size(), 9u) << "the built-in headings";
  EXPECT_EQ(Rows().front(), "Heading 1");
  F().PageControl->setCurrentWidget(F().TSBookmarks);
  test::Click(F().CBOtherStyles);
  const auto All = Rows();
  // The document's "Heading 1" is not listed a second time, so 9 + 2 = 11 and not 12.
  ASSERT_EQ(All.size(), 11u);  // nine headings, then the two other styles
  EXPECT_EQ(All[9], "Default Paragraph Style");
  EXPECT_EQ(All[10], "Quotation");
  // Word gone: the click's error is ignored and the list stays.
  Office->Lost = true;
  // With Word working this click would rebuild the list. Here reading the styles throws, and the
  // old rows must survive in full, without a box.
  test::Click(F().CBBuiltInHeadings);
  EXPECT_EQ(Rows(), All);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(OfficeModes, OpenDocumentByExtensionOpensInTheSuite) {
  Make();
  // No command was triggered before: the .odt extension alone leads to Word mode.
  EXPECT_TRUE(F().OpenDocument("/d/new.odt"));
  EXPECT_EQ(F().DocumentMode, TDocumentMode::dmWord);
  // The last recorded call, so nothing further was asked of the suite after opening.
  EXPECT_EQ(Office->Calls.back(), "Open /d/new.odt");
  EXPECT_EQ(F().EditFileToConvert->text(), QStringLiteral("/d/new.odt"));
  // A PostScript file leaves the suite alone and its link released.
  EXPECT_TRUE(F().OpenDocument("/d/a.eps"));
  EXPECT_EQ(F().DocumentMode, TDocumentMode::dmPostScript);
  EXPECT_FALSE(Office->Connected(TDocumentMode::dmWord));
  EXPECT_TRUE(Called("Disconnect Word")) << "the link is released";
  EXPECT_FALSE(Called("Disconnect Word quit")) << "disconnecting never quits";
}

}  // namespace
}  // namespace pq
