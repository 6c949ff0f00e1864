#include "office/PrintedPdf.h"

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
constexpr char kProcedures[] =
    "%!PS-Adobe-3.0\n"
    "/NEWPDF false def\n"
    "/PQReadPDF { currentfile exch () /SubFileDecode filter /ReusableStreamDecode filter }"
    " bind def\n"
    "/PQPrintPDF {\n"
    "  3 -1 roll runpdfbegin process_trailer_attrs\n"
    "  { { 1 pdfpagecount dopdfpages } repeat }\n"
    "  { 1 1 pdfpagecount { 1 index { dup dup dopdfpages } repeat pop } for pop }\n"
    "  ifelse\n"
    "  runpdfend\n"
    "} bind def\n";

}  // namespace

std::string PrintedPdfProcedures() { return kProcedures; }

void WritePdfAsPostScript(const std::string& PdfFile, const std::string& PsFile,
                          std::int32_t Copies, bool Collate) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(PdfFile, ec);
  std::ifstream in(PdfFile, std::ios::binary);
  if (ec || !in) throw std::runtime_error("Cannot read the printed file " + PdfFile);

  const std::string partial = PsFile + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + PsFile);
    out << kProcedures << size << " PQReadPDF\n";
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

}  // namespace pq
