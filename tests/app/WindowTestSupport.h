// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Driving the main window's widgets as a user does.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/PageHelpers.h"
#include "app/SettingsRules.h"

namespace pq::test {

// Picks an item in a list that is dropped down: move to it, press Enter. (A mouse
// click right after the list opens may be taken for the opening click's release.)
inline void PickInOpenList(QComboBox* List, int Index) {
  QAbstractItemView* View = List->view();
  ASSERT_TRUE(View->isVisible()) << "popup of " << List->objectName().toStdString();
  View->setCurrentIndex(View->model()->index(Index, List->modelColumn()));
  QTest::keyClick(View, Qt::Key_Return);
  QApplication::processEvents();
}

// Chooses an item the way a user does: open the list, pick the item.
inline void ChooseItem(QComboBox* List, int Index) {
  ASSERT_TRUE(List->isEnabled()) << List->objectName().toStdString();
  List->showPopup();
  PickInOpenList(List, Index);
  ASSERT_EQ(List->currentIndex(), Index) << List->objectName().toStdString();
}

inline void ChooseText(QComboBox* List, const QString& Text) {
  const int Index = List->findText(Text);
  ASSERT_GE(Index, 0) << Text.toStdString();
  ChooseItem(List, Index);
}

inline void Click(QAbstractButton* Button) {
  ASSERT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
  QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
  QApplication::processEvents();
}

// Replaces a spin field's text as a user types it.
inline void TypeValue(QSpinBox* Spin, int Value) {
  Spin->setFocus();
  Spin->selectAll();
  QTest::keyClicks(Spin, QString::number(Value));
  QTest::keyClick(Spin, Qt::Key_Tab);
  QApplication::processEvents();
}

// A window as the start-up leaves it: shown, change tracking live.
struct TWindow {
  std::unique_ptr<TFMain> Main;
  explicit TWindow(TWindowServices Services = {}) {
    // The start-up's first showing (settings, Ghostscript, command line) is not
    // what these tests look at.
    Services.StartUpOnFirstShow = false;
    Main = std::make_unique<TFMain>(std::move(Services));
    Main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    Main->ApplyingDefaults = false;
    Main->Modified = false;
  }
  TFMain* operator->() const { return Main.get(); }
};

// Runs Action on the next modal dialog that opens.
inline void OnNextModal(std::function<void(QWidget*)> Action) {
  auto* Timer = new QTimer;
  Timer->setInterval(10);
  QObject::connect(Timer, &QTimer::timeout, [Timer, Action] {
    if (QWidget* Modal = QApplication::activeModalWidget()) {
      Timer->stop();
      Timer->deleteLater();
      Action(Modal);
    }
  });
  Timer->start();
}

}  // namespace pq::test
