// pelquin: the converter application. With files named it converts them without
// any window or question and exits with a status for scripts; it loads no part of
// the window for that. Otherwise the window program (pelquin-window) takes over.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office/libreoffice/LibreOfficeAutomation.h"
#include "platform/Display.h"
#include "platform/ProgramExec.h"
#include "platform/SignalCleanup.h"
#include "workflow/CommandLine.h"
#include "workflow/UnattendedRun.h"

int main(int argc, char** argv) {
  pq::platform::InstallSignalCleanup();
  // The arguments as the system gave them, byte for byte: file names need not be
  // UTF-8 and may look like options of other programs.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = pq::HandleInfoOption(args, std::cout)) return *status;
  pq::TRunOptions options;
  if (const std::string error = pq::TakeRunOptions(args, options); !error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }

  // A job of the printer, started by its backend as the job's user.
  if (!args.empty() && args[0] == "--print-job") {
    if (args.size() != 6 || args[2] != "--title" || args[4] != "--pdf") {
      std::cerr << "pelquin: --print-job FILE --title TITLE --pdf PDF\n";
      return 1;
    }
    // The document is untrusted: Ghostscript never reads it with root's rights.
    if (::geteuid() == 0) {
      std::cerr << "pelquin: print jobs are not converted as root\n";
      return 1;
    }
    int status = 1;
    try {
      pq::TUnattendedServices services;
      services.TimeLimit = options.TimeLimit;
      pq::TUnattendedRun run(services, std::cerr);
      status = run.RunPrintJob(args[1], args[3], args[5]);
    } catch (const std::exception& e) {
      std::cerr << "pelquin: " << e.what() << "\n";
    }
    std::cerr.flush();
    std::_Exit(status);
  }

  if (!args.empty()) {
    std::optional<int> done;
    try {
      pq::TUnattendedServices services;
      services.HasDisplay = pq::platform::DisplayPresent();
      services.TimeLimit = options.TimeLimit;
      // Nobody watches an unattended run: the suite it starts has no window.
      services.Office = [] {
        pq::lo::TOfficeStartOptions office = pq::lo::StartOptionsFromEnvironment(true);
        office.OwnDocumentsOnly = true;
        return std::make_unique<pq::lo::TLibreOfficeAutomation>(std::move(office));
      };
      pq::TUnattendedRun run(services, std::cerr);
      done = run.Run(args);
    } catch (const std::exception& e) {
      std::cerr << "pelquin: " << e.what() << "\n";
      done = 1;
    }
    // Everything is written and closed: the end skips the teardown of the UNO
    // runtime, whose threads may still be reading from the suite.
    if (done) {
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(*done);
    }
  }
  // The window gets the arguments without the options taken here.
  std::vector<char*> windowArgv{argv[0]};
  for (std::string& arg : args) windowArgv.push_back(arg.data());
  windowArgv.push_back(nullptr);
  pq::platform::ReplaceWithSibling("pelquin-window", windowArgv.data());
  std::cerr << "pelquin: cannot start pelquin-window\n";
  return 1;
}
