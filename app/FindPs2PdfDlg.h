// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The small "searching" window shown while the main window looks for Ghostscript
// through the keys Ghostscript's installers write.
#include <QDialog>

#include <string>

class QLabel;
class QStatusBar;

namespace pq {

namespace platform {
class IRegistry;
}

class TFindPs2PdfDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFindPs2PdfDlg(QWidget* Parent = nullptr);

  // Forgets the last result, runs the four attempts (version names read in the
  // user's number format, then with "." and "," both) and keeps a non-empty
  // "GS_DLL" text. True when one was found.
  bool Search(platform::IRegistry& Registry);
  // The "GS_DLL" text found by the last search.
  const std::string& GSDll() const { return FGSDll; }

  // Shows the window centred on the screen and paints it at once.
  void ShowNow();

  QLabel* Label1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

 private:
  std::string FGSDll;
};

}  // namespace pq
