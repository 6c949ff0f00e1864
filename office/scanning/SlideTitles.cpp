#include "office/scanning/SlideTitles.h"

#include "pdfmarks/OutlineMarks.h"

namespace pq {

void ScanSlideTitles(IOfficeAutomation& PowerPoint, const TProgressEvents&,
                     const std::string& PostScriptFile) {
  auto presentation = PowerPoint.ActivePresentation();
  const std::int32_t count = presentation->SlidesCount();
  TMarkBlock block;
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::string title = presentation->SlideHasTitle(n) ? presentation->SlideTitle(n) : "";
    WriteSlideOutlineMark(block, title, n);
  }
  PrependMarks(PostScriptFile, block);
}

}  // namespace pq
