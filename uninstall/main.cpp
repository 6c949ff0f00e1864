// SPDX-License-Identifier: AGPL-3.0-or-later
// pqremove: removes what the first start of Pelquin Writer installed. The setup
// starts it with the single argument 256; with anything else it removes nothing
// and shows its empty window until the user closes it.
#include <QApplication>

#include <exception>
#include <iostream>

#include "install/Components.h"
#include "platform/Display.h"
#include "platform/RuntimeFolder.h"
#include "uninstall/UninstallForm.h"

int main(int argc, char** argv) {
  const bool remove = pq::IsRemoveCommand(argc, argv);
  if (!pq::platform::DisplayPresent()) {
    // Nobody could close the window: a script gets its answer at once.
    if (!remove) {
      std::cerr << "pqremove: nothing removed: the only argument accepted is 256\n";
      return 2;
    }
    try {
      pq::RemoveInstalledComponents();
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "pqremove: " << e.what() << "\n";
      return 2;
    }
  }
  // Qt's private runtime folder, lent for this run when the session has none.
  const pq::platform::TLentRuntimeFolder runtimeFolder;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Uninstall"));
  pq::TForm1 form(remove);
  if (form.Done()) return 0;
  form.show();
  return app.exec();
}
