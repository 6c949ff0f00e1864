// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/FindPs2PdfDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "engine/GhostscriptLocation.h"

namespace pq {

// Builds a small window that stays on top and can be shown while a search keeps the thread busy.
// ShowNow paints it before it returns, so it has to come before Search, which blocks. Search
// leaves its result in FGSDll, where GSDll() reads it.
TFindPs2PdfDlg::TFindPs2PdfDlg(QWidget* Parent)
    : QDialog(Parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FindPs2PdfDlg"));
  setWindowTitle(QStringLiteral("Dialog"));
  setModal(false);

  Label1 = new QLabel(QStringLiteral("Searching for installed compoents ..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont Font(QStringLiteral("Arial"));
  Font.setPixelSize(16);
  Font.setBold(true);
  Label1->setFont(Font);
  Label1->setAlignment(Qt::AlignCenter);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(Label1, 1);
  Layout->addWidget(StatusBar1);
  Label1->setContentsMargins(24, 18, 24, 18);
  adjustSize();
}

bool TFindPs2PdfDlg::Search(platform::IRegistry& Registry) {
  FGSDll.clear();
  const auto Found = SearchGhostscriptDll(Registry, VersionNumberFormat::UserThenBoth);
  // No result and an empty text both count as not found, and FGSDll then stays empty.
  if (!Found || Found->empty()) return false;
  FGSDll = *Found;
  return true;
}

void TFindPs2PdfDlg::ShowNow() {
  adjustSize();
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    QRect Frame = frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
  }
  show();
  raise();
  // repaint() draws at once instead of queueing a paint for an event loop that the search would
  // hold up. User input stays queued meanwhile, so no click can start a handler from here.
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pq
