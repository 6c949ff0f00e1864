// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/StyleListEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

#include "app/FMain.h"
#include "app/MessageBox.h"

namespace pq {

TStyleListEditor::TStyleListEditor(TFMain& Form) : F(Form) {}

void TStyleListEditor::Connect() {
  F.LVStyles->viewport()->installEventFilter(this);
  QObject::connect(F.CBLevel, &QComboBox::activated, &F, Guarded(&F, [this] { CBLevelChange(); }));
  // A tick or a level the user changes is a settings change; filling the rows is not.
  QObject::connect(F.LVStyles, &QTreeWidget::itemChanged, &F, Guarded(&F, [this] {
                     if (!FFilling) F.DisplayChanged();
                   }));
  // The editor is the connections' context, so they end when it goes.
  QComboBox* Editor = F.CBLevel;
  auto HideEditor = [Editor] { Editor->hide(); };
  connect(F.LVStyles->verticalScrollBar(), &QScrollBar::valueChanged, Editor, HideEditor);
  connect(F.LVStyles->horizontalScrollBar(), &QScrollBar::valueChanged, Editor, HideEditor);
  connect(F.LVStyles->header(), &QHeaderView::sectionResized, Editor, HideEditor);
  connect(F.LVStyles->model(), &QAbstractItemModel::rowsInserted, Editor, HideEditor);
  connect(F.LVStyles->model(), &QAbstractItemModel::rowsRemoved, Editor, HideEditor);
  connect(F.LVStyles->model(), &QAbstractItemModel::modelReset, Editor, HideEditor);
}

void TStyleListEditor::ShowStyles(
    const std::vector<std::string>& HeadingNames, const std::vector<std::string>& AllStyleNames,
    const std::vector<std::pair<std::string, std::int32_t>>& OutlineStyles) {
  HideLevelEditor();
  const bool WasFilling = FFilling;
  FFilling = true;
  struct TRestore {
    bool& Flag;
    bool Value;
    ~TRestore() { Flag = Value; }
  } Restore{FFilling, WasFilling};
  F.LVStyles->clear();

  // A style keeps the choice stored for its name (from the settings file or an
  // earlier rebuild); a new name gets the defaults and an entry of its own.
  // Entries of styles the current document lacks stay in StyleList.
  auto AddRow = [this](const std::string& Name, bool DefaultChecked, int DefaultLevel) {
    TStyleInfo Info{DefaultLevel, DefaultChecked};
    const int Index = FindStyle(F.StyleList, Name);
    if (Index >= 0)
      Info = F.StyleList[static_cast<std::size_t>(Index)].second;
    else
      F.StyleList.emplace_back(Name, Info);
    auto* Item = new QTreeWidgetItem(F.LVStyles);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    Item->setText(0, QString::fromStdString(Name));
    Item->setCheckState(0, Info.Checked ? Qt::Checked : Qt::Unchecked);
    Item->setText(1, QString::number(Info.Level));
  };

  std::vector<std::string> Headings;
  const bool WithHeadings = F.CBBuiltInHeadings->isChecked();
  if (WithHeadings) {
    const std::size_t Count = std::min<std::size_t>(HeadingNames.size(), 9);
    for (std::size_t K = 0; K < Count; ++K) {
      AddRow(HeadingNames[K], true, static_cast<int>(K) + 1);
      Headings.push_back(HeadingNames[K]);
    }
    for (const auto& [Name, Level] : OutlineStyles) {
      if (std::find(Headings.begin(), Headings.end(), Name) != Headings.end()) continue;
      AddRow(Name, true, std::clamp(static_cast<int>(Level), 1, 9));
      Headings.push_back(Name);
    }
  }
  if (F.CBOtherStyles->isChecked()) {
    for (const std::string& Name : AllStyleNames) {
      if (WithHeadings && std::find(Headings.begin(), Headings.end(), Name) != Headings.end())
        continue;
      AddRow(Name, false, 1);
    }
  }
  FitColumns();
}

void TStyleListEditor::FitColumns() {
  constexpr int kLeastNameWidth = 150;
  QTreeWidget* List = F.LVStyles;
  // The tree's own column measure, public through its base.
  const QAbstractItemView* View = List;
  const int Level = std::max(List->header()->sectionSizeHint(1), F.CBLevel->sizeHint().width());
  // With a level column of 60, a viewport of 400 gives the names 340; at 180 they keep 150 and the
  // list scrolls sideways.
  const int Names =
      std::max({kLeastNameWidth, View->sizeHintForColumn(0), List->header()->sectionSizeHint(0),
                List->viewport()->width() - Level});
  if (List->columnWidth(1) != Level) List->setColumnWidth(1, Level);
  if (List->columnWidth(0) != Names) List->setColumnWidth(0, Names);
}

void TStyleListEditor::SyncStyleList() {
  for (int Row = 0; Row < F.LVStyles->topLevelItemCount(); ++Row) {
    const QTreeWidgetItem* Item = F.LVStyles->topLevelItem(Row);
    const int Index = FindStyle(F.StyleList, Item->text(0).toStdString());
    // A row whose name has no entry is passed over; entries without a row keep their stored
    // choice.
    if (Index < 0) continue;
    TStyleInfo& Info = F.StyleList[static_cast<std::size_t>(Index)].second;
    Info.Checked = Item->checkState(0) == Qt::Checked;
    Info.Level = Item->text(1).toInt();
  }
}

void TStyleListEditor::HideLevelEditor() {
  if (F.CBLevel != nullptr) F.CBLevel->hide();
}

void TStyleListEditor::LVStylesMouseDown(const QPoint& Pos) {
  HideLevelEditor();
  const QHeaderView* Header = F.LVStyles->header();
  const int FirstWidth = F.LVStyles->columnWidth(0);
  const int LevelWidth = F.LVStyles->columnWidth(1);
  // Pos counts from the visible edge, the column widths from the content's edge. With columns of
  // 200 and 60 scrolled by 50, a press at 170 becomes 220 and hits the level cell.
  const int X = Pos.x() + Header->offset();
  if (X <= FirstWidth || X >= FirstWidth + LevelWidth) return;
  QTreeWidgetItem* Item = F.LVStyles->itemAt(Pos);
  if (Item == nullptr) return;
  LevelEditRow = Item;
  const QRect Row = F.LVStyles->visualItemRect(Item);
  F.CBLevel->setGeometry(Header->sectionViewportPosition(1), Row.top(), LevelWidth, Row.height());
  // A level missing from the combo box gives index -1, so no entry is selected.
  F.CBLevel->setCurrentIndex(F.CBLevel->findText(Item->text(1)));
  F.CBLevel->show();
  F.CBLevel->raise();
  F.CBLevel->setFocus();
  F.CBLevel->showPopup();
}

void TStyleListEditor::CBLevelChange() {
  if (LevelEditRow != nullptr && F.CBLevel->currentIndex() >= 0)
    LevelEditRow->setText(1, F.CBLevel->currentText());
  HideLevelEditor();
}

bool TStyleListEditor::eventFilter(QObject* Watched, QEvent* Event) {
  if (F.LVStyles != nullptr && Watched == F.LVStyles->viewport()) {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
        LVStylesMouseDown(static_cast<QMouseEvent*>(Event)->position().toPoint());
        break;
      case QEvent::Resize:
        HideLevelEditor();
        FitColumns();
        break;
      default:
        break;
    }
  }
  // The base filter returns false, so the press still reaches the tree and can select or tick the
  // row.
  return QObject::eventFilter(Watched, Event);
}

}  // namespace pq
