#pragma once
// The print spooler as the system reads it: the installed printers and a
// printer's default device settings.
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
};

// A spooler in memory, filled by tests.
class MemoryPrintSpooler : public IPrintSpooler {
 public:
  struct Printer {
    std::string Name;
    std::optional<DeviceMode> Defaults;  // none: the printer cannot be opened
  };
  std::vector<Printer> Printers;
  std::optional<std::string> Default;

  std::vector<std::string> PrinterNames() override;
  std::optional<std::string> DefaultPrinter() override;
  std::optional<DeviceMode> DefaultDeviceMode(const std::string& Printer) override;
};

// The machine's spooler (CUPS), read only. Without a reachable CUPS server it
// lists no printers; no call waits more than a few seconds.
IPrintSpooler& SystemPrintSpooler();

// Paper code and size for a paper given in hundredths of a millimetre, as CUPS
// reports it: the named paper of that size, else user-defined (256).
DeviceMode DeviceModeForPaperSize(std::int32_t Width, std::int32_t Length);

// The same for a CUPS "media" value (a list; the first known paper counts);
// none when no entry names a known paper.
std::optional<DeviceMode> DeviceModeForMedia(const std::string& Media);

}  // namespace pq::platform
