// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Where an Office document is printed to: a folder of the job's own that only
// this user can enter, so no file of the user's (nor one planted there) is
// written through; and the PostScript file the user keeps, put beside the
// document only when the conversion succeeded.
#include <string>

#include "platform/SignalCleanup.h"
#include "workflow/RunFeedback.h"

namespace pq {

class TOfficeJobFolder {
 public:
  // Throws std::system_error with the system's reason.
  TOfficeJobFolder();
  ~TOfficeJobFolder();
  TOfficeJobFolder(const TOfficeJobFolder&) = delete;
  TOfficeJobFolder& operator=(const TOfficeJobFolder&) = delete;

  // The file the document is printed to, inside the folder.
  const std::string& PostScriptFile() const { return FPostScriptFile; }

 private:
  std::string FFolder;
  std::string FPostScriptFile;
  platform::TSignalCleanupPath FCleanup;
};

// True when File is a PostScript job this program printed.
bool IsPrintedPostScript(const std::string& File);

// Copies Printed beside DocumentFile under its name with ".ps", with the
// document's rights. An earlier run's file of that name is replaced; any other
// file stays (unless the user, asked, says to overwrite it) and the copy takes
// the next free name, "report (2).ps" (or an earlier run's file of such a
// name, which it replaces). Returns the name used; empty, with the
// reason shown, when nothing could be written.
std::string KeepPostScript(const std::string& Printed, const std::string& DocumentFile,
                           bool Interactive, IRunFeedback& Feedback);

}  // namespace pq
