// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The progress window of the first-run installation, and the first run itself
// as the main window starts it.
#include <QDialog>

#include <memory>

#include "install/Components.h"
#include "install/OfficeComponents.h"
#include "platform/PrintSpooler.h"
#include "platform/Registry.h"

class QLabel;

namespace pq {

class TFinishInstallDlg : public QDialog {
 public:
  explicit TFinishInstallDlg(QWidget* Parent = nullptr);
  QLabel* Label1 = nullptr;
  QLabel* LblProgress = nullptr;
};

// Drives TFinishInstallDlg; shows nothing when nobody can see it.
class TFinishInstallProgress final : public IInstallProgress {
 public:
  explicit TFinishInstallProgress(bool Visible) : FVisible(Visible) {}
  void Show(const std::string& Step) override;
  void SetStep(const std::string& Step) override;
  void Close() override;
  TFinishInstallDlg* Dialog() const { return FDialog.get(); }

 private:
  bool FVisible;
  std::unique_ptr<TFinishInstallDlg> FDialog;
};

// The first-run installation of the main window, with the Office add-ins on
// the suite Office makes (none when empty). Unattended, nothing is shown and a
// printer that could not be installed is named on standard error.
void RunFirstInstallation(platform::IPrintSpooler& Spooler, platform::IRegistry& Registry,
                          int VersionCode, bool Unattended, TOfficeMaker Office = {});
}  // namespace pq
