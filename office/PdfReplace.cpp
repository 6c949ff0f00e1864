// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PdfReplace.h"

#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace pq {

void ReplacePdf(QPDF& Pdf, const std::string& PdfFile) {
  const std::string fresh = PdfFile + ".fixed";
  std::error_code ec;
  // qpdf's own file output does not notice a write that fails when its
  // buffer is flushed: the file is ours to flush, sync and close.
  std::FILE* out = std::fopen(fresh.c_str(), "wbx");
  if (!out) throw std::runtime_error("Cannot write " + PdfFile + ": " + std::strerror(errno));
  int error = 0;
  try {
    QPDFWriter writer(Pdf);
    writer.setOutputFile(fresh.c_str(), out, false);
    writer.write();
  } catch (...) {
    std::fclose(out);
    std::filesystem::remove(fresh, ec);
    throw;
  }
  if (std::fflush(out) != 0 || std::ferror(out) || ::fsync(::fileno(out)) != 0) error = errno;
  if (std::fclose(out) != 0 && error == 0) error = errno;
  if (error == 0) std::filesystem::rename(fresh, PdfFile, ec);
  if (error != 0 || ec) {
    std::filesystem::remove(fresh, ec);
    throw std::runtime_error("Cannot write " + PdfFile + ": " +
                             std::strerror(error != 0 ? error : ENOSPC));
  }
}

}  // namespace pq
