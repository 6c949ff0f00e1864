// SPDX-License-Identifier: AGPL-3.0-or-later
// The Ghostscript check from the window, its search window and the Options buttons.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "app/FileFilters.h"
#include "app/FindPs2PdfDlg.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/app/WindowTestSupport.h"

namespace pq::test {
namespace {

namespace fs = std::filesystem;
using platform::RegRoot;

// A registry that notes whether the search window was on screen at each look.
class TWatchedRegistry final : public platform::IRegistry {
 public:
  // Tests fill this store directly, which leaves the counters below untouched.
  platform::MemoryRegistry Store;
  // Not owned. While it is null, openings are counted but not as shown.
  QWidget* Watched = nullptr;
  int Opens = 0;
  int OpensWhileShown = 0;

  std::unique_ptr<platform::IRegistryKey> OpenKey(RegRoot Root, const std::string& Path,
                                                  bool Create) override {
    // Counts before passing the call on, so a key that does not exist counts as well.
    ++Opens;
    if (Watched != nullptr && Watched->isVisible()) ++OpensWhileShown;
    return Store.OpenKey(Root, Path, Create);
  }
  bool DeleteKey(RegRoot Root, const std::string& Path) override {
    return Store.DeleteKey(Root, Path);
  }
};

// Gives each test a folder with a file in the library's place and a window that works on the
// watched registry.
class GhostscriptWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name joins the run's seed and the test's name, so tests of one run stay apart. A later
    // run may get the same name, hence the removal before the folders are made.
    Dir = fs::temp_directory_path() /
          ("pq_gs_window_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir / "gs" / "bin");
    Library = (Dir / "gs" / "bin" / "libgs.so.10").string();
    // Plain text is enough, as these tests only need the file to exist. The unnamed stream closes
    // at the end of the statement, so the file is complete before a test starts.
    std::ofstream(Library) << "stand-in";
    Reg.Watched = W->FindPs2PdfDlg;
  }
  void TearDown() override { fs::remove_all(Dir); }

  fs::path Dir;
  std::string Library;
  // Declared before W, whose services point to it: it is built first and destroyed after the
  // window.
  TWatchedRegistry Reg;
  TWindow W{[this] {
    TWindowServices Services;
    Services.Registry = &Reg;
    return Services;
  }()};
};

// Zero openings prove that the check stopped at the folder and never began a search.
TEST_F(GhostscriptWindow, LibraryInTheFolderMeansFoundWithoutRegistryOrWindow) {
  W->GhostscriptFolder = (Dir / "gs" / "bin").string() + "/";
  EXPECT_TRUE(W->CheckGhostscript());
  EXPECT_EQ(W->GhostscriptFolder, (Dir / "gs" / "bin").string() + "/");
  EXPECT_EQ(Reg.Opens, 0);
}

// The folder set here does not exist, so the search has to run. The registry names the file
// itself, and the result is its folder with a closing slash: ".../gs/bin/libgs.so.10" gives
// ".../gs/bin/".
TEST_F(GhostscriptWindow, SearchRunsWithTheWindowShownAndTakesTheLibrarysFolder) {
  Reg.Store.SetString(RegRoot::LocalMachine, "\\Software\\AFPL Ghostscript\\10.0", "GS_DLL",
                      Library);
  W->GhostscriptFolder = (Dir / "elsewhere").string() + "/";
  EXPECT_TRUE(W->CheckGhostscript());
  EXPECT_EQ(W->GhostscriptFolder, (Dir / "gs" / "bin").string() + "/");
  EXPECT_EQ(W->FindPs2PdfDlg->GSDll(), Library);
  // Without this, the next comparison would also pass as 0 == 0 when no search took place.
  EXPECT_GT(Reg.Opens, 0);
  EXPECT_EQ(Reg.OpensWhileShown, Reg.Opens);
  EXPECT_FALSE(W->FindPs2PdfDlg->isVisible());
}

// The first check succeeds on purpose, so that the dialog holds a result which the failed search
// must clear.
TEST_F(GhostscriptWindow, FailedSearchEmptiesTheFolderAndForgetsTheLastResult) {
  Reg.Store.SetString(RegRoot::CurrentUser, "\\Software\\Aladdin Ghostscript\\8.50", "GS_DLL",
                      Library);
  ASSERT_TRUE(W->CheckGhostscript());
  ASSERT_FALSE(W->FindPs2PdfDlg->GSDll().empty());
  // This is the parent of the version key, and with it goes the entry that the first search found.
  Reg.Store.DeleteKey(RegRoot::CurrentUser, "\\Software\\Aladdin Ghostscript");
  // The first check left the library's folder here, and the second would find the file there
  // without searching.
  W->GhostscriptFolder.clear();
  EXPECT_FALSE(W->CheckGhostscript());
  EXPECT_EQ(W->GhostscriptFolder, "");
  EXPECT_EQ(W->FindPs2PdfDlg->GSDll(), "");
  EXPECT_FALSE(W->FindPs2PdfDlg->isVisible());
}

TEST_F(GhostscriptWindow, FindShowsTheFolderOnlyWhenFound) {
  W->PageControl->setCurrentWidget(W->TSOptions);
  W->EditConverterPath->setText(QStringLiteral("/typed/by/user/"));
  Click(W->FindBtn);
  EXPECT_FALSE(W->GhostscriptFound);
  EXPECT_EQ(W->EditConverterPath->text(), QStringLiteral("/typed/by/user/"));

  Reg.Store.SetString(RegRoot::CurrentUser, "\\Software\\AFPL Ghostscript\\9.5", "GS_DLL", Library);
  // Find searches even when the folder already holds the library.
  W->GhostscriptFolder = "/nowhere/";
  // The first click has already raised the counter, so the second is measured against this value.
  const int Before = Reg.Opens;
  Click(W->FindBtn);
  EXPECT_TRUE(W->GhostscriptFound);
  EXPECT_GT(Reg.Opens, Before);
  EXPECT_EQ(W->EditConverterPath->text().toStdString(), (Dir / "gs" / "bin").string() + "/");
  EXPECT_FALSE(W->Modified);
}

TEST_F(GhostscriptWindow, BrowsePutsThePickedFilesFolderIntoTheField) {
  W->PageControl->setCurrentWidget(W->TSOptions);
  QStringList Filters;
  QString Selected;
  // Set up before the click, because the click returns only when the dialog has been closed.
  OnNextModal([&](QWidget* Modal) {
    auto* Dialog = qobject_cast<QFileDialog*>(Modal);
    ASSERT_NE(Dialog, nullptr);
    Filters = Dialog->nameFilters();
    Selected = Dialog->selectedFiles().value(0);
    Dialog->selectFile(QString::fromStdString(Library));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. It is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog*>(Dialog)->accept();
  });
  Click(W->BrowseBtn);
  EXPECT_EQ(Filters, QStringList{QStringLiteral("Ghostscript executable (libgs.so.10)")});
  // The dialog opens with the library's name already filled in.
  EXPECT_TRUE(Selected.endsWith(QStringLiteral("libgs.so.10")));
  EXPECT_EQ(W->EditConverterPath->text().toStdString(), (Dir / "gs" / "bin").string() + "/");

  // Cancel keeps the field.
  OnNextModal([](QWidget* Modal) { qobject_cast<QDialog*>(Modal)->reject(); });
  W->EditConverterPath->setText(QStringLiteral("/kept/"));
  Click(W->BrowseBtn);
  EXPECT_EQ(W->EditConverterPath->text(), QStringLiteral("/kept/"));
}

TEST(SearchWindow, IsASmallToolWindowOnTopWithItsBoldLabel) {
  TFindPs2PdfDlg Dialog;
  EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Dialog"));
  EXPECT_TRUE(Dialog.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(Dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(Dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(Dialog.Label1->text(), QStringLiteral("Searching for installed compoents ..."));
  EXPECT_TRUE(Dialog.Label1->font().bold());
  EXPECT_EQ(Dialog.Label1->font().pixelSize(), 16);
  EXPECT_EQ(Dialog.StatusBar1->currentMessage(), QString());
  // No events are handled between this call and the check, so the window must be visible as soon
  // as ShowNow returns.
  Dialog.ShowNow();
  EXPECT_TRUE(Dialog.isVisible());
}

// The input alternates label and patterns, split by "|", and each pair gives one filter.
// Semicolons become blanks, "*.*" becomes "*", and patterns already in the label's brackets are
// not repeated.
TEST(FileFilters, WrittenAsQtNameFilters) {
  EXPECT_EQ(QtNameFilters(QStringLiteral("Pelquin settings (*.cfg)|*.cfg")),
            QStringList{QStringLiteral("Pelquin settings (*.cfg)")});
  EXPECT_EQ(
      QtNameFilters(QStringLiteral("Word Documents (*.doc;*.dot)|*.doc;*.dot|All files (*.*)|*.*")),
      (QStringList{QStringLiteral("Word Documents (*.doc *.dot)"),
                   QStringLiteral("All files (*)")}));
  // A label without brackets gets its patterns added: "Plain" with "*.ps" becomes "Plain (*.ps)".
  EXPECT_EQ(QtNameFilters(QStringLiteral("Plain|*.ps")),
            QStringList{QStringLiteral("Plain (*.ps)")});
}

}  // namespace
}  // namespace pq::test
