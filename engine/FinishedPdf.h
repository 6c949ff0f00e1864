// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The cheap check of a PDF Ghostscript has just written, before it takes the
// place of an older one: a file cut short (a full disk, a size limit) has no
// complete trailer. Only the file's end and the place it points at are read.
#include <string>

namespace pq {

// Empty when the file Fd ends in "startxref", an offset of a cross-reference
// table or stream inside the file, and "%%EOF"; else what is wrong, in words.
std::string FinishedPdfProblem(int Fd);

}  // namespace pq
