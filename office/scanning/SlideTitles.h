// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// PowerPoint slide titles to a flat outline: one entry per slide.
#include <string>

#include "core/OfficeAutomation.h"
#include "core/ProgressEvents.h"

namespace pq {

// One outline entry per slide of the active presentation, its page the slide's
// number; an untitled slide gives an empty title. An error of PowerPoint ends
// the scan with nothing written. The progress events are left alone: the
// status line keeps the printing step's text.
void ScanSlideTitles(IOfficeAutomation& PowerPoint, const TProgressEvents& Progress,
                     const std::string& PostScriptFile);

}  // namespace pq
