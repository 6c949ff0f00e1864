#include "app/FinishInstallDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <cstdlib>
#include <iostream>

#include "install/Folders.h"
#include "platform/DataRoot.h"
#include "platform/FileOperations.h"

namespace pq {

TFinishInstallDlg::TFinishInstallDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FinishInstallDlg"));
  setWindowTitle(QStringLiteral("Installing components"));
  // A fixed dialog frame: no resizing, no help button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  setFixedSize(313, 35);
  Label1 = new QLabel(QStringLiteral("Finishing installation:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(15, 10);
  Label1->adjustSize();
  LblProgress = new QLabel(this);
  LblProgress->setObjectName(QStringLiteral("LblProgress"));
  LblProgress->setGeometry(120, 10, 154, 13);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFinishInstallProgress::Show(const std::string& Step) {
  if (!FVisible) return;
  FDialog = std::make_unique<TFinishInstallDlg>();
  FDialog->LblProgress->setText(QString::fromStdString(Step));
  FDialog->show();
  QCoreApplication::processEvents();
}

void TFinishInstallProgress::SetStep(const std::string& Step) {
  if (!FDialog) return;
  FDialog->LblProgress->setText(QString::fromStdString(Step));
  FDialog->LblProgress->repaint();
  QCoreApplication::processEvents();
}

void TFinishInstallProgress::Close() { FDialog.reset(); }

void RunFirstInstallation(platform::IPrintSpooler& Spooler, platform::IRegistry& Registry,
                          int VersionCode, bool Unattended) {
  TComponentSystem system(Spooler, Registry, platform::SystemFiles());
  system.VersionCode = VersionCode;
  const char* windir = std::getenv("windir");
  system.WindowsFolder = std::string(windir ? windir : "") + "/";
  system.ProgramFolder = GetProgramFolder();
  system.DesktopEntries = platform::DesktopEntriesFolder();
  if (Unattended)
    system.Report = [](const std::string& Line) { std::cerr << "pelquin: " << Line << "\n"; };
  TFinishInstallProgress progress(!Unattended);
  // The Office add-ins arrive with their own steps.
  InstallComponents(system, progress);
}

}  // namespace pq
