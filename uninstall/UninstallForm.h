// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// pqremove's only window, "Uninstall": empty; its creation does the work.
#include <QWidget>

namespace pq {

// Removes what the first start installed; throws what a step throws.
void RemoveInstalledComponents();

class TForm1 : public QWidget {
 public:
  // DoRemove: the argument test passed, and the removal runs here.
  explicit TForm1(bool DoRemove, QWidget* Parent = nullptr);
  // The removal ran to its end.
  bool Done() const { return FDone; }

 private:
  bool FDone = false;
};

}  // namespace pq
