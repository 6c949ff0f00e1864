// The installation's progress window: its layout, the steps it names, and that
// an unattended installation shows nothing.
#include <QApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include "app/FinishInstallDlg.h"

namespace pq {
namespace {

// Drives the progress window through its owner, TFinishInstallProgress, whose constructor flag
// decides whether there is a window at all. With true, Show creates the dialog that Dialog() hands
// out, SetStep replaces its step text, and Close leaves Dialog() null; with false the same calls
// leave Dialog() null throughout. The first test also saves a picture, so it needs PQ_BUILD_DIR in
// the environment.
TEST(FinishInstallDlg, NamesTheRunningStepAndWritesItsPicture) {
  TFinishInstallProgress progress(true);
  progress.Show("Installing PDF printer");
  TFinishInstallDlg* dlg = progress.Dialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Installing components"));
  EXPECT_EQ(dlg->size(), QSize(313, 35));
  EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()) << "a fixed frame";
  EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Finishing installation:"));
  EXPECT_EQ(dlg->Label1->pos(), QPoint(15, 10));
  // Label1 starts at x 15 and LblProgress at x 120, so the caption may be at most 105 pixels wide
  // (15 + 105 - 1 = 119).
  EXPECT_LT(dlg->Label1->geometry().right(), dlg->LblProgress->x()) << "the texts do not overlap";
  EXPECT_EQ(dlg->LblProgress->geometry(), QRect(120, 10, 154, 13));
  EXPECT_EQ(dlg->LblProgress->text(), QStringLiteral("Installing PDF printer"));
  progress.SetStep("Installing Excel component");
  EXPECT_EQ(dlg->LblProgress->text(), QStringLiteral("Installing Excel component"));

  const char* build = std::getenv("PQ_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QString folder = QString::fromUtf8(build) + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  progress.SetStep("Installing PDF printer");
  EXPECT_TRUE(dlg->grab().save(folder + QStringLiteral("/finish-install.png")));

  progress.Close();
  EXPECT_EQ(progress.Dialog(), nullptr);
}

TEST(FinishInstallDlg, AnUnattendedInstallationShowsNoWindow) {
  TFinishInstallProgress progress(false);
  progress.Show("Installing PDF printer");
  progress.SetStep("Installing Word component");
  EXPECT_EQ(progress.Dialog(), nullptr);
  // Hidden top-level widgets are listed too, so a window made but never shown would also fail
  // here.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  progress.Close();
}

}  // namespace
}  // namespace pq
