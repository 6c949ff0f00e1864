// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/MemoryPrintSpooler.h"

#include <algorithm>

namespace pq::platform {

// Answers printer and driver requests from vectors a test can fill. A driver must be there before
// AddPrinter accepts a printer for it, and it cannot be deleted while an entry in Added names it.
// The changing calls test Refuse first, report a failure through Fail and clear lastError_ on
// success.
std::vector<std::string> MemoryPrintSpooler::PrinterNames() {
  std::vector<std::string> names;
  for (const Printer& p : Printers) names.push_back(p.Name);
  return names;
}

std::optional<std::string> MemoryPrintSpooler::DefaultPrinter() { return Default; }

std::optional<DeviceMode> MemoryPrintSpooler::DefaultDeviceMode(const std::string& Name) {
  for (const auto& p : Printers)
    if (p.Name == Name) {
      if (!p.Defaults) return std::nullopt;
      // A copy takes the printer's name, so the stored defaults stay as the test set them. A
      // printer without defaults and an unknown printer give the same empty result.
      DeviceMode dm = *p.Defaults;
      dm.DeviceName = p.Name;
      return dm;
    }
  return std::nullopt;
}

bool MemoryPrintSpooler::Fail(const std::string& Why) {
  lastError_ = Why;
  return false;
}

bool MemoryPrintSpooler::AddPrinterDriver(const DriverInfo& Driver) {
  if (Refuse) return Fail("Forbidden");
  // A driver added again replaces the one of that name, environment and version.
  auto same = std::find_if(Drivers.begin(), Drivers.end(), [&](const DriverInfo& d) {
    return d.Name == Driver.Name && d.Environment == Driver.Environment &&
           d.cVersion == Driver.cVersion;
  });
  if (same != Drivers.end())
    *same = Driver;
  else
    Drivers.push_back(Driver);
  lastError_.clear();
  return true;
}

bool MemoryPrintSpooler::AddPrinter(const PrinterInfo& Info) {
  if (Refuse) return Fail("Forbidden");
  for (const Printer& p : Printers)
    if (p.Name == Info.PrinterName) return Fail("The printer already exists");
  // The driver's name is enough here; its environment and version are not compared.
  if (std::none_of(Drivers.begin(), Drivers.end(),
                   [&](const DriverInfo& d) { return d.Name == Info.DriverName; }))
    return Fail("Unknown printer driver");
  Printers.push_back({Info.PrinterName, NewPrinterDefaults});
  Added.push_back(Info);
  lastError_.clear();
  return true;
}

bool MemoryPrintSpooler::AuthenticateJobs(const std::string& Name) {
  if (Refuse) return Fail("Forbidden");
  if (std::none_of(Printers.begin(), Printers.end(),
                   [&](const Printer& p) { return p.Name == Name; }))
    return Fail("Invalid printer name");
  // Checked after the name, so an unknown printer is reported as such even when the policy is
  // absent.
  if (NoAuthenticatedPolicy) return Fail("the print server has no policy \"authenticated\"");
  Authenticated.push_back(Name);
  lastError_.clear();
  return true;
}

bool MemoryPrintSpooler::DeletePrinter(const std::string& Name) {
  if (Refuse) return Fail("Forbidden");
  auto it = std::find_if(Printers.begin(), Printers.end(),
                         [&](const Printer& p) { return p.Name == Name; });
  if (it == Printers.end()) return Fail("Invalid printer name");
  Printers.erase(it);
  // Without this the deleted printer would still count as a user of its driver, and
  // DeletePrinterDriver would refuse.
  std::erase_if(Added, [&](const PrinterInfo& p) { return p.PrinterName == Name; });
  // Keeps DefaultPrinter from naming a printer that is gone.
  if (Default == Name) Default.reset();
  lastError_.clear();
  return true;
}

bool MemoryPrintSpooler::DeletePrinterDriver(const std::string& Environment,
                                             const std::string& Name) {
  if (Refuse) return Fail("Forbidden");
  // Compares names alone, so a printer blocks the driver of that name in whichever environment.
  // Printers put straight into Printers are not in Added and block nothing.
  for (const PrinterInfo& p : Added)
    if (p.DriverName == Name) return Fail("The printer driver is in use");
  auto it = std::find_if(Drivers.begin(), Drivers.end(), [&](const DriverInfo& d) {
    return d.Name == Name && d.Environment == Environment;
  });
  if (it == Drivers.end()) return Fail("Unknown printer driver");
  // Removes the first match; a second version of the same name and environment stays until the
  // next call.
  Drivers.erase(it);
  lastError_.clear();
  return true;
}

std::vector<std::string> MemoryPrintSpooler::DriverNames(const std::string& Environment) {
  std::vector<std::string> names;
  // A name appears once per stored version, so it can repeat.
  for (const DriverInfo& d : Drivers)
    if (d.Environment == Environment) names.push_back(d.Name);
  return names;
}

}  // namespace pq::platform
