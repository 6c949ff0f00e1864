// SPDX-License-Identifier: AGPL-3.0-or-later
// The machine's spooler with a CUPS server that does not answer: no printers,
// and no long wait. Its own program, because CUPS reads the server name once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "office/PaperInfo.h"
#include "platform/PrintSpooler.h"

namespace pq {
namespace {

TEST(SystemPrintSpooler, UnreachableServerGivesNoPrintersQuickly) {
  // An address from the documentation range: nothing answers there.
  setenv("CUPS_SERVER", "192.0.2.1", 1);
  auto start = std::chrono::steady_clock::now();
  platform::IPrintSpooler& spooler = platform::SystemPrintSpooler();
  EXPECT_TRUE(spooler.PrinterNames().empty());
  EXPECT_FALSE(spooler.DefaultPrinter().has_value());
  platform::DeviceMode dm;
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, -1, dm));
  EXPECT_FALSE(GetPrinterDeviceMode(spooler, 0, dm));
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Five connection attempts, each given up after a few seconds.
  EXPECT_LT(seconds, 20.0);
}

}  // namespace
}  // namespace pq
