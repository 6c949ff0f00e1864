// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The print spooler's stand-in for tests.
#include <optional>
#include <string>
#include <vector>

#include "platform/PrintSpooler.h"

namespace pq::platform {

// A spooler in memory, filled by tests. It refuses what a spooler refuses: a
// second printer of one name, a printer whose driver is not installed, a driver
// that a printer still uses, and every change while Refuse is set (no rights).
class MemoryPrintSpooler : public IPrintSpooler {
 public:
  struct Printer {
    std::string Name;
    std::optional<DeviceMode> Defaults;  // none: the printer cannot be opened
  };
  std::vector<Printer> Printers;
  std::vector<PrinterInfo> Added;  // what AddPrinter was given, for the printers it added
  std::optional<std::string> Default;
  std::vector<DriverInfo> Drivers;  // in the order they were added
  bool Refuse = false;
  // The defaults a printer added through AddPrinter reports (A4, portrait).
  DeviceMode NewPrinterDefaults{"", 1, 9, 2970, 2100};

  std::vector<std::string> PrinterNames() override;
  std::optional<std::string> DefaultPrinter() override;
  std::optional<DeviceMode> DefaultDeviceMode(const std::string& Name) override;
  bool AddPrinterDriver(const DriverInfo& Driver) override;
  bool AddPrinter(const PrinterInfo& Printer) override;
  bool DeletePrinter(const std::string& Printer) override;
  bool DeletePrinterDriver(const std::string& Environment, const std::string& Name) override;
  std::vector<std::string> DriverNames(const std::string& Environment) override;
  bool AuthenticateJobs(const std::string& Printer) override;
  std::string LastError() const override { return lastError_; }
  // The printers that take a job's user from its connection; with
  // NoAuthenticatedPolicy set, the spooler has no such policy.
  std::vector<std::string> Authenticated;
  bool NoAuthenticatedPolicy = false;

 private:
  bool Fail(const std::string& Why);
  std::string lastError_;
};

}  // namespace pq::platform
