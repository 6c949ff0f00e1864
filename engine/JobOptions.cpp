// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/JobOptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace pq {

namespace {

// Turns a TJobOptions into two lists of text lines for Ghostscript. SwitchLines writes the "-d"
// and "-r" switches; DistillerParamsLines writes a PostScript dictionary handed to
// setdistillerparams, which holds the JPEG and fax settings and the font lists. The helpers append
// to the caller's vector and keep no state. Both functions test the same Encode and filter fields,
// so a change to one needs a look at the other. Font names pass from SplitCommaList through
// PostScriptName before they enter the dictionary.
bool IsBlank(unsigned char c) { return c <= ' '; }

// A blank here is any byte up to the space, so line ends and NUL go as well; the cast to unsigned
// char keeps bytes from 0x80 up from turning negative and being cut off.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Bool(bool v) { return v ? "true" : "false"; }
std::string BoolSwitch(const char* name, bool v) {
  return std::string("-d") + name + "=" + Bool(v);
}

// Two decimals and "." whatever the locale says.
std::string Threshold(float v) {
  // The longest float, 39 digits before the point, fits with its sign and two decimals, so the
  // error code is not looked at. to_chars writes no final NUL; r.ptr marks the end, and 1.5 gives
  // "1.50".
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

}  // namespace

namespace {

// Picks the text for an enumeration value; a value outside the list gives nothing.
template <class E, size_t N>
void AddChoice(std::vector<std::string>& lines, E value, const char* const (&texts)[N]) {
  // The enumeration's value is the index, so each list of texts must keep the order of its
  // enumeration. A negative value becomes a huge index and adds nothing.
  const auto i = static_cast<size_t>(value);
  if (i < N) lines.emplace_back(texts[i]);
}

// The switch texts for one kind of image. A text ending in "=" or "/" gets its value appended; the
// two filter texts are complete as they stand.
struct ImageWords {
  const char* encode;      // "-dEncodeColorImages="
  const char* autoFilter;  // "-dAutoFilterColorImages="
  const char* filterDct;   // "-dColorImageFilter=/DCTEncode"
  const char* filterLzw;   // "-dColorImageFilter=/LZWEncode"
  const char* depth;       // "-dColorImageDepth="
  const char* downsample;  // "-dDownsampleColorImages="
  const char* downType;    // "-dColorImageDownsampleType=/"
  const char* resolution;  // "-dColorImageResolution="
  const char* threshold;   // "-dColorImageDownsampleThreshold="
};

const ImageWords kColorWords = {"-dEncodeColorImages=",
                                "-dAutoFilterColorImages=",
                                "-dColorImageFilter=/DCTEncode",
                                "-dColorImageFilter=/LZWEncode",
                                "-dColorImageDepth=",
                                "-dDownsampleColorImages=",
                                "-dColorImageDownsampleType=/",
                                "-dColorImageResolution=",
                                "-dColorImageDownsampleThreshold="};
const ImageWords kGrayWords = {
    "-dEncodeGrayImages=",          "-dAutoFilterGrayImages=", "-dGrayImageFilter=/DCTEncode",
    "-dGrayImageFilter=/LZWEncode", "-dGrayImageDepth=",       "-dDownsampleGrayImages=",
    "-dGrayImageDownsampleType=/",  "-dGrayImageResolution=",  "-dGrayImageDownsampleThreshold="};
// The null entries are texts AddCompression would read, so this table may go to AddDownsampling
// only; SwitchLines writes the mono filter itself.
const ImageWords kMonoWords = {"-dEncodeMonoImages=",
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               "-dDownsampleMonoImages=",
                               "-dMonoImageDownsampleType=/",
                               "-dMonoImageResolution=",
                               "-dMonoImageDownsampleThreshold="};

void AddCompression(std::vector<std::string>& lines, const ImageWords& w,
                    const TImageOptions& image) {
  const std::string enc = w.encode;
  if (!image.Encode) {
    lines.push_back(enc + "false");
    return;
  }
  lines.push_back(enc + "true");
  const std::string af = w.autoFilter, depth = w.depth;
  switch (image.Filter) {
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
      lines.push_back(depth + (image.ZIPQuality == TZIPQuality::zip4Bit ? "4" : "8"));
      break;
  }
}

void AddDownsampling(std::vector<std::string>& lines, const ImageWords& w,
                     const TImageOptions& image) {
  const std::string ds = w.downsample;
  if (!image.Downsample) {
    lines.push_back(ds + "false");
    return;
  }
  lines.push_back(ds + "true");
  static const char* const kTypes[] = {"Average", "Bicubic", "Subsample"};
  const auto t = static_cast<size_t>(image.DownsampleType);
  // A type outside the list drops just this switch; resolution and threshold are still written.
  if (t < 3) lines.push_back(std::string(w.downType) + kTypes[t]);
  lines.push_back(w.resolution + std::to_string(image.Resolution));
  lines.push_back(w.threshold + Threshold(image.DownsampleTreshold));
}

}  // namespace

std::vector<std::string> SwitchLines(const TJobOptions& o) {
  std::vector<std::string> L;
  L.push_back(BoolSwitch("ASCII85EncodePages", o.ASCII85Encode));
  L.push_back("-r" + std::to_string(o.Resolution));
  AddChoice(L, o.AutoRotation,
            {"-dAutoRotatePages=/PageByPage", "-dAutoRotatePages=/All", "-dAutoRotatePages=/None"});
  AddChoice(L, o.Compatibility,
            {"-dCompatibilityLevel=1.2", "-dCompatibilityLevel=1.3", "-dCompatibilityLevel=1.4"});
  AddChoice(L, o.Binding, {"-dBinding=/Left", "-dBinding=/Right"});
  AddChoice(
      L, o.RenderingIntent,
      {"-dDefaultRenderingIntent=/Default", "-dDefaultRenderingIntent=/Perceptual",
       "-dDefaultRenderingIntent=/Saturation", "-dDefaultRenderingIntent=/RelativeColorimetric",
       "-dDefaultRenderingIntent=/AbsoluteColorimetric"});
  L.push_back("-dStartPage=" + std::to_string(o.StartPage));
  L.push_back("-dEndPage=" + std::to_string(o.EndPage));
  AddChoice(L, o.OverPrintMode, {"-dOPM=0", "-dOPM=1"});
  L.push_back(BoolSwitch("DetectBlends", o.DetectBlends));
  L.push_back(BoolSwitch("DoThumbNails", o.CreateThumbNails));
  L.push_back(BoolSwitch("CompressPages", o.CompressPages));
  L.push_back(BoolSwitch("UseFlateCompression", o.UseFlateCompression));
  L.push_back(BoolSwitch("Optimize", o.Optimize));
  L.push_back(BoolSwitch("ConvertImagesToIndexed", o.ConvertToIndexed));

  AddCompression(L, kColorWords, o.Color);
  AddDownsampling(L, kColorWords, o.Color);
  AddCompression(L, kGrayWords, o.Gray);
  AddDownsampling(L, kGrayWords, o.Gray);
  // Written out here because mono images have their own filter enumeration and no automatic filter
  // or depth switch.
  if (!o.Mono.Encode) {
    L.emplace_back("-dEncodeMonoImages=false");
  } else {
    L.emplace_back("-dEncodeMonoImages=true");
    // The CCITT choices share one text; the group is told by /K in the dictionary of
    // DistillerParamsLines.
    AddChoice(L, o.Mono.MonoFilter,
              {"-dMonoImageFilter=/CCITTFaxEncode", "-dMonoImageFilter=/CCITTFaxEncode",
               "-dMonoImageFilter=/FlateEncode", "-dMonoImageFilter=/RunLengthEncode"});
  }
  // Downsampling does not hang on Encode: it is written for all three kinds even when encoding is
  // off.
  AddDownsampling(L, kMonoWords, o.Mono);

  L.push_back(BoolSwitch("EmbedAllFonts", o.EmbedAllFonts));
  AddChoice(L, o.EmbedFail,
            {"-dCannotEmbedFontPolicy=/OK", "-dCannotEmbedFontPolicy=/Warning",
             "-dCannotEmbedFontPolicy=/Error"});
  if (o.SubsetFonts) {
    L.emplace_back("-dSubsetFonts=true");
    L.push_back("-dMaxSubsetPct=" + std::to_string(o.MaxSubsetPct));
  } else {
    L.emplace_back("-dSubsetFonts=false");
  }

  AddChoice(L, o.ColorModel,
            {"-dProcessColorModel=/DeviceGray", "-dProcessColorModel=/DeviceRGB",
             "-dProcessColorModel=/DeviceCMYK"});
  L.push_back(BoolSwitch("ConvertCMYKImagesToRGB", o.ConvertCMYKToRGB));
  AddChoice(L, o.ColorConversionStrategy,
            {"-dColorConversionStrategy=/LeaveColorUnchanged",
             "-dColorConversionStrategy=/UseDeviceIndependentColor",
             "-dColorConversionStrategy=/UseDeviceIndependentColorForImages",
             "-dColorConversionStrategy=/sRGB"});
  L.push_back(BoolSwitch("PreserveOverprintSettings", o.PreserveOverprintSettings));
  // These two parameters take a name, not true or false, so BoolSwitch does not fit.
  L.emplace_back(o.PreserveUCRandBGInfo ? "-dUCRandBGInfo=/Preserve" : "-dUCRandBGInfo=/Remove");
  L.emplace_back(o.PreserveTransferFunc ? "-dTransferFunctionInfo=/Preserve"
                                        : "-dTransferFunctionInfo=/Remove");
  L.push_back(BoolSwitch("PreserveHalftoneInfo", o.PreserveHalftoneInfo));

  L.push_back(BoolSwitch("LockDistillerParams", o.LockDistillerParams));
  L.push_back(BoolSwitch("PreserveCopyPage", o.PreserveCopyPage));
  L.push_back(BoolSwitch("CreateJobTicket", o.CreateJobTicket));
  // The five switches in the else branch refine the reading of DSC comments and are left out when
  // it is off.
  if (!o.ParseDSCComments) {
    L.emplace_back("-dParseDSCComments=false");
  } else {
    L.emplace_back("-dParseDSCComments=true");
    L.push_back(BoolSwitch("EmitDSCWarnings", o.EmitDSCWarnings));
    L.push_back(BoolSwitch("AutoPositionEPSFiles", o.AutoPositionEPSFiles));
    L.push_back(BoolSwitch("PreserveEPSInfo", o.PreserveEPSInfo));
    L.push_back(BoolSwitch("PreserveOPIComments", o.PreserveOPIComments));
    L.push_back(BoolSwitch("ParseDSCCommentsForDocInfo", o.ParseDSCCommentsForDocInfo));
  }
  return L;
}

// ---- Distiller parameters prologue ----

std::vector<std::string> SplitCommaList(const std::string& Text) {
  std::vector<std::string> names;
  // The list ends at its first NUL; what follows is not read.
  const size_t n = Text.find('\0') == std::string::npos ? Text.size() : Text.find('\0');
  auto blank = [&](size_t i) { return i < n && IsBlank(static_cast<unsigned char>(Text[i])); };
  size_t i = 0;
  while (blank(i)) ++i;
  while (i < n) {
    std::string name;
    if (Text[i] == '"') {
      ++i;
      // A missing closing quote lets the name run to the end of the list.
      while (i < n) {
        if (Text[i] == '"') {
          // A doubled quote stands for one quote in the name: "A""B" gives A"B.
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
      // A comma as the very last byte announces one more, empty name, so "A," gives two; the loop
      // would stop without adding it.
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
  // A quality outside the list leaves an empty dictionary; it is still opened and closed, so the
  // outer one stays balanced.
  if (i < 5) {
    lines.emplace_back(kQFactor[i]);
    // At maximum quality every component keeps its full samples; otherwise the second and third
    // keep half as many as the others in each direction.
    lines.emplace_back(q == TJPEGQuality::jqMaximum
                           ? "    /HSamples [1 1 1 1] /VSamples [1 1 1 1]"
                           : "    /HSamples [2 1 1 2] /VSamples [2 1 1 2] /Blend 1");
  }
  lines.emplace_back("  >>");
}

void AddImageFilterDict(std::vector<std::string>& lines, const char* base, TImageFilter f,
                        TJPEGQuality q) {
  // For "Color" the key is ColorACSImageDict with automatic filtering and ColorImageDict with
  // plain JPEG; ifZIP adds nothing, since it has no use for a JPEG quality.
  if (f == TImageFilter::ifAuto) AddImageDict(lines, std::string(base) + "ACS", q);
  if (f == TImageFilter::ifJPEG) AddImageDict(lines, base, q);
}

// A byte that ends a PostScript name: white space, a delimiter, or a control byte.
bool EndsName(unsigned char c) {
  return c <= ' ' || c == 0x7f || std::strchr("()<>[]{}/%", c) != nullptr;
}

// A font name as PostScript that yields exactly that name: a plain name literal
// when it holds nothing that would end it, else an escaped string made a name.
std::string PostScriptName(const std::string& name) {
  // An empty name passes this test and gives "/", which PostScript reads as the empty name.
  if (std::none_of(name.begin(), name.end(),
                   [](char c) { return EndsName(static_cast<unsigned char>(c)); }))
    return "/" + name;
  // The name "Foo (A)" becomes "(Foo \(A\)) cvn". This works as an array element because
  // PostScript runs what stands between "[" and "]", so cvn leaves a name there.
  std::string s = "(";
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += ch;
    } else if (c < ' ' || c == 0x7f) {
      // Always three octal digits, so that a digit following in the name is not taken into the
      // escape: a line feed, byte 10, gives "\012".
      const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)),
                            static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7)), '\0'};
      s += octal;
    } else {
      s += ch;
    }
  }
  return s + ") cvn";
}

void AddFontList(std::vector<std::string>& lines, const char* key, const std::string& list) {
  // A blank list leaves the key out rather than writing an empty array.
  if (Trim(list).empty()) return;
  lines.push_back(std::string("  /") + key + " [");
  for (const std::string& name : SplitCommaList(list))
    lines.push_back("    " + PostScriptName(name));
  lines.emplace_back("  ]");
}

}  // namespace

std::vector<std::string> DistillerParamsLines(const TJobOptions& o) {
  std::vector<std::string> L;
  L.emplace_back("<<");
  if (o.Color.Encode) AddImageFilterDict(L, "Color", o.Color.Filter, o.Color.JPEGQuality);
  if (o.Gray.Encode) AddImageFilterDict(L, "Gray", o.Gray.Filter, o.Gray.JPEGQuality);
  if (o.Mono.Encode && (o.Mono.MonoFilter == TImageFilterMono::ifmCCITTGroup3 ||
                        o.Mono.MonoFilter == TImageFilterMono::ifmCCITTGroup4)) {
    L.emplace_back("  /MonoImageDict <<");
    // K tells the CCITT filter its scheme: 0 is one-dimensional Group 3, a negative value is Group
    // 4.
    L.emplace_back(o.Mono.MonoFilter == TImageFilterMono::ifmCCITTGroup3 ? "    /K 0"
                                                                         : "    /K -1");
    L.emplace_back("  >>");
  }
  AddFontList(L, "AlwaysEmbed", o.AlwaysEmbed);
  AddFontList(L, "NeverEmbed", o.NeverEmbed);
  L.emplace_back(">> setdistillerparams");
  return L;
}

}  // namespace pq
