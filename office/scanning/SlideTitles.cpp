// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/scanning/SlideTitles.h"

#include "office/scanning/ScanMarks.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {

// Writes one outline mark per slide, counting from 1 so that the loop counter is also the page.
// ScanSlideTitles gets these marks through RunScan and calls PrependMarks only once the scan has
// returned, so an exception from PowerPoint leaves the PostScript file untouched.
TMarkBlock SlideTitleMarks(IOfficeAutomation& PowerPoint) {
  auto presentation = PowerPoint.ActivePresentation();
  const std::int32_t count = presentation->SlidesCount();
  TMarkBlock block;
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::string title = presentation->SlideHasTitle(n) ? presentation->SlideTitle(n) : "";
    WriteSlideOutlineMark(block, title, n);
  }
  return block;
}

void ScanSlideTitles(IOfficeAutomation& PowerPoint, const TProgressEvents& Progress,
                     const std::string& PostScriptFile) {
  TScanRequest request;
  request.Kind = TScanKind::skSlideTitles;
  PrependMarks(PostScriptFile, RunScan(PowerPoint, request, Progress));
}

}  // namespace pq
