// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The print spooler: the installed printers, a printer's default device
// settings, and the printer drivers and printers the installation adds and
// the uninstaller deletes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pq::platform {

// The device settings the system reads from a printer's defaults.
struct DeviceMode {
  std::string DeviceName;
  std::int16_t dmOrientation = 1;  // 1 portrait, 2 landscape
  std::int16_t dmPaperSize = 0;    // paper code (1 to 118 named papers, 256 user-defined)
  std::int16_t dmPaperLength = 0;  // tenths of a millimetre
  std::int16_t dmPaperWidth = 0;   // tenths of a millimetre
};

inline constexpr std::int16_t kPaperUser = 256;

// A printer driver as the installation registers it.
struct DriverInfo {
  std::uint32_t cVersion = 0;
  std::string Name;
  std::string Environment;  // "Windows NT x86", "Windows 4.0"
  std::string DriverPath;
  std::string DataFile;
  std::string ConfigFile;
};

// A printer as the installation adds it.
struct PrinterInfo {
  std::string PrinterName;
  std::string ShareName;
  std::string PortName;  // "FILE:" makes PDFs (the "pelquin" backend on CUPS)
  std::string DriverName;
  std::string Comment;
  std::string Location;
  std::string PrintProcessor;
  std::string Datatype;
  std::uint32_t Attributes = 0;  // kPrinterShared: offered to other computers
};

inline constexpr std::uint32_t kPrinterShared = 0x8;

class IPrintSpooler {
 public:
  virtual ~IPrintSpooler() = default;
  // Installed printers in a stable order (the order of the program's printer list).
  virtual std::vector<std::string> PrinterNames() = 0;
  // The system's default printer; none when there is none.
  virtual std::optional<std::string> DefaultPrinter() = 0;
  // The printer's default settings; none when the printer cannot be opened or
  // its driver gives no settings.
  virtual std::optional<DeviceMode> DefaultDeviceMode(const std::string& Printer) = 0;

  // Each change yields false when the spooler refuses it (no rights, a printer of
  // that name exists, an unknown driver or port, no spooler); LastError then says why.
  virtual bool AddPrinterDriver(const DriverInfo& Driver) = 0;
  virtual bool AddPrinter(const PrinterInfo& Printer) = 0;
  // Opens the printer and deletes it; false when it cannot be opened or deleted.
  virtual bool DeletePrinter(const std::string& Printer) = 0;
  virtual bool DeletePrinterDriver(const std::string& Environment, const std::string& Name) = 0;
  // The drivers installed for an environment.
  virtual std::vector<std::string> DriverNames(const std::string& Environment) = 0;
  // Why the last change failed, in a few words; empty after a success.
  virtual std::string LastError() const = 0;

  // The port a printer prints to as the spooler names it (a CUPS device URI);
  // empty when unknown.
  virtual std::string PrinterPort(const std::string&) { return {}; }
  // Moves a printer to another port; false when refused (LastError says why).
  virtual bool SetPrinterPort(const std::string&, const std::string&) { return false; }
  // Has the printer take each job's user from the connection the job came on
  // (on CUPS the policy "authenticated": the local socket's peer, or a
  // password), never from the name the client gives; false when the spooler
  // cannot (LastError says why).
  virtual bool AuthenticateJobs(const std::string& Printer) = 0;
};

// The policy of CUPS that takes a job's user from its connection (Debian's
// cupsd.conf has it).
inline constexpr const char* kAuthenticatedPolicy = "authenticated";

// LastError after a printer was refused because the program behind its port is
// not installed (CUPS: no backend for the device URI's scheme).
inline constexpr const char* kPortNotInstalled = "The printer's port is not installed";
// What the "FILE:" port of a queue added before its backend existed names: a
// device that discards every job.
inline constexpr const char* kDiscardingPort = "file:///dev/null";

// The machine's spooler: the CUPS server that libcups names (CUPS_SERVER,
// client.conf, else the local one). Without a reachable server it lists no
// printers and refuses every change; no call waits more than two seconds.
IPrintSpooler& SystemPrintSpooler();

// The CUPS queue that stands for a printer name: CUPS refuses blanks and a few
// other characters in queue names, so each of them becomes "_".
std::string QueueNameFor(const std::string& Printer);

// Where the CUPS spooler keeps the printer descriptions of installed drivers:
// <data root>/PDF/drivers; empty without a data root.
std::string DefaultDriverStorePath();

// The printer description the spooler installs for the "Pelquin" driver
// (platform/drivers/pdfprn.ppd), as text.
std::string ShippedPrinterDescription();

// Paper code and size for a paper given in hundredths of a millimetre, as CUPS
// reports it: the named paper of that size, else user-defined (256).
DeviceMode DeviceModeForPaperSize(std::int32_t Width, std::int32_t Length);

// The same for a CUPS "media" value (a list; the first known paper counts);
// none when no entry names a known paper.
std::optional<DeviceMode> DeviceModeForMedia(const std::string& Media);

}  // namespace pq::platform
