// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PrintedPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "office/PdfReplace.h"

namespace pq {

namespace {

// Corrects page boxes and multiplies pages in a printed PDF, editing it in memory with qpdf and
// handing it to ReplacePdf only when there is something to write. KeepPrintedPageSizes needs one
// size for each page, so it has to run before RepeatPrintedPages adds copies. Sizes count as equal
// when they differ by at most one point.
bool Near(double a, double b) { return std::fabs(a - b) <= 1; }

}  // namespace

void KeepPrintedPageSizes(const std::string& PdfFile, const std::vector<TPageSize>& Sizes) {
  if (Sizes.empty()) return;
  QPDF pdf;
  pdf.processFile(PdfFile.c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  // Pages that do not match one for one (blank pages left out, say) stay.
  if (pages.size() != Sizes.size()) return;
  bool changed = false;
  for (std::size_t i = 0; i < pages.size() && i < Sizes.size(); ++i) {
    QPDFObjectHandle page = pages[i].getObjectHandle();
    QPDFObjectHandle rotate = pages[i].getAttribute("/Rotate", false);
    // /MediaBox is measured before rotation, so the width and height of a turned page cannot be
    // compared with the wanted size.
    if (rotate.isInteger() && rotate.getIntValue() % 360 != 0) continue;
    QPDFObjectHandle box = pages[i].getAttribute("/MediaBox", false);
    if (!box.isRectangle()) continue;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    const double w = r.urx - r.llx, h = r.ury - r.lly;
    const TPageSize& want = Sizes[i];
    if (want.Width <= 0 || want.Height <= 0) continue;
    // Tested before the swapped case, so a nearly square page that fits both ways is left alone.
    if (Near(w, want.Width) && Near(h, want.Height)) continue;
    if (!Near(w, want.Height) || !Near(h, want.Width)) continue;
    // The content hangs from the paper's top-left corner: keep that corner.
    const QPDFObjectHandle::Rectangle kept(r.llx, r.ury - want.Height, r.llx + want.Width, r.ury);
    page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(kept));
    // These boxes were cut for the turned paper; without them a viewer falls back on the new
    // /MediaBox.
    for (const char* other : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
      if (page.hasKey(other)) page.removeKey(other);
    changed = true;
  }
  if (changed) ReplacePdf(pdf, PdfFile);
}

void RepeatPrintedPages(const std::string& PdfFile, std::int32_t Copies, bool Collate) {
  if (Copies <= 1) return;
  QPDF pdf;
  pdf.processFile(PdfFile.c_str());
  QPDFPageDocumentHelper doc(pdf);
  // The list is taken before any page is added, so copies are not copied again. The originals
  // count as the first copy, hence the loop from 1: pages A B with Copies 3 give A B A B A B
  // collated, else A A A B B B.
  const std::vector<QPDFPageObjectHelper> pages = doc.getAllPages();
  for (std::int32_t copy = 1; copy < Copies; ++copy)
    for (const QPDFPageObjectHelper& page : pages) {
      QPDFPageObjectHelper again = QPDFPageObjectHelper(page).shallowCopyPage();
      // Page by page: each page's copies follow it.
      if (Collate)
        doc.addPage(again, false);
      else
        doc.addPageAt(again, false, page);
    }
  ReplacePdf(pdf, PdfFile);
}

}  // namespace pq
