// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The marks of one scan as a block, before anything is written: read through
// an automation object here, or inside the suite when it can run the scan.
#include "core/OfficeAutomation.h"
#include "core/ProgressEvents.h"
#include "core/SuiteScan.h"
#include "pdfmarks/MarkBlock.h"

namespace pq {

TMarkBlock WordHeadingMarks(IOfficeAutomation& Word, const TProgressEvents& Progress,
                            const std::vector<THeadingStyle>& StyleList,
                            bool OutlineLevels = false);
TMarkBlock SlideTitleMarks(IOfficeAutomation& PowerPoint);

// The request's scan through Office, in this process.
TMarkBlock ScanMarks(IOfficeAutomation& Office, const TScanRequest& Request,
                     const TProgressEvents& Progress);

// The request's scan inside the suite when Office can run it there, else
// ScanMarks. The same marks either way.
TMarkBlock RunScan(IOfficeAutomation& Office, const TScanRequest& Request,
                   const TProgressEvents& Progress);

}  // namespace pq
