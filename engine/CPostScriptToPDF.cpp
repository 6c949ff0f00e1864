#include "engine/CPostScriptToPDF.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "bridge/pqbridge.h"
#include "engine/GhostscriptLocation.h"
#include "engine/Presets.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/TempFiles.h"

namespace fs = std::filesystem;

namespace pq {

namespace {

// The converter whose Execute last started; the bridge's callbacks reach its events
// through it. One conversion runs at a time in a process.
TPostScriptToPDF* ActiveConverter = nullptr;

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(name, ec) && !fs::is_directory(name, ec);
}

void RemoveFile(const std::string& name) {
  std::error_code ec;
  if (!name.empty()) fs::remove(name, ec);
}

bool IsBlank(unsigned char c) { return c <= ' '; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Bool(bool v) { return v ? "true" : "false"; }
std::string BoolSwitch(const char* name, bool v) { return std::string("-d") + name + "=" + Bool(v); }

// Two decimals and "." whatever the locale says.
std::string Threshold(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// A name inside the argument file: Ghostscript groups a double-quoted word, so
// blanks in the temporary folder do not split it; a quote inside is written \".
std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

// OutputFile treats "%" as the start of a page-number format; "%%" is a plain "%".
std::string OutputFileName(const std::string& name) {
  std::string r;
  for (char c : name) {
    r += c;
    if (c == '%') r += '%';
  }
  return r;
}

void WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

// Temporary files of one run, removed on every way out of Execute.
class TempFileSet {
 public:
  TempFileSet() = default;
  TempFileSet(const TempFileSet&) = delete;
  TempFileSet& operator=(const TempFileSet&) = delete;
  ~TempFileSet() {
    for (const std::string& f : files_) RemoveFile(f);
  }
  const std::string& Add(std::string name) { return files_.emplace_back(std::move(name)); }
  void Forget(const std::string& name) { std::erase(files_, name); }

 private:
  std::vector<std::string> files_;
};

std::string TextOf(const char* text, std::int32_t len) {
  if (!text || len < 0) return {};
  // The bridge's own messages are zero-terminated with a length of 0;
  // Ghostscript's text is exactly len bytes with no terminator.
  return len == 0 ? std::string(text) : std::string(text, static_cast<size_t>(len));
}

}  // namespace

// The three callbacks handed to the bridge. Nothing may escape into Ghostscript.
struct TPostScriptToPDFCallbacks {
  static std::int32_t StdInProc(char* buffer, std::int32_t len) {
    TPostScriptToPDF* c = ActiveConverter;
    if (!c || !c->OnInputNeeded || len <= 0) return 0;
    try {
      std::string data;
      std::int32_t n = c->OnInputNeeded(c, data, len);
      if (n <= 0) return n;
      n = std::min({n, len, static_cast<std::int32_t>(data.size())});
      data.copy(buffer, static_cast<size_t>(n));
      return n;
    } catch (...) {
      c->FCallbackFailed = true;
      return 0;
    }
  }
  static void Deliver(TStdOutCallBack TPostScriptToPDF::*event, const char* text, std::int32_t len) {
    TPostScriptToPDF* c = ActiveConverter;
    if (!c || !(c->*event)) return;
    try {
      (c->*event)(c, TextOf(text, len), len);
    } catch (...) {
      c->FCallbackFailed = true;
    }
  }
  static void StdOutProc(const char* text, std::int32_t len) {
    Deliver(&TPostScriptToPDF::OnMessage, text, len);
  }
  static void StdErrProc(const char* text, std::int32_t len) {
    Deliver(&TPostScriptToPDF::OnError, text, len);
  }
};

namespace {

std::int32_t RunGhostscript(const std::string& library, const std::string& program,
                            const std::string& argumentFile) {
  std::string arg0 = program;
  std::string arg1 = "@" + argumentFile;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  return CallGS(library.c_str(), 2, argv);
}

}  // namespace

TPostScriptToPDF::TPostScriptToPDF() {
  FOptimizeFor = TOptimizeFor::ofAllRound;
  ApplyPreset();
}

TPostScriptToPDF::~TPostScriptToPDF() {
  if (ActiveConverter == this) ActiveConverter = nullptr;
}

// ---- Properties other than job options ----

void TPostScriptToPDF::UpdatePDFName() {
  FPDFFileName = fs::path(FPostScriptFileName).replace_extension(".pdf").string();
}

void TPostScriptToPDF::SetPostScriptFileName(const std::string& Value) {
  FPostScriptFileName = Value;
  if (FAutoPDFName) UpdatePDFName();
}

void TPostScriptToPDF::SetAutoPDFName(bool Value) {
  FAutoPDFName = Value;
  if (Value && !Trim(FPostScriptFileName).empty()) UpdatePDFName();
}

void TPostScriptToPDF::SetGhostScriptPath(const std::string& Value) {
  std::string p = Value;
  while (!p.empty() && p.back() == '/') p.pop_back();
  FGhostScriptPath = p + "/";
}

void TPostScriptToPDF::SetAutoFindGSPath(bool Value) {
  if (Value == FAutoFindGSPath) return;
  FAutoFindGSPath = Value;
  if (Value) FindGhostscript();
}

bool TPostScriptToPDF::FindGhostscript() {
  if (FileExists(FGhostScriptPath + FGhostScriptDll)) return true;
  FGhostScriptPath.clear();
  platform::IRegistry& registry = FRegistry ? *FRegistry : platform::SystemRegistry();
  std::optional<std::string> dll = SearchGhostscriptDll(registry, VersionNumberFormat::DotOnly);
  if (!dll || dll->empty()) return false;
  const size_t slash = dll->rfind('/');
  SetGhostScriptPath(slash == std::string::npos ? std::string() : dll->substr(0, slash));
  FGhostScriptDll = slash == std::string::npos ? *dll : dll->substr(slash + 1);
  return true;
}

// ---- Job options ----

void TPostScriptToPDF::SetOptimizeFor(TOptimizeFor Value) {
  FOptimizeFor = Value;
  if (Value != TOptimizeFor::ofCustom) ApplyPreset();
}

void TPostScriptToPDF::ApplyPreset() {
  const TJobPreset* p = JobPreset(FOptimizeFor);
  if (p == nullptr) return;

  // General
  FASCII85Encode = p->ASCII85Encode;
  FCompatibility = p->Compatibility;
  FAutoRotation = p->AutoRotation;
  FBinding = p->Binding;
  FRenderingIntent = p->RenderingIntent;
  FResolution = p->Resolution;
  FDetectBlends = p->DetectBlends;
  FCompressPages = p->CompressPages;
  FUseFlateCompression = p->UseFlateCompression;
  FCreateThumbNails = p->CreateThumbNails;
  FOptimize = p->Optimize;

  // Images
  FConvertToIndexed = p->ConvertToIndexed;
  FEncodeColor = p->Encode;
  FImageFilterColor = p->ImageFilter;
  FJPEGQualityColor = p->JPEGQualityColor;
  FDownsampleColor = p->Downsample;
  FDownsampleTypeColor = p->DownsampleType;
  FImageResolutionColor = p->ImageResolutionColor;
  FDownsampleTresholdColor = p->DownsampleTreshold;
  FEncodeGray = p->Encode;
  FImageFilterGray = p->ImageFilter;
  FJPEGQualityGray = p->JPEGQualityGray;
  FDownsampleGray = p->Downsample;
  FDownsampleTypeGray = p->DownsampleType;
  FImageResolutionGray = p->ImageResolutionGray;
  FDownsampleTresholdGray = p->DownsampleTreshold;
  FEncodeMono = p->Encode;
  FImageFilterMono = p->ImageFilterMono;
  FDownsampleMono = p->Downsample;
  FDownsampleTypeMono = p->DownsampleType;
  FImageResolutionMono = p->ImageResolutionMono;
  FDownsampleTresholdMono = p->DownsampleTreshold;

  // Fonts
  FEmbedAllFonts = p->EmbedAllFonts;
  FSubsetFonts = p->SubsetFonts;
  FMaxSubsetPct = p->MaxSubsetPct;
  FEmbedFail = p->EmbedFail;
  FAlwaysEmbed.clear();
  FNeverEmbed.clear();

  // Colour
  FColorModel = p->ColorModel;
  FConvertCMYKToRGB = p->ConvertCMYKToRGB;
  FColorConversionStrategy = p->ColorConversionStrategy;
  FPreserveOverprintSettings = p->PreserveOverprintSettings;
  FPreserveUCRandBGInfo = p->PreserveUCRandBGInfo;
  FPreserveTransferFunc = p->PreserveTransferFunc;
  FPreserveHalftoneInfo = p->PreserveHalftoneInfo;

  // Advanced
  FLockDistillerParams = p->LockDistillerParams;
  FPreserveCopyPage = p->PreserveCopyPage;
  FCreateJobTicket = p->CreateJobTicket;
  FPreserveOPIComments = p->PreserveOPIComments;
  FParseDSCComments = p->ParseDSCComments;
  FEmitDSCWarnings = p->EmitDSCWarnings;
  FAutoPositionEPSFiles = p->AutoPositionEPSFiles;
  FPreserveEPSInfo = p->PreserveEPSInfo;
  FParseDSCCommentsForDocInfo = p->ParseDSCCommentsForDocInfo;
}

namespace {

// Picks the text for an enumeration value; a value outside the list gives nothing.
template <class E, size_t N>
void AddChoice(std::vector<std::string>& lines, E value, const char* const (&texts)[N]) {
  const auto i = static_cast<size_t>(value);
  if (i < N) lines.emplace_back(texts[i]);
}

struct ImageWords {
  const char* encode;        // "-dEncodeColorImages="
  const char* autoFilter;    // "-dAutoFilterColorImages="
  const char* filterDct;     // "-dColorImageFilter=/DCTEncode"
  const char* filterLzw;     // "-dColorImageFilter=/LZWEncode"
  const char* depth;         // "-dColorImageDepth="
  const char* downsample;    // "-dDownsampleColorImages="
  const char* downType;      // "-dColorImageDownsampleType=/"
  const char* resolution;    // "-dColorImageResolution="
  const char* threshold;     // "-dColorImageDownsampleTreshold="
};

const ImageWords kColorWords = {
    "-dEncodeColorImages=", "-dAutoFilterColorImages=", "-dColorImageFilter=/DCTEncode",
    "-dColorImageFilter=/LZWEncode", "-dColorImageDepth=", "-dDownsampleColorImages=",
    "-dColorImageDownsampleType=/", "-dColorImageResolution=", "-dColorImageDownsampleTreshold="};
const ImageWords kGrayWords = {
    "-dEncodeGrayImages=", "-dAutoFilterGrayImages=", "-dGrayImageFilter=/DCTEncode",
    "-dGrayImageFilter=/LZWEncode", "-dGrayImageDepth=", "-dDownsampleGrayImages=",
    "-dGrayImageDownsampleType=/", "-dGrayImageResolution=", "-dGrayImageDownsampleTreshold="};
const ImageWords kMonoWords = {
    "-dEncodeMonoImages=", nullptr, nullptr, nullptr, nullptr, "-dDownsampleMonoImages=",
    "-dMonoImageDownsampleType=/", "-dMonoImageResolution=", "-dMonoImageDownsampleTreshold="};

void AddCompression(std::vector<std::string>& lines, const ImageWords& w, bool encode,
                    TImageFilter filter, TZIPQuality zip) {
  const std::string enc = w.encode;
  if (!encode) {
    lines.push_back(enc + "false");
    return;
  }
  lines.push_back(enc + "true");
  const std::string af = w.autoFilter, depth = w.depth;
  switch (filter) {
    case TImageFilter::ifAuto:
      lines.push_back(af + "true");
      lines.push_back(depth + "-1");
      break;
    case TImageFilter::ifJPEG:
      lines.push_back(af + "false");
      lines.emplace_back(w.filterDct);
      lines.push_back(depth + "-1");
      break;
    case TImageFilter::ifZIP:
      lines.push_back(af + "false");
      lines.emplace_back(w.filterLzw);
      lines.push_back(depth + (zip == TZIPQuality::zip4Bit ? "4" : "8"));
      break;
  }
}

void AddDownsampling(std::vector<std::string>& lines, const ImageWords& w, bool down,
                     TDownsampleType type, std::int32_t resolution, float threshold) {
  const std::string ds = w.downsample;
  if (!down) {
    lines.push_back(ds + "false");
    return;
  }
  lines.push_back(ds + "true");
  static const char* const kTypes[] = {"Average", "Bicubic", "Subsample"};
  const auto t = static_cast<size_t>(type);
  if (t < 3) lines.push_back(std::string(w.downType) + kTypes[t]);
  lines.push_back(w.resolution + std::to_string(resolution));
  lines.push_back(w.threshold + Threshold(threshold));
}

}  // namespace

void TPostScriptToPDF::WriteSwitches(std::vector<std::string>& Lines) const {
  auto& L = Lines;
  L.push_back(BoolSwitch("ASCII85EncodePages", FASCII85Encode));
  L.push_back("-r" + std::to_string(FResolution));
  AddChoice(L, FAutoRotation, {"-dAutoRotatePages=/PageByPage", "-dAutoRotatePages=/All",
                               "-dAutoRotatePages=/None"});
  AddChoice(L, FCompatibility, {"-dCompatibilityLevel=1.2", "-dCompatibilityLevel=1.3",
                                "-dCompatibilityLevel=1.4"});
  AddChoice(L, FBinding, {"-dBinding=/Left", "-dBinding=/Right"});
  AddChoice(L, FRenderingIntent,
            {"-dDefaultRenderingIntent=/Default", "-dDefaultRenderingIntent=/Perceptual",
             "-dDefaultRenderingIntent=/Saturation",
             "-dDefaultRenderingIntent=/RelativeColorimetric",
             "-dDefaultRenderingIntent=/AbsoluteColorimetric"});
  L.push_back("-dStartPage=" + std::to_string(FStartPage));
  L.push_back("-dEndPage=" + std::to_string(FEndPage));
  AddChoice(L, FOverPrintMode, {"-dOPM=0", "-dOPM=1"});
  L.push_back(BoolSwitch("DetectBlends", FDetectBlends));
  L.push_back(BoolSwitch("DoThumbNails", FCreateThumbNails));
  L.push_back(BoolSwitch("CompressPages", FCompressPages));
  L.push_back(BoolSwitch("UseFlateCompression", FUseFlateCompression));
  L.push_back(BoolSwitch("Optimize", FOptimize));
  L.push_back(BoolSwitch("ConvertImagesToIndexed", FConvertToIndexed));

  AddCompression(L, kColorWords, FEncodeColor, FImageFilterColor, FZIPQualityColor);
  AddDownsampling(L, kColorWords, FDownsampleColor, FDownsampleTypeColor, FImageResolutionColor,
                  FDownsampleTresholdColor);
  AddCompression(L, kGrayWords, FEncodeGray, FImageFilterGray, FZIPQualityGray);
  AddDownsampling(L, kGrayWords, FDownsampleGray, FDownsampleTypeGray, FImageResolutionGray,
                  FDownsampleTresholdGray);
  if (!FEncodeMono) {
    L.emplace_back("-dEncodeMonoImages=false");
  } else {
    L.emplace_back("-dEncodeMonoImages=true");
    AddChoice(L, FImageFilterMono,
              {"-dMonoImageFilter=/CCITTFaxEncode", "-dMonoImageFilter=/CCITTFaxEncode",
               "-dMonoImageFilter=/FlateEncode", "-dMonoImageFilter=/RunLengthEncode"});
  }
  AddDownsampling(L, kMonoWords, FDownsampleMono, FDownsampleTypeMono, FImageResolutionMono,
                  FDownsampleTresholdMono);

  L.push_back(BoolSwitch("EmbedAllFonts", FEmbedAllFonts));
  AddChoice(L, FEmbedFail, {"-dCannotEmbedFontPolicy=/OK", "-dCannotEmbedFontPolicy=/Warning",
                            "-dCannotEmbedFontPolicy=/Error"});
  if (FSubsetFonts) {
    L.emplace_back("-dSubsetFonts=true");
    L.push_back("-dMaxSubsetPct=" + std::to_string(FMaxSubsetPct));
  } else {
    L.emplace_back("-dSubsetFonts=false");
  }

  AddChoice(L, FColorModel, {"-dProcessColorModel=/DeviceGray", "-dProcessColorModel=/DeviceRGB",
                             "-dProcessColorModel=/DeviceCMYK"});
  L.push_back(BoolSwitch("ConvertCMYKImagesToRGB", FConvertCMYKToRGB));
  AddChoice(L, FColorConversionStrategy,
            {"-dColorConversionStrategy=/LeaveColorUnchanged",
             "-dColorConversionStrategy=/UseDeviceIndependentColor",
             "-dColorConversionStrategy=/UseDeviceIndependentColorForImages",
             "-dColorConversionStrategy=/sRGB"});
  L.push_back(BoolSwitch("PreserveOverprintSettings", FPreserveOverprintSettings));
  L.emplace_back(FPreserveUCRandBGInfo ? "-dUCRandBGInfo=/Preserve" : "-dUCRandBGInfo=/Remove");
  L.emplace_back(FPreserveTransferFunc ? "-dTransferFunctionInfo=/Preserve"
                                       : "-dTransferFunctionInfo=/Remove");
  L.push_back(BoolSwitch("PreserveHalftoneInfo", FPreserveHalftoneInfo));

  L.push_back(BoolSwitch("LockDistillerParams", FLockDistillerParams));
  L.push_back(BoolSwitch("PreserveCopyPage", FPreserveCopyPage));
  L.push_back(BoolSwitch("CreateJobTicket", FCreateJobTicket));
  if (!FParseDSCComments) {
    L.emplace_back("-dParseDSCComments=false");
  } else {
    L.emplace_back("-dParseDSCComments=true");
    L.push_back(BoolSwitch("EmitDSCWarnings", FEmitDSCWarnings));
    L.push_back(BoolSwitch("AutoPositionEPSFiles", FAutoPositionEPSFiles));
    L.push_back(BoolSwitch("PreserveEPSInfo", FPreserveEPSInfo));
    L.push_back(BoolSwitch("PreserveOPIComments", FPreserveOPIComments));
    L.push_back(BoolSwitch("ParseDSCCommentsForDocInfo", FParseDSCCommentsForDocInfo));
  }
}

// ---- Distiller parameters prologue ----

std::vector<std::string> SplitCommaList(const std::string& Text) {
  std::vector<std::string> names;
  const size_t n = Text.find('\0') == std::string::npos ? Text.size() : Text.find('\0');
  auto blank = [&](size_t i) { return i < n && IsBlank(static_cast<unsigned char>(Text[i])); };
  size_t i = 0;
  while (blank(i)) ++i;
  while (i < n) {
    std::string name;
    if (Text[i] == '"') {
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          if (i + 1 < n && Text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += Text[i++];
      }
    } else {
      const size_t start = i;
      while (i < n && !blank(i) && Text[i] != ',') ++i;
      name = Text.substr(start, i - start);
    }
    names.push_back(std::move(name));
    while (blank(i)) ++i;
    if (i < n && Text[i] == ',') {
      if (i + 1 == n) names.emplace_back();
      do ++i;
      while (blank(i));
    }
  }
  return names;
}

namespace {

void AddImageDict(std::vector<std::string>& lines, const std::string& name, TJPEGQuality q) {
  static const char* const kQFactor[] = {"    /QFactor 1.5", "    /QFactor 1.2", "    /QFactor 0.9",
                                         "    /QFactor 0.55", "    /QFactor 0.25"};
  const auto i = static_cast<size_t>(q);
  lines.push_back("  /" + name + "ImageDict <<");
  if (i < 5) {
    lines.emplace_back(kQFactor[i]);
    lines.emplace_back(q == TJPEGQuality::jqMaximum
                           ? "    /HSamples [1 1 1 1] /VSamples [1 1 1 1]"
                           : "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1");
  }
  lines.emplace_back("  >>");
}

void AddImageFilterDict(std::vector<std::string>& lines, const char* base, TImageFilter f,
                        TJPEGQuality q) {
  if (f == TImageFilter::ifAuto) AddImageDict(lines, std::string(base) + "ACS", q);
  if (f == TImageFilter::ifJPEG) AddImageDict(lines, base, q);
}

void AddFontList(std::vector<std::string>& lines, const char* key, const std::string& list) {
  if (Trim(list).empty()) return;
  lines.push_back(std::string("  /") + key + " [");
  for (const std::string& name : SplitCommaList(list)) lines.push_back("    /" + name);
  lines.emplace_back("  ]");
}

}  // namespace

std::vector<std::string> TPostScriptToPDF::DistillerParamsLines() const {
  std::vector<std::string> L;
  L.emplace_back("<<");
  if (FEncodeColor) AddImageFilterDict(L, "Color", FImageFilterColor, FJPEGQualityColor);
  if (FEncodeGray) AddImageFilterDict(L, "Gray", FImageFilterGray, FJPEGQualityGray);
  if (FEncodeMono && (FImageFilterMono == TImageFilterMono::ifmCCITTGroup3 ||
                      FImageFilterMono == TImageFilterMono::ifmCCITTGroup4)) {
    L.emplace_back("  /MonoImageDict <<");
    L.emplace_back(FImageFilterMono == TImageFilterMono::ifmCCITTGroup3 ? "    /K 0" : "    /K -1");
    L.emplace_back("  >>");
  }
  AddFontList(L, "AlwaysEmbed", FAlwaysEmbed);
  AddFontList(L, "NeverEmbed", FNeverEmbed);
  L.emplace_back(">> setdistillerparams");
  return L;
}

std::string TPostScriptToPDF::WriteDistillerParams() const {
  const std::string name = platform::NewTempFileName("Opts");
  try {
    WriteLinesFile(name, DistillerParamsLines());
  } catch (...) {
    RemoveFile(name);
    throw;
  }
  return name;
}

// ---- The conversion run ----

bool TPostScriptToPDF::Execute() {
  ActiveConverter = this;
  if (!FileExists(FPostScriptFileName)) return false;
  const std::string library = FGhostScriptPath + FGhostScriptDll;
  if (!FileExists(library)) return false;

  TempFileSet temps;
  std::string prologue;
  if (FOptimizeFor == TOptimizeFor::ofCustom) prologue = temps.Add(WriteDistillerParams());
  const std::string tempPdf = temps.Add(platform::NewTempFileName("pdf"));
  const std::string tempPs = temps.Add(platform::NewTempFileName("ps"));
  {
    std::error_code ec;  // a failed copy leaves the empty copy for Ghostscript to read
    fs::copy_file(FPostScriptFileName, tempPs, fs::copy_options::overwrite_existing, ec);
  }

  std::vector<std::string> args = {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                   "-sOutputFile=" + Quoted(OutputFileName(tempPdf))};
  switch (FOptimizeFor) {
    case TOptimizeFor::ofCustom: WriteSwitches(args); break;
    case TOptimizeFor::ofAllRound: args.emplace_back("-dPDFSETTINGS=/default"); break;
    case TOptimizeFor::ofScreen: args.emplace_back("-dPDFSETTINGS=/screen"); break;
    case TOptimizeFor::ofPrinter: args.emplace_back("-dPDFSETTINGS=/printer"); break;
    case TOptimizeFor::ofPress: args.emplace_back("-dPDFSETTINGS=/prepress"); break;
  }
  args.emplace_back("-c save pop");
  args.emplace_back("-f");
  if (!prologue.empty()) args.push_back(Quoted(prologue));
  args.push_back(Quoted(tempPs));
  const std::string argFile = temps.Add(platform::NewTempFileName("cfg"));
  WriteLinesFile(argFile, args);

  bool result = false;
  FCallbackFailed = false;
  try {
    InstallCallBacks(&TPostScriptToPDFCallbacks::StdInProc, &TPostScriptToPDFCallbacks::StdOutProc,
                     &TPostScriptToPDFCallbacks::StdErrProc);
    result = RunGhostscript(library, FGhostScriptExe, argFile) != 0;
  } catch (...) {
    result = false;
  }
  if (FCallbackFailed) result = false;

  RemoveFile(tempPs);
  if (FDeletePSFile) RemoveFile(FPostScriptFileName);
  RemoveFile(argFile);
  if (!prologue.empty()) RemoveFile(prologue);

  // Only a successful run reaches the target name, and never over an existing file.
  if (result && FileExists(tempPdf) && platform::MoveFileNoReplace(tempPdf, FPDFFileName))
    temps.Forget(tempPdf);
  else
    result = false;
  // temps removes the temporary PDF when it was not moved.

  if (result && FExecuteViewer && FileExists(FPDFFileName)) platform::ShellOpen(FPDFFileName);
  return result;
}

}  // namespace pq
