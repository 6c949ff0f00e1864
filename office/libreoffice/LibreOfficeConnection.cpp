#include "office/libreoffice/LibreOfficeConnection.h"

#include <cstdlib>
#include <unistd.h>

namespace pq::lo {

std::string DefaultPipeName() { return "pelquin-" + std::to_string(::getuid()); }

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace pq::lo
