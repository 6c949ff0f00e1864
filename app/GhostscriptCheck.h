// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Finding Ghostscript from the window: the check at start, before each run and
// before a save, and the Options page's "Find" and "..." buttons.
namespace pq {

class TFMain;

class TGhostscriptCheck {
 public:
  explicit TGhostscriptCheck(TFMain& Form);

  // True when the window's Ghostscript folder holds the library; otherwise runs
  // the search and keeps the folder it found (or none).
  bool CheckGhostscript();
  void FindBtnClick();
  void BrowseBtnClick();

 private:
  TFMain& F;
};

}  // namespace pq
