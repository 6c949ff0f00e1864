// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PrintedPdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace pq {

namespace {

// Ghostscript's newer PDF reader garbles multi-character glyph mappings
// (ligatures); its reader looks NEWPDF up on the dictionary stack, so the
// job chooses the older one for itself.
//
// Both readers drop marked content, and with it the /ActualText of a /Span.
// LibreOffice draws every character that no font has with one glyph under
// one code, its ToUnicode naming the first such character and an ActualText
// span the others; the text layer would repeat that first character. So the
// job's own copy of the reader's operator table shows the first glyph of such
// a span under a code of its own, in a copy of the font whose only change is
// that code's glyph name and Unicode (GlyphNames2Unicode in FontInfo, which
// pdfwrite reads for ToUnicode). Copies are made once per font and text on a
// page; one that cannot be made leaves the glyph as it was.
constexpr char kProcedures[] = R"PS(%!PS-Adobe-3.0
/NEWPDF false def
/PQReadPDF { currentfile exch () /SubFileDecode filter /ReusableStreamDecode filter } bind def
/PQSpan 4 dict def /PQFonts 4 dict def /PQCodes 4 dict def /PQDepth 0 def
/PQHex { dup length 2 mul string exch 0 exch {
    256 add 16 3 string cvrs 1 2 getinterval 2 index 2 index 3 -1 roll putinterval 2 add
  } forall pop } bind def
/PQUtf16 { dup length 2 ge { dup 0 get 254 eq 1 index 1 get 255 eq and } { false } ifelse
  { dup length 2 sub 2 exch getinterval }
  { dup length 2 mul string exch 0 exch { 2 index exch 2 index 1 add exch put 2 add } forall pop }
  ifelse } bind def
/PQActive { PQSpan length 0 eq { false } {
    false BMClevel -1 1 { dup PQSpan exch .knownget { 3 -1 roll pop true exit } { pop } ifelse } for
  } ifelse } bind def
/PQMake {
  pqF dup length 2 add dict copy dup /FID undef
  /pqEnc pqF /Encoding get dup length array copy def
  /pqOld pqEnc pqC get def
  pqEnc pqCode pqName put dup /Encoding pqEnc put
  pqF /CharStrings get dup length 1 add dict copy
  dup pqOld .knownget not { dup /.notdef get } if 1 index exch pqName exch put
  1 index /CharStrings 3 -1 roll put
  pqF /Metrics .knownget { dup length 1 add dict copy
    dup pqOld .knownget { 1 index exch pqName exch put } if 1 index /Metrics 3 -1 roll put } if
  pqF /FontInfo .knownget { dup length 1 add dict copy } { 2 dict } ifelse
  dup /GlyphNames2Unicode .knownget { dup length 2 add dict copy } { 2 dict } ifelse
  dup pqCode pqT PQUtf16 put dup pqName pqT PQUtf16 put
  1 index exch /GlyphNames2Unicode exch put 1 index exch /FontInfo exch put
  pqName exch definefont
} bind def
/PQVariant {
  10 dict begin /pqC exch def /pqT exch def /pqS exch def
  /pqF pqS /OrigFont .knownget not { pqS } if def
  /pqName (pq) pqT PQHex concatstrings (.) concatstrings
    pqC 256 add 16 3 string cvrs 1 2 getinterval concatstrings cvn def
  pqF /Encoding .knownget { type /arraytype eq } { false } ifelse
  pqF /CharStrings .knownget { type /dicttype eq } { false } ifelse and
  pqF /FontType get dup 1 eq exch dup 2 eq exch 42 eq or or and
  pqS pqF eq pqS /ScaleMatrix known or and {
    PQCodes pqF .knownget not { [255 16 dict] PQCodes pqF 2 index put } if
    dup 1 get pqName .knownget { exch pop } {
      dup 0 get dup 32 eq { 1 sub } if dup 1 lt { pop 255 } if
      2 copy 1 sub 0 exch put exch 1 get 1 index pqName exch put
    } ifelse /pqCode exch def
    PQFonts pqF .knownget not { 4 dict PQFonts pqF 2 index put } if
    dup pqName .knownget { exch pop } { PQMake dup 3 1 roll pqName exch put } ifelse
    pqS pqF ne { pqS /ScaleMatrix get makefont } if pqCode
  } { pqS pqC } ifelse
  end
} bind def
/PQSafeVariant {
  3 copy pop pop 1 index 5 2 roll mark 4 1 roll /PQDepth countdictstack store
  { PQVariant } stopped { cleartomark countdictstack PQDepth sub { end } repeat }
  { 5 2 roll pop pop pop } ifelse
} bind def
/PQTj {
  PQActive {
    exch PQSpan exch undef
    1 index length 0 eq { pop PQOrigTj } {
      currentfont 3 1 roll currentfont exch 2 index 0 get PQSafeVariant exch setfont
      1 string dup 0 4 -1 roll put PQOrigTj 1 index setfont
      dup length 1 sub 1 exch getinterval dup length 0 gt { PQOrigTj } { pop } ifelse pop
    } ifelse
  } { PQOrigTj } ifelse
} bind def
/PQTJ {
  PQActive { pop pop { dup type /stringtype eq { PQTj } { 1 array astore PQOrigTJ } ifelse } forall }
  { PQOrigTJ } ifelse
} bind def
/PQBDC {
  2 copy PQOrigBDC exch /Span eq {
    dup type /dicttype eq { /ActualText knownoget {
      dup type /stringtype eq { PQSpan BMClevel 3 -1 roll put } { pop } ifelse } if } { pop } ifelse
  } { pop } ifelse
} bind def
/PQEMC { PQSpan BMClevel undef PQOrigEMC } bind def
/PQPrintPDF {
  3 -1 roll runpdfbegin process_trailer_attrs
  /PQOrigTj pdfopdict /Tj get def /PQOrigTJ pdfopdict /TJ get def
  /PQOrigBDC pdfopdict /BDC get def /PQOrigEMC pdfopdict /EMC get def
  /pdfopdict pdfopdict dup length dict copy
    dup /Tj /PQTj load put dup /TJ /PQTJ load put
    dup /' { T* PQTj } bind put dup /" { exch Tc exch Tw T* PQTj } bind put
    dup /BDC /PQBDC load put dup /EMC /PQEMC load put def
  { { 1 pdfpagecount dopdfpages } repeat }
  { 1 1 pdfpagecount { 1 index { dup dup dopdfpages } repeat pop } for pop }
  ifelse
  runpdfend
} bind def
)PS";

// A print job of some pages only: PQPrintPDF again, with the ranges in PQRanges
// ([first last] pairs) in place of every page. The procedures above stay as
// they are, since a kept PostScript file of an earlier run is known by them.
constexpr char kRangeProcedures[] = R"PS(/PQPrintPDF {
  3 -1 roll runpdfbegin process_trailer_attrs
  /PQOrigTj pdfopdict /Tj get def /PQOrigTJ pdfopdict /TJ get def
  /PQOrigBDC pdfopdict /BDC get def /PQOrigEMC pdfopdict /EMC get def
  /pdfopdict pdfopdict dup length dict copy
    dup /Tj /PQTj load put dup /TJ /PQTJ load put
    dup /' { T* PQTj } bind put dup /" { exch Tc exch Tw T* PQTj } bind put
    dup /BDC /PQBDC load put dup /EMC /PQEMC load put def
  { { PQRanges { aload pop pdfpagecount min dopdfpages } forall } repeat }
  { PQRanges { aload pop pdfpagecount min 1 exch { 1 index { dup dup dopdfpages } repeat pop } for
    } forall pop }
  ifelse
  runpdfend
} bind def
% The outline names the whole document's pages.
/NO_PDFMARK_OUTLINES true def
)PS";

}  // namespace

std::string PrintedPdfProcedures() { return kProcedures; }

void WritePdfAsPostScript(const std::string& PdfFile, const std::string& PsFile,
                          std::int32_t Copies, bool Collate, const std::vector<TPageRange>& Pages) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(PdfFile, ec);
  std::ifstream in(PdfFile, std::ios::binary);
  if (ec || !in) throw std::runtime_error("Cannot read the printed file " + PdfFile);

  const std::string partial = PsFile + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + PsFile);
    out << kProcedures;
    if (!Pages.empty()) {
      out << kRangeProcedures << "/PQRanges [";
      for (const TPageRange& r : Pages) out << " [" << r.First << ' ' << r.Last << ']';
      out << " ] def\n";
    }
    out << size << " PQReadPDF\n";
    out << in.rdbuf();
    out << "\n" << (Copies < 1 ? 1 : Copies) << (Collate ? " true" : " false") << " PQPrintPDF\n";
    out.flush();
    if (!out || in.bad()) {
      out.close();
      std::filesystem::remove(partial, ec);
      throw std::runtime_error("Cannot write " + PsFile);
    }
  }
  std::filesystem::rename(partial, PsFile, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("Cannot write " + PsFile);
  }
}

std::string PdfDocumentTitle(const std::string& PdfFile) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(PdfFile.c_str());
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (!info.isDictionary()) return {};
    QPDFObjectHandle title = info.getKey("/Title");
    return title.isString() ? title.getUTF8Value() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

bool PdfNeedsPassword(const std::string& PdfFile) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(PdfFile.c_str());
    return false;
  } catch (const QPDFExc& e) {
    return e.getErrorCode() == qpdf_e_password;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pq
