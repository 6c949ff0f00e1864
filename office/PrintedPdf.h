// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The office suite prints to a file as PDF. For Ghostscript that PDF becomes a
// PostScript job: a small procedure reads the bytes that follow it from the
// job itself and has Ghostscript's PDF reader draw the pages, so text keeps
// its Unicode, page sizes stay exact, and marks written before or after the
// pages are honoured. Nothing is read from outside the job, so Ghostscript's
// safety stays as it is.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pq {

// Writes PsFile from the PDF in PdfFile: Copies times the document when
// Collate is set, otherwise each page Copies times in turn. Raises
// std::runtime_error naming the file when one cannot be read or written; the
// PostScript file is then not left half written.
// The procedures every such job starts its own part with.
std::string PrintedPdfProcedures();

// Pages First to Last (counted from 1); pages past the document's end are left out.
struct TPageRange {
  std::int32_t First = 1;
  std::int32_t Last = std::numeric_limits<std::int32_t>::max();
  bool operator==(const TPageRange&) const = default;
};

// Pages: the ranges printed, in their order; empty is every page. With ranges
// the document's outline is left out (its entries name the whole document's pages).
void WritePdfAsPostScript(const std::string& PdfFile, const std::string& PsFile,
                          std::int32_t Copies, bool Collate,
                          const std::vector<TPageRange>& Pages = {});

// The title of PdfFile's document information (UTF-8); empty when it has none
// or the file cannot be read.
std::string PdfDocumentTitle(const std::string& PdfFile);

// True when PdfFile opens only with a password.
bool PdfNeedsPassword(const std::string& PdfFile);

}  // namespace pq
