// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite prints every page of a text document on paper of the first page's
// orientation: after a landscape first page, portrait pages come out on
// landscape paper, their content at the paper's top-left corner and running
// past its lower edge. The printed PDF's pages get their own size back.
#include <cstdint>
#include <string>
#include <vector>

namespace pq {

// A page's size in points, as the document lays it out.
struct TPageSize {
  double Width = 0;
  double Height = 0;
};

// Gives page i of PdfFile the size Sizes[i] where it was printed turned (its
// width and height swapped), keeping the page's top-left corner where the
// content is placed. Other pages stay as they are, and all of them when the
// PDF has not one page for each size.
// The file is replaced through a new file beside it, and only when a page
// changed. Raises std::runtime_error when the PDF cannot be read or written.
void KeepPrintedPageSizes(const std::string& PdfFile, const std::vector<TPageSize>& Sizes);

// Gives PdfFile's pages Copies times: the whole document again and again when
// Collate is set, otherwise each page Copies times in turn. Raises
// std::runtime_error when the PDF cannot be read or written.
void RepeatPrintedPages(const std::string& PdfFile, std::int32_t Copies, bool Collate);

}  // namespace pq
