// SPDX-License-Identifier: AGPL-3.0-or-later
// pqremove's window for an argument other than 256, and the runtime folder it
// lends Qt, on the offscreen platform.
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/RuntimeFolder.h"
#include "tests/TempFolder.h"
#include "uninstall/UninstallForm.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

// A title bar as wide as Window, with the buttons a window manager puts there.
QStyleOptionTitleBar TitleBarOf(const QWidget& Window) {
  QStyleOptionTitleBar Option;
  Option.initFrom(&Window);
  Option.text = Window.windowTitle();
  Option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  Option.subControls = QStyle::SC_All;
  Option.state |= QStyle::State_Active;
  Option.titleBarState = Qt::WindowActive;
  const int Height = Window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &Option, &Window);
  Option.rect = QRect(0, 0, Window.width(), Height);
  return Option;
}

TEST(UninstallWindow, AWrongArgumentShowsTheWindowWithItsWholeTitle) {
  TForm1 Form(false);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  EXPECT_FALSE(Form.Done()) << "nothing removed";
  EXPECT_EQ(Form.objectName(), "Form1");
  EXPECT_EQ(Form.windowTitle(), "Uninstall");
  EXPECT_EQ(Form.height(), 53);

  // The title bar's label, between icon and buttons, holds the title in bold.
  const QStyleOptionTitleBar Bar = TitleBarOf(Form);
  const QRect Label =
      Form.style()->subControlRect(QStyle::CC_TitleBar, &Bar, QStyle::SC_TitleBarLabel, &Form);
  QFont Bold = Form.font();
  Bold.setBold(true);
  EXPECT_GE(Label.width(), QFontMetrics(Bold).horizontalAdvance(Form.windowTitle()))
      << "window " << Form.width() << " px wide, label " << Label.width() << " px";
  EXPECT_GE(Form.minimumWidth(), Form.width()) << "the window manager may not shrink it";

  // The picture: the title bar as the style draws it, above the window.
  const char* Build = std::getenv("PQ_BUILD_DIR");
  ASSERT_NE(Build, nullptr);
  const QString Folder = QString::fromUtf8(Build) + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(Folder));
  QPixmap Picture(Form.width(), Bar.rect.height() + Form.height());
  Picture.fill(Qt::white);
  {
    QPainter Painter(&Picture);
    Painter.setFont(Bold);
    Form.style()->drawComplexControl(QStyle::CC_TitleBar, &Bar, &Painter, &Form);
    Painter.drawPixmap(0, Bar.rect.height(), Form.grab());
  }
  const QString File = Folder + QStringLiteral("/pqremove-wrong-argument.png");
  EXPECT_TRUE(Picture.save(File)) << File.toStdString();
}

// Without XDG_RUNTIME_DIR Qt would take a folder in /tmp and say so on standard
// error; the folder lent instead is private, Qt takes it silently, and it goes.
TEST(UninstallWindow, TheLentRuntimeFolderKeepsQtQuietAndGoesAtTheEnd) {
  test::TTempFolder Temp("pqlend");
  const std::string OldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const char* OldTmp = std::getenv("TMPDIR");
  const std::string OldTmpText = OldTmp ? OldTmp : "";
  setenv("TMPDIR", Temp.Path().c_str(), 1);
  static QStringList Said;
  Said.clear();
  const QtMessageHandler Previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& Text) { Said << Text; });

  std::string Lent;
  for (const char* Runtime : {static_cast<const char*>(nullptr), ""}) {
    if (Runtime)
      setenv("XDG_RUNTIME_DIR", Runtime, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    {
      const platform::TLentRuntimeFolder Folder;
      Lent = Folder.Path();
      ASSERT_FALSE(Lent.empty());
      EXPECT_EQ(fs::path(Lent).parent_path(), Temp.Path());
      struct stat Info {};
      ASSERT_EQ(stat(Lent.c_str(), &Info), 0);
      EXPECT_EQ(Info.st_mode & 0777, 0700u);
      EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString(),
                Lent);
    }
    EXPECT_FALSE(fs::exists(Lent));
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  }
  // A session's own folder stays as it is.
  setenv("XDG_RUNTIME_DIR", OldRuntime.c_str(), 1);
  {
    const platform::TLentRuntimeFolder Folder;
    EXPECT_TRUE(Folder.Path().empty());
  }
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), OldRuntime);

  qInstallMessageHandler(Previous);
  if (OldTmp)
    setenv("TMPDIR", OldTmpText.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(Said.isEmpty()) << Said.join('\n').toStdString();
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
}

}  // namespace
}  // namespace pq
