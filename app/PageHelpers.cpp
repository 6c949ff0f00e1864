// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/PageHelpers.h"

#include <QSet>
#include <vector>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QAbstractSpinBox>
#include <QPalette>
#include <QVBoxLayout>

namespace pq::ui {

namespace {
// Makes the widgets and layouts of the pages and gives Alt letters to their captions. The builders
// pass a new widget through Named, which sets its objectName and returns it with its own type, and
// leave the parent to the layout it later enters. The layout builders share one spacing and drop
// the margins of rows and grids made without a parent. GiveMnemonics works on a finished page: it
// first collects the letters in use through MnemonicOf, then lets WithMnemonic hand out free ones.
template <class T>
T* Named(T* Widget, const char* Name) {
  if (Name != nullptr) Widget->setObjectName(QLatin1String(Name));
  return Widget;
}
constexpr int kSpacing = 4;
constexpr int kMargin = 6;
}  // namespace

QCheckBox* NewCheck(const char* Name, const QString& Caption, bool Checked) {
  auto* Box = Named(new QCheckBox(Caption), Name);
  Box->setChecked(Checked);
  return Box;
}

QRadioButton* NewRadio(const char* Name, const QString& Caption, bool Checked) {
  auto* Button = Named(new QRadioButton(Caption), Name);
  Button->setChecked(Checked);
  return Button;
}

QComboBox* NewList(const char* Name, const QStringList& Items, int Index) {
  auto* List = Named(new QComboBox, Name);
  List->setEditable(false);
  List->addItems(Items);
  // Has to follow addItems, since an index is valid only once its entry exists. An Index of -1
  // leaves nothing chosen.
  List->setCurrentIndex(Index);
  List->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return List;
}

QSpinBox* NewSpin(const char* Name, int Min, int Max, int Value) {
  auto* Spin = Named(new QSpinBox, Name);
  // The range comes before the value because setValue clips to the current range: with Qt's
  // default of 0 to 99, a value of 150 would become 99.
  Spin->setRange(Min, Max);
  Spin->setValue(Value);
  Spin->setAccelerated(true);
  return Spin;
}

QLineEdit* NewEdit(const char* Name, const QString& Text) {
  auto* Edit = Named(new QLineEdit(Text), Name);
  return Edit;
}

QLabel* NewLabel(const QString& Caption, QWidget* Buddy, const char* Name) {
  auto* Label = Named(new QLabel(Caption), Name);
  // With a buddy, the label's Alt letter moves the focus to that control. GiveMnemonics passes
  // over labels that have none.
  if (Buddy != nullptr) Label->setBuddy(Buddy);
  return Label;
}

QGroupBox* NewGroup(const char* Name, const QString& Title) {
  return Named(new QGroupBox(Title), Name);
}

QPushButton* NewButton(const char* Name, const QString& Caption) {
  return Named(new QPushButton(Caption), Name);
}

QToolButton* NewBrowseButton(const char* Name) {
  auto* Button = Named(new QToolButton, Name);
  Button->setText(QStringLiteral("..."));
  return Button;
}

void SetHint(QWidget* Widget, std::initializer_list<const char*> Lines) {
  QStringList Parts;
  for (const char* Line : Lines) Parts << QString::fromUtf8(Line);
  Widget->setToolTip(Parts.join(QLatin1Char('\n')));
}

void ShowAsIgnored(QWidget* Widget) {
  // Only the text turns grey; check marks, frames and arrows keep their enabled look.
  QPalette::ColorRole Role = QPalette::WindowText;
  // The colour role that paints the text depends on the kind of control, so it is picked here;
  // check boxes, radio buttons and labels keep WindowText.
  if (qobject_cast<QComboBox*>(Widget) != nullptr)
    Role = QPalette::ButtonText;
  else if (qobject_cast<QAbstractSpinBox*>(Widget) != nullptr)
    Role = QPalette::Text;
  QPalette Palette = Widget->palette();
  // The grey is the palette's own disabled colour, so it follows the theme. That entry is only
  // read, so a second call gives the same result.
  const QColor Grey = Palette.color(QPalette::Disabled, Role);
  Palette.setColor(QPalette::Active, Role, Grey);
  Palette.setColor(QPalette::Inactive, Role, Grey);
  Widget->setPalette(Palette);
}

QVBoxLayout* NewColumn(QWidget* Parent) {
  auto* Layout = new QVBoxLayout(Parent);
  Layout->setSpacing(kSpacing);
  Layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  return Layout;
}

QHBoxLayout* NewRow(QWidget* Parent) {
  auto* Layout = new QHBoxLayout(Parent);
  Layout->setSpacing(kSpacing);
  // A row without a parent gets nested in another layout, whose margins already apply; its own
  // would indent it a second time. With a parent the style's margins stay.
  if (Parent == nullptr) Layout->setContentsMargins(0, 0, 0, 0);
  return Layout;
}

QGridLayout* NewGrid(QWidget* Parent) {
  auto* Layout = new QGridLayout(Parent);
  Layout->setHorizontalSpacing(kSpacing + 2);
  Layout->setVerticalSpacing(kSpacing);
  if (Parent != nullptr)
    Layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  else
    Layout->setContentsMargins(0, 0, 0, 0);
  return Layout;
}

QHBoxLayout* RowOf(std::initializer_list<QWidget*> Widgets) {
  auto* Layout = NewRow();
  for (QWidget* Widget : Widgets) {
    if (Widget == nullptr)
      Layout->addStretch(1);
    else
      Layout->addWidget(Widget);
  }
  return Layout;
}

void AddDefaultButton(QBoxLayout* PageLayout, QPushButton* Button) {
  // This stretch pushes the row to the bottom of the page, the one inside the row pushes the
  // button to the right.
  PageLayout->addStretch(1);
  auto* Row = NewRow();
  Row->addStretch(1);
  Row->addWidget(Button);
  PageLayout->addLayout(Row);
}

void SetRadioChecked(QRadioButton* Button, bool Checked) {
  if (Checked) {
    Button->setChecked(true);
    return;
  }
  // Choosing a button needs no special care and returned above. A button that is already clear
  // needs nothing either.
  if (!Button->isChecked()) return;
  // Qt keeps one button of a group chosen; clearing one leaves none chosen here.
  const bool AutoExclusive = Button->autoExclusive();
  // While a button is auto-exclusive, Qt ignores setChecked(false) on the chosen one. The earlier
  // setting is put back afterwards, not a fixed true.
  Button->setAutoExclusive(false);
  Button->setChecked(false);
  Button->setAutoExclusive(AutoExclusive);
}

namespace {

// The letter after a single "&", lower case; none when the text has no mnemonic.
QChar MnemonicOf(const QString& Text) {
  // Stops one short of the end, so Text[I + 1] exists and a trailing "&" counts for nothing. "&&"
  // stands for a literal ampersand and is skipped as a pair: "A && &B" gives "b".
  for (qsizetype I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != QLatin1Char('&')) continue;
    if (Text[I + 1] == QLatin1Char('&')) {
      ++I;
      continue;
    }
    return Text[I + 1].toLower();
  }
  return {};
}

// Tries the first letters of words, then any letter or digit from the left, and records the choice
// in Used. With "s" taken, "Slides per page:" fails at "S", takes the "p" at index 7 and becomes
// "Slides &per page:". When nothing is free the text comes back unchanged.
QString WithMnemonic(const QString& Text, QSet<QChar>& Used) {
  auto Free = [&](qsizetype I) {
    // Compared in lower case because Alt shortcuts ignore case; Used holds lower-case letters
    // only.
    return Text[I].isLetterOrNumber() && !Used.contains(Text[I].toLower());
  };
  qsizetype Chosen = -1;
  for (qsizetype I = 0; I < Text.size() && Chosen < 0; ++I)
    if ((I == 0 || Text[I - 1].isSpace()) && Free(I)) Chosen = I;
  for (qsizetype I = 0; I < Text.size() && Chosen < 0; ++I)
    if (Free(I)) Chosen = I;
  if (Chosen < 0) return Text;
  Used.insert(Text[Chosen].toLower());
  QString Out = Text;
  Out.insert(Chosen, QLatin1Char('&'));
  return Out;
}

}  // namespace

// Needs two passes: every letter already set in a caption must be in Used before a new one is
// given, or an early control could take a letter that a later one already has. Captions with a
// letter are left alone, so a repeated call changes only those without one.
void GiveMnemonics(QWidget* Page) {
  std::vector<QAbstractButton*> Buttons;
  std::vector<QLabel*> Labels;
  QSet<QChar> Used;
  // The search goes down into group boxes too. The test below uses isHidden, not isVisible:
  // controls on a page that is not on screen yet are not visible, but only those hidden explicitly
  // are to be skipped.
  for (QWidget* W : Page->findChildren<QWidget*>()) {
    // A control hidden for good (or in this mode) takes no letter from the others.
    if (qobject_cast<QToolButton*>(W) != nullptr || W->isHidden()) continue;
    if (auto* B = qobject_cast<QAbstractButton*>(W)) {
      if (const QChar C = MnemonicOf(B->text()); !C.isNull())
        Used.insert(C);
      else
        Buttons.push_back(B);
    } else if (auto* L = qobject_cast<QLabel*>(W); L && L->buddy() != nullptr) {
      if (const QChar C = MnemonicOf(L->text()); !C.isNull())
        Used.insert(C);
      else
        Labels.push_back(L);
    }
  }
  // Labels first: they name the fields, whose captions are the labels' words.
  for (QLabel* L : Labels) L->setText(WithMnemonic(L->text(), Used));
  for (QAbstractButton* B : Buttons) B->setText(WithMnemonic(B->text(), Used));
}

}  // namespace pq::ui
