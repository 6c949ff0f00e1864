// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The 17 by 17 picture of the Office toolbar buttons (the main window's
// BtnImage shows the same), as the bytes of a PNG file.
#include <string>

namespace pq {

inline constexpr int kButtonFaceSize = 17;

// A red square with "PDF" in white on a transparent ground.
std::string ButtonFacePng();

}  // namespace pq
