// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The per-user application-data root and the other folder facts the program asks the
// system for, behind an interface so that the folder rules can be tested.
#include <optional>
#include <string>

namespace pq::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; nothing without
// either. The folder is not created.
std::optional<std::string> DataRoot();

// Where the desktop looks for the applications it offers: $XDG_DATA_HOME/applications/
// when that is an absolute path, else $HOME/.local/share/applications/; empty
// without either. Not created.
std::string DesktopEntriesFolder();

// The program's own files, found from the folder of its programs by one rule
// that holds in the build tree and when installed (bin/ beside lib/ and share/):
// its libraries and helper programs in ../lib/pelquin/, its data (the Office
// macros) in ../share/pelquin/. Both end in "/"; empty when ProgramFolder is.
std::string ProgramLibraryFolder(const std::string& ProgramFolder);
std::string ProgramDataFolder(const std::string& ProgramFolder);

class IFolderServices {
 public:
  virtual ~IFolderServices() = default;
  // The folder of the running executable as the system gives it (it may end in "/");
  // empty when it cannot be told.
  virtual std::string ExecutableFolder() = 0;
  // The per-user application-data root, created when missing; nothing on failure.
  virtual std::optional<std::string> AppDataRoot() = 0;
  // The temporary folder ($TMPDIR when set, else /tmp); empty when there is none.
  virtual std::string TempPath() = 0;
};

IFolderServices& SystemFolders();

}  // namespace pq::platform
