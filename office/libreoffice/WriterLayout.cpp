// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterModel.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <algorithm>
#include <cmath>

namespace pq::lo {

namespace {

// Writer lays its pages out one below the other with this border above the
// first and this gap between them (twips); the view cursor's position is
// measured from there.
constexpr double kDocumentBorderTw = 284;
// An inch is 1440 twips or 2540 hundredths of a millimetre, and 1440/2540 shortens to 72/127.
constexpr double kTwPerHmm = 72.0 / 127.0;

}  // namespace

// Reads the view cursor's page, and with Place its position on that page, and keeps both until the
// snapshot is made invalid. One taken without Place is completed later on demand, without reading
// the page again.
TSnapshot& TWriterModel::Snapshot(bool Place) {
  if (!snapshot_.Valid) {
    View();
    snapshot_ = {};
    if (Place) {
      // One read for both: the page is the one whose area holds the place.
      snapshot_.Position = view_->getPosition();
      snapshot_.HasPosition = true;
      snapshot_.Page = PageAtTw(std::round(snapshot_.Position.Y * kTwPerHmm));
    }
    // PageAtTw gives 0 when no page area holds the position, and without Place no page was looked
    // up; the cursor is asked in both cases.
    if (snapshot_.Page == 0) snapshot_.Page = viewPages_->getPage();
    snapshot_.Valid = true;
  }
  TSnapshot& s = snapshot_;
  if (Place && !s.HasPlace) {
    if (!s.HasPosition) s.Position = view_->getPosition();
    const css::awt::Point pos = s.Position;
    const double offset = PageOffsetTw(s.Page);  // also learns the page's style
    s.PageStyle = pageStyleNames_[static_cast<std::size_t>(s.Page - 1)];
    const TPageStyle& style = PageStyle(s.PageStyle);
    // The position counts from the first page's text area, so the margin is added and the page's
    // offset taken off. On page 2 of A4 with a 2000 margin, Y 32200 gives 18255 + 1134 - 17122 =
    // 2267 twips, or 113.35 points.
    const double yTw =
        std::round(pos.Y * kTwPerHmm) + std::round(style.TopHmm * kTwPerHmm) - offset;
    const double xTw = std::round(pos.X * kTwPerHmm) + std::round(style.LeftHmm * kTwPerHmm);
    s.X = xTw / 20.0;
    s.Y = yTw / 20.0;
    s.HasPlace = true;
  }
  return s;
}

// Known pages are searched first, and the view is moved to further pages only if none of them
// fits. A place in the gap between two pages belongs to neither and gives 0.
std::int32_t TWriterModel::PageAtTw(double YTw) {
  auto holds = [&](std::size_t I) {
    const TPageStyle& style = PageStyle(pageStyleNames_[I]);
    const double within = YTw + std::round(style.TopHmm * kTwPerHmm) - pageTops_[I];
    return within >= 0 && within < style.HeightTw;
  };
  for (std::size_t i = 0; i < pageTops_.size(); ++i)
    if (holds(i)) return static_cast<std::int32_t>(i) + 1;
  const std::size_t seen = pageTops_.size();
  // Stops at the first new page that holds the place; the size test keeps an old page from being
  // tested again before one is added.
  WalkPages([&] { return pageTops_.size() > seen && holds(pageTops_.size() - 1); });
  for (std::size_t i = seen; i < pageTops_.size(); ++i)
    if (holds(i)) return static_cast<std::int32_t>(i) + 1;
  return 0;
}

const TPageStyle& TWriterModel::PageStyle(const OUString& Name) {
  auto it = pageStyles_.find(Name);
  if (it != pageStyles_.end()) return it->second;
  Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> pages(
      families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
  Reference<css::beans::XMultiPropertySet> style(pages->getByName(Name), UNO_QUERY_THROW);
  // The values come back in the order of the names, so v[0] to v[4] below must change along with
  // this list.
  Sequence<Any> v = style->getPropertyValues(
      Seq<OUString>({"Height", "IsLandscape", "LeftMargin", "TopMargin", "Width"}));
  sal_Int32 h = 0, left = 0, top = 0, w = 0;
  bool landscape = false;
  v[0] >>= h;
  v[1] >>= landscape;
  v[2] >>= left;
  v[3] >>= top;
  v[4] >>= w;
  TPageStyle s;
  s.LeftHmm = left;
  s.TopHmm = top;
  s.HeightTw = std::round(h * kTwPerHmm);
  s.Setup.Orientation = landscape ? 1 : 0;
  s.Setup.PageWidth = HmmToPt(w);
  s.Setup.PageHeight = HmmToPt(h);
  s.Setup.LeftMargin = HmmToPt(left);
  return pageStyles_.emplace(Name, s).first->second;
}

double TWriterModel::PageOffsetTw(std::int32_t Page) {
  // Page numbers below 1 are treated as page 1.
  const std::size_t page = static_cast<std::size_t>(std::max(Page, 1));
  WalkPages([&] { return pageTops_.size() >= page; });
  if (pageTops_.size() < page) throw OfficeError("The page cannot be read");
  return pageTops_[page - 1];
}

// Learns page tops and styles one page at a time until Enough is satisfied or the pages run out.
// The lists are kept, so a later walk goes on where this one stopped.
void TWriterModel::WalkPages(const std::function<bool()>& Enough) {
  if (Enough() || (pageCount_ > 0 && pageTops_.size() >= pageCount_)) return;
  Reference<css::text::XTextViewCursor>& view = View();
  // The jumps below move the user's view cursor, so both ends of its selection are kept to put it
  // back.
  Reference<css::text::XTextCursor> saved =
      view->getText()->createTextCursorByRange(view->getStart());
  Reference<css::text::XTextRange> savedEnd = view->getEnd();
  const bool collapsed = view->getString().isEmpty();
  if (pageCount_ == 0) {
    viewPages_->jumpToLastPage();
    pageCount_ = static_cast<std::size_t>(std::max<sal_Int16>(viewPages_->getPage(), 1));
  }
  while (pageTops_.size() < pageCount_ && !Enough()) {
    viewPages_->jumpToPage(static_cast<sal_Int16>(pageTops_.size() + 1));
    OUString name;
    viewProps_->getPropertyValue("PageStyleName") >>= name;
    // A page's top follows from the page before it, so the style name is pushed after the top:
    // back() must still be the previous page's. A4 pages of 16838 twips start at 0, 17122 and
    // 34244.
    pageTops_.push_back(pageTops_.empty()
                            ? 0
                            : pageTops_.back() + PageStyle(pageStyleNames_.back()).HeightTw +
                                  kDocumentBorderTw);
    pageStyleNames_.push_back(name);
  }
  view->gotoRange(Reference<css::text::XTextRange>(saved.get()), false);
  // Extending with an empty selection is not needed, as the first move has already restored the
  // cursor.
  if (!collapsed) view->gotoRange(savedEnd, true);
}

}  // namespace pq::lo
