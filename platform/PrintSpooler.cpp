// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/PrintSpooler.h"

#include <cstdlib>

namespace pq::platform {

namespace {

// Sizes are upright: WidthMm must not exceed LengthMm, because the search compares it with the
// shorter side.
struct NamedPaper {
  std::int16_t Code;
  double WidthMm;
  double LengthMm;
};

constexpr double In(double inches) { return inches * 25.4; }

// Papers CUPS names, by the paper code a Windows driver reports for them.
// Where two codes share a size the first listed wins, so the common name
// comes first (ISO B4 before the B4 envelope, A4 before A4 Small).
constexpr NamedPaper kNamedPapers[] = {
    {1, In(8.5), In(11)},
    {3, In(11), In(17)},
    {5, In(8.5), In(14)},
    {6, In(5.5), In(8.5)},
    {7, In(7.25), In(10.5)},
    {8, 297, 420},
    {9, 210, 297},
    {11, 148, 210},
    {12, 257, 364},
    {13, 182, 257},
    {14, In(8.5), In(13)},
    {15, 215, 275},
    {16, In(10), In(14)},
    {19, In(3.875), In(8.875)},
    {20, In(4.125), In(9.5)},
    {21, In(4.5), In(10.375)},
    {22, In(4.75), In(11)},
    {23, In(5), In(11.5)},
    {24, In(17), In(22)},
    {25, In(22), In(34)},
    {26, In(34), In(44)},
    {27, 110, 220},
    {28, 162, 229},
    {29, 324, 458},
    {30, 229, 324},
    {31, 114, 162},
    {32, 114, 229},
    {42, 250, 353},
    {34, 176, 250},
    {35, 125, 176},
    {36, 110, 230},
    {37, In(3.875), In(7.5)},
    {38, In(3.625), In(6.5)},
    {40, In(8.5), In(12)},
    {43, 100, 148},
    {44, In(9), In(11)},
    {45, In(10), In(11)},
    {47, 220, 220},
    {50, In(9.5), In(12)},
    {51, In(9.5), In(15)},
    {52, In(11.69), In(18)},
    {53, In(9.27), In(12.69)},
    {57, 227, 356},
    {58, 305, 487},
    {59, In(8.5), In(12.69)},
    {60, 210, 330},
    {63, 322, 445},
    {64, 174, 235},
    {65, 201, 276},
    {66, 420, 594},
    {70, 105, 148},
    {88, 128, 182},
    {93, 146, 215},
    {94, 97, 151},
    {96, 102, 165},
    {97, 102, 176},
    {99, 110, 208},
    {101, 120, 230},
    {102, 160, 230},
    {103, 120, 309},
};

// Hundredths of a millimetre; CUPS rounds inch sizes to these units.
constexpr int kTolerance = 60;

int Hundredths(double mm) { return static_cast<int>(mm * 100 + 0.5); }

// Rounds to the nearest tenth of a millimetre, 21590 giving 2159, and stops at 32767, the most an
// int16_t holds.
std::int16_t Tenths(std::int32_t hundredths) {
  std::int32_t t = (hundredths + 5) / 10;
  return static_cast<std::int16_t>(t > 32767 ? 32767 : t);
}

}  // namespace

// Takes hundredths of a millimetre. The dm fields keep the sides as given, while the code is found
// for either orientation: 29700 by 21000 gives width 2970, length 2100 and code 9.
DeviceMode DeviceModeForPaperSize(std::int32_t Width, std::int32_t Length) {
  DeviceMode dm;
  // Stays in place when no named paper fits.
  dm.dmPaperSize = kPaperUser;
  dm.dmPaperWidth = Tenths(Width);
  dm.dmPaperLength = Tenths(Length);
  std::int32_t shorter = Width < Length ? Width : Length;
  std::int32_t longer = Width < Length ? Length : Width;
  for (const NamedPaper& p : kNamedPapers) {
    // Both sides must be within 0.6 mm: 21040 by 29650 is 40 and 50 units off 210 by 297 mm and
    // still gets code 9.
    if (std::abs(Hundredths(p.WidthMm) - shorter) <= kTolerance &&
        std::abs(Hundredths(p.LengthMm) - longer) <= kTolerance) {
      dm.dmPaperSize = p.Code;
      break;
    }
  }
  return dm;
}

}  // namespace pq::platform
