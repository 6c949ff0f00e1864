// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A printed PDF put right with qpdf replaces the file it was read from.
#include <qpdf/QPDF.hh>

#include <string>

namespace pq {

// Writes Pdf to a new file beside PdfFile and renames it over PdfFile once it
// is complete on disk. Raises std::runtime_error naming PdfFile when it cannot
// be written whole (a full disk, say); PdfFile then stays as it was.
void ReplacePdf(QPDF& Pdf, const std::string& PdfFile);

}  // namespace pq
