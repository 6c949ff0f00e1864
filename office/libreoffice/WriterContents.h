// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Writer's tables of contents as Word's TOC fields: their code, the "\\h"
// switch, and their update, after which only their own paragraphs are read
// again.
#include <com/sun/star/text/XDocumentIndex.hpp>

#include <string>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// Word's "\\h" switch of a table of contents is Writer's hyperlink tokens
// around each level's entry.
void SetLinks(const Reference<css::text::XDocumentIndex>& Index, bool On);

// The table's code as Word gives it (" TOC \\o "1-3" \\h ").
std::string TocCode(const Reference<css::text::XDocumentIndex>& Index);

}  // namespace pq::lo
