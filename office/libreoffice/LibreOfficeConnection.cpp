// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/LibreOfficeConnection.h"

#include <cstdlib>
#include <unistd.h>

namespace pq::lo {

// For user id 1000 this gives pelquin-1000, so different users get different pipe names.
std::string DefaultPipeName() { return "pelquin-" + std::to_string(::getuid()); }

TOfficeStartOptions StartOptionsFromEnvironment(bool Headless) {
  TOfficeStartOptions o;
  // An empty variable counts as unset and keeps the default; the null test must precede the
  // dereference.
  if (const char* pipe = std::getenv("PELQUIN_OFFICE_PIPE"); pipe && *pipe) o.PipeName = pipe;
  if (const char* profile = std::getenv("PELQUIN_OFFICE_PROFILE"); profile && *profile)
    o.UserInstallation = profile;
  o.Headless = Headless;
  return o;
}

}  // namespace pq::lo
