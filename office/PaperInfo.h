// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The paper table (paper codes 1 to 118 and "Custom size") and the printer's
// default paper.
#include <cstdint>
#include <string>

#include "platform/PrintSpooler.h"

namespace pq {

struct TPaperInfo {
  std::string Name;  // display name, UTF-8
  float Width = 0;   // points, portrait
  float Height = 0;  // points, portrait
};

inline constexpr std::int32_t kPaperCodeCount = 118;

// "Custom size" for a code outside 1 to 118.
std::string GetPaperName(std::int32_t Code);
TPaperInfo GetPaperInfo(std::int32_t Code);

double MillimetresToPoints(double Millimetres);

// Whole points from a table size, halves to even.
std::int32_t RoundPoints(double Points);

// Default settings of the printer at PrinterIndex in the spooler's printer list
// (-1: the system's default printer). False when the printer cannot be read.
bool GetPrinterDeviceMode(platform::IPrintSpooler& Spooler, std::int32_t PrinterIndex,
                          platform::DeviceMode& DeviceMode);

// The paper of a device mode in whole points: the table's size for a paper
// code, else the custom length and width.
void DevicePaperPoints(const platform::DeviceMode& DeviceMode, std::int32_t& Width,
                       std::int32_t& Height);

// The printer's default paper in whole points; 0 by 0 when it cannot be read.
void GetPrinterPaper(platform::IPrintSpooler& Spooler, std::int32_t PrinterIndex,
                     std::int32_t& Width, std::int32_t& Height);

}  // namespace pq
