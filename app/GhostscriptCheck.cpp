// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/GhostscriptCheck.h"

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <system_error>

#include "app/FMain.h"
#include "app/FileFilters.h"
#include "app/FindPs2PdfDlg.h"
#include "engine/GhostscriptLocation.h"
#include "platform/Registry.h"

namespace pq {

namespace {

// Keeps the main window's Ghostscript folder on one that holds the check file. CheckGhostscript
// accepts the stored folder or searches for another, with the search window shown meanwhile.
// FindBtnClick empties the folder first, which forces that search, while BrowseBtnClick changes
// only the path field. The results are kept in the form.
bool IsFile(const std::string& Path) {
  // With an error code a path that cannot be read gives false instead of an exception.
  std::error_code Error;
  return std::filesystem::is_regular_file(Path, Error);
}

}  // namespace

TGhostscriptCheck::TGhostscriptCheck(TFMain& Form) : F(Form) {}

bool TGhostscriptCheck::CheckGhostscript() {
  // An empty folder names no file (the current folder is not looked at).
  if (!F.GhostscriptFolder.empty() && IsFile(F.GhostscriptFolder + kGhostscriptCheckFile))
    return true;
  // Cleared before the search, so a failed or throwing search leaves no stale folder behind.
  F.GhostscriptFolder.clear();
  platform::IRegistry& Reg = *F.Services().Registry;
  F.FindPs2PdfDlg->ShowNow();
  bool Found = false;
  try {
    Found = F.FindPs2PdfDlg->Search(Reg);
  } catch (...) {
    // The window stays on top of others, so it has to go on this path too.
    F.FindPs2PdfDlg->hide();
    throw;
  }
  F.FindPs2PdfDlg->hide();
  if (Found) F.GhostscriptFolder = FolderOfFile(F.FindPs2PdfDlg->GSDll());
  return Found;
}

void TGhostscriptCheck::FindBtnClick() {
  F.GhostscriptFolder.clear();
  F.GhostscriptFound = CheckGhostscript();
  if (F.GhostscriptFound) F.EditConverterPath->setText(QString::fromStdString(F.GhostscriptFolder));
}

void TGhostscriptCheck::BrowseBtnClick() {
  // These settings stay on the shared dialog afterwards.
  F.OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  F.OpenDialog->setFileMode(QFileDialog::AnyFile);
  // arg() replaces both %1 marks, in the description and in the pattern.
  F.OpenDialog->setNameFilters(QtNameFilters(QStringLiteral("Ghostscript executable (%1)|%1")
                                                 .arg(QString::fromUtf8(kGhostscriptLibrary))));
  F.OpenDialog->setDefaultSuffix(QString());
  F.OpenDialog->selectFile(QString::fromLatin1(kGhostscriptCheckFile));
  if (F.OpenDialog->exec() != QDialog::Accepted) return;
  const QStringList Files = F.OpenDialog->selectedFiles();
  if (Files.isEmpty()) return;
  F.EditConverterPath->setText(QString::fromStdString(FolderOfFile(Files.first().toStdString())));
}

}  // namespace pq
