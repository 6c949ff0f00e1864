// The toolbar commands and buttons whose handlers live in the settings-file and
// workflow files are wired here, so the window's construction stays in one place.
// The window's own rules are wired in ConnectRules (SettingsRules.cpp).
#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include "app/FMain.h"
#include "app/MessageBox.h"

namespace pq {

void TFMain::ConnectCommands() {
  // Settings file: OpenCmd, SaveCmd, SaveAsCmd, SaveAsDefault.
  connect(OpenCmd, &QAction::triggered, this, Guarded(this, [this] { OpenCmdExecute(); }));
  connect(SaveCmd, &QAction::triggered, this, Guarded(this, [this] { SaveCmdExecute(); }));
  connect(SaveAsCmd, &QAction::triggered, this, Guarded(this, [this] { SaveAsCmdExecute(); }));
  connect(SaveAsDefault, &QAction::triggered, this,
          Guarded(this, [this] { SaveAsDefaultExecute(); }));

  // Workflow: ConvertBtn, BrowseWordBtn, BrowsePDFBtn, the converter's events.
  connect(ConvertBtn, &QPushButton::clicked, this, Guarded(this, [this] { ConvertBtnClick(); }));
  connect(BrowseWordBtn, &QToolButton::clicked, this,
          Guarded(this, [this] { BrowseWordBtnClick(); }));
  connect(BrowsePDFBtn, &QToolButton::clicked, this,
          Guarded(this, [this] { BrowsePDFBtnClick(); }));
  SetUpConverter();  // the converter's events

  // Document modes: WordCmd, ExcelCmd, PowerPointCmd.
}

}  // namespace pq
