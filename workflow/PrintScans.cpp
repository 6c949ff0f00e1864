// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/PrintScans.h"

#include <utility>
#include <vector>

#include "office/scanning/SlideTitles.h"
#include "office/scanning/WordHeadings.h"
#include "office/scanning/WordLinks.h"

namespace pq {

// Packs the scans that follow printing into callbacks, so the printing step can run them without
// knowing the automation object, the progress events or the style list. Each scan captures Office
// by reference, so Office must outlive the returned TPrintScans, while Progress is copied into
// each. DocumentStyleList builds a list for runs without the page.
TPrintScans MakePrintScans(IOfficeAutomation& Office, const TProgressEvents& Progress,
                           std::function<TStyleList()> StyleList,
                           std::function<void()> ProcessMessages,
                           std::function<bool()> OutlineLevels) {
  TPrintScans scans;
  scans.WordHeadings = [&Office, Progress, StyleList = std::move(StyleList),
                        OutlineLevels =
                            std::move(OutlineLevels)](const std::string& PostScriptFile) {
    std::vector<THeadingStyle> styles;
    for (const auto& [name, info] : StyleList()) styles.push_back({name, info.Level, info.Checked});
    // An empty OutlineLevels counts as false; testing it first avoids calling an empty
    // std::function, which would throw.
    ScanWordHeadings(Office, Progress, styles, PostScriptFile, OutlineLevels && OutlineLevels());
  };
  scans.WordLinks = [&Office, Progress](const std::string& PostScriptFile, std::int32_t PaperHeight,
                                        std::int32_t PaperWidth,
                                        const TLinkAppearance& Appearance) {
    ScanWordLinks(Office, Progress, PostScriptFile, PaperHeight, PaperWidth, Appearance.Color,
                  Appearance.Border);
  };
  scans.SlideTitles = [&Office, Progress](const std::string& PostScriptFile) {
    ScanSlideTitles(Office, Progress, PostScriptFile);
  };
  scans.ProcessMessages = std::move(ProcessMessages);
  return scans;
}

TStyleList DocumentStyleList(const TSettings& Settings, IWordDocument& Document) {
  TStyleList styles = Settings.Styles;
  if (!Settings.BuiltInHeadings) return styles;
  for (std::int32_t level = 1; level <= 9; ++level) {
    // Word numbers its built-in headings downwards from -2: level 1 gives -2, level 9 gives -10.
    // Asking for the local name matches documents from a Word in another language.
    const std::string name = Document.StyleNameLocal(-1 - level);
    if (FindStyle(styles, name) < 0) styles.emplace_back(name, TStyleInfo{level, true});
  }
  return styles;
}

}  // namespace pq
