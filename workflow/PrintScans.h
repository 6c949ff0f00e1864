// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The scans the printing step runs after a Word document or a presentation is
// printed: Word headings, Word links and slide titles, on one automation
// object. Shared by the window and the unattended run.
#include <functional>

#include "core/OfficeAutomation.h"
#include "core/ProgressEvents.h"
#include "office/printing/PrintToPostScript.h"
#include "settings/Settings.h"
#include "settings/StyleList.h"

namespace pq {

// StyleList is asked when the heading scan starts: the window first takes its
// rows' choices into its list. ProcessMessages may be empty. With
// OutlineLevels, paragraphs with an outline level count as headings too.
TPrintScans MakePrintScans(IOfficeAutomation& Office, const TProgressEvents& Progress,
                           std::function<TStyleList()> StyleList,
                           std::function<void()> ProcessMessages = {},
                           std::function<bool()> OutlineLevels = {});

// The style list as the Bookmarks page would show it for Document: the
// settings' entries, and Word's built-in headings 1 to 9 ticked at their own
// level when "Built-in headings" is ticked and the settings hold no entry for
// them. For runs without the page.
TStyleList DocumentStyleList(const TSettings& Settings, IWordDocument& Document);

}  // namespace pq
