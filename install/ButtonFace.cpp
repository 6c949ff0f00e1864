// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/ButtonFace.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pq {

namespace {

// "P", "D" and "F" in a 3 by 5 pixel font, one row per string.
// clang-format off
constexpr std::array<const char*, 5> kLetters = {
    "### ##  ###",
    "# # # # #  ",
    "### # # ## ",
    "#   # # #  ",
    "#   ##  #  ",
};
// clang-format on

}  // namespace

// Paints the button picture into an RGBA buffer, ground first and letters last so that they cover
// it, then has libpng encode it in memory; an encoding failure gives an empty string.
std::string ButtonFacePng() {
  constexpr int n = kButtonFaceSize;
  std::vector<std::uint8_t> rgba(n * n * 4, 0);
  auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Four bytes a pixel, row by row: (3, 6) starts at (6 * 17 + 3) * 4 = 420.
    std::uint8_t* p = &rgba[static_cast<std::size_t>((y * n + x) * 4)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
  };
  // Runs from 1 to 15, which leaves a transparent rim one pixel wide.
  for (int y = 1; y < n - 1; ++y)
    for (int x = 1; x < n - 1; ++x) {
      const bool corner = (x == 1 || x == n - 2) && (y == 1 || y == n - 2);
      if (corner) continue;
      const bool edge = x == 1 || y == 1 || x == n - 2 || y == n - 2;
      if (edge)
        put(x, y, 120, 20, 20);
      else
        put(x, y, 200, 30, 30);
    }
  // The 11 by 5 letters cover x 3 to 13 and y 6 to 10, centred in 17 by 17.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; kLetters[row][col]; ++col)
      if (kLetters[row][col] == '#') put(3 + col, 6 + row, 255, 255, 255);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = n;
  image.height = n;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed; the second call writes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
    return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace pq
