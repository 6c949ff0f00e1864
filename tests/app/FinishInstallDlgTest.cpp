// SPDX-License-Identifier: AGPL-3.0-or-later
// The installation's progress window: its layout, the steps it names, that each
// step's name is on the screen while the step works, and that an unattended
// installation shows nothing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/FinishInstallDlg.h"
#include "platform/FileOperations.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

// Empty when PQ_BUILD_DIR is not set or the folder cannot be made. The tests that write pictures
// assert on that, so they need the variable.
QString ScreenshotFolder() {
  const char* build = std::getenv("PQ_BUILD_DIR");
  if (build == nullptr) return {};
  const QString folder = QString::fromUtf8(build) + QStringLiteral("/screenshots");
  return QDir().mkpath(folder) ? folder : QString();
}

// A window manager as under X: a new progress window is on the screen only some
// time after show() (never, when DelayMs is negative). Until then its widgets
// cannot paint. Also notes the text the step label last painted.
class LateWindowManager : public QObject {
 public:
  // The filter sits on the application and so sees the events of all its widgets. Create this
  // object before the progress window is shown, or the first exposure slips past it.
  explicit LateWindowManager(int DelayMs) : FDelayMs(DelayMs) { qApp->installEventFilter(this); }
  ~LateWindowManager() override { qApp->removeEventFilter(this); }
  QString LabelPainted;

 protected:
  // Returning true swallows an event. Only spontaneous exposures, those from the window system,
  // are held; the one sent again by sendEvent is not spontaneous and passes, so it is not delayed
  // a second time.
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && Object->objectName() == QStringLiteral("LblProgress"))
      LabelPainted = static_cast<QLabel*>(Object)->text();
    if (Event->type() != QEvent::Expose || !Event->spontaneous()) return false;
    auto* Window = qobject_cast<QWindow*>(Object);
    QWidget* Dialog = nullptr;
    for (QWidget* W : QApplication::topLevelWidgets())
      if (W->windowHandle() == Window && dynamic_cast<TFinishInstallDlg*>(W)) Dialog = W;
    // Lets through exposures of other windows, of a dialog that is already mapped, and those which
    // report that the window is no longer exposed.
    if (Dialog == nullptr || Dialog->testAttribute(Qt::WA_Mapped) || !Window->isExposed())
      return false;
    // Held back; the window is mapped when the delayed exposure arrives.
    if (FDelayMs >= 0)
      QTimer::singleShot(FDelayMs, Window, [Window, Size = Dialog->size()] {
        // Covers the whole dialog at the size it had when the event was held. The window is the
        // timer's context object, so nothing is sent if it is destroyed before the delay ends.
        QExposeEvent Again(QRegion(QRect(QPoint(), Size)));
        QCoreApplication::sendEvent(Window, &Again);
      });
    return true;
  }

 private:
  int FDelayMs;
};

// What a step's work would find on the screen as it begins.
struct TSeen {
  std::string Label;
  bool Visible = false;
  bool Exposed = false;
  std::string Painted;
  bool LabelOnScreen = false;  // the screen's pixels show the label as it draws
};

// Takes the state at the moment of the call and handles no events itself, so a window that is late
// is recorded as late. With a file name it also saves the screen's picture.
TSeen Look(const TFinishInstallProgress& Progress, const LateWindowManager& Manager,
           const QString& PictureFile = {}) {
  TSeen seen;
  TFinishInstallDlg* dlg = Progress.Dialog();
  if (dlg == nullptr) return seen;
  seen.Label = dlg->LblProgress->text().toStdString();
  seen.Visible = dlg->isVisible();
  seen.Exposed = dlg->windowHandle() && dlg->windowHandle()->isExposed();
  // Read before dlg->grab() below: that call makes the label paint again and would set
  // LabelPainted, whatever had been painted until then.
  seen.Painted = Manager.LabelPainted.toStdString();
  // grabWindow reads the pixels on the screen, while grab() on the next line draws the widgets
  // afresh. If both agree over the label, its text has really reached the screen.
  const QImage screen = dlg->screen()->grabWindow(dlg->winId()).toImage();
  const QImage drawn = dlg->grab().toImage();
  const QRect label = dlg->LblProgress->geometry();
  // Both cuts are brought to one format, since images with equal pixels in different formats need
  // not compare equal.
  seen.LabelOnScreen = !screen.isNull() && screen.size() == drawn.size() &&
                       screen.copy(label).convertToFormat(QImage::Format_RGB32) ==
                           drawn.copy(label).convertToFormat(QImage::Format_RGB32);
  if (!PictureFile.isEmpty()) {
    EXPECT_TRUE(screen.save(PictureFile));
  }
  return seen;
}

// A spooler whose driver installation is the first step's work.
class StepSpooler : public platform::MemoryPrintSpooler {
 public:
  std::function<void()> OnDriver;
  // The hook runs before the driver is stored, so it sees the screen as the work begins.
  bool AddPrinterDriver(const platform::DriverInfo& Driver) override {
    if (OnDriver) OnDriver();
    return MemoryPrintSpooler::AddPrinterDriver(Driver);
  }
};

// The window is mapped 300 ms late, so the four looks succeed only if each step waits until its
// name is painted. The first look comes from the driver installation, the second from the start of
// the callback, the last two after SetStep.
TEST(FinishInstallDlg, EachStepIsOnTheScreenWhenItsWorkBegins) {
  LateWindowManager manager(300);
  TFinishInstallProgress progress(true);
  StepSpooler spooler;
  platform::MemoryRegistry registry;
  platform::MemoryFiles files;
  TComponentSystem system{spooler, registry, files};
  system.ProgramFolder = "/opt/pq/";
  std::vector<TSeen> seen;
  const QString folder = ScreenshotFolder();
  ASSERT_FALSE(folder.isEmpty());
  spooler.OnDriver = [&] {
    seen.push_back(Look(progress, manager, folder + QStringLiteral("/first-start-progress.png")));
  };
  // InstallComponents has already named the Word step when it calls this, so the first look needs
  // no SetStep.
  InstallComponents(system, progress, [&](IInstallProgress& Progress) {
    seen.push_back(Look(progress, manager));
    for (const char* step : {"Installing Excel component", "Installing PowerPoint component"}) {
      Progress.SetStep(step);
      seen.push_back(Look(progress, manager));
    }
  });

  const std::vector<std::string> steps = {"Installing PDF printer", "Installing Word component",
                                          "Installing Excel component",
                                          "Installing PowerPoint component"};
  // Also fails if the driver were added twice, which would shift the later looks against their
  // names.
  ASSERT_EQ(seen.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i]);
    EXPECT_EQ(seen[i].Label, steps[i]);
    EXPECT_TRUE(seen[i].Visible);
    EXPECT_TRUE(seen[i].Exposed);
    EXPECT_EQ(seen[i].Painted, steps[i]);
    EXPECT_TRUE(seen[i].LabelOnScreen);
  }
  EXPECT_EQ(progress.Dialog(), nullptr) << "closed at the end";
}

// A negative delay swallows the exposure for good. Show must then stop waiting by itself, within 3
// seconds, and leave the dialog in place with its text set.
TEST(FinishInstallDlg, AWindowNeverMappedHoldsTheFirstStepUpOnlyBriefly) {
  LateWindowManager manager(-1);
  TFinishInstallProgress progress(true);
  QElapsedTimer clock;
  clock.start();
  progress.Show("Installing PDF printer");
  EXPECT_LT(clock.elapsed(), 3000);
  ASSERT_NE(progress.Dialog(), nullptr);
  EXPECT_EQ(progress.Dialog()->LblProgress->text(), QStringLiteral("Installing PDF printer"));
  progress.Close();
}

TEST(FinishInstallDlg, NamesTheRunningStepAndWritesItsPicture) {
  TFinishInstallProgress progress(true);
  progress.Show("Installing PDF printer");
  TFinishInstallDlg* dlg = progress.Dialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Installing components"));
  EXPECT_EQ(dlg->size(), QSize(313, 35));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()) << "a fixed frame";
  EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Finishing installation:"));
  EXPECT_EQ(dlg->Label1->pos(), QPoint(15, 10));
  EXPECT_LT(dlg->Label1->geometry().right(), dlg->LblProgress->x()) << "the texts do not overlap";
  EXPECT_EQ(dlg->LblProgress->geometry(), QRect(120, 10, 154, 13));
  EXPECT_EQ(dlg->LblProgress->text(), QStringLiteral("Installing PDF printer"));
  progress.SetStep("Installing Excel component");
  EXPECT_EQ(dlg->LblProgress->text(), QStringLiteral("Installing Excel component"));

  const QString folder = ScreenshotFolder();
  ASSERT_FALSE(folder.isEmpty());
  // Puts the first step's name back, so that the saved picture shows that one.
  progress.SetStep("Installing PDF printer");
  EXPECT_TRUE(dlg->grab().save(folder + QStringLiteral("/finish-install.png")));

  progress.Close();
  EXPECT_EQ(progress.Dialog(), nullptr);
}

// Constructed with false, the object takes the same calls but creates no dialog. The check on
// top-level widgets covers the whole application, so a widget left behind by another test would
// fail it too.
TEST(FinishInstallDlg, AnUnattendedInstallationShowsNoWindow) {
  TFinishInstallProgress progress(false);
  progress.Show("Installing PDF printer");
  progress.SetStep("Installing Word component");
  EXPECT_EQ(progress.Dialog(), nullptr);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  progress.Close();
}

}  // namespace
}  // namespace pq
