// SPDX-License-Identifier: AGPL-3.0-or-later
// pelquin: the converter application. With files named it converts them without
// any window or question and exits with a status for scripts; without, it opens
// the main window.
#include <QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "workflow/CommandLine.h"
#include "app/FMain.h"
#include "app/MessageBox.h"
#include "platform/Display.h"
#include "platform/RuntimeFolder.h"
#include "platform/SignalCleanup.h"
#include "platform/WrittenFile.h"
#include "office/libreoffice/LibreOfficeSuite.h"
#include "Product.h"

namespace {

QtMessageHandler gQtHandler = nullptr;

// Platforms without a screen (offscreen runs) report every window operation they
// lack, such as raising a window; nobody sees the window there, so standard error
// keeps only what matters to the caller.
void DropPlatformNotices(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (gQtHandler) gQtHandler(Type, Context, Text);
}

}  // namespace

int main(int argc, char** argv) {
  pq::platform::InstallSignalCleanup();
  // A write past a size limit fails the conversion with its reason.
  pq::platform::IgnoreFileSizeSignal();
  // File names are taken byte for byte before Qt sees the command line: Qt would
  // take names like "-reverse" as its own options and decode the rest.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = pq::HandleInfoOption(args, std::cout)) return *status;

  // No display to talk to: run without one rather than fail.
  const auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // Qt wants a private runtime folder; without XDG_RUNTIME_DIR it would leave one
  // in the temporary folder. Lend it one for this run and take it away at the end.
  const pq::platform::TLentRuntimeFolder runtimeFolder;

  gQtHandler = qInstallMessageHandler(DropPlatformNotices);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QString::fromUtf8(pq::kProductName));
  // Named files mean a script is waiting: no box may block it.
  if (!args.empty()) pq::SetUnattended(true);

  int status = 0;
  try {
    pq::TWindowServices services;
    services.CommandLineArguments = args;
    // Headless when nobody can see the suite: no display, or files named.
    const bool headless = !args.empty() || !pq::platform::DisplayPresent();
    // Files named: the named documents, never the one in front of the user.
    const bool named = !args.empty();
    services.Office = [headless, named] {
      pq::lo::TOfficeStartOptions office = pq::lo::StartOptionsFromEnvironment(headless);
      office.OwnDocumentsOnly = named;
      return std::make_unique<pq::lo::TLibreOfficeSuite>(std::move(office));
    };
    pq::TFMain form(std::move(services));
    form.FormCreate();
    // Files named and no display: nobody can see the window. It is shown all the
    // same (its first showing runs the command line) but not put on a screen,
    // so nothing is painted.
    if (!args.empty() && !form.HasDisplay()) form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();  // the first showing runs the start-up and the command line
    app.exec();
    status = form.ExitStatus();
    // The settings written at exit do not change what the conversions achieved.
    try {
      form.FormDestroy();
    } catch (const std::exception& e) {
      std::cerr << "pelquin: " << e.what() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "pelquin: " << e.what() << "\n";
    return status == 0 ? 1 : status;
  }
  return status;
}
