// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The layout of a document as the suite lays out its printed pages, read in
// one pass. Runs inside the suite's process (our component) where it can, and
// across the pipe otherwise: the same code either way.
#include <com/sun/star/lang/XComponent.hpp>

#include "core/OfficeDocument.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// A text document: pages, headings, links, bookmarks and reference marks.
TLayout WriterLayout(const Reference<css::lang::XComponent>& Document,
                     const TLayoutRequest& Request, const TProgressEvents& Progress);

// A presentation: its slides with their titles.
TLayout ImpressLayout(const Reference<css::lang::XComponent>& Document,
                      const TLayoutRequest& Request, const TProgressEvents& Progress);

}  // namespace pq::lo
