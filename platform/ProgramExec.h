// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Running a program installed beside the running one in this process's place.
#include <string>

namespace pq::platform {

// Replaces this process with the program Name from the running program's folder
// (SystemFolders().ExecutableFolder()), given argv
// (argv[0] is replaced by the program's path). Returns only when that failed.
void ReplaceWithSibling(const std::string& Name, char** argv);

}  // namespace pq::platform
