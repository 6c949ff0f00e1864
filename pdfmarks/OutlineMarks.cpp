// SPDX-License-Identifier: AGPL-3.0-or-later
#include "pdfmarks/OutlineMarks.h"

namespace pq {

// Writes each bookmark as a single pdfmark line; OneLineText runs before PdfTextString so that no
// line break in a title can split it.
void WriteWordOutlineMark(TMarkBlock& Block, const std::string& Title, std::int32_t Page,
                          std::int32_t ChildCount) {
  std::string line = "[ ";
  // Three children give "/Count -3 "; zero or less leaves the key out.
  if (ChildCount > 0) line += "/Count -" + std::to_string(ChildCount) + " ";
  line += "/Title " + PdfTextString(OneLineText(Title)) + " /Page " + std::to_string(Page) +
          " /View [ /Fit ] /OUT pdfmark";
  Block.Add(std::move(line));
}

void WriteSlideOutlineMark(TMarkBlock& Block, const std::string& Title, std::int32_t SlideNumber) {
  Block.Add("[  /Title " + PdfTextString(OneLineText(Title)) + " /Page " +
            std::to_string(SlideNumber) + " /View [ /Fit ] /OUT pdfmark");
}

}  // namespace pq
