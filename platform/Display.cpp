// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/Display.h"

#include <cstdlib>
#include <string_view>

namespace pq::platform {

namespace {

// Tells from environment variables alone whether a window could appear, treating an empty variable
// like an unset one.
bool Set(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0';
}

}  // namespace

bool DisplayPresent() {
  if (Set("QT_QPA_PLATFORM")) {
    const std::string_view Platform = std::getenv("QT_QPA_PLATFORM");
    // Cuts off options after a colon; without one, find gives npos and the whole value is kept.
    const std::string_view Name = Platform.substr(0, Platform.find(':'));
    return Name != "offscreen" && Name != "minimal";
  }
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

}  // namespace pq::platform
