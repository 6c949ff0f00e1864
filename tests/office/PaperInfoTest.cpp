// SPDX-License-Identifier: AGPL-3.0-or-later
// The paper table against the rule its names state, and the printer's paper.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "office/PaperInfo.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

// Works out each paper's size from its own name and compares it with the table, so that a slip in
// either one shows. A few rows written out by hand check the table without the parser. The later
// tests follow the printer's side: reading a device mode by index or default, and turning CUPS
// sizes and media names into the same paper codes.
struct Stated {
  bool hasSize = false;
  double width = 0, height = 0;  // points
};

// The two bytes are the UTF-8 form of the half sign, which stands as a token of its own once
// SizeFromName has spaced it out.
bool IsFraction(const std::string& t) {
  return t == "\xC2\xBD" || t.find('/') != std::string::npos;
}

// Expects a token that IsFraction accepts; "5/8" gives 0.625.
double FractionValue(const std::string& t) {
  if (t == "\xC2\xBD") return 0.5;
  std::size_t slash = t.find('/');
  return std::stod(t.substr(0, slash)) / std::stod(t.substr(slash + 1));
}

// Only the first character is tested, so "220mm" counts as a number. The cast matters because
// isdigit is undefined for negative values, which UTF-8 bytes can be in a plain char.
bool IsNumber(const std::string& t) {
  return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]));
}

// The two dimensions written directly before and after the "x" ("11", "8.5",
// "8 1/2", "9 ½", "9½"), in inches (names ending in "in" and the unit-less
// envelopes) or millimetres (names with "mm").
Stated SizeFromName(const std::string& name) {
  // Spaces are put around a half sign and around an x that stands directly between digits, so "9½"
  // becomes two tokens while the x in "Extra" stays inside its word.
  std::string spaced;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 2, "\xC2\xBD") == 0) {
      spaced += " \xC2\xBD ";
      // The sign is two bytes long; this skips the second.
      ++i;
    } else if (name[i] == 'x' && i > 0 && i + 1 < name.size() &&
               std::isdigit(static_cast<unsigned char>(name[i - 1])) &&
               std::isdigit(static_cast<unsigned char>(name[i + 1]))) {
      spaced += " x ";
    } else {
      spaced += name[i];
    }
  }
  std::vector<std::string> t;
  std::istringstream in(spaced);
  for (std::string w; in >> w;) t.push_back(w);

  Stated s;
  // The bounds leave a token on both sides of the x.
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != "x") continue;
    double before, after;
    if (IsFraction(t[i - 1])) {
      // A fraction needs a whole number before it, and the test on i keeps the index from going
      // below zero. "4 1/8 x 9 1/2" gives 4.125 and 9.5, which is 297 x 684 points.
      if (i < 2 || !IsNumber(t[i - 2])) continue;
      before = std::stod(t[i - 2]) + FractionValue(t[i - 1]);
    } else if (IsNumber(t[i - 1])) {
      before = std::stod(t[i - 1]);
    } else {
      continue;
    }
    if (!IsNumber(t[i + 1])) continue;
    after = std::stod(t[i + 1]);  // "220mm" reads as 220
    // Only a fraction directly after the number is added, so in "11 x 8 1/2 11 in" the last 11 is
    // ignored and the height is 8.5.
    if (i + 2 < t.size() && IsFraction(t[i + 2])) after += FractionValue(t[i + 2]);
    // There are 72 points or 25.4 millimetres to the inch, so 210 mm becomes about 595.2756
    // points.
    const double factor = name.find("mm") != std::string::npos ? 72.0 / 25.4 : 72.0;
    s.hasSize = true;
    s.width = before * factor;
    s.height = after * factor;
    break;
  }
  return s;
}

TEST(PaperTable, EveryRowMatchesTheSizeItsNameStates) {
  std::set<int> withoutSize;
  for (int code = 1; code <= kPaperCodeCount; ++code) {
    TPaperInfo p = GetPaperInfo(code);
    EXPECT_EQ(GetPaperName(code), p.Name) << code;
    ASSERT_FALSE(p.Name.empty()) << code;
    Stated s = SizeFromName(p.Name);
    // A name without dimensions must go with a zero size in the table.
    if (!s.hasSize) {
      withoutSize.insert(code);
      EXPECT_EQ(p.Width, 0.0f) << code;
      EXPECT_EQ(p.Height, 0.0f) << code;
      continue;
    }
    // Names must state their unit, because the parser takes anything without "mm" as inches; only
    // codes 19 to 23 may leave it out.
    EXPECT_TRUE(p.Name.find("mm") != std::string::npos ||
                p.Name.compare(p.Name.size() - 2, 2, "in") == 0 || (code >= 19 && code <= 23))
        << code << " " << p.Name << ": no unit";
    EXPECT_FLOAT_EQ(p.Width, static_cast<float>(s.width)) << code << " " << p.Name;
    EXPECT_FLOAT_EQ(p.Height, static_cast<float>(s.height)) << code << " " << p.Name;
  }
  // The exact set guards the parser as well: a name it no longer understands would land here and
  // fail, not slip past the size checks.
  EXPECT_EQ(withoutSize, (std::set<int>{48, 49, 71, 72, 73, 74, 84, 85, 86, 87, 91, 92}));
}

TEST(PaperTable, TellingRows) {
  // Names are compared letter for letter, odd spacing and repeated numbers included.
  struct Row {
    int code;
    const char* name;
    float width, height;
  } rows[] = {
      {1, "Letter 8 1/2 x 11 in", 612, 792},
      {4, "Ledger 17 x 11 in", 1224, 792},
      {5, "Legal 8 1/2 x 14 in", 612, 1008},
      {20, "Envelope #10 4 1/8 x 9 1/2", 297, 684},
      {50, "Letter Extra 9 \xC2\xBD x 12 in", 684, 864},
      {53, "A4 Extra 9.27 x 12.69 in", 667.44f, 913.68f},
      {56, "Letter Extra Transverse 9\xC2\xBD x 12 in", 684, 864},
      {75, "Letter Rotated 11 x 8 1/2 11 in", 792, 612},
      {38, "6 34 Envelope 3 5/8 x 6 1/2 in", 261, 468},
      {29, "Envelope C3  324 x 458 mm", 918.4252f, 1298.2677f},
      {71, "Japanese Envelope Kaku #2", 0, 0},
      {48, "RESERVED--DO NOT USE", 0, 0},
  };
  for (const Row& r : rows) {
    TPaperInfo p = GetPaperInfo(r.code);
    EXPECT_EQ(p.Name, r.name) << r.code;
    EXPECT_FLOAT_EQ(p.Width, r.width) << r.code;
    EXPECT_FLOAT_EQ(p.Height, r.height) << r.code;
  }
  // Millimetre rows to the four decimals they are known by.
  struct MmRow {
    int code;
    double width, height;
  } mm[] = {{8, 841.8898, 1190.5511}, {9, 595.2756, 841.8898}};
  for (const MmRow& r : mm) {
    // The tolerance is half a unit in the fourth decimal.
    EXPECT_NEAR(GetPaperInfo(r.code).Width, r.width, 5e-5) << r.code;
    EXPECT_NEAR(GetPaperInfo(r.code).Height, r.height, 5e-5) << r.code;
  }
  EXPECT_EQ(GetPaperName(9), "A4 210 x 297 mm");
  EXPECT_EQ(RoundPoints(GetPaperInfo(9).Width), 595);
  EXPECT_EQ(RoundPoints(GetPaperInfo(9).Height), 842);
}

TEST(PaperTable, CodesOutsideTheTableAreCustomSize) {
  for (int code : {0, -1, 119, 256, 32767}) {
    TPaperInfo p = GetPaperInfo(code);
    EXPECT_EQ(p.Name, "Custom size") << code;
    EXPECT_EQ(GetPaperName(code), "Custom size") << code;
    EXPECT_EQ(p.Width, 0.0f);
    EXPECT_EQ(p.Height, 0.0f);
  }
}

TEST(PaperTable, MillimetresToPointsAndHalfToEvenRounding) {
  EXPECT_DOUBLE_EQ(MillimetresToPoints(25.4), 72.0);
  EXPECT_DOUBLE_EQ(MillimetresToPoints(1), 2.8346456692913385828);
  EXPECT_DOUBLE_EQ(MillimetresToPoints(0), 0.0);
  struct {
    // Ties go to the even neighbour, so 0.5 gives 0 and 2.5 gives 2, while 1.5 gives 2.
    double in;
    int out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {595.2756, 595}, {2.4999, 2}};
  for (auto c : cases) EXPECT_EQ(RoundPoints(c.in), c.out) << c.in;
}

platform::DeviceMode Paper(std::int16_t code) {
  platform::DeviceMode dm;
  dm.dmPaperSize = code;
  return dm;
}

TEST(PrinterDeviceMode, ReadsThePrinterAtTheIndexOrTheDefault) {
  platform::MemoryPrintSpooler spooler;
  // Indexes count from 0 in this list, and "Broken" has no settings to read.
  spooler.Printers = {
      {"Office Laser", Paper(1)}, {"Pelquin Writer", Paper(9)}, {"Broken", std::nullopt}};
  spooler.Default = "Office Laser";
  platform::DeviceMode dm;
  ASSERT_TRUE(GetPrinterDeviceMode(spooler, 1, dm));
  EXPECT_EQ(dm.dmPaperSize, 9);
  // The helper Paper sets no device name, so the name must have been filled in from the printer.
  EXPECT_EQ(dm.DeviceName, "Pelquin Writer");
  ASSERT_TRUE(GetPrinterDeviceMode(spooler, -1, dm));
  EXPECT_EQ(dm.dmPaperSize, 1);
  EXPECT_EQ(dm.DeviceName, "Office Laser");

  // 77 is a marker: a failed call must leave the caller's device mode as it was.
  platform::DeviceMode untouched = Paper(77);
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, 2, untouched));  // cannot be opened
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, 3, untouched));  // past the list
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, -2, untouched));
  // With no default printer set, -1 has nothing to refer to and must fail too.
  spooler.Default.reset();
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, -1, untouched));
  EXPECT_EQ(untouched.dmPaperSize, 77);
}

TEST(PrinterDeviceMode, CupsPaperSizesMapToPaperCodes) {
  struct Case {
    int width, length;  // hundredths of a millimetre
    int code;
  } cases[] = {
      {21590, 27940, 1},    // Letter
      {21000, 29700, 9},    // A4
      {29700, 21000, 9},    // A4 given landscape
      {29700, 42000, 8},    // A3
      {21590, 35560, 5},    // Legal
      {10477, 24130, 20},   // Envelope #10
      {25000, 35300, 42},   // ISO B4, not the B4 envelope
      {25700, 36400, 12},   // JIS B4
      {11000, 22000, 27},   // DL
      {10000, 10000, 256},  // nothing named
  };
  for (const Case& c : cases) {
    platform::DeviceMode dm = platform::DeviceModeForPaperSize(c.width, c.length);
    EXPECT_EQ(dm.dmPaperSize, c.code) << c.width << "x" << c.length;
    // The result is in tenths of a millimetre, rounded: 10477 becomes 1048. Width and length keep
    // the order given, so landscape A4 has code 9 but a width of 2970.
    EXPECT_EQ(dm.dmPaperWidth, (c.width + 5) / 10);
    EXPECT_EQ(dm.dmPaperLength, (c.length + 5) / 10);
  }
}

TEST(PrinterDeviceMode, CupsMediaNamesMapToPaperCodes) {
  struct Case {
    const char* media;
    int code;
  } cases[] = {
      {"iso_a4_210x297mm", 9},
      {"na_letter_8.5x11in", 1},
      {"A4", 9},
      {"Letter", 1},
      {"iso-a3", 8},
      {"Tray1,na_legal_8.5x14in", 5},
      {"na_number-10_4.125x9.5in", 20},
      {"custom_square_100x100mm", 256},
  };
  // The cases cover standard names, short names in either letter case, and a list in which the
  // tray must be passed over to find the paper.
  for (const Case& c : cases) {
    std::optional<platform::DeviceMode> dm = platform::DeviceModeForMedia(c.media);
    ASSERT_TRUE(dm.has_value()) << c.media;
    EXPECT_EQ(dm->dmPaperSize, c.code) << c.media;
  }
  // A name that states its dimensions still gives a custom paper, 100 mm being 1000 tenths; one
  // with neither a known paper nor a size gives nothing at all.
  EXPECT_EQ(platform::DeviceModeForMedia("custom_square_100x100mm")->dmPaperWidth, 1000);
  EXPECT_FALSE(platform::DeviceModeForMedia("no such paper").has_value());
  EXPECT_FALSE(platform::DeviceModeForMedia("").has_value());
}

}  // namespace
}  // namespace pq
