// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/scanning/ScanMarks.h"

#include "office/scanning/WordLinks.h"

namespace pq {

// Turns a scan request into a block of marks. RunScan first offers the request to Office and takes
// over the lines that come back; only without a result does it fall back to ScanMarks, which picks
// the scanner by the request's kind.
TMarkBlock ScanMarks(IOfficeAutomation& Office, const TScanRequest& Request,
                     const TProgressEvents& Progress) {
  switch (Request.Kind) {
    case TScanKind::skWordHeadings:
      return WordHeadingMarks(Office, Progress, Request.Styles, Request.OutlineLevels);
    case TScanKind::skWordLinks: {
      TWordLinkScan scan(Office, Progress, Request.PaperHeight, Request.PaperWidth, Request.Color,
                         Request.Border, Request.Landscape);
      scan.Run();
      return scan.Block();
    }
    case TScanKind::skSlideTitles:
      return SlideTitleMarks(Office);
  }
  return {};
}

TMarkBlock RunScan(IOfficeAutomation& Office, const TScanRequest& Request,
                   const TProgressEvents& Progress) {
  std::optional<std::vector<std::string>> lines = Office.ScanInSuite(Request, Progress);
  // An empty list still counts as a result and gives an empty block.
  if (!lines) return ScanMarks(Office, Request, Progress);
  TMarkBlock block;
  for (std::string& line : *lines) block.Add(std::move(line));
  return block;
}

}  // namespace pq
