// Finding Ghostscript from the window: the check at start and before each run, and
// the Options page's "Find" and "..." buttons.
#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <system_error>

#include "app/FMain.h"
#include "app/FindPs2PdfDlg.h"
#include "engine/GhostscriptLocation.h"
#include "platform/Registry.h"

namespace pq {

namespace {

bool IsFile(const std::string& Path) {
  std::error_code Error;
  return std::filesystem::is_regular_file(Path, Error);
}

}  // namespace

bool TFMain::CheckGhostscript() {
  // An empty folder names no file (the current folder is not looked at).
  if (!GhostscriptFolder.empty() && IsFile(GhostscriptFolder + kGhostscriptCheckFile))
    return true;
  GhostscriptFolder.clear();
  platform::IRegistry& Reg = Registry != nullptr ? *Registry : platform::SystemRegistry();
  FindPs2PdfDlg->ShowNow();
  bool Found = false;
  try {
    Found = FindPs2PdfDlg->Search(Reg);
  } catch (...) {
    FindPs2PdfDlg->hide();
    throw;
  }
  FindPs2PdfDlg->hide();
  if (Found) GhostscriptFolder = FolderOfFile(FindPs2PdfDlg->GSDll());
  return Found;
}

void TFMain::FindBtnClick() {
  GhostscriptFolder.clear();
  GhostscriptFound = CheckGhostscript();
  if (GhostscriptFound) EditConverterPath->setText(QString::fromStdString(GhostscriptFolder));
}

void TFMain::BrowseBtnClick() {
  // These settings stay on the shared dialog afterwards.
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setNameFilters(
      QtNameFilters(QStringLiteral("Ghostscript executable (%1)|%1").arg(QString::fromUtf8(kGhostscriptLibrary))));
  OpenDialog->setDefaultSuffix(QString());
  OpenDialog->selectFile(QString::fromLatin1(kGhostscriptCheckFile));
  if (OpenDialog->exec() != QDialog::Accepted) return;
  const QStringList Files = OpenDialog->selectedFiles();
  if (Files.isEmpty()) return;
  EditConverterPath->setText(QString::fromStdString(FolderOfFile(Files.first().toStdString())));
}

QStringList TFMain::QtNameFilters(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Result;
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    QString Description = Parts[I].trimmed();
    QStringList Patterns = Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& Pattern : Patterns) {
      Pattern = Pattern.trimmed();
      if (Pattern == QLatin1String("*.*")) Pattern = QStringLiteral("*");
    }
    // Qt reads the patterns from the description's last parentheses.
    const int Open = Description.lastIndexOf(QLatin1Char('('));
    if (Open >= 0 && Description.endsWith(QLatin1Char(')'))) Description.truncate(Open);
    Result << Description.trimmed() + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return Result;
}

}  // namespace pq
