// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterItems.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFrame.hpp>

#include <algorithm>

#include "office/libreoffice/WriterRange.h"

namespace pq::lo {

namespace {

// Answers questions about one shape in a Writer document: its size, its place against the anchor,
// its text and its inner margins. Calls to the suite run inside remote_, either directly or
// through Call, each with a message saying what could not be read. Sizes are converted from
// hundredths of a millimetre to points, and Left and Top both come from Offsets(), which needs
// Anchor() for the anchor's place. Text goes through the shared model, so ranges handed out here
// use the same positions as the rest of the document.
class TShape : public IWordShape {
 public:
  TShape(TRemote Remote, std::shared_ptr<TWriterModel> Model, Reference<css::drawing::XShape> Shape)
      : remote_(std::move(Remote)), m_(std::move(Model)), shape_(std::move(Shape)) {}

  // Word's Left and Top are measured from the anchor's place on the page.
  double Left() override { return Offsets().first; }
  double Top() override { return Offsets().second; }
  double Width() override {
    return Call<double>(remote_, "The shape cannot be read",
                        [&] { return HmmToPt(shape_->getSize().Width); });
  }
  double Height() override {
    return Call<double>(remote_, "The shape cannot be read",
                        [&] { return HmmToPt(shape_->getSize().Height); });
  }
  std::unique_ptr<IWordRange> Anchor() override {
    return Call<std::unique_ptr<IWordRange>>(remote_, "The shape's anchor cannot be read", [&] {
      Reference<css::text::XTextContent> content(shape_, UNO_QUERY_THROW);
      std::unique_ptr<IWordRange> r = SuiteRange(remote_, m_, content->getAnchor());
      return r;
    });
  }
  // A picture or an embedded object holds no text, and a drawing shape's own
  // text lies outside Writer's text where the view cannot select it: neither
  // has a text frame to scan.
  bool TextFrameHasText() override {
    return Call<bool>(remote_, "The shape has no text frame", [&] {
      // Neither query throws: a shape without text leaves both references empty, and frame.is() is
      // tested first so that text is not touched then.
      Reference<css::text::XText> text(shape_, UNO_QUERY);
      Reference<css::text::XTextFrame> frame(text, UNO_QUERY);
      return frame.is() && !text->getString().isEmpty();
    });
  }
  std::unique_ptr<IWordRange> TextFrameTextRange() override {
    return Call<std::unique_ptr<IWordRange>>(remote_, "The shape has no text frame", [&] {
      Reference<css::text::XText> text(shape_, UNO_QUERY);
      if (!text.is()) throw OfficeError("This shape cannot hold text");
      TStory& s = m_->StoryOf(text);
      // Length counts the last paragraph's mark, which the range leaves out: a box holding only
      // "abc" has Length 4 and gives 0 to 3, an empty one has Length 1 and gives 0 to 0.
      std::unique_ptr<IWordRange> r = TextRange(remote_, m_, text, 0, std::max(s.Length - 1, 0));
      return r;
    });
  }
  double TextFrameMarginLeft() override { return Margin("LeftBorderDistance", "TextLeftDistance"); }
  double TextFrameMarginTop() override { return Margin("TopBorderDistance", "TextUpperDistance"); }

 private:
  // Text frames and drawing shapes name the same distance differently. Frame is tried first, then
  // Drawing; a shape with neither property keeps v at 0 and reports no margin.
  double Margin(const char* Frame, const char* Drawing) {
    return Call<double>(remote_, "The shape cannot be read", [&] {
      Reference<css::beans::XPropertySet> p(shape_, UNO_QUERY_THROW);
      Reference<css::beans::XPropertySetInfo> info = p->getPropertySetInfo();
      sal_Int32 v = 0;
      if (info->hasPropertyByName(OUString::createFromAscii(Frame)))
        p->getPropertyValue(OUString::createFromAscii(Frame)) >>= v;
      else if (info->hasPropertyByName(OUString::createFromAscii(Drawing)))
        p->getPropertyValue(OUString::createFromAscii(Drawing)) >>= v;
      return HmmToPt(v);
    });
  }
  // Both offsets are worked out on each call, even when only one is wanted. A shape at X 2540 is
  // 72 points from the page's edge; with its anchor at 50 points, Left is 22. A negative result
  // means the shape starts left of or above its anchor.
  std::pair<double, double> Offsets() {
    std::pair<double, double> result;
    remote_("The shape cannot be read", [&] {
      // The shape's place on its page, less the anchor's place there.
      const css::awt::Point pos = shape_->getPosition();
      std::unique_ptr<IWordRange> anchor = Anchor();
      const double ax = anchor->Information(wdHorizontalPositionRelativeToPage);
      const double ay = anchor->Information(wdVerticalPositionRelativeToPage);
      result = {HmmToPt(pos.X) - ax, HmmToPt(pos.Y) - ay};
    });
    return result;
  }

  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  Reference<css::drawing::XShape> shape_;
};

}  // namespace

std::unique_ptr<IWordShape> NewShape(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                     Reference<css::drawing::XShape> Shape) {
  return std::make_unique<TShape>(std::move(Remote), std::move(Model), std::move(Shape));
}

}  // namespace pq::lo
