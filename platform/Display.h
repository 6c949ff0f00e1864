// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Whether a window could be seen by anybody.
namespace pq::platform {

// True when Qt would put a window on a real screen: QT_QPA_PLATFORM names a
// platform other than "offscreen" or "minimal", or, without it, an X or Wayland
// display is set.
bool DisplayPresent();

}  // namespace pq::platform
