// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PaperInfo.h"

#include <cmath>
#include <vector>

namespace pq {

namespace {

// Turns paper codes and printer settings into paper names and sizes in points, 72 to the inch. A
// constant table indexed by paper code holds the names and sizes, and GetPaperInfo is the one
// place that indexes it, so the range check lives there. For a printer, GetPrinterDeviceMode must
// first fetch the default settings from the spooler; DevicePaperPoints then takes the size from
// the table or from the settings' own dimensions. GetPrinterPaper runs both steps in that order.
// No printer data is kept here, so each lookup asks the spooler again.
struct TPaperEntry {
  // Points to a string literal, so it stays valid for the whole run and needs no freeing.
  const char* Name;
  // In points, in the order the name states them, so the width can exceed the height: Ledger is
  // 1224 x 792. Both are 0 where the name gives no dimensions.
  float Width;
  float Height;
};

// Being constexpr, it lets the table be computed at compile time. In(8.5) is 612 and In(11) is
// 792.
constexpr float In(double inches) { return static_cast<float>(inches * 72.0); }
// An inch is 25.4 mm, so Mm(210) is about 595.28 and Mm(297) about 841.89. The table keeps these
// fractions; rounding is left to DevicePaperPoints.
constexpr float Mm(double millimetres) { return static_cast<float>(millimetres * 72.0 / 25.4); }

// By paper code; the sizes are the two dimensions the name states.
constexpr TPaperEntry kPapers[kPaperCodeCount + 1] = {
    {"Custom size", 0, 0},                                         // every code outside 1 to 118
    {"Letter 8 1/2 x 11 in", In(8.5), In(11)},                     // 1
    {"Letter Small 8 1/2 x 11 in", In(8.5), In(11)},               // 2
    {"Tabloid 11 x 17 in", In(11), In(17)},                        // 3
    {"Ledger 17 x 11 in", In(17), In(11)},                         // 4
    {"Legal 8 1/2 x 14 in", In(8.5), In(14)},                      // 5
    {"Statement 5 1/2 x 8 1/2 in", In(5.5), In(8.5)},              // 6
    {"Executive 7 1/4 x 10 1/2 in", In(7.25), In(10.5)},           // 7
    {"A3 297 x 420 mm", Mm(297), Mm(420)},                         // 8
    {"A4 210 x 297 mm", Mm(210), Mm(297)},                         // 9
    {"A4 Small 210 x 297 mm", Mm(210), Mm(297)},                   // 10
    {"A5 148 x 210 mm", Mm(148), Mm(210)},                         // 11
    {"B4 (JIS) 250 x 354 mm", Mm(250), Mm(354)},                   // 12
    {"B5 (JIS) 182 x 257 mm", Mm(182), Mm(257)},                   // 13
    {"Folio 8 1/2 x 13 in", In(8.5), In(13)},                      // 14
    {"Quarto 215 x 275 mm", Mm(215), Mm(275)},                     // 15
    {"10x14 in", In(10), In(14)},                                  // 16
    {"11x17 in", In(11), In(17)},                                  // 17
    {"Note 8 1/2 x 11 in", In(8.5), In(11)},                       // 18
    {"Envelope #9 3 7/8 x 8 7/8", In(3.875), In(8.875)},           // 19
    {"Envelope #10 4 1/8 x 9 1/2", In(4.125), In(9.5)},            // 20
    {"Envelope #11 4 1/2 x 10 3/8", In(4.5), In(10.375)},          // 21
    {"Envelope #12 4 3/4 x 11", In(4.75), In(11)},                 // 22
    {"Envelope #14 5 x 11 1/2", In(5), In(11.5)},                  // 23
    {"C size sheet 17 x 22 in", In(17), In(22)},                   // 24
    {"D size sheet 22 x 34 in", In(22), In(34)},                   // 25
    {"E size sheet 34 x 44 in", In(34), In(44)},                   // 26
    {"Envelope DL 110 x 220mm", Mm(110), Mm(220)},                 // 27
    {"Envelope C5 162 x 229 mm", Mm(162), Mm(229)},                // 28
    {"Envelope C3  324 x 458 mm", Mm(324), Mm(458)},               // 29
    {"Envelope C4  229 x 324 mm", Mm(229), Mm(324)},               // 30
    {"Envelope C6  114 x 162 mm", Mm(114), Mm(162)},               // 31
    {"Envelope C65 114 x 229 mm", Mm(114), Mm(229)},               // 32
    {"Envelope B4  250 x 353 mm", Mm(250), Mm(353)},               // 33
    {"Envelope B5  176 x 250 mm", Mm(176), Mm(250)},               // 34
    {"Envelope B6  176 x 125 mm", Mm(176), Mm(125)},               // 35
    {"Envelope 110 x 230 mm", Mm(110), Mm(230)},                   // 36
    {"Envelope Monarch 3 7/8 x 7 1/2 in", In(3.875), In(7.5)},     // 37
    {"6 34 Envelope 3 5/8 x 6 1/2 in", In(3.625), In(6.5)},        // 38
    {"US Std Fanfold 14 7/8 x 11 in", In(14.875), In(11)},         // 39
    {"German Std Fanfold 8 1/2 x 12 in", In(8.5), In(12)},         // 40
    {"German Legal Fanfold 8 1/2 x 13 in", In(8.5), In(13)},       // 41
    {"B4 (ISO) 250 x 353 mm", Mm(250), Mm(353)},                   // 42
    {"Japanese Postcard 100 x 148 mm", Mm(100), Mm(148)},          // 43
    {"9 x 11 in", In(9), In(11)},                                  // 44
    {"10 x 11 in", In(10), In(11)},                                // 45
    {"15 x 11 in", In(15), In(11)},                                // 46
    {"Envelope Invite 220 x 220 mm", Mm(220), Mm(220)},            // 47
    {"RESERVED--DO NOT USE", 0, 0},                                // 48
    {"RESERVED--DO NOT USE", 0, 0},                                // 49
    {"Letter Extra 9 ½ x 12 in", In(9.5), In(12)},                 // 50
    {"Legal Extra 9 ½ x 15 in", In(9.5), In(15)},                  // 51
    {"Tabloid Extra 11.69 x 18 in", In(11.69), In(18)},            // 52
    {"A4 Extra 9.27 x 12.69 in", In(9.27), In(12.69)},             // 53
    {"Letter Transverse 8 ½ x 11 in", In(8.5), In(11)},            // 54
    {"A4 Transverse 210 x 297 mm", Mm(210), Mm(297)},              // 55
    {"Letter Extra Transverse 9½ x 12 in", In(9.5), In(12)},       // 56
    {"SuperASuperAA4 227 x 356 mm", Mm(227), Mm(356)},             // 57
    {"SuperBSuperBA3 305 x 487 mm", Mm(305), Mm(487)},             // 58
    {"Letter Plus 8.5 x 12.69 in", In(8.5), In(12.69)},            // 59
    {"A4 Plus 210 x 330 mm", Mm(210), Mm(330)},                    // 60
    {"A5 Transverse 148 x 210 mm", Mm(148), Mm(210)},              // 61
    {"B5 (JIS) Transverse 182 x 257 mm", Mm(182), Mm(257)},        // 62
    {"A3 Extra 322 x 445 mm", Mm(322), Mm(445)},                   // 63
    {"A5 Extra 174 x 235 mm", Mm(174), Mm(235)},                   // 64
    {"B5 (ISO) Extra 201 x 276 mm", Mm(201), Mm(276)},             // 65
    {"A2 420 x 594 mm", Mm(420), Mm(594)},                         // 66
    {"A3 Transverse 297 x 420 mm", Mm(297), Mm(420)},              // 67
    {"A3 Extra Transverse 322 x 445 mm", Mm(322), Mm(445)},        // 68
    {"Japanese Double Postcard 200 x 148 mm", Mm(200), Mm(148)},   // 69
    {"A6 105 x 148 mm", Mm(105), Mm(148)},                         // 70
    {"Japanese Envelope Kaku #2", 0, 0},                           // 71
    {"Japanese Envelope Kaku #3", 0, 0},                           // 72
    {"Japanese Envelope Chou #3", 0, 0},                           // 73
    {"Japanese Envelope Chou #4", 0, 0},                           // 74
    {"Letter Rotated 11 x 8 1/2 11 in", In(11), In(8.5)},          // 75
    {"A3 Rotated 420 x 297 mm", Mm(420), Mm(297)},                 // 76
    {"A4 Rotated 297 x 210 mm", Mm(297), Mm(210)},                 // 77
    {"A5 Rotated 210 x 148 mm", Mm(210), Mm(148)},                 // 78
    {"B4 (JIS) Rotated 364 x 257 mm", Mm(364), Mm(257)},           // 79
    {"B5 (JIS) Rotated 257 x 182 mm", Mm(257), Mm(182)},           // 80
    {"Japanese Postcard Rotated 148 x 100 mm", Mm(148), Mm(100)},  // 81
    {"Double Japanese Postcard Rotated 148 x 200 mm", Mm(148), Mm(200)},  // 82
    {"A6 Rotated 148 x 105 mm", Mm(148), Mm(105)},                        // 83
    {"Japanese Envelope Kaku #2 Rotated", 0, 0},                          // 84
    {"Japanese Envelope Kaku #3 Rotated", 0, 0},                          // 85
    {"Japanese Envelope Chou #3 Rotated", 0, 0},                          // 86
    {"Japanese Envelope Chou #4 Rotated", 0, 0},                          // 87
    {"B6 (JIS) 128 x 182 mm", Mm(128), Mm(182)},                          // 88
    {"B6 (JIS) Rotated 182 x 128 mm", Mm(182), Mm(128)},                  // 89
    {"12 x 11 in", In(12), In(11)},                                       // 90
    {"Japanese Envelope You #4", 0, 0},                                   // 91
    {"Japanese Envelope You #4 Rotated", 0, 0},                           // 92
    {"PRC 16K 146 x 215 mm", Mm(146), Mm(215)},                           // 93
    {"PRC 32K 97 x 151 mm", Mm(97), Mm(151)},                             // 94
    {"PRC 32K(Big) 97 x 151 mm", Mm(97), Mm(151)},                        // 95
    {"PRC Envelope #1 102 x 165 mm", Mm(102), Mm(165)},                   // 96
    {"PRC Envelope #2 102 x 176 mm", Mm(102), Mm(176)},                   // 97
    {"PRC Envelope #3 125 x 176 mm", Mm(125), Mm(176)},                   // 98
    {"PRC Envelope #4 110 x 208 mm", Mm(110), Mm(208)},                   // 99
    {"PRC Envelope #5 110 x 220 mm", Mm(110), Mm(220)},                   // 100
    {"PRC Envelope #6 120 x 230 mm", Mm(120), Mm(230)},                   // 101
    {"PRC Envelope #7 160 x 230 mm", Mm(160), Mm(230)},                   // 102
    {"PRC Envelope #8 120 x 309 mm", Mm(120), Mm(309)},                   // 103
    {"PRC Envelope #9 229 x 324 mm", Mm(229), Mm(324)},                   // 104
    {"PRC Envelope #10 324 x 458 mm", Mm(324), Mm(458)},                  // 105
    {"PRC 16K Rotated 215 x 146 mm", Mm(215), Mm(146)},                   // 106
    {"PRC 32K Rotated 151 x 97 mm", Mm(151), Mm(97)},                     // 107
    {"PRC 32K(Big) Rotated 151 x 97 mm", Mm(151), Mm(97)},                // 108
    {"PRC Envelope #1 Rotated 165 x 102 mm", Mm(165), Mm(102)},           // 109
    {"PRC Envelope #2 Rotated 176 x 102 mm", Mm(176), Mm(102)},           // 110
    {"PRC Envelope #3 Rotated 176 x 125 mm", Mm(176), Mm(125)},           // 111
    {"PRC Envelope #4 Rotated 208 x 110 mm", Mm(208), Mm(110)},           // 112
    {"PRC Envelope #5 Rotated 220 x 110 mm", Mm(220), Mm(110)},           // 113
    {"PRC Envelope #6 Rotated 230 x 120 mm", Mm(230), Mm(120)},           // 114
    {"PRC Envelope #7 Rotated 230 x 160 mm", Mm(230), Mm(160)},           // 115
    {"PRC Envelope #8 Rotated 309 x 120 mm", Mm(309), Mm(120)},           // 116
    {"PRC Envelope #9 Rotated 324 x 229 mm", Mm(324), Mm(229)},           // 117
    {"PRC Envelope #10 Rotated 458 x 324 mm", Mm(458), Mm(324)},          // 118
};

}  // namespace

// Shares the fallback of GetPaperInfo, so a code outside the table reads "Custom size". A printer
// with such a code is therefore named that way in messages, even though DevicePaperPoints works
// out its real dimensions.
std::string GetPaperName(std::int32_t Code) { return GetPaperInfo(Code).Name; }

// Accepts every code and never fails; a caller that must tell a known paper from an unknown one
// has to check the code itself, as DevicePaperPoints does for high codes.
TPaperInfo GetPaperInfo(std::int32_t Code) {
  // The row's position is the code, so rows must not be moved, dropped or inserted: code 9 reads
  // the tenth row, A4. Codes such as -1, 0 or 119 go to row 0, which keeps the index inside the
  // array. A row missing at the end would still compile, but leave an entry with a null name.
  const TPaperEntry& e = kPapers[Code >= 1 && Code <= kPaperCodeCount ? Code : 0];
  return TPaperInfo{e.Name, e.Width, e.Height};
}

// The same formula as Mm, but in double and for values known only at run time.
double MillimetresToPoints(double Millimetres) { return Millimetres * 72.0 / 25.4; }

// Rounds before the cast because a cast alone cuts the fraction off: 841.89 would become 841
// instead of 842. A half goes to the even neighbour, so 612.5 gives 612 and 613.5 gives 614.
// Points must fit in 32 bits, as the cast is undefined beyond that. CheckPaperSize rounds the
// document's size here too, so both sides of its comparison follow one rule.
std::int32_t RoundPoints(double Points) {
  // The default rounding mode rounds halves to even.
  return static_cast<std::int32_t>(std::nearbyint(Points));
}

// Returns false when there is no default printer, the index is outside the list or the spooler has
// no settings for the printer. DeviceMode is written only on success, so after false the caller's
// value is unchanged and must not be taken for the printer's.
bool GetPrinterDeviceMode(platform::IPrintSpooler& Spooler, std::int32_t PrinterIndex,
                          platform::DeviceMode& DeviceMode) {
  std::string printer;
  // -1 stands for the default printer and has to be handled before the range check, which rejects
  // all negative indexes.
  if (PrinterIndex == -1) {
    std::optional<std::string> name = Spooler.DefaultPrinter();
    if (!name) return false;
    printer = *name;
  } else {
    std::vector<std::string> names = Spooler.PrinterNames();
    // The negative test comes first, so only values from 0 up reach the cast to an unsigned type.
    // With three printers, 0 to 2 are accepted and 3 is refused; an empty list refuses every
    // index.
    if (PrinterIndex < 0 || static_cast<std::size_t>(PrinterIndex) >= names.size()) return false;
    printer = names[static_cast<std::size_t>(PrinterIndex)];
  }
  // The spooler is asked by name, so both branches above need only settle on a name.
  std::optional<platform::DeviceMode> dm = Spooler.DefaultDeviceMode(printer);
  if (!dm) return false;
  DeviceMode = *dm;
  return true;
}

// Overwrites both outputs on every path. It relies on settings that were really fetched, so
// GetPrinterDeviceMode must have returned true first.
void DevicePaperPoints(const platform::DeviceMode& DeviceMode, std::int32_t& Width,
                       std::int32_t& Height) {
  // Codes up to the table's end take the table's size, and the dimensions in the settings are
  // ignored. Only higher codes, such as 256, use those dimensions.
  if (DeviceMode.dmPaperSize <= kPaperCodeCount) {
    // Papers listed without dimensions, such as code 71, come out as 0 x 0 here, which CheckPaper
    // sees as different from any real page.
    const TPaperInfo paper = GetPaperInfo(DeviceMode.dmPaperSize);
    Width = RoundPoints(paper.Width);
    Height = RoundPoints(paper.Height);
  } else {
    // The settings hold tenths of a millimetre. Dividing by 10.0 keeps the last digit: 2159 is
    // 215.9 mm, which gives 612 points, the width of Letter. A whole-number division would make it
    // 215 mm and 609 points, outside the one-point slack of CheckPaper.
    Width = RoundPoints(MillimetresToPoints(DeviceMode.dmPaperWidth / 10.0));
    Height = RoundPoints(MillimetresToPoints(DeviceMode.dmPaperLength / 10.0));
  }
}

// Has no return value to report failure; 0 x 0 is the sign of it. The same result comes from a
// paper the table lists without dimensions, so a caller can't tell the two apart.
void GetPrinterPaper(platform::IPrintSpooler& Spooler, std::int32_t PrinterIndex,
                     std::int32_t& Width, std::int32_t& Height) {
  // Cleared before the lookup, because a failed one skips DevicePaperPoints and would otherwise
  // leave the caller's old values in place.
  Width = Height = 0;
  platform::DeviceMode dm;
  if (GetPrinterDeviceMode(Spooler, PrinterIndex, dm)) DevicePaperPoints(dm, Width, Height);
}

}  // namespace pq
