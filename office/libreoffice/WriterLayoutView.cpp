// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterLayoutView.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include <algorithm>
#include <cmath>

namespace pq::lo {

namespace {

// The view lays the pages out one below the other, this far apart (twips);
// the view cursor's place is measured from the first page's top less the
// margins of its page's style.
constexpr double kPageGapTw = 284;
constexpr double kTwPerHmm = 72.0 / 127.0;

double Twips(double Hmm) { return std::round(Hmm * kTwPerHmm); }

}  // namespace

TLayoutView::TLayoutView(const Reference<css::lang::XComponent>& Document) : doc_(Document) {
  Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
  Reference<css::frame::XController> controller = model->getCurrentController();
  Reference<css::text::XTextViewCursorSupplier> s(controller, UNO_QUERY_THROW);
  view_ = s->getViewCursor();
  pages_.set(view_, UNO_QUERY_THROW);
  lines_.set(view_, UNO_QUERY_THROW);
  props_.set(view_, UNO_QUERY_THROW);
  KeepSelection(controller);
  if (!controller->getFrame().is()) return;
  // Each move of the view cursor costs less in a hidden window. Only the
  // document's part of the frame hides: the frame itself stays where the
  // user has it, with the focus it has.
  Reference<css::awt::XWindow> window = controller->getFrame()->getComponentWindow();
  Reference<css::awt::XWindow2> shown(window, UNO_QUERY);
  if (!shown.is() || !shown->isVisible()) return;
  window->setVisible(false);
  hidden_ = window;
}

void TLayoutView::KeepSelection(const Reference<css::frame::XController>& Controller) {
  Reference<css::view::XSelectionSupplier> selection(Controller, UNO_QUERY);
  const Any selected = selection.is() ? selection->getSelection() : Any();
  try {
    userStart_ = view_->getText()->createTextCursorByRange(view_->getStart());
    userEnd_ = view_->getText()->createTextCursorByRange(view_->getEnd());
  } catch (const css::uno::RuntimeException&) {
    // An object is selected (a picture, a frame): the view cursor reaches
    // the text once a place in it is selected, and the object is selected
    // again at the end.
    if (!selection.is()) throw;
    Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
    selection->select(Any(text->getText()->getStart()));
    object_ = selected;
    objects_ = selection;
  }
}

TLayoutView::~TLayoutView() {
  try {
    if (objects_.is()) {
      objects_->select(object_);
    } else {
      view_->gotoRange(Reference<css::text::XTextRange>(userStart_.get()), false);
      view_->gotoRange(Reference<css::text::XTextRange>(userEnd_.get()), true);
    }
  } catch (const css::uno::Exception&) {
    // What was selected is gone; the view cursor stays where it is.
  }
  try {
    if (hidden_.is()) hidden_->setVisible(true);
  } catch (const css::uno::Exception&) {
  }
}

const TLayoutView::TStyleSize& TLayoutView::Style(const OUString& Name) {
  auto it = styles_.find(Name);
  if (it != styles_.end()) return it->second;
  Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> all(families->getStyleFamilies()->getByName("PageStyles"),
                                             UNO_QUERY_THROW);
  Reference<css::beans::XMultiPropertySet> style(all->getByName(Name), UNO_QUERY_THROW);
  const Sequence<Any> v =
      style->getPropertyValues(Seq<OUString>({"Height", "LeftMargin", "TopMargin", "Width"}));
  sal_Int32 h = 0, left = 0, top = 0, w = 0;
  v[0] >>= h;
  v[1] >>= left;
  v[2] >>= top;
  v[3] >>= w;
  return styles_.emplace(Name, TStyleSize{double(w), double(h), double(left), double(top)})
      .first->second;
}

void TLayoutView::ReadPages() {
  read_ = true;
  pages_->jumpToLastPage();
  const sal_Int16 count = std::max<sal_Int16>(pages_->getPage(), 1);
  double top = 0;
  for (sal_Int16 page = 1; page <= count; ++page) {
    pages_->jumpToPage(page);
    OUString name;
    props_->getPropertyValue("PageStyleName") >>= name;
    const TStyleSize& style = Style(name);
    sizes_.push_back({PointsOfHmm(style.Width), PointsOfHmm(style.Height)});
    frames_.push_back({top, style.LeftMargin, style.TopMargin});
    top += Twips(style.Height) + kPageGapTw;
  }
}

const std::vector<TLayoutPage>& TLayoutView::Pages() {
  if (!read_) ReadPages();
  return sizes_;
}

TPagePlace TLayoutView::At(const Reference<css::text::XTextRange>& Place) {
  view_->gotoRange(Place, false);
  return Here();
}

TPagePlace TLayoutView::Here() {
  if (!read_) ReadPages();
  const css::awt::Point pos = view_->getPosition();
  const std::int32_t page =
      std::clamp<std::int32_t>(pages_->getPage(), 1, static_cast<std::int32_t>(frames_.size()));
  const TPageFrame& frame = frames_[static_cast<std::size_t>(page - 1)];
  const double xTw = Twips(pos.X) + Twips(frame.LeftMarginHmm);
  const double yTw = Twips(pos.Y) + Twips(frame.TopMarginHmm) - frame.TopTw;
  return {page, xTw / 20.0, yTw / 20.0};
}

}  // namespace pq::lo
