// SPDX-License-Identifier: AGPL-3.0-or-later
// The print spooler on CUPS.
//
// Drivers: CUPS keeps no drivers apart from its queues; a queue carries its own
// copy of a PostScript printer description (PPD). A driver added here is that
// description, kept in a per-user store until a printer is added with it. Only
// the driver record for current Windows ("Windows NT x86", version 3) stands for
// something on this system; the records of the older Windows groups are
// accepted and ignored.
//
// Names: CUPS queue names cannot hold blanks. A printer "Pelquin Writer" is the
// queue "Pelquin_Writer" described as "Pelquin Writer", and listing maps such a
// queue back to its description, so that a name read from the list finds the
// same printer again. Other printers keep their queue names.
#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/DataRoot.h"
#include "platform/PrintSpooler.h"
#include "platform/ShippedPpd.h"

namespace pq::platform {

namespace fs = std::filesystem;

namespace {

// libcups and the twenty libraries it needs (Kerberos, GnuTLS, Avahi, ...) are
// loaded the first time CUPS is asked something, not at every start of the
// program. Without libcups the system has no printers and knows no paper names.
struct CupsApi {
  decltype(&::cupsServer) Server = nullptr;
  decltype(&::ippPort) Port = nullptr;
  decltype(&::cupsEncryption) Encryption = nullptr;
  decltype(&::cupsUser) User = nullptr;
  decltype(&::cupsSetPasswordCB2) SetPasswordCB2 = nullptr;
  decltype(&::httpConnect2) Connect2 = nullptr;
  decltype(&::httpSetTimeout) SetTimeout = nullptr;
  decltype(&::httpClose) Close = nullptr;
  decltype(&::httpAssembleURIf) AssembleURIf = nullptr;
  decltype(&::cupsGetDests2) GetDests2 = nullptr;
  decltype(&::cupsFreeDests) FreeDests = nullptr;
  decltype(&::cupsGetOption) GetOption = nullptr;
  decltype(&::cupsCopyDestInfo) CopyDestInfo = nullptr;
  decltype(&::cupsFindDestDefault) FindDestDefault = nullptr;
  decltype(&::cupsFreeDestInfo) FreeDestInfo = nullptr;
  decltype(&::ippNewRequest) NewRequest = nullptr;
  decltype(&::ippAddString) AddString = nullptr;
  decltype(&::ippAddBoolean) AddBoolean = nullptr;
  decltype(&::ippAddInteger) AddInteger = nullptr;
  decltype(&::ippDelete) Delete = nullptr;
  decltype(&::ippGetString) GetString = nullptr;
  decltype(&::ippGetInteger) GetInteger = nullptr;
  decltype(&::ippGetCollection) GetCollection = nullptr;
  decltype(&::ippFindAttribute) FindAttribute = nullptr;
  decltype(&::cupsDoRequest) DoRequest = nullptr;
  decltype(&::cupsDoFileRequest) DoFileRequest = nullptr;
  decltype(&::cupsLastError) LastError = nullptr;
  decltype(&::cupsLastErrorString) LastErrorString = nullptr;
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
        Bind(lib, "cupsEncryption", a->Encryption) && Bind(lib, "cupsUser", a->User) &&
        Bind(lib, "cupsSetPasswordCB2", a->SetPasswordCB2) &&
        Bind(lib, "httpConnect2", a->Connect2) && Bind(lib, "httpSetTimeout", a->SetTimeout) &&
        Bind(lib, "httpClose", a->Close) && Bind(lib, "httpAssembleURIf", a->AssembleURIf) &&
        Bind(lib, "cupsGetDests2", a->GetDests2) && Bind(lib, "cupsFreeDests", a->FreeDests) &&
        Bind(lib, "cupsGetOption", a->GetOption) &&
        Bind(lib, "cupsCopyDestInfo", a->CopyDestInfo) &&
        Bind(lib, "cupsFindDestDefault", a->FindDestDefault) &&
        Bind(lib, "cupsFreeDestInfo", a->FreeDestInfo) &&
        Bind(lib, "ippNewRequest", a->NewRequest) && Bind(lib, "ippAddString", a->AddString) &&
        Bind(lib, "ippAddBoolean", a->AddBoolean) && Bind(lib, "ippAddInteger", a->AddInteger) &&
        Bind(lib, "ippDelete", a->Delete) && Bind(lib, "ippGetString", a->GetString) &&
        Bind(lib, "ippGetInteger", a->GetInteger) &&
        Bind(lib, "ippGetCollection", a->GetCollection) &&
        Bind(lib, "ippFindAttribute", a->FindAttribute) &&
        Bind(lib, "cupsDoRequest", a->DoRequest) &&
        Bind(lib, "cupsDoFileRequest", a->DoFileRequest) &&
        Bind(lib, "cupsLastError", a->LastError) &&
        Bind(lib, "cupsLastErrorString", a->LastErrorString) &&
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

// A media name in any of the three spellings CUPS uses: "iso_a4_210x297mm",
// "iso-a4" or "A4".
// A custom size may also come as "custom_100x150mm", as users give it to
// lpadmin; CUPS's own names repeat the size ("custom_100x150mm_100x150mm").
const pwg_media_t* MediaFor(const CupsApi& api, const std::string& name) {
  if (const pwg_media_t* m = api.MediaForPWG(name.c_str())) return m;
  if (const pwg_media_t* m = api.MediaForLegacy(name.c_str())) return m;
  if (const pwg_media_t* m = api.MediaForPPD(name.c_str())) return m;
  const std::string custom = "custom_";
  if (name.compare(0, custom.size(), custom) == 0 &&
      name.find('_', custom.size()) == std::string::npos)
    return api.MediaForPWG((name + "_" + name.substr(custom.size())).c_str());
  return nullptr;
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
    if (const pwg_media_t* m = MediaFor(*api, one))
      return DeviceModeForPaperSize(m->width, m->length);
    if (comma == std::string::npos) return std::nullopt;
    start = comma + 1;
  }
}

std::string QueueNameFor(const std::string& Printer) {
  std::string queue = Printer;
  for (char& c : queue) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f || c == '/' || c == '\\' || c == '#' || c == '\'' || c == '"')
      c = '_';
  }
  return queue;
}

std::string ShippedPrinterDescription() { return kShippedPpd; }

std::string DefaultDriverStorePath() {
  auto root = DataRoot();
  if (!root) return {};
  return (fs::path(*root) / "PDF" / "drivers").string();
}

namespace {

// The environment whose driver record means something on this system, and the
// description shipped for it, named as the record names its data file.
constexpr const char* kDriverEnvironment = "Windows NT x86";
constexpr std::uint32_t kDriverVersion = 3;
constexpr const char* kShippedDataFile = "pdfprn.ppd";
// The model the shipped description gives its queues.
constexpr const char* kShippedModel = "Pelquin";

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A connection to the CUPS server that gives up quickly: the server may be
// absent, stopped, or configured on another machine that does not answer.
struct HttpCloser {
  void operator()(http_t* h) const { Cups()->Close(h); }
};
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;

constexpr int kConnectMsec = 1000;
constexpr double kReplySeconds = 0.8;

// Never asks for a password: an unattended start must not wait at a prompt, and
// a refusal is an answer like any other.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// None when libcups is missing or the server does not answer.
HttpPtr Connect() {
  const CupsApi* api = Cups();
  if (!api) return nullptr;
  api->SetPasswordCB2(NoPassword, nullptr);
  http_t* http = api->Connect2(api->Server(), api->Port(), nullptr, AF_UNSPEC, api->Encryption(), 1,
                               kConnectMsec, nullptr);
  if (http) api->SetTimeout(http, kReplySeconds, nullptr, nullptr);  // no callback: give up
  return HttpPtr(http);
}

class Dests {
 public:
  // Only made with a connection, so libcups is loaded.
  explicit Dests(http_t* http) {
    count_ = Cups()->GetDests2(http, &dests_);
    // An empty list is answered with "not found"; anything else went wrong.
    const ipp_status_t status = Cups()->LastError();
    failed_ = status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND;
  }
  ~Dests() { Cups()->FreeDests(count_, dests_); }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
  int Count() const { return count_ < 0 ? 0 : count_; }
  cups_dest_t* At(int i) const { return &dests_[i]; }
  // The server did not give the list (it stopped answering, or refused).
  bool Failed() const { return failed_; }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
  bool failed_ = false;
};

// The name the program knows a queue by.
std::string NameOf(const cups_dest_t* d) {
  const CupsApi& api = *Cups();
  std::string name = d->name ? d->name : "";
  const char* info = api.GetOption("printer-info", d->num_options, d->options);
  const char* model = api.GetOption("printer-make-and-model", d->num_options, d->options);
  if (info && model && std::string(model) == kShippedModel &&
      std::string(info).find(' ') != std::string::npos && QueueNameFor(info) == name)
    name = info;
  if (d->instance) {
    name.push_back('/');
    name.append(d->instance);
  }
  return name;
}

cups_dest_t* Find(const Dests& dests, const std::string& Printer) {
  for (int i = 0; i < dests.Count(); ++i)
    if (NameOf(dests.At(i)) == Printer) return dests.At(i);
  return nullptr;
}

std::string PrinterUri(const std::string& Queue) {
  char uri[HTTP_MAX_URI];
  Cups()->AssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                       "/printers/%s", Queue.c_str());
  return uri;
}

// The device a port stands for: "FILE:" is the program's own backend, which
// makes each job a PDF for its user; a device URI is taken as it is.
std::string DeviceUriFor(const std::string& Port) {
  if (SameIgnoringCase(Port, "FILE:")) return "pelquin:/";
  if (Port.find(":/") != std::string::npos) return Port;
  return {};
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
    cups_dest_t* dest = Find(dests, Printer);
    if (!dest) return std::nullopt;

    // The printer's own default: its "media" default, else the size of its
    // "media-col" default, else the media option the list carried.
    const CupsApi& api = *Cups();
    std::optional<DeviceMode> dm;
    std::int16_t orientation = 1;
    if (cups_dinfo_t* info = api.CopyDestInfo(http.get(), dest)) {
      if (ipp_attribute_t* a = api.FindDestDefault(http.get(), dest, info, "media"))
        if (const char* media = api.GetString(a, 0, nullptr)) dm = DeviceModeForMedia(media);
      if (!dm)
        if (ipp_attribute_t* a = api.FindDestDefault(http.get(), dest, info, "media-col"))
          if (ipp_t* col = api.GetCollection(a, 0))
            if (ipp_attribute_t* s = api.FindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION))
              if (ipp_t* size = api.GetCollection(s, 0)) {
                ipp_attribute_t* x = api.FindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
                ipp_attribute_t* y = api.FindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
                if (x && y) dm = DeviceModeForPaperSize(api.GetInteger(x, 0), api.GetInteger(y, 0));
              }
      if (ipp_attribute_t* a =
              api.FindDestDefault(http.get(), dest, info, "orientation-requested")) {
        const int o = api.GetInteger(a, 0);
        if (o == IPP_ORIENT_LANDSCAPE || o == IPP_ORIENT_REVERSE_LANDSCAPE) orientation = 2;
      }
      api.FreeDestInfo(info);
    }
    if (!dm)
      if (const char* media = api.GetOption("media", dest->num_options, dest->options))
        dm = DeviceModeForMedia(media);
    if (!dm) return std::nullopt;
    dm->DeviceName = Printer;
    dm->dmOrientation = orientation;
    return dm;
  }

  bool AddPrinterDriver(const DriverInfo& Driver) override {
    if (Driver.Environment != kDriverEnvironment || Driver.cVersion != kDriverVersion) {
      lastError_.clear();
      return true;  // the older Windows groups' drivers: nothing to make here
    }
    if (!SameIgnoringCase(Driver.DataFile, kShippedDataFile))
      return Fail("The printer driver's files are missing");
    const std::string file = StoredDriver(Driver.Name);
    if (file.empty()) return Fail("No folder for printer drivers");
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    // A new file renamed into place: a reader never sees half a description.
    const std::string part = file + ".part" + std::to_string(::getpid());
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out << kShippedPpd;
      out.close();
      if (!out) {
        fs::remove(part, ec);
        return Fail("The printer driver cannot be stored in " +
                    fs::path(file).parent_path().string());
      }
    }
    fs::rename(part, file, ec);
    if (ec) {
      fs::remove(part, ec);
      return Fail("The printer driver cannot be stored: " + ec.message());
    }
    lastError_.clear();
    return true;
  }

  bool AddPrinter(const PrinterInfo& Info) override {
    const std::string ppd = StoredDriver(Info.DriverName);
    std::error_code ec;
    if (ppd.empty() || !fs::is_regular_file(ppd, ec)) return Fail("Unknown printer driver");
    const std::string device = DeviceUriFor(Info.PortName);
    if (device.empty()) return Fail("Unknown port " + Info.PortName);
    const std::string queue = QueueNameFor(Info.PrinterName);
    HttpPtr http = Connect();
    if (!http) return NoServer();
    {
      Dests dests(http.get());
      if (dests.Failed()) return NoServer();
      for (int i = 0; i < dests.Count(); ++i)
        if (NameOf(dests.At(i)) == Info.PrinterName || queue == dests.At(i)->name)
          return Fail("The printer already exists");
    }
    const CupsApi& api = *Cups();
    ipp_t* request = api.NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    AddOperation(request, queue);
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                  Info.PrinterName.c_str());
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
                  Info.Location.c_str());
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
    api.AddBoolean(request, IPP_TAG_PRINTER, "printer-is-shared",
                   (Info.Attributes & kPrinterShared) != 0);
    api.AddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    api.AddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    // A job that fails (a bad title, a full disk) ends alone; the queue goes on.
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr,
                  "abort-job");
    return Answered(api.DoFileRequest(http.get(), request, "/admin/", ppd.c_str()));
  }

  std::string PrinterPort(const std::string& Printer) override {
    HttpPtr http = Connect();
    if (!http) return {};
    Dests dests(http.get());
    const cups_dest_t* dest = Find(dests, Printer);
    if (!dest) return {};
    const char* uri = Cups()->GetOption("device-uri", dest->num_options, dest->options);
    return uri ? uri : "";
  }

  bool SetPrinterPort(const std::string& Printer, const std::string& Port) override {
    const std::string device = DeviceUriFor(Port);
    if (device.empty()) return Fail("Unknown port " + Port);
    HttpPtr http = Connect();
    if (!http) return NoServer();
    std::string queue;
    if (!FindQueue(http.get(), Printer, queue)) return false;
    const CupsApi& api = *Cups();
    ipp_t* request = api.NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    AddOperation(request, queue);
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr,
                  "abort-job");
    return Answered(api.DoRequest(http.get(), request, "/admin/"));
  }

  bool AuthenticateJobs(const std::string& Printer) override {
    HttpPtr http = Connect();
    if (!http) return NoServer();
    std::string queue;
    if (!FindQueue(http.get(), Printer, queue)) return false;
    const CupsApi& api = *Cups();
    ipp_t* request = api.NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    AddOperation(request, queue);
    api.AddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr,
                  kAuthenticatedPolicy);
    api.Delete(api.DoRequest(http.get(), request, "/admin/"));
    // cupsd refuses a policy its configuration lacks as "not possible".
    if (api.LastError() == IPP_STATUS_ERROR_NOT_POSSIBLE)
      return Fail(std::string("the print server has no policy \"") + kAuthenticatedPolicy + "\"");
    if (api.LastError() > IPP_STATUS_OK_CONFLICTING) {
      const char* why = api.LastErrorString();
      return Fail(why && *why ? why : "The print server refused");
    }
    lastError_.clear();
    return true;
  }

  bool DeletePrinter(const std::string& Printer) override {
    HttpPtr http = Connect();
    if (!http) return NoServer();
    std::string queue;
    if (!FindQueue(http.get(), Printer, queue)) return false;
    const CupsApi& api = *Cups();
    ipp_t* request = api.NewRequest(IPP_OP_CUPS_DELETE_PRINTER);
    AddOperation(request, queue);
    return Answered(api.DoRequest(http.get(), request, "/admin/"));
  }

  bool DeletePrinterDriver(const std::string& Environment, const std::string& Name) override {
    const std::string file = StoredDriver(Name);
    std::error_code ec;
    if (Environment != kDriverEnvironment || file.empty() || !fs::remove(file, ec))
      return Fail("Unknown printer driver");
    lastError_.clear();
    return true;
  }

  std::vector<std::string> DriverNames(const std::string& Environment) override {
    std::vector<std::string> names;
    const std::string store = DefaultDriverStorePath();
    if (Environment != kDriverEnvironment || store.empty()) return names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(store, ec))
      if (e.path().extension() == ".ppd") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string LastError() const override { return lastError_; }

 private:
  // The queue of Printer (not an instance of one); false, said, when there is none.
  bool FindQueue(http_t* Http, const std::string& Printer, std::string& Queue) {
    Dests dests(Http);
    if (dests.Failed()) return NoServer();
    const cups_dest_t* dest = Find(dests, Printer);
    if (!dest || dest->instance) return Fail("Invalid printer name");
    Queue = dest->name;
    return true;
  }

  bool Fail(const std::string& Why) {
    lastError_ = Why;
    return false;
  }

  bool NoServer() {
    const CupsApi* api = Cups();
    return Fail(api ? "No print server answers at " + std::string(api->Server())
                    : std::string("The CUPS library is not installed"));
  }

  // The description stored for a driver; empty for a name that cannot be a file.
  static std::string StoredDriver(const std::string& Name) {
    const std::string store = DefaultDriverStorePath();
    if (store.empty() || Name.empty() || Name[0] == '.' || Name.find('/') != std::string::npos)
      return {};
    return (fs::path(store) / (Name + ".ppd")).string();
  }

  static void AddOperation(ipp_t* request, const std::string& Queue) {
    const CupsApi& api = *Cups();
    const std::string uri = PrinterUri(Queue);
    api.AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    api.AddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                  api.User());
  }

  // Takes the response; true when the server did what was asked.
  bool Answered(ipp_t* response) {
    const CupsApi& api = *Cups();
    api.Delete(response);
    if (api.LastError() > IPP_STATUS_OK_CONFLICTING) {
      const char* why = api.LastErrorString();
      // cupsd checks that a backend for the device URI's scheme is installed
      // ("not possible"; its message is in the client's language).
      if (api.LastError() == IPP_STATUS_ERROR_NOT_POSSIBLE ||
          (why && std::string(why).find("device-uri scheme") != std::string::npos))
        return Fail(kPortNotInstalled);
      return Fail(why && *why ? why : "The print server refused");
    }
    lastError_.clear();
    return true;
  }

  std::string lastError_;
};

}  // namespace

IPrintSpooler& SystemPrintSpooler() {
  static CupsPrintSpooler spooler;
  return spooler;
}

}  // namespace pq::platform
