// SPDX-License-Identifier: AGPL-3.0-or-later
// The marks of a layout the size of the long benchmark document (814 pages,
// 2,500 headings in three levels, 15,000 links, 3,750 bookmarks), made from
// the value alone: the part of the layout step that runs in this program.
//   bench_layout_marks [passes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "office/marks/LayoutMarks.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pq;

// Builds by arithmetic a layout with the same heading pattern, names and link total as the default
// LongTextDocument, so no office suite is needed. The names and numbers are fixed here and have to
// be changed along with that document.
TLayout LongLayout() {
  TLayout layout;
  layout.Pages.assign(814, TLayoutPage{595.3, 841.9});
  for (int h = 0; h < 2500; ++h) {
    TLayoutHeading heading;
    const int k = h % 10;
    const int level = k == 0 ? 1 : k == 1 || k == 5 ? 2 : 3;
    heading.Style = "Heading " + std::to_string(level);
    heading.OutlineLevel = heading.StyleOutlineLevel = level;
    heading.Text = "Heading " + std::to_string(h + 1) + " of the report";
    // Spreads the headings over pages 56 to 813, in rising order and within the 814 pages above:
    // the last one gives 56 + 2499 * 758 / 2500 = 813.
    heading.Page = 56 + h * 758 / 2500;
    layout.Headings.push_back(heading);
    layout.Bookmarks.push_back({"__RefHeading___Toc1_" + std::to_string(h + 1), heading.Page, 0});
  }
  for (int b = 0; b < 1250; ++b)
    layout.Bookmarks.push_back({"Mark" + std::to_string(b + 1), 56 + b * 758 / 1250, 300});
  for (int l = 0; l < 15000; ++l) {
    TLayoutLink link;
    link.Page = 1 + l * 813 / 15000;
    // Forty rows 17.5 apart, from 100 down to 782.5, which stays inside the page height of 841.9.
    link.Rects = {{72.4, 100.0 + l % 40 * 17.5, 120.2, 13.1}};
    // Every sixth link gets a second rectangle one row lower at the left, like a link that wraps
    // onto the next line.
    if (l % 6 == 5) link.Rects.push_back({56.7, 117.5 + l % 40 * 17.5, 40.3, 13.1});
    switch (l % 6) {
      case 0:
        link.Target = TLayoutTarget::ltBookmark;
        // l / 6 runs from 0 to 2499, so each heading's bookmark is linked once.
        link.Address = "__RefHeading___Toc1_" + std::to_string(l / 6 + 1);
        break;
      case 1:
        link.Target = TLayoutTarget::ltBookmark;
        // The modulo goes through the 1250 marks twice.
        link.Address = "Mark" + std::to_string(l / 6 % 1250 + 1);
        break;
      default:
        link.Address = "https://example.com/docs/" + std::to_string(l);
        break;
    }
    layout.Links.push_back(link);
  }
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 and so one pass; the median needs at least one value.
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const TLayout layout = LongLayout();
  TMarkChoices choices;
  choices.Bookmarks = choices.Links = true;
  // The style names are those LongLayout gives its headings.
  choices.Styles = {{"Heading 1", 1, true}, {"Heading 2", 2, true}, {"Heading 3", 3, true}};
  choices.Appearance = GetLinkAppearance(TLinkRectangle::lrThin, TLinkLineStyle::lsSolid, 1);
  choices.DocumentFile = "/srv/docs/report.odt";
  std::vector<double> ms;
  std::size_t lines = 0;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = Clock::now();
    const TMarkBlock block = LayoutMarks(TDocumentMode::dmWord, layout, choices);
    // Taken inside the timed part, so the cost of Text() counts too.
    lines = block.Text().size();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("marks of 2,500 headings and 15,000 links: median %.1f ms of %d passes, %zu bytes\n",
              ms[ms.size() / 2], passes, lines);
  return 0;
}
