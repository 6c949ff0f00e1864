// SPDX-License-Identifier: AGPL-3.0-or-later
#include "uninstall/UninstallForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <exception>

#include "install/Components.h"
#include "install/OfficeComponents.h"
#include "office/libreoffice/LibreOfficeSuite.h"
#include "platform/DataRoot.h"
#include "platform/FileOperations.h"
#include "platform/PrintSpooler.h"
#include "platform/Registry.h"

namespace pq {

namespace {

constexpr int kWidth = 112;
constexpr int kHeight = 53;

// The width a title bar needs to show Title whole: the style's buttons and
// margins around the label, and the title in bold (as title bars draw it) with
// room for a window manager's wider font.
int TitleBarWidth(const QWidget& Window, const QString& Title) {
  constexpr int kProbe = 1000;
  QStyleOptionTitleBar Option;
  Option.initFrom(&Window);
  Option.text = Title;
  Option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  Option.subControls = QStyle::SC_All;
  const int Height = Window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &Option, &Window);
  Option.rect = QRect(0, 0, kProbe, Height);
  const QRect Label = Window.style()->subControlRect(QStyle::CC_TitleBar, &Option,
                                                     QStyle::SC_TitleBarLabel, &Window);
  QFont Bold = Window.font();
  Bold.setBold(true);
  const QFontMetrics Metrics(Bold);
  return kProbe - Label.width() + Metrics.horizontalAdvance(Title) + 2 * Metrics.height();
}

}  // namespace

void RemoveInstalledComponents() {
  TComponentSystem system(platform::SystemPrintSpooler(), platform::SystemRegistry(),
                          platform::SystemFiles());
  system.DesktopEntries = platform::DesktopEntriesFolder();
  // A suite started for the removal shows no window of its own.
  RemoveComponents(system, OfficeRemoveSteps(
                               [] {
                                 return std::make_unique<lo::TLibreOfficeSuite>(
                                     lo::StartOptionsFromEnvironment(true));
                               },
                               platform::SystemRegistry()));
}

TForm1::TForm1(bool DoRemove, QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Uninstall"));
  // 112 by 53, and wide enough for the title to be read in the title bar.
  resize(std::max(kWidth, TitleBarWidth(*this, windowTitle())), kHeight);
  setMinimumWidth(width());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (!DoRemove) return;
  try {
    RemoveInstalledComponents();
    FDone = true;
  } catch (const std::exception& e) {
    QMessageBox::critical(this, QStringLiteral("Uninstall"), QString::fromLocal8Bit(e.what()));
  }
}

}  // namespace pq
