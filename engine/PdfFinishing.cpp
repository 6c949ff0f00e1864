// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/PdfFinishing.h"

#include "platform/SecretFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace pq {

namespace {

using Handle = QPDFObjectHandle;

// RGB and values outside the list both end at srgb.icc. The profile's channel count has to agree
// with the /N that PdfAPrologue writes for the same model: 1 for grey, 4 for CMYK, 3 otherwise.
const char* ProfileOf(TColorModel Model) {
  switch (Model) {
    case TColorModel::cmDeviceGray:
      return "sgray.icc";
    case TColorModel::cmDeviceCMYK:
      return "default_cmyk.icc";
    case TColorModel::cmDeviceRGB:
      break;
  }
  return "srgb.icc";
}

// A PostScript string literal of Text.
std::string PsString(const std::string& Text) {
  std::string out = "(";
  for (char c : Text) {
    // A parenthesis or backslash in a folder name could otherwise end the literal early or be read
    // as an escape: a(b becomes (a\(b).
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

bool Is(Handle Object, const char* Key, const char* Name) {
  if (!Object.isDictionary()) return false;
  Handle value = Object.getKey(Key);
  return value.isName() && value.getName() == Name;
}

// Every dictionary and stream reachable from Root, each once.
template <class F>
void Walk(Handle Root, F&& Visit) {
  std::set<QPDFObjGen> seen;
  std::vector<Handle> todo{Root};
  while (!todo.empty()) {
    Handle h = todo.back();
    todo.pop_back();
    // Only indirect objects have a number to remember. A font shared by ten pages is visited once,
    // and a reference back to an earlier object cannot loop; the explicit stack keeps deep trees
    // off the call stack.
    if (h.isIndirect() && !seen.insert(h.getObjGen()).second) continue;
    if (h.isArray()) {
      for (int i = 0; i < h.getArrayNItems(); ++i) todo.push_back(h.getArrayItem(i));
    } else if (h.isDictionary() || h.isStream()) {
      Handle dict = h.isStream() ? h.getDict() : h;
      Visit(dict);
      for (const std::string& key : dict.getKeys())
        if (key != "/Parent" && key != "/P") todo.push_back(dict.getKey(key));
    }
  }
}

// The XMP packet's properties ("pdfaid:part", "dc:title"), by prefix and
// local name, from attributes and from elements alike.
class TXmp {
 public:
  explicit TXmp(const std::string& Text) {
    doc_.reset(xmlReadMemory(Text.data(), static_cast<int>(Text.size()), "metadata.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc_) Read(xmlDocGetRootElement(doc_.get()));
  }
  bool WellFormed() const { return doc_ != nullptr; }
  std::string Get(const std::string& Name) const {
    auto it = values_.find(Name);
    return it == values_.end() ? std::string() : it->second;
  }

 private:
  static std::string Qualified(const xmlNs* Ns, const xmlChar* Name) {
    std::string prefix = Ns && Ns->prefix ? reinterpret_cast<const char*>(Ns->prefix) : "";
    return prefix + ":" + reinterpret_cast<const char*>(Name);
  }
  static std::string Text(xmlNode* Node) {
    // libxml2 returns an allocated copy of the text of the node and all below it, which has to be
    // freed here. An attribute without a value has no child node and gives an empty string.
    xmlChar* c = xmlNodeGetContent(Node);
    std::string text = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return text;
  }
  // Takes siblings in a loop and children by recursion. emplace keeps the first value met under a
  // name, so a later duplicate changes nothing.
  void Read(xmlNode* Node) {
    for (; Node; Node = Node->next) {
      if (Node->type != XML_ELEMENT_NODE) continue;
      for (xmlAttr* a = Node->properties; a; a = a->next)
        values_.emplace(Qualified(a->ns, a->name), Text(a->children));
      const std::string name = Qualified(Node->ns, Node->name);
      // The rdf: elements are structure and get no entry, but their children are still read. For a
      // dc:title holding rdf:Alt and rdf:li, the text of the inner rdf:li is stored under
      // dc:title.
      if (name != "rdf:RDF" && name != "rdf:Description" && name != "x:xmpmeta" &&
          name.rfind("rdf:", 0) != 0)
        values_.emplace(name, Text(Node));
      Read(Node->children);
    }
  }
  struct TFree {
    void operator()(xmlDoc* D) const { xmlFreeDoc(D); }
  };
  std::unique_ptr<xmlDoc, TFree> doc_;
  std::map<std::string, std::string> values_;
};

// PDF strings may be stored in PDFDocEncoding or UTF-16; both become UTF-8, the form libxml2 uses,
// so the two sides can be compared.
std::string Utf8Of(Handle Text) { return Text.isString() ? Text.getUTF8Value() : std::string(); }

void CheckMetadata(QPDF& Pdf, TPdfA Level, std::vector<std::string>& Problems) {
  Handle metadata = Pdf.getRoot().getKey("/Metadata");
  if (!metadata.isStream()) {
    Problems.emplace_back("XMP metadata: the document has none");
    return;
  }
  auto data = metadata.getStreamData(qpdf_dl_generalized);
  const TXmp xmp(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
  if (!xmp.WellFormed()) {
    Problems.emplace_back("XMP metadata: not well-formed XML");
    return;
  }
  // The ordinal of TPdfA is the part number: paPdfA2b is 2 and needs pdfaid:part "2". Reordering
  // the enumerators would break this and the -dPDFA switch.
  const std::string part = std::to_string(static_cast<int>(Level));
  if (xmp.Get("pdfaid:part") != part || xmp.Get("pdfaid:conformance") != "B")
    Problems.emplace_back("PDF/A identification: the XMP metadata does not name " +
                          PdfAName(Level));
  // The document information and the XMP metadata say the same.
  static const std::array<std::pair<const char*, const char*>, 6> kPairs{
      {{"/Title", "dc:title"},
       {"/Author", "dc:creator"},
       {"/Subject", "dc:description"},
       {"/Keywords", "pdf:Keywords"},
       {"/Creator", "xmp:CreatorTool"},
       {"/Producer", "pdf:Producer"}}};
  Handle info = Pdf.getTrailer().getKey("/Info");
  for (const auto& [key, property] : kPairs) {
    if (!info.isDictionary() || !info.hasKey(key)) continue;
    const std::string value = Utf8Of(info.getKey(key));
    if (value != xmp.Get(property))
      Problems.emplace_back(std::string("document information: ") + (key + 1) +
                            " differs from the XMP metadata's " + property);
  }
}

void CheckOutputIntent(QPDF& Pdf, std::vector<std::string>& Problems) {
  Handle intents = Pdf.getRoot().getKey("/OutputIntents");
  if (intents.isArray())
    for (int i = 0; i < intents.getArrayNItems(); ++i) {
      Handle intent = intents.getArrayItem(i);
      // Is has to come first: it makes sure the entry is a dictionary before getKey is called on
      // it. One matching intent is enough, and the /S name is the same for all three levels.
      if (Is(intent, "/S", "/GTS_PDFA1") && intent.getKey("/DestOutputProfile").isStream()) return;
    }
  Problems.emplace_back("output intent: no PDF/A output intent with an embedded ICC profile");
}

std::string FontName(Handle Font) {
  Handle name = Font.getKey("/BaseFont");
  return name.isName() ? name.getName().substr(1) : std::string("a font without a name");
}

void CheckObjects(QPDF& Pdf, TPdfA Level, std::vector<std::string>& Problems) {
  std::set<std::string> unembedded;
  bool javascript = false, launch = false, transparency = false;
  Walk(Pdf.getRoot(), [&](Handle D) {
    // Type 3 glyphs are drawn by procedures in the font itself and have no font file. A Type 0
    // font keeps its file with its descendant font, which the walk reaches on its own.
    if (Is(D, "/Type", "/Font") && !Is(D, "/Subtype", "/Type3") && !Is(D, "/Subtype", "/Type0")) {
      Handle fd = D.getKey("/FontDescriptor");
      if (!fd.isDictionary() ||
          (!fd.getKey("/FontFile").isStream() && !fd.getKey("/FontFile2").isStream() &&
           !fd.getKey("/FontFile3").isStream()))
        unembedded.insert(FontName(D));
    }
    if (Is(D, "/S", "/JavaScript") || D.hasKey("/JS")) javascript = true;
    if (Is(D, "/S", "/Launch")) launch = true;
    // Parts 2 and 3 of the standard permit transparency, so these tests are for part 1 alone. An
    // opacity of 1 passes, 0.5 does not.
    if (Level == TPdfA::paPdfA1b) {
      Handle smask = D.getKey("/SMask");
      if ((smask.isDictionary() || smask.isStream()) ||
          (smask.isName() && smask.getName() != "/None"))
        transparency = true;
      for (const char* alpha : {"/CA", "/ca"})
        if (D.getKey(alpha).isNumber() && D.getKey(alpha).getNumericValue() < 1.0)
          transparency = true;
      if (Is(D, "/S", "/Transparency")) transparency = true;
    }
  });
  Handle names = Pdf.getRoot().getKey("/Names");
  if (names.isDictionary() && names.hasKey("/JavaScript")) javascript = true;
  for (const std::string& font : unembedded)
    Problems.push_back("fonts: " + font + " is not embedded");
  if (javascript) Problems.emplace_back("actions: the document holds JavaScript");
  if (launch) Problems.emplace_back("actions: the document holds a launch action");
  if (transparency) Problems.emplace_back("transparency: PDF/A-1b allows none");
}

std::string ProcPath(int Fd) { return "/proc/self/fd/" + std::to_string(Fd); }

}  // namespace

std::string PdfAName(TPdfA Level) {
  switch (Level) {
    case TPdfA::paPdfA1b:
      return "PDF/A-1b";
    case TPdfA::paPdfA2b:
      return "PDF/A-2b";
    case TPdfA::paPdfA3b:
      return "PDF/A-3b";
    case TPdfA::paNone:
      break;
  }
  return "PDF";
}

TPdfFinishing FinishingOf(const TJobOptions& O, const TPdfProtection* Passwords) {
  TPdfFinishing f;
  f.PdfA = O.PdfA;
  f.Linearize = O.Optimize;
  if (O.Encrypt) {
    TPdfProtection p;
    // With given passwords the file names stay empty; ResolvedProtection would otherwise replace
    // the passwords with the files' contents.
    if (Passwords) {
      p.UserPassword = Passwords->UserPassword;
      p.OwnerPassword = Passwords->OwnerPassword;
    } else {
      p.UserPasswordFile = O.UserPasswordFile;
      p.OwnerPasswordFile = O.OwnerPasswordFile;
    }
    p.AllowPrint = O.AllowPrint;
    p.AllowCopy = O.AllowCopy;
    p.AllowChange = O.AllowChange;
    p.AllowComments = O.AllowComments;
    p.AllowForms = O.AllowForms;
    f.Protection = p;
  }
  return f;
}

std::string FinishingRefusal(const TPdfFinishing& Finishing) {
  if (Finishing.PdfA != TPdfA::paNone && Finishing.Protection)
    return PdfAName(Finishing.PdfA) + " does not allow encryption: choose one of the two";
  return {};
}

std::vector<std::string> PdfASwitches(TPdfA Level, TColorModel Model) {
  if (Level == TPdfA::paNone) return {};
  const char* strategy = Model == TColorModel::cmDeviceGray   ? "Gray"
                         : Model == TColorModel::cmDeviceCMYK ? "CMYK"
                                                              : "RGB";
  // For level 2 the first switch is -dPDFA=2. The /Error policy stops the job at a font that
  // cannot be embedded, instead of leaving a PDF that CheckObjects would turn down.
  std::vector<std::string> lines{"-dPDFA=" + std::to_string(static_cast<int>(Level)),
                                 // A feature the standard forbids is left out, and
                                 // the checks afterwards see to the rest.
                                 "-dPDFACompatibilityPolicy=1",
                                 std::string("-sColorConversionStrategy=") + strategy,
                                 "-dEmbedAllFonts=true", "-dCannotEmbedFontPolicy=/Error"};
  if (Level == TPdfA::paPdfA1b) lines.emplace_back("-dCompatibilityLevel=1.4");
  return lines;
}

std::string PdfAPrologue(TColorModel Model, const std::string& IccFolder) {
  const int components = Model == TColorModel::cmDeviceGray   ? 1
                         : Model == TColorModel::cmDeviceCMYK ? 4
                                                              : 3;
  const std::string condition = Model == TColorModel::cmDeviceCMYK ? "CMYK" : "sRGB";
  // Each object is made with /_objdef before a later pdfmark names it: the profile stream, the
  // intent dictionary, then the catalog entry pointing to the intent. The wrapper at the end slips
  // a pair in below the type name: a mark ending in /LNK becomes one ending in /F 4 /LNK, where 4
  // is the Print flag. Types other than /ANN and /LNK pass through unchanged.
  return "[/_objdef {pq_icc} /type /stream /OBJ pdfmark "
         "[{pq_icc} << /N " +
         std::to_string(components) + " >> /PUT pdfmark [{pq_icc} " +
         PsString(IccFolder + "/" + ProfileOf(Model)) +
         " (r) file /PUT pdfmark "
         "[/_objdef {pq_intent} /type /dict /OBJ pdfmark "
         "[{pq_intent} << /Type /OutputIntent /S /GTS_PDFA1 /DestOutputProfile {pq_icc} "
         "/OutputConditionIdentifier " +
         PsString(condition) +
         " >> /PUT pdfmark "
         "[{Catalog} << /OutputIntents [ {pq_intent} ] >> /PUT pdfmark "
         // The standard keeps only annotations that print: links get the flag.
         "/pq.pdfmark /pdfmark load def "
         "/pdfmark { dup dup /ANN eq exch /LNK eq or { /F 4 3 -1 roll } if pq.pdfmark } bind def";
}

std::string GhostscriptIccFolder() {
  namespace fs = std::filesystem;
  // With an error code, a missing Ghostscript folder gives an empty loop and so an empty result,
  // not an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/share/ghostscript", ec)) {
    const fs::path folder = entry.path() / "iccprofiles";
    if (fs::exists(folder / "srgb.icc", ec)) return folder.string();
  }
  return {};
}

std::vector<std::string> PdfAProblems(const std::string& File, TPdfA Level) {
  std::vector<std::string> problems;
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processFile(File.c_str());
  } catch (const QPDFExc& e) {
    // A file that needs a password cannot be opened at all, so its encryption shows up as this
    // error. One with an empty user password opens normally and is caught by isEncrypted below.
    if (e.getErrorCode() == qpdf_e_password) return {"encryption: PDF/A allows none"};
    return {std::string("file: ") + e.getMessageDetail()};
  }
  if (pdf.isEncrypted()) problems.emplace_back("encryption: PDF/A allows none");
  if (!pdf.getTrailer().getKey("/ID").isArray())
    problems.emplace_back("document ID: the trailer has none");
  // FinishPdf names just the first problem, so the order of these checks decides which one is
  // shown.
  CheckMetadata(pdf, Level, problems);
  CheckOutputIntent(pdf, problems);
  CheckObjects(pdf, Level, problems);
  return problems;
}

std::string FinishPdf(int Fd, const TPdfFinishing& Finishing) {
  if (Finishing.Empty()) return {};
  if (const std::string refusal = FinishingRefusal(Finishing); !refusal.empty()) return refusal;
  const std::string path = ProcPath(Fd);
  if (Finishing.PdfA != TPdfA::paNone) {
    const std::vector<std::string> problems = PdfAProblems(path, Finishing.PdfA);
    if (!problems.empty())
      return "it is not " + PdfAName(Finishing.PdfA) + " (" + problems.front() + ")";
  }
  if (!Finishing.Protection && !Finishing.Linearize) return {};
  // Declared outside the block because the buffer has to outlive the writer. qpdf reads objects
  // from the file as it needs them, so pdf must be gone before the file is cut.
  std::shared_ptr<Buffer> out;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    QPDFWriter writer(pdf);
    // Source and target are the same file, so the result is gathered in memory; writing straight
    // to Fd would destroy objects not yet read. There must be room in memory for the whole new
    // PDF.
    writer.setOutputMemory();
    // Takes the passwords as they stand and does not look at password files, so ResolvedProtection
    // has to come first. Reading for accessibility stays allowed whatever the options say,
    // metadata is encrypted too, and AllowChange governs both page assembly and other changes.
    if (const auto& p = Finishing.Protection)
      writer.setR6EncryptionParameters(p->UserPassword.c_str(), p->OwnerPassword.c_str(), true,
                                       p->AllowCopy, p->AllowChange, p->AllowComments,
                                       p->AllowForms, p->AllowChange,
                                       p->AllowPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
    writer.setLinearization(Finishing.Linearize);
    writer.write();
    out = writer.getBufferSharedPointer();
  } catch (const std::exception& e) {
    // Until this point the file is untouched; an error returned further down can leave it cut
    // short or partly written.
    return std::string("it could not be rewritten: ") + e.what();
  }
  // The unfinished file is ours alone: it takes the new bytes in place.
  if (::ftruncate(Fd, 0) != 0) return std::strerror(errno);
  const unsigned char* data = out->getBuffer();
  for (std::size_t done = 0, size = out->getSize(); done < size;) {
    // pwrite may take fewer bytes than offered and does not use Fd's own offset. If 4096 of 10000
    // bytes go out, the next turn writes 5904 from offset 4096.
    const ssize_t n = ::pwrite(Fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so a full disk is reported in its place.
    if (n <= 0) return std::strerror(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  // Write errors that the system held back can come out here, before success is reported.
  if (::fsync(Fd) != 0) return std::strerror(errno);
  return {};
}

TPdfProtection ResolvedProtection(const TPdfProtection& Protection, bool& Made) {
  TPdfProtection p = Protection;
  if (!p.UserPasswordFile.empty()) p.UserPassword = platform::ReadSecretFile(p.UserPasswordFile);
  if (!p.OwnerPasswordFile.empty()) p.OwnerPassword = platform::ReadSecretFile(p.OwnerPasswordFile);
  // Tested after the files are read, so a password from a file counts. An empty user password is
  // left as it is; only the owner's is made up.
  Made = p.OwnerPassword.empty();
  if (Made) p.OwnerPassword = RandomPassword();
  return p;
}

std::string RandomPassword() {
  // 24 bytes from the system's random source, as hex.
  unsigned char bytes[24];
  QUtil::initializeWithRandomBytes(bytes, sizeof bytes);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    // High four bits first: the byte 0xa7 gives "a7". The 24 bytes make 48 characters, well within
    // the 127 bytes that revision 6 encryption takes.
    text += hex[c >> 4];
    text += hex[c & 15];
  }
  return text;
}

}  // namespace pq
