// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/ProgramExec.h"

#include <unistd.h>

#include "platform/DataRoot.h"

namespace pq::platform {

// Joins the executable's folder and Name, adding a slash only when missing; an empty folder
// returns before argv is touched.
void ReplaceWithSibling(const std::string& Name, char** argv) {
  std::string Path = SystemFolders().ExecutableFolder();
  if (Path.empty()) return;
  if (Path.back() != '/') Path += '/';
  Path += Name;
  argv[0] = Path.data();
  execv(Path.c_str(), argv);
}

}  // namespace pq::platform
