// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Ghostscript libraries installed on this machine, shown as the registry keys that
// Ghostscript's Windows installers write:
//   HKEY_LOCAL_MACHINE\Software\AFPL Ghostscript\<version>  "GS_DLL" = library path
#include <memory>
#include <string>
#include <vector>

#include "platform/RegistryTree.h"

namespace pq::platform {

struct GhostscriptLibrary {
  std::string version;  // "10" for libgs.so.10, "10.00" for libgs.so.10.00
  std::string path;     // the library's full path
};

// The folders the dynamic linker searches, in its order: those named by the given
// configuration file (following its "include" lines), then the standard and multiarch
// folders, then /usr/local/lib. Folders that resolve to the same place appear once,
// under their resolved name.
std::vector<std::string> LinkerLibraryFolders(const std::string& confFile = "/etc/ld.so.conf");

// Libraries named libgs.so.N or libgs.so.N.MM in the folders; one per version, the
// first folder winning; ordered by version with "10" before "10.00".
std::vector<GhostscriptLibrary> FindGhostscriptLibraries(const std::vector<std::string>& folders);

// The read-only subtree "Software\AFPL Ghostscript\..." for the libraries; null when
// there are none.
std::shared_ptr<RegNode> GhostscriptSoftwareNode(const std::vector<GhostscriptLibrary>& libs);

}  // namespace pq::platform
