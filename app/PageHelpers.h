// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Small builders shared by the page files: each control gets its objectName here.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>

#include <initializer_list>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace pq::ui {

QCheckBox* NewCheck(const char* Name, const QString& Caption, bool Checked = false);
QRadioButton* NewRadio(const char* Name, const QString& Caption, bool Checked = false);
// A drop-down list that allows no free text.
QComboBox* NewList(const char* Name, const QStringList& Items, int Index = 0);
QSpinBox* NewSpin(const char* Name, int Min, int Max, int Value);
QLineEdit* NewEdit(const char* Name, const QString& Text = QString());
QLabel* NewLabel(const QString& Caption, QWidget* Buddy = nullptr, const char* Name = nullptr);
QGroupBox* NewGroup(const char* Name, const QString& Title);
QPushButton* NewButton(const char* Name, const QString& Caption);
// The "..." button beside a text field.
QToolButton* NewBrowseButton(const char* Name);

// Radio buttons as the settings pages set them: true chooses the button (and
// clears the others of its group), false clears only that button.
void SetRadioChecked(QRadioButton* Button, bool Checked);

// Tooltip made of the given lines.
void SetHint(QWidget* Widget, std::initializer_list<const char*> Lines);
// Grey text for an option Ghostscript ignores; the control stays enabled.
void ShowAsIgnored(QWidget* Widget);

// Alt with a letter for every button and every label of a control on Page that
// has none yet: the first letter of a word that no other control of the page
// uses, else any free letter. Run again after captions change.
void GiveMnemonics(QWidget* Page);

// Layout helpers with the window's compact spacing.
QVBoxLayout* NewColumn(QWidget* Parent = nullptr);
QHBoxLayout* NewRow(QWidget* Parent = nullptr);
QGridLayout* NewGrid(QWidget* Parent = nullptr);
// A row of widgets; a null entry stands for stretch.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> Widgets);
// A sub-page's "Default values" button at the lower right of Page's layout.
void AddDefaultButton(QBoxLayout* PageLayout, QPushButton* Button);

}  // namespace pq::ui
