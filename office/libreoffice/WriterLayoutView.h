// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Where a place of a text document is printed, read from its view cursor:
// the page LibreOffice lays it on and its point on that page. Private to the
// layout pass.
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <cstdint>
#include <map>
#include <vector>

#include "core/OfficeDocument.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

inline double PointsOfHmm(double V) { return V * 72.0 / 2540.0; }

// The enumeration's next element, false at its end: one call where asking
// first would take two.
inline bool NextOf(const Reference<css::container::XEnumeration>& E, Any& Element) {
  try {
    Element = E->nextElement();
    return true;
  } catch (const css::container::NoSuchElementException&) {
    return false;
  }
}

// A place on a printed page, in points from its top-left corner.
struct TPagePlace {
  std::int32_t Page = 0;
  double X = 0, Y = 0;
};

class TLayoutView {
 public:
  // Hides the document's window while the pass moves the view cursor (the
  // layout answers the same, without a repaint at each move).
  explicit TLayoutView(const Reference<css::lang::XComponent>& Document);
  // The user's selection and window as they were.
  ~TLayoutView();
  TLayoutView(const TLayoutView&) = delete;
  TLayoutView& operator=(const TLayoutView&) = delete;

  // Every page with its printed size, read once.
  const std::vector<TLayoutPage>& Pages();

  // The view cursor collapsed at Place (at its start); where it stands then.
  TPagePlace At(const Reference<css::text::XTextRange>& Place);
  // Where the view cursor stands.
  TPagePlace Here();

  const Reference<css::text::XTextViewCursor>& Cursor() const { return view_; }
  const Reference<css::view::XLineCursor>& Lines() const { return lines_; }

 private:
  struct TPageFrame {
    double TopTw = 0;  // below the first page's top, in the view
    double LeftMarginHmm = 0, TopMarginHmm = 0;
  };
  struct TStyleSize {
    double Width = 0, Height = 0, LeftMargin = 0, TopMargin = 0;  // hmm
  };
  const TStyleSize& Style(const OUString& Name);
  void KeepSelection(const Reference<css::frame::XController>& Controller);
  void ReadPages();

  Reference<css::lang::XComponent> doc_;
  Reference<css::text::XTextViewCursor> view_;
  Reference<css::text::XPageCursor> pages_;
  Reference<css::view::XLineCursor> lines_;
  Reference<css::beans::XPropertySet> props_;
  Reference<css::text::XTextCursor> userStart_, userEnd_;
  // The object the user had selected, when not a stretch of text.
  Reference<css::view::XSelectionSupplier> objects_;
  Any object_;
  Reference<css::awt::XWindow> hidden_;  // the window to show again
  std::map<OUString, TStyleSize> styles_;
  std::vector<TLayoutPage> sizes_;
  std::vector<TPageFrame> frames_;
  bool read_ = false;
};

}  // namespace pq::lo
