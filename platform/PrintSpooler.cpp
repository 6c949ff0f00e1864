#include "platform/PrintSpooler.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>

namespace pq::platform {

namespace {

// libcups and the twenty libraries it needs (Kerberos, GnuTLS, Avahi, ...) are
// loaded the first time CUPS is asked something, not at every start of the
// program. Without libcups the system has no printers and knows no paper names.
struct CupsApi {
  decltype(&::cupsServer) Server = nullptr;
  decltype(&::ippPort) Port = nullptr;
  decltype(&::cupsEncryption) Encryption = nullptr;
  decltype(&::httpConnect2) Connect2 = nullptr;
  decltype(&::httpSetTimeout) SetTimeout = nullptr;
  decltype(&::httpClose) Close = nullptr;
  decltype(&::cupsGetDests2) GetDests2 = nullptr;
  decltype(&::cupsFreeDests) FreeDests = nullptr;
  decltype(&::cupsGetOption) GetOption = nullptr;
  decltype(&::cupsCopyDestInfo) CopyDestInfo = nullptr;
  decltype(&::cupsGetDestMediaDefault) GetDestMediaDefault = nullptr;
  decltype(&::cupsFreeDestInfo) FreeDestInfo = nullptr;
  decltype(&::pwgMediaForPWG) MediaForPWG = nullptr;
  decltype(&::pwgMediaForLegacy) MediaForLegacy = nullptr;
  decltype(&::pwgMediaForPPD) MediaForPPD = nullptr;
};

template <class F>
bool Bind(void* Lib, const char* Name, F& Fn) {
  Fn = reinterpret_cast<F>(::dlsym(Lib, Name));
  return Fn != nullptr;
}

// The loaded library's functions; none when libcups is missing or lacks one of them.
const CupsApi* Cups() {
  static const std::unique_ptr<CupsApi> api = []() -> std::unique_ptr<CupsApi> {
    // Kept loaded for the rest of the run: Ghostscript uses the same library.
    void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    auto a = std::make_unique<CupsApi>();
    const bool all =
        Bind(lib, "cupsServer", a->Server) && Bind(lib, "ippPort", a->Port) &&
        Bind(lib, "cupsEncryption", a->Encryption) && Bind(lib, "httpConnect2", a->Connect2) &&
        Bind(lib, "httpSetTimeout", a->SetTimeout) && Bind(lib, "httpClose", a->Close) &&
        Bind(lib, "cupsGetDests2", a->GetDests2) && Bind(lib, "cupsFreeDests", a->FreeDests) &&
        Bind(lib, "cupsGetOption", a->GetOption) &&
        Bind(lib, "cupsCopyDestInfo", a->CopyDestInfo) &&
        Bind(lib, "cupsGetDestMediaDefault", a->GetDestMediaDefault) &&
        Bind(lib, "cupsFreeDestInfo", a->FreeDestInfo) &&
        Bind(lib, "pwgMediaForPWG", a->MediaForPWG) &&
        Bind(lib, "pwgMediaForLegacy", a->MediaForLegacy) &&
        Bind(lib, "pwgMediaForPPD", a->MediaForPPD);
    if (!all) {
      ::dlclose(lib);
      return nullptr;
    }
    return a;
  }();
  return api.get();
}

}  // namespace

std::vector<std::string> MemoryPrintSpooler::PrinterNames() {
  std::vector<std::string> names;
  for (const Printer& p : Printers) names.push_back(p.Name);
  return names;
}

std::optional<std::string> MemoryPrintSpooler::DefaultPrinter() { return Default; }

std::optional<DeviceMode> MemoryPrintSpooler::DefaultDeviceMode(const std::string& Printer) {
  for (const auto& p : Printers)
    if (p.Name == Printer) {
      if (!p.Defaults) return std::nullopt;
      DeviceMode dm = *p.Defaults;
      dm.DeviceName = p.Name;
      return dm;
    }
  return std::nullopt;
}

namespace {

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

std::int16_t Tenths(std::int32_t hundredths) {
  std::int32_t t = (hundredths + 5) / 10;
  return static_cast<std::int16_t>(t > 32767 ? 32767 : t);
}

}  // namespace

DeviceMode DeviceModeForPaperSize(std::int32_t Width, std::int32_t Length) {
  DeviceMode dm;
  dm.dmPaperSize = kPaperUser;
  dm.dmPaperWidth = Tenths(Width);
  dm.dmPaperLength = Tenths(Length);
  std::int32_t shorter = Width < Length ? Width : Length;
  std::int32_t longer = Width < Length ? Length : Width;
  for (const NamedPaper& p : kNamedPapers) {
    if (std::abs(Hundredths(p.WidthMm) - shorter) <= kTolerance &&
        std::abs(Hundredths(p.LengthMm) - longer) <= kTolerance) {
      dm.dmPaperSize = p.Code;
      break;
    }
  }
  return dm;
}

namespace {

// A media name in any of the three spellings CUPS uses: "iso_a4_210x297mm",
// "iso-a4" or "A4".
const pwg_media_t* MediaFor(const CupsApi& api, const char* name) {
  if (const pwg_media_t* m = api.MediaForPWG(name)) return m;
  if (const pwg_media_t* m = api.MediaForLegacy(name)) return m;
  return api.MediaForPPD(name);
}

}  // namespace

std::optional<DeviceMode> DeviceModeForMedia(const std::string& Media) {
  const CupsApi* api = Cups();
  if (!api) return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = Media.find(',', start);
    std::string one =
        Media.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (const pwg_media_t* m = MediaFor(*api, one.c_str()))
      return DeviceModeForPaperSize(m->width, m->length);
    if (comma == std::string::npos) return std::nullopt;
    start = comma + 1;
  }
}

namespace {

// A connection to the CUPS server that gives up quickly: the server may be
// absent, or configured on another machine that does not answer.
struct HttpCloser {
  void operator()(http_t* h) const { Cups()->Close(h); }
};
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;

constexpr int kConnectMsec = 3000;
constexpr double kReplySeconds = 5.0;

// None when libcups is missing or the server does not answer.
HttpPtr Connect() {
  const CupsApi* api = Cups();
  if (!api) return nullptr;
  http_t* http = api->Connect2(api->Server(), api->Port(), nullptr, AF_UNSPEC, api->Encryption(),
                               1, kConnectMsec, nullptr);
  if (http) api->SetTimeout(http, kReplySeconds, nullptr, nullptr);  // no callback: give up
  return HttpPtr(http);
}

class Dests {
 public:
  // Only made with a connection, so libcups is loaded.
  explicit Dests(http_t* http) { count_ = Cups()->GetDests2(http, &dests_); }
  ~Dests() { Cups()->FreeDests(count_, dests_); }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
  int Count() const { return count_ < 0 ? 0 : count_; }
  cups_dest_t* At(int i) const { return &dests_[i]; }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

std::string NameOf(const cups_dest_t* d) {
  std::string name = d->name ? d->name : "";
  if (d->instance) name += "/" + std::string(d->instance);
  return name;
}

class CupsPrintSpooler : public IPrintSpooler {
 public:
  std::vector<std::string> PrinterNames() override {
    std::vector<std::string> names;
    HttpPtr http = Connect();
    if (!http) return names;
    Dests dests(http.get());
    for (int i = 0; i < dests.Count(); ++i) names.push_back(NameOf(dests.At(i)));
    return names;
  }

  std::optional<std::string> DefaultPrinter() override {
    HttpPtr http = Connect();
    if (!http) return std::nullopt;
    Dests dests(http.get());
    for (int i = 0; i < dests.Count(); ++i)
      if (dests.At(i)->is_default) return NameOf(dests.At(i));
    return std::nullopt;
  }

  std::optional<DeviceMode> DefaultDeviceMode(const std::string& Printer) override {
    HttpPtr http = Connect();
    if (!http) return std::nullopt;
    Dests dests(http.get());
    cups_dest_t* dest = nullptr;
    for (int i = 0; i < dests.Count() && !dest; ++i)
      if (NameOf(dests.At(i)) == Printer) dest = dests.At(i);
    if (!dest) return std::nullopt;

    // The default paper: the "media" default the printer reports with its
    // other defaults, else the one its capabilities name.
    std::optional<DeviceMode> dm;
    const CupsApi& api = *Cups();
    if (const char* media = api.GetOption("media", dest->num_options, dest->options))
      dm = DeviceModeForMedia(media);
    if (!dm) {
      if (cups_dinfo_t* info = api.CopyDestInfo(http.get(), dest)) {
        cups_size_t size;
        if (api.GetDestMediaDefault(http.get(), dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size))
          dm = DeviceModeForPaperSize(size.width, size.length);
        api.FreeDestInfo(info);
      }
    }
    if (!dm) return std::nullopt;
    dm->DeviceName = Printer;
    if (const char* o = api.GetOption("orientation-requested", dest->num_options, dest->options))
      dm->dmOrientation = (std::string(o) == "4" || std::string(o) == "5") ? 2 : 1;
    return dm;
  }
};

}  // namespace

IPrintSpooler& SystemPrintSpooler() {
  static CupsPrintSpooler spooler;
  return spooler;
}

}  // namespace pq::platform
