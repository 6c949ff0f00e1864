// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The program folder and the per-user data folder. Folders end in exactly one "/";
// an empty result means no folder could be found. Nothing is cached.
#include <string>

#include "platform/DataRoot.h"

namespace pq {

// The folder of the running executable.
std::string GetProgramFolder(platform::IFolderServices& system = platform::SystemFolders());

// name under the application-data root. With create the folder is made (with its
// parents) and the result ends in "/"; without, the path comes without the "/". When
// the root is unknown or the folder cannot be made, the answer is
// FindWritableFolder(name, true).
std::string GetDataFolder(const std::string& name, bool create,
                          platform::IFolderServices& system = platform::SystemFolders());

// The program folder itself (without name) when a file can be made there; else name
// under the temporary folder, made when create is true.
std::string FindWritableFolder(const std::string& name, bool create,
                               platform::IFolderServices& system = platform::SystemFolders());

}  // namespace pq
