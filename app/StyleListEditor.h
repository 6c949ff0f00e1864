// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Bookmarks page's style list: its rows from the style names and the choices
// kept in the window's StyleList, and the level editor shown over a row's "Level"
// cell.
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QPoint;
class QTreeWidgetItem;

namespace pq {

class TFMain;

class TStyleListEditor final : public QObject {
 public:
  explicit TStyleListEditor(TFMain& Form);

  // Presses on the list, choices in the editor, and everything that redraws the
  // list.
  void Connect();

  // Fills LVStyles, as the rebuild does, from the names of the built-in
  // heading styles 1 to 9, then the other styles with an outline level (ticked
  // at that level, with the headings), and of every style of the document in
  // collection order.
  void ShowStyles(const std::vector<std::string>& HeadingNames,
                  const std::vector<std::string>& AllStyleNames,
                  const std::vector<std::pair<std::string, std::int32_t>>& OutlineStyles = {});
  // The rows' choices back into StyleList.
  void SyncStyleList();
  // "Level" as wide as its title or the level editor; the names at least 150
  // pixels, as wide as the longest name, and across the rest of the list.
  void FitColumns();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void LVStylesMouseDown(const QPoint& Pos);
  void CBLevelChange();
  void HideLevelEditor();

  TFMain& F;
  QTreeWidgetItem* LevelEditRow = nullptr;  // row whose level CBLevel edits
  bool FFilling = false;                    // ShowStyles is filling the rows
};

}  // namespace pq
