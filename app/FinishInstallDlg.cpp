// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/FinishInstallDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdlib>
#include <iostream>

#include "install/Folders.h"
#include "platform/DataRoot.h"
#include "platform/FileOperations.h"

namespace pq {

namespace {

// A window manager maps a new window some time after show(); what is painted
// before that never reaches the screen, and the first step may run for seconds
// with no message let run. Long enough for a slow window manager, short enough
// that a window never mapped (another desktop) holds up nothing much.
constexpr int kMapWaitMs = 1500;

bool OnScreen(const QWidget& Window) {
  const QWindow* Handle = Window.windowHandle();
  return Handle && Handle->isExposed() && Window.testAttribute(Qt::WA_Mapped);
}

void WaitUntilOnScreen(const QWidget& Window) {
  QElapsedTimer Clock;
  Clock.start();
  while (!OnScreen(Window) && Clock.elapsed() < kMapWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!OnScreen(Window)) QThread::msleep(5);
  }
}

}  // namespace

TFinishInstallDlg::TFinishInstallDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FinishInstallDlg"));
  setWindowTitle(QStringLiteral("Installing components"));
  // A fixed dialog frame: no resizing, no help button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  setFixedSize(313, 35);
  // The layout is drawn for an 8-point dialog font (11 pixels). A wider font
  // than that is made smaller until the caption ends before the step's name.
  const QString caption = QStringLiteral("Finishing installation:");
  QFont small = font();
  // The caption starts at x = 15 and the step's name at 120, so with a 2-pixel gap it must be
  // narrower than 120 - 15 - 2 = 103 pixels. If even 8 pixels is too wide, the loop ends with that
  // size in use.
  for (int px = 11; px >= 8; --px) {
    small.setPixelSize(px);
    if (QFontMetrics(small).horizontalAdvance(caption) < 120 - 15 - 2) break;
  }
  setFont(small);
  Label1 = new QLabel(caption, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(15, 10);
  Label1->adjustSize();
  LblProgress = new QLabel(this);
  LblProgress->setObjectName(QStringLiteral("LblProgress"));
  LblProgress->setGeometry(120, 10, 154, 13);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFinishInstallProgress::Show(const std::string& Step) {
  if (!FVisible) return;
  FDialog = std::make_unique<TFinishInstallDlg>();
  FDialog->LblProgress->setText(QString::fromStdString(Step));
  FDialog->show();
  WaitUntilOnScreen(*FDialog);
  // Painted now: the step's work lets no message run until the next step.
  FDialog->repaint();
  QCoreApplication::processEvents();
}

void TFinishInstallProgress::SetStep(const std::string& Step) {
  if (!FDialog) return;
  FDialog->LblProgress->setText(QString::fromStdString(Step));
  // Painted at once, so the new name shows before the next step occupies this thread.
  FDialog->LblProgress->repaint();
  QCoreApplication::processEvents();
}

void TFinishInstallProgress::Close() { FDialog.reset(); }

void RunFirstInstallation(platform::IPrintSpooler& Spooler, platform::IRegistry& Registry,
                          int VersionCode, bool Unattended, TOfficeMaker Office) {
  std::function<void(const std::string&)> report;
  if (Unattended)
    report = [](const std::string& Line) { std::cerr << "pelquin: " << Line << "\n"; };
  TFinishInstallProgress progress(!Unattended);
  InstallForThisUser(
      Spooler, Registry, VersionCode, progress, report,
      OfficeInstallSteps(std::move(Office), Registry, [] { QCoreApplication::processEvents(); }));
}

}  // namespace pq
