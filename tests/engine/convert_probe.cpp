// SPDX-License-Identifier: AGPL-3.0-or-later
// One conversion with the real Ghostscript in a process of its own, for tests that
// end it from outside or run several at once.
//   convert_probe INPUT PDF [replace] [limit=SECONDS]
// Exit status 0 on success, 1 on failure (LastError on standard error), 2 for bad
// arguments; ended by SIGTERM, SIGINT or SIGHUP: 128 + the signal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/CPostScriptToPDF.h"
#include "platform/SignalCleanup.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  pq::platform::InstallSignalCleanup();
  pq::TPostScriptToPDF c;
  c.SetGhostScriptPath("/usr/lib/x86_64-linux-gnu");
  c.SetAutoPDFName(false);
  c.SetPostScriptFileName(argv[1]);
  c.SetPDFFileName(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "replace")
      c.SetReplaceExistingPDF(true);
    else if (a.rfind("limit=", 0) == 0)
      c.SetTimeLimit(std::atoi(a.c_str() + 6));
    else
      return 2;
  }
  std::string text;
  c.OnMessage = [&text](pq::TPostScriptToPDF*, const std::string& b, int32_t) { text += b; };
  c.OnError = c.OnMessage;
  if (c.Execute()) return 0;
  std::fprintf(stderr, "%s\n%s", c.LastError().c_str(), text.c_str());
  return 1;
}
