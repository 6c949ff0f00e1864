// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Impress's handouts, printed into a PostScript job. The suite prints handouts
// only from its print dialog: a print job through the API resets the dialog's
// content choice and gets the slides. So a hidden copy of the presentation
// carries each handout page on a notes page, with the slide frames where
// Impress's handout master of that many slides puts them, and the suite's own
// PDF export of those notes pages gives the handouts, text and all.
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// Impress's handout layout for a number of slides per page (1, 2, 3, 4, 6 or 9).
std::int16_t HandoutLayout(std::int32_t SlidesPerPage);

// Writes PdfFile from Document's handouts of the 1-based Slides,
// SlidesPerPage to a page. The copy lies beside PdfFile while it is made.
void PrintHandoutsToPdf(const Reference<css::frame::XDesktop2>& Desktop,
                        const Reference<css::lang::XComponent>& Document,
                        std::int32_t SlidesPerPage, const std::vector<std::int32_t>& Slides,
                        const std::string& PdfFile);

}  // namespace pq::lo
