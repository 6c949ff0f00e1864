#include "app/FMain.h"

#include "engine/CPostScriptToPDF.h"

namespace pq {

TFMain::TFMain(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(QStringLiteral("Pelquin Writer"));
}

TFMain::~TFMain() = default;

void TFMain::changeEvent(QEvent* Event) { QMainWindow::changeEvent(Event); }

}  // namespace pq
