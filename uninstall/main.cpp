// pqremove: removes what the first start of Pelquin Writer installed. The setup
// starts it with the single argument 256; with anything else it removes nothing
// and shows its empty window until the user closes it.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "install/Components.h"
#include "install/OfficeComponents.h"
#include "office/libreoffice/LibreOfficeAutomation.h"
#include "platform/DataRoot.h"
#include "platform/Display.h"
#include "platform/FileOperations.h"
#include "platform/PrintSpooler.h"
#include "platform/Registry.h"

namespace {

// Throws what a step throws.
void Remove() {
  pq::TComponentSystem system(pq::platform::SystemPrintSpooler(), pq::platform::SystemRegistry(),
                              pq::platform::SystemFiles());
  system.DesktopEntries = pq::platform::DesktopEntriesFolder();
  // A suite started for the removal shows no window of its own.
  pq::RemoveComponents(system, pq::OfficeRemoveSteps(
                                   [] {
                                     return std::make_unique<pq::lo::TLibreOfficeAutomation>(
                                         pq::lo::StartOptionsFromEnvironment(true));
                                   },
                                   pq::platform::SystemRegistry()));
}

// The only window: empty; its creation does the work.
class TForm1 : public QWidget {
 public:
  explicit TForm1(bool DoRemove) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Uninstall"));
    resize(112, 53);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
    if (!DoRemove) return;
    try {
      Remove();
      Done = true;
    } catch (const std::exception& e) {
      QMessageBox::critical(this, QStringLiteral("Uninstall"), QString::fromLocal8Bit(e.what()));
    }
  }
  bool Done = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool remove = pq::IsRemoveCommand(argc, argv);
  if (!pq::platform::DisplayPresent()) {
    // Nobody could close the window: a script gets its answer at once.
    if (!remove) {
      std::cerr << "pqremove: nothing removed: the only argument accepted is 256\n";
      return 2;
    }
    try {
      Remove();
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "pqremove: " << e.what() << "\n";
      return 2;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Uninstall"));
  TForm1 form(remove);
  if (form.Done) return 0;
  form.show();
  return app.exec();
}
