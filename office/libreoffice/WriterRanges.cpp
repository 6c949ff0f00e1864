#include "office/libreoffice/WriterRanges.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XModifyBroadcaster.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <cppuhelper/implbase1.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace pq::lo {

namespace {

// Writer lays its pages out one below the other with this border above the
// first and this gap between them (twips); the view cursor's position is
// measured from there.
constexpr double kDocumentBorderTw = 284;
constexpr double kTwPerHmm = 72.0 / 127.0;

double HmmToPt(double V) { return V * 72.0 / 2540.0; }

class TModifyListener : public cppu::WeakImplHelper1<css::util::XModifyListener> {
 public:
  explicit TModifyListener(std::shared_ptr<std::atomic<bool>> Dirty) : dirty_(std::move(Dirty)) {}
  void SAL_CALL modified(const css::lang::EventObject&) override { *dirty_ = true; }
  void SAL_CALL disposing(const css::lang::EventObject&) override { *dirty_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> dirty_;
};

// The enumeration's next element, false at its end: one call across the pipe
// where asking first would take two.
bool NextElement(const Reference<css::container::XEnumeration>& E, Any& Element) {
  try {
    Element = E->nextElement();
    return true;
  } catch (const css::container::NoSuchElementException&) {
    return false;
  }
}

bool Same(const Reference<css::text::XText>& A, const Reference<css::text::XText>& B) {
  return A.get() == B.get() || A == B;
}

}  // namespace

// ------------------------------------------------------------------ the model

// A portion that the cursor crosses in one step but that counts Length
// characters here (a field shows its result; an object in the line counts
// one, as Word counts a picture); the suite's strings give it SuiteLength.
struct TSpecial {
  std::int32_t At = 0;  // in the paragraph, in this model's characters
  std::int32_t Length = 0;
  std::int32_t SuiteLength = 0;
  std::int32_t SuiteAt = 0;  // in the paragraph, in the suite's characters
};

struct TPara {
  Reference<css::text::XTextRange> Range;
  Reference<css::text::XText> Owner;  // the body, a frame or a table cell
  std::int32_t Start = 0;
  std::int32_t SuiteStart = 0;  // the suite's characters before it in its own text
  std::int32_t SuiteLength = 0;
  std::int64_t StepStart = 0;  // the view cursor's steps before it in its story
  OUString Text;
  OUString Style;
  sal_Int16 OutlineLevel = 0;  // 0 body text
  std::vector<TSpecial> Special;
  TBorderDistances Borders;
  bool InTable = false;
  std::vector<std::pair<std::int32_t, double>> FontSizes;        // from a place in it on
  Reference<css::text::XTextRange> StartPlace;                   // made when first needed
  std::int32_t End() const { return Start + Text.getLength(); }  // before the mark
  double FontSizeAt(std::int32_t Within) const {
    double size = FontSizes.empty() ? 0 : FontSizes.front().second;
    for (const auto& [at, points] : FontSizes)
      if (at <= Within) size = points;
    return size;
  }
};

struct TLinkInfo {
  std::int32_t Type = 0;
  OUString Url;
  std::int32_t Start = 0, End = 0;
  Reference<css::drawing::XShape> Shape;
};

struct TFieldInfo {
  std::int32_t Type = -1;
  std::string Code;
  std::int32_t Start = 0, End = 0;
  Reference<css::text::XDocumentIndex> Index;
};

struct TStory {
  Reference<css::text::XText> Text;
  std::vector<TPara> Paras;
  std::vector<TLinkInfo> Links;
  std::vector<TFieldInfo> Fields;
  std::vector<std::pair<std::int32_t, std::int32_t>> Inline;
  std::vector<Reference<css::text::XText>> Owners;  // every text whose paragraphs are here
  std::int32_t Length = 0;
  std::size_t Hint = 0;
};

struct TPageStyle {
  double LeftHmm = 0, TopHmm = 0, HeightTw = 0;
  TWordPageSetup Setup;
};

// What the view cursor tells of one place, read once.
struct TSnapshot {
  bool Valid = false;
  std::int32_t Page = 0;
  bool HasPlace = false;
  double X = 0, Y = 0;  // points from the printed page's top-left corner
  bool HasPosition = false;
  css::awt::Point Position;  // as the view cursor gives it
  OUString PageStyle;
};

class TWriterModel {
 public:
  explicit TWriterModel(Reference<css::lang::XComponent> Doc)
      : doc_(std::move(Doc)), dirty_(std::make_shared<std::atomic<bool>>(true)) {
    listener_ = new TModifyListener(dirty_);
    Reference<css::util::XModifyBroadcaster> b(doc_, UNO_QUERY);
    if (b.is()) b->addModifyListener(listener_);
  }
  ~TWriterModel() {
    try {
      Reference<css::util::XModifyBroadcaster> b(doc_, UNO_QUERY);
      if (b.is()) b->removeModifyListener(listener_);
    } catch (...) {
    }
  }

  bool ShowHidden = false;

  // Every move of the view cursor into another part of the document repaints
  // the window; with the document's window hidden it does not, and the layout
  // answers the same. While screen updating is off the view cursor also
  // follows the selection only when the layout is read there; it shows the
  // selection again when screen updating comes back on.
  bool ScreenUpdating() const { return !quiet_; }
  void SetScreenUpdating(bool On) {
    if (On) {
      quiet_ = false;
      if (selection_.Valid && !viewAtSelection_ && !stories_.empty())
        Show(*selection_.Story, selection_.Start, selection_.End);
      if (hidden_.is()) hidden_->setVisible(true);
      hidden_.clear();
      return;
    }
    quiet_ = true;
    if (hidden_.is()) return;
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::frame::XController> controller = model->getCurrentController();
    if (!controller.is() || !controller->getFrame().is()) return;
    Reference<css::awt::XWindow> window = controller->getFrame()->getComponentWindow();
    // A window hidden already stays as it is, and hidden afterwards.
    Reference<css::awt::XWindow2> shown(window, UNO_QUERY);
    if (!window.is() || (shown.is() && !shown->isVisible())) return;
    window->setVisible(false);
    hidden_ = window;
  }

  const Reference<css::lang::XComponent>& Doc() const { return doc_; }

  void Fresh() {
    if (!*dirty_) return;
    // The view cursor back on the selection before the places are counted anew.
    if (selection_.Valid && !viewAtSelection_)
      Show(*selection_.Story, selection_.Start, selection_.End);
    stories_.clear();
    pageTops_.clear();
    pageStyleNames_.clear();
    pageCount_ = 0;
    lineEnds_.clear();
    bookmarks_.clear();
    folder_.reset();
    pageStyles_.clear();
    selection_.Valid = false;
    shown_.Valid = false;
    viewAtSelection_ = true;
    snapshot_.Valid = false;
    *dirty_ = false;
    Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
    Build(text->getText());
    AddDocumentObjects();
  }
  void Touched() { *dirty_ = true; }
  // Someone else may have moved the view cursor (the user, or a scan run
  // inside the suite): where it stands is read again before it is used.
  void ForgetView() {
    selection_.Valid = false;
    shown_.Valid = false;
    viewAtSelection_ = true;
    snapshot_.Valid = false;
  }
  // A change of ours that leaves the text as this model read it.
  void KeepingText(const std::function<void()>& Change) {
    const bool dirty = *dirty_;
    Change();
    *dirty_ = dirty;
  }

  TStory& Body() {
    Fresh();
    return *stories_.front();
  }

  // The story that holds Text (a table cell's text belongs to its story).
  TStory& StoryOf(const Reference<css::text::XText>& Text) {
    Fresh();
    for (auto& s : stories_)
      for (const auto& owner : s->Owners)
        if (Same(owner, Text)) return *s;
    return Build(Text);
  }

  // ---- positions

  std::size_t ParaAt(TStory& S, std::int32_t Pos) {
    if (S.Paras.empty()) throw OfficeError("The text is empty");
    auto it = std::upper_bound(S.Paras.begin(), S.Paras.end(), Pos,
                               [](std::int32_t p, const TPara& q) { return p < q.Start; });
    return it == S.Paras.begin() ? 0 : static_cast<std::size_t>(it - S.Paras.begin() - 1);
  }

  // Cursor steps from a paragraph's start to Within characters into it.
  static std::int32_t Steps(const TPara& P, std::int32_t Within) {
    std::int32_t steps = Within;
    for (const TSpecial& s : P.Special) {
      if (s.At >= Within) break;
      steps -= std::min(s.Length, Within - s.At) - 1;
    }
    return std::max(steps, 0);
  }

  const Reference<css::text::XTextRange>& StartOf(TPara& P) {
    if (!P.StartPlace.is()) P.StartPlace = P.Range->getStart();
    return P.StartPlace;
  }

  // Before a field or an object that begins a line, the view cursor stands
  // at the end of the line before; coming back from the right puts it on the
  // line the field is on, where Word measures it.
  void OntoLine(TStory& S, std::int32_t Pos) {
    const TPara& p = S.Paras[ParaAt(S, Pos)];
    for (const TSpecial& sp : p.Special)
      if (sp.At == Pos - p.Start) {
        if (View()->goRight(1, false)) view_->goLeft(1, false);
        return;
      }
  }

  // The view cursor's steps from the start of S's text to Pos.
  std::int64_t StepsTo(TStory& S, std::int32_t Pos) {
    const TPara& p = S.Paras[ParaAt(S, Pos)];
    return p.StepStart + Steps(p, std::min(Pos - p.Start, p.Text.getLength()));
  }
  // Whether the paragraphs from A to B all lie in one text (no table between).
  bool SameOwner(TStory& S, std::int32_t A, std::int32_t B) {
    std::size_t from = ParaAt(S, std::min(A, B)), to = ParaAt(S, std::max(A, B));
    for (std::size_t i = from + 1; i <= to; ++i)
      if (!Same(S.Paras[i].Owner, S.Paras[from].Owner)) return false;
    return true;
  }

  // The position Suite of the suite's characters after From in S (a
  // paragraph's end counting one).
  std::int32_t Advance(TStory& S, std::int32_t From, std::int32_t Suite) {
    std::size_t i = ParaAt(S, From);
    std::int32_t within = SuiteWithin(S.Paras[i], From - S.Paras[i].Start);
    for (;;) {
      const TPara& p = S.Paras[i];
      const std::int32_t left = p.SuiteLength - within;
      if (Suite <= left || i + 1 >= S.Paras.size())
        return p.Start + OurWithin(p, std::min(within + Suite, p.SuiteLength));
      Suite -= left + 1;
      within = 0;
      ++i;
    }
  }
  // The suite's count of characters for Ours into P.
  static std::int32_t SuiteWithin(const TPara& P, std::int32_t Ours) {
    std::int32_t suite = Ours;
    for (const TSpecial& s : P.Special) {
      if (s.At >= Ours) break;
      suite -= std::min(s.Length, Ours - s.At) - s.SuiteLength;
    }
    return std::max(suite, 0);
  }

  // The view cursor, collapsed at From, goes to the end of its line; where
  // that is, counted from the text it passed.
  std::int32_t LineEndFrom(TStory& S, std::int32_t From) {
    // Counted with a text cursor between the two places: a selection made
    // with the view cursor would also be copied to the system's selection.
    const Reference<css::text::XTextRange> from = view_->getStart();
    viewLines_->gotoEndOfLine(false);
    Reference<css::text::XTextCursor> count =
        S.Paras[ParaAt(S, From)].Owner->createTextCursorByRange(from);
    count->gotoRange(view_->getEnd(), true);
    const std::int32_t passed = count->getString().getLength();
    const std::int32_t at = Advance(S, From, passed);
    lineEnds_[{&S, From}] = at;
    shown_ = {true, &S, at, at};
    snapshot_.Valid = false;
    viewAtSelection_ = false;
    return at;
  }

  // Where the view cursor's walk from From to its line's end ended, when it
  // was walked since the text was last read.
  std::optional<std::int32_t> KnownLineEnd(TStory& S, std::int32_t From) const {
    auto it = lineEnds_.find({&S, From});
    if (it == lineEnds_.end()) return std::nullopt;
    return it->second;
  }

  // A collapsed text range at Pos of S.
  Reference<css::text::XTextRange> At(TStory& S, std::int32_t Pos) {
    Pos = std::clamp(Pos, 0, std::max(S.Length - 1, 0));
    TPara& p = S.Paras[ParaAt(S, Pos)];
    Reference<css::text::XTextCursor> c = p.Owner->createTextCursorByRange(StartOf(p));
    std::int32_t steps = Steps(p, std::min(Pos - p.Start, p.Text.getLength()));
    while (steps > 0) {
      const sal_Int16 step = static_cast<sal_Int16>(std::min(steps, 32000));
      c->goRight(step, false);
      steps -= step;
    }
    return Reference<css::text::XTextRange>(c, UNO_QUERY_THROW);
  }

  // This model's count of characters for the suite's count Suite into P.
  static std::int32_t OurWithin(const TPara& P, std::int32_t Suite) {
    std::int32_t pos = Suite;
    for (const TSpecial& s : P.Special) {
      if (s.SuiteAt >= Suite) break;
      pos += s.Length - s.SuiteLength;
    }
    return std::min(pos, P.Text.getLength());
  }

  // This model's position of a place in S: the suite's characters before it
  // in its text, in one call, mapped through the paragraphs' counts.
  std::int32_t PositionOf(TStory& S, const Reference<css::text::XTextRange>& Place,
                          const Reference<css::text::XText>& Owner) {
    Reference<css::text::XTextCursor> c = Owner->createTextCursor();
    c->gotoStart(false);
    c->gotoRange(Place->getStart(), true);
    const std::int32_t suite = c->getString().getLength();
    const TPara* found = nullptr;
    for (const TPara& p : S.Paras)
      if (Same(p.Owner, Owner)) {
        if (p.SuiteStart > suite) break;
        found = &p;
      }
    if (!found) throw OfficeError("The range lies outside the document's text");
    return found->Start + OurWithin(*found, suite - found->SuiteStart);
  }

  // ---- the view

  Reference<css::text::XTextViewCursor>& View() {
    if (!view_.is()) {
      Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
      Reference<css::text::XTextViewCursorSupplier> s(model->getCurrentController(),
                                                      UNO_QUERY_THROW);
      view_ = s->getViewCursor();
      viewProps_.set(view_, UNO_QUERY_THROW);
      viewPages_.set(view_, UNO_QUERY_THROW);
      viewLines_.set(view_, UNO_QUERY_THROW);
    }
    return view_;
  }
  Reference<css::beans::XPropertySet>& ViewProps() {
    View();
    return viewProps_;
  }
  Reference<css::text::XPageCursor>& ViewPages() {
    View();
    return viewPages_;
  }
  Reference<css::view::XLineCursor>& ViewLines() {
    View();
    return viewLines_;
  }

  // The selection's place, when this model knows it.
  struct TSelection {
    bool Valid = false;
    TStory* Story = nullptr;
    std::int32_t Start = 0, End = 0;
  };
  TSelection& Selection() {
    Fresh();
    return selection_;
  }

  // Puts the view cursor on Start to End of S. Reading the layout of another
  // range moves it there; the selection stays where it was and the view
  // cursor goes back to it before the selection is next used.
  void Show(TStory& S, std::int32_t Start, std::int32_t End) {
    End = std::max(End, Start);
    if (!selection_.Valid) ReadSelection();
    if (shown_.Valid && shown_.Story == &S && shown_.Start == Start && shown_.End == End) return;
    Reference<css::text::XTextViewCursor>& view = View();
    // Near where the view cursor stands, a few steps are cheaper than a jump.
    const std::int32_t pos = std::clamp(Start, 0, std::max(S.Length - 1, 0));
    const std::int64_t steps = StepsTo(S, pos);
    if (shown_.Valid && shown_.Story == &S && shown_.Start == shown_.End &&
        SameOwner(S, shown_.Start, pos) && std::abs(steps - StepsTo(S, shown_.Start)) <= 200) {
      const std::int64_t delta = steps - StepsTo(S, shown_.Start);
      if (delta > 0) view->goRight(static_cast<sal_Int16>(delta), false);
      if (delta < 0) view->goLeft(static_cast<sal_Int16>(-delta), false);
    } else {
      TPara& p = S.Paras[ParaAt(S, pos)];
      view->gotoRange(StartOf(p), false);
      std::int64_t rest = steps - p.StepStart;
      while (rest > 0) {
        const sal_Int16 step = static_cast<sal_Int16>(std::min<std::int64_t>(rest, 32000));
        view->goRight(step, false);
        rest -= step;
      }
    }
    if (End == Start) OntoLine(S, pos);
    if (End > Start) {
      // A range that takes in a paragraph's mark ends at that paragraph.
      std::int32_t to = End;
      const std::size_t i = ParaAt(S, std::min(End, S.Length - 1));
      if (i > 0 && S.Paras[i].Start == End) to = End - 1;
      const std::int64_t span = StepsTo(S, to) - steps;
      if (span <= 2000 && SameOwner(S, pos, to))
        view->goRight(static_cast<sal_Int16>(span), true);
      else
        view->gotoRange(At(S, to), true);
    }
    snapshot_.Valid = false;
    shown_ = {true, &S, Start, End};
    viewAtSelection_ = selection_.Valid && selection_.Story == &S && selection_.Start == Start &&
                       selection_.End == End;
  }
  void ShowNative(const Reference<css::text::XTextRange>& Place) {
    if (!selection_.Valid) ReadSelection();
    View()->gotoRange(Place, false);
    snapshot_.Valid = false;
    shown_.Valid = false;
    viewAtSelection_ = false;
  }
  void Select(TStory& S, std::int32_t Start, std::int32_t End) {
    End = std::max(End, Start);
    selection_ = {true, &S, Start, End};
    if (quiet_) {
      viewAtSelection_ =
          shown_.Valid && shown_.Story == &S && shown_.Start == Start && shown_.End == End;
      return;
    }
    Show(S, Start, End);
    viewAtSelection_ = true;
  }
  // Selects and puts the view cursor there at once (it is about to be used).
  void SelectNow(TStory& S, std::int32_t Start, std::int32_t End) {
    End = std::max(End, Start);
    selection_ = {true, &S, Start, End};
    Show(S, Start, End);
    viewAtSelection_ = true;
  }
  // The view cursor back on the selection.
  void ShowSelection() {
    Fresh();
    if (!viewAtSelection_ && selection_.Valid)
      SelectNow(*selection_.Story, selection_.Start, selection_.End);
    viewAtSelection_ = true;
  }
  // The selection's view cursor moved by its own call, to Pos.
  void ViewMovedTo(TStory& S, std::int32_t Pos) {
    selection_ = {true, &S, Pos, Pos};
    shown_ = {true, &S, Pos, Pos};
    snapshot_.Valid = false;
    viewAtSelection_ = true;
  }
  // The view cursor stands collapsed at Pos of S after a move of its own.
  void NoteShown(TStory& S, std::int32_t Pos) {
    shown_ = {true, &S, Pos, Pos};
    snapshot_.Valid = false;
    viewAtSelection_ = selection_.Valid && selection_.Story == &S && selection_.Start == Pos &&
                       selection_.End == Pos;
  }

  TSelection& ReadSelection() {
    TSelection& sel = Selection();
    if (sel.Valid) return sel;
    Reference<css::text::XTextViewCursor>& view = View();
    std::int32_t start = 0, end = 0;
    Reference<css::text::XText> owner = view->getText();
    TStory* story = &StoryOf(owner);
    start = PositionOf(*story, view->getStart(), owner);
    end = view->getString().isEmpty() ? start : PositionOf(*story, view->getEnd(), owner);
    selection_ = {true, story, start, end};
    shown_ = selection_;
    viewAtSelection_ = true;
    return selection_;
  }

  // The page of the view cursor, and when Place is set its place on that
  // page: one read each, the page styles of the pages before it walked once.
  TSnapshot& Snapshot(bool Place) {
    if (!snapshot_.Valid) {
      View();
      snapshot_ = {};
      if (Place) {
        // One read for both: the page is the one whose area holds the place.
        snapshot_.Position = view_->getPosition();
        snapshot_.HasPosition = true;
        snapshot_.Page = PageAtTw(std::round(snapshot_.Position.Y * kTwPerHmm));
      }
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
      const double yTw =
          std::round(pos.Y * kTwPerHmm) + std::round(style.TopHmm * kTwPerHmm) - offset;
      const double xTw = std::round(pos.X * kTwPerHmm) + std::round(style.LeftHmm * kTwPerHmm);
      s.X = xTw / 20.0;
      s.Y = yTw / 20.0;
      s.HasPlace = true;
    }
    return s;
  }

  // The page whose area holds a place YTw below the view's top (as the view
  // cursor gives it); 0 when no page does.
  std::int32_t PageAtTw(double YTw) {
    auto holds = [&](std::size_t I) {
      const TPageStyle& style = PageStyle(pageStyleNames_[I]);
      const double within = YTw + std::round(style.TopHmm * kTwPerHmm) - pageTops_[I];
      return within >= 0 && within < style.HeightTw;
    };
    for (std::size_t i = 0; i < pageTops_.size(); ++i)
      if (holds(i)) return static_cast<std::int32_t>(i) + 1;
    const std::size_t seen = pageTops_.size();
    WalkPages([&] { return pageTops_.size() > seen && holds(pageTops_.size() - 1); });
    for (std::size_t i = seen; i < pageTops_.size(); ++i)
      if (holds(i)) return static_cast<std::int32_t>(i) + 1;
    return 0;
  }

  const TPageStyle& PageStyle(const OUString& Name) {
    auto it = pageStyles_.find(Name);
    if (it != pageStyles_.end()) return it->second;
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> pages(
        families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    Reference<css::beans::XMultiPropertySet> style(pages->getByName(Name), UNO_QUERY_THROW);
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

  // How far below the top of the view's first page the top of Page lies,
  // less the border above the first page (twips).
  double PageOffsetTw(std::int32_t Page) {
    const std::size_t page = static_cast<std::size_t>(std::max(Page, 1));
    WalkPages([&] { return pageTops_.size() >= page; });
    if (pageTops_.size() < page) throw OfficeError("The page cannot be read");
    return pageTops_[page - 1];
  }

  // The page styles and tops of the pages not yet seen, read by walking the
  // view cursor over them until Enough or the last page; the view cursor goes
  // back where it was.
  void WalkPages(const std::function<bool()>& Enough) {
    if (Enough() || (pageCount_ > 0 && pageTops_.size() >= pageCount_)) return;
    Reference<css::text::XTextViewCursor>& view = View();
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
      pageTops_.push_back(pageTops_.empty()
                              ? 0
                              : pageTops_.back() + PageStyle(pageStyleNames_.back()).HeightTw +
                                    kDocumentBorderTw);
      pageStyleNames_.push_back(name);
    }
    view->gotoRange(Reference<css::text::XTextRange>(saved.get()), false);
    if (!collapsed) view->gotoRange(savedEnd, true);
  }

  const Reference<css::container::XNameAccess>& Bookmarks() {
    Fresh();
    if (!bookmarks_.is()) {
      Reference<css::text::XBookmarksSupplier> s(doc_, UNO_QUERY_THROW);
      bookmarks_ = s->getBookmarks();
    }
    return bookmarks_;
  }

  // The document's folder with its final "/"; empty for a new document.
  const std::string& Folder() {
    Fresh();
    if (!folder_) {
      folder_ = std::string();
      Reference<css::frame::XModel> model(doc_, UNO_QUERY);
      if (model.is() && !model->getURL().isEmpty()) {
        const std::string path = PathFromUrl(model->getURL());
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) folder_ = path.substr(0, slash + 1);
      }
    }
    return *folder_;
  }

  struct TParaStyle {
    std::string DisplayName;
    sal_Int16 OutlineLevel = 0;
  };
  // A paragraph style by its programmatic name: the name users see and the
  // outline level it gives its paragraphs.
  const TParaStyle& ParaStyle(const OUString& Name) {
    auto it = paraStyles_.find(Name);
    if (it != paraStyles_.end()) return it->second;
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
    TParaStyle style;
    if (styles->hasByName(Name)) {
      Reference<css::beans::XPropertySet> props(styles->getByName(Name), UNO_QUERY_THROW);
      OUString shown;
      props->getPropertyValue("DisplayName") >>= shown;
      props->getPropertyValue("OutlineLevel") >>= style.OutlineLevel;
      style.DisplayName = S(shown);
    }
    return paraStyles_.emplace(Name, style).first->second;
  }

  // The programmatic name of a paragraph style named as Word names it.
  OUString StyleName(const std::string& Local) {
    auto it = styleNames_.find(Local);
    if (it != styleNames_.end()) return it->second;
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
    OUString name;
    if (!styles->hasByName(U(Local)))
      throw OfficeError("The style \"" + Local + "\" does not exist");
    name =
        Reference<css::container::XNamed>(styles->getByName(U(Local)), UNO_QUERY_THROW)->getName();
    return styleNames_.emplace(Local, name).first->second;
  }

  std::vector<Reference<css::text::XDocumentIndex>> Contents() { return TablesOfContents(doc_); }

  std::vector<Reference<css::drawing::XShape>> Floating;

  // Updates a table of contents. Only its own paragraphs are read again and
  // the text after it moves by the change in length; when anything else
  // changed length too (or the table does not lie in the body's own text) the
  // whole text is read again when next needed.
  void RefreshContents(const Reference<css::text::XDocumentIndex>& Index) {
    Reference<css::util::XRefreshable> refreshable(Index, UNO_QUERY_THROW);
    if (*dirty_ || stories_.empty()) {
      refreshable->refresh();
      Touched();
      return;
    }
    TStory& body = *stories_.front();
    TFieldInfo* field = nullptr;
    for (TFieldInfo& f : body.Fields)
      if (f.Index.is() && f.Index == Index) field = &f;
    std::size_t first = field ? ParaAt(body, field->Start) : 0;
    std::size_t last = field ? ParaAt(body, field->End) : 0;
    bool partial = field && body.Paras[first].Start == field->Start;
    for (std::size_t i = first; partial && i <= last; ++i)
      partial = Same(body.Paras[i].Owner, body.Text);
    if (!partial) {
      refreshable->refresh();
      Touched();
      return;
    }
    // The view back on the selection: its place is read anew afterwards.
    if (selection_.Valid && !viewAtSelection_)
      Show(*selection_.Story, selection_.Start, selection_.End);
    const sal_Int32 bodyBefore = body.Text->getString().getLength();
    const sal_Int32 tableBefore = Index->getAnchor()->getString().getLength();
    refreshable->refresh();
    Reference<css::text::XTextRange> anchor = Index->getAnchor();
    const sal_Int32 tableAfter = anchor->getString().getLength();
    const sal_Int32 bodyAfter = body.Text->getString().getLength();
    Reference<css::container::XEnumerationAccess> paragraphs(anchor, UNO_QUERY);
    if (bodyAfter - bodyBefore != tableAfter - tableBefore || !paragraphs.is() ||
        !Same(anchor->getText(), body.Text)) {
      Touched();
      return;
    }

    TStory fresh;
    fresh.Text = body.Text;
    std::int32_t pos = field->Start, suite = body.Paras[first].SuiteStart;
    Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
    Any element;
    while (NextElement(e, element)) {
      if (Reference<css::text::XTextTable>(element, UNO_QUERY).is()) {
        Touched();
        return;
      }
      ReadPara(fresh, element, body.Text, pos, suite);
    }
    if (fresh.Paras.empty()) {
      Touched();
      return;
    }
    const std::int32_t oldEnd = body.Paras[last].End() + 1;
    const std::int32_t delta = pos - oldEnd;
    const std::int32_t suiteDelta =
        suite - (body.Paras[last].SuiteStart + body.Paras[last].SuiteLength + 1);
    const std::int32_t from = field->Start;
    field->End = fresh.Paras.back().End();
    auto inOld = [&](std::int32_t At) { return At >= from && At < oldEnd; };
    auto moved = [&](std::int32_t At) { return At >= oldEnd ? At + delta : At; };

    std::erase_if(body.Links, [&](const TLinkInfo& l) { return inOld(l.Start); });
    for (TLinkInfo& l : body.Links) {
      l.Start = moved(l.Start);
      l.End = moved(l.End);
    }
    body.Links.insert(body.Links.end(), fresh.Links.begin(), fresh.Links.end());
    std::stable_sort(body.Links.begin(), body.Links.end(),
                     [](const TLinkInfo& a, const TLinkInfo& b) { return a.Start < b.Start; });
    std::erase_if(body.Fields,
                  [&](const TFieldInfo& f) { return !f.Index.is() && inOld(f.Start); });
    for (TFieldInfo& f : body.Fields)
      if (&f != field) {
        f.Start = moved(f.Start);
        f.End = moved(f.End);
      }
    body.Fields.insert(body.Fields.end(), fresh.Fields.begin(), fresh.Fields.end());
    std::stable_sort(body.Fields.begin(), body.Fields.end(),
                     [](const TFieldInfo& a, const TFieldInfo& b) { return a.Start < b.Start; });
    std::erase_if(body.Inline, [&](const auto& i) { return inOld(i.first); });
    for (auto& i : body.Inline) i = {moved(i.first), moved(i.second)};
    body.Inline.insert(body.Inline.end(), fresh.Inline.begin(), fresh.Inline.end());
    std::sort(body.Inline.begin(), body.Inline.end());

    for (std::size_t i = last + 1; i < body.Paras.size(); ++i) {
      TPara& p = body.Paras[i];
      p.Start += delta;
      // A table cell counts the suite's characters in its own text.
      if (Same(p.Owner, body.Text)) p.SuiteStart += suiteDelta;
    }
    body.Paras.erase(body.Paras.begin() + static_cast<std::ptrdiff_t>(first),
                     body.Paras.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    body.Paras.insert(body.Paras.begin() + static_cast<std::ptrdiff_t>(first),
                      std::make_move_iterator(fresh.Paras.begin()),
                      std::make_move_iterator(fresh.Paras.end()));
    body.Length += delta;
    CountSteps(body);

    // The layout changed: pages, places and lines are read anew.
    pageTops_.clear();
    pageStyleNames_.clear();
    pageCount_ = 0;
    lineEnds_.clear();
    selection_.Valid = false;
    shown_.Valid = false;
    viewAtSelection_ = true;
    snapshot_.Valid = false;
    // Our own change: the text read above is what the document holds.
    *dirty_ = false;
  }

 private:
  static void CountSteps(TStory& S) {
    std::int64_t steps = 0;
    for (TPara& p : S.Paras) {
      p.StepStart = steps;
      steps += Steps(p, p.Text.getLength()) + 1;
    }
  }

  TStory& Build(const Reference<css::text::XText>& Text) {
    auto story = std::make_unique<TStory>();
    story->Text = Text;
    std::int32_t pos = 0;
    Walk(*story, Text, pos);
    story->Length = pos;
    CountSteps(*story);
    if (story->Paras.empty()) {
      TPara empty;
      empty.Range.set(Text->getStart());
      empty.Owner = Text;
      story->Paras.push_back(empty);
      story->Length = 1;
    }
    stories_.push_back(std::move(story));
    return *stories_.back();
  }

  void Walk(TStory& S, const Reference<css::text::XText>& Owner, std::int32_t& Pos) {
    S.Owners.push_back(Owner);
    std::int32_t suite = 0;
    Reference<css::container::XEnumerationAccess> access(Owner, UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> e = access->createEnumeration();
    Any element;
    while (NextElement(e, element)) {
      Reference<css::text::XTextTable> table(element, UNO_QUERY);
      if (table.is()) {
        Reference<css::container::XNameAccess> cells;
        for (const OUString& name : table->getCellNames()) {
          Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY);
          if (cell.is()) Walk(S, cell, Pos);
        }
        continue;
      }
      ReadPara(S, element, Owner, Pos, suite);
    }
  }

  // One paragraph of Owner at Pos (and Suite in its own text); both move on past it.
  void ReadPara(TStory& S, const Any& Element, const Reference<css::text::XText>& Owner,
                std::int32_t& Pos, std::int32_t& Suite) {
    Reference<css::container::XEnumerationAccess> para(Element, UNO_QUERY);
    if (!para.is()) return;
    TPara p;
    p.Range.set(para, UNO_QUERY_THROW);
    p.Owner = Owner;
    p.Start = Pos;
    p.SuiteStart = Suite;
    p.InTable = !Same(Owner, S.Text);
    Sequence<Any> v = Reference<css::beans::XMultiPropertySet>(para, UNO_QUERY_THROW)
                          ->getPropertyValues(Seq<OUString>(
                              {"BottomBorderDistance", "LeftBorderDistance", "OutlineLevel",
                               "ParaStyleName", "RightBorderDistance", "TopBorderDistance"}));
    sal_Int32 d[4] = {0, 0, 0, 0};
    v[0] >>= d[0];
    v[1] >>= d[1];
    v[2] >>= p.OutlineLevel;
    v[3] >>= p.Style;
    v[4] >>= d[2];
    v[5] >>= d[3];
    p.Borders = {HmmToPt(d[3]), HmmToPt(d[1]), HmmToPt(d[0]), HmmToPt(d[2])};
    Portions(S, p, para);
    Pos += p.Text.getLength() + 1;
    Suite += p.SuiteLength + 1;
    S.Paras.push_back(std::move(p));
  }

  void Portions(TStory& S, TPara& P, const Reference<css::container::XEnumerationAccess>& Para) {
    Reference<css::container::XEnumeration> e = Para->createEnumeration();
    OUString text;
    OUString link;
    std::int32_t linkStart = 0;
    auto closeLink = [&](std::int32_t End) {
      if (!link.isEmpty() && End > linkStart) S.Links.push_back({0, link, linkStart, End, {}});
      link.clear();
    };
    Any element;
    while (NextElement(e, element)) {
      Reference<css::text::XTextRange> portion(element, UNO_QUERY);
      Reference<css::beans::XMultiPropertySet> props(element, UNO_QUERY);
      if (!portion.is() || !props.is()) continue;
      Sequence<Any> v = props->getPropertyValues(
          Seq<OUString>({"CharHeight", "HyperLinkURL", "TextPortionType"}));
      OUString type, url;
      float height = 0;
      v[0] >>= height;
      v[1] >>= url;
      v[2] >>= type;
      if (P.FontSizes.empty() || P.FontSizes.back().second != height)
        P.FontSizes.emplace_back(text.getLength(), height);
      OUString piece = portion->getString();
      const std::int32_t at = P.Start + text.getLength();
      if (type == "Frame") {
        // Objects in the line: one character each, as Word counts a picture.
        Reference<css::container::XContentEnumerationAccess> contents(element, UNO_QUERY);
        std::int32_t n = 0;
        if (contents.is()) {
          Reference<css::container::XEnumeration> objects =
              contents->createContentEnumeration("com.sun.star.text.TextContent");
          while (objects->hasMoreElements()) {
            Reference<css::beans::XPropertySet> object(objects->nextElement(), UNO_QUERY);
            const std::int32_t where = at + n;
            S.Inline.emplace_back(where, where + 1);
            OUString target;
            if (object.is() && object->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
              object->getPropertyValue("HyperLinkURL") >>= target;
            if (!target.isEmpty()) S.Links.push_back({2, target, where, where + 1, {}});
            ++n;
          }
        }
        for (std::int32_t k = 0; k < std::max<std::int32_t>(n, 1); ++k) {
          P.Special.push_back({text.getLength(), 1, k == 0 ? piece.getLength() : 0, P.SuiteLength});
          text += OUString(u'\xFFFC');
        }
        P.SuiteLength += piece.getLength();
        continue;
      }
      if (piece.isEmpty()) continue;  // marks of a place: bookmarks, page breaks
      if (url != link) {
        closeLink(at);
        if (!url.isEmpty()) {
          link = url;
          linkStart = at;
        }
      }
      if (type == "TextField") {
        P.Special.push_back(
            {text.getLength(), piece.getLength(), piece.getLength(), P.SuiteLength});
        Reference<css::beans::XPropertySet> fieldProps(element, UNO_QUERY_THROW);
        Reference<css::text::XTextField> field;
        fieldProps->getPropertyValue("TextField") >>= field;
        AddField(S, field, at, at + piece.getLength());
      } else if (type == "Footnote" || type == "Annotation") {
        P.Special.push_back(
            {text.getLength(), piece.getLength(), piece.getLength(), P.SuiteLength});
      }
      text += piece;
      P.SuiteLength += piece.getLength();
    }
    closeLink(P.Start + text.getLength());
    P.Text = text;
  }

  // Writer's reference fields answer as Word's REF and PAGEREF fields.
  static void AddField(TStory& S, const Reference<css::text::XTextField>& Field, std::int32_t Start,
                       std::int32_t End) {
    TFieldInfo f;
    f.Start = Start;
    f.End = End;
    Reference<css::lang::XServiceInfo> info(Field, UNO_QUERY);
    if (info.is() && info->supportsService("com.sun.star.text.TextField.GetReference")) {
      Reference<css::beans::XPropertySet> p(Field, UNO_QUERY_THROW);
      sal_Int16 part = 0, source = 0;
      OUString name;
      p->getPropertyValue("ReferenceFieldPart") >>= part;
      p->getPropertyValue("ReferenceFieldSource") >>= source;
      p->getPropertyValue("SourceName") >>= name;
      // ReferenceFieldPart PAGE 0 and PAGE_DESC 4 show a page; sources 3 and
      // 4 are foot- and endnotes.
      const char* word = "REF";
      f.Type = 3;
      if (source == 3 || source == 4) {
        word = "NOTEREF";
        f.Type = 72;
      } else if (part == 0 || part == 4) {
        word = "PAGEREF";
        f.Type = 37;
      }
      f.Code = std::string(" ") + word + " " + S_(name) + " \\h ";
    }
    S.Fields.push_back(f);
  }
  static std::string S_(const OUString& V) { return S(V); }

  // Tables of contents as TOC fields, and hyperlinks on floating pictures and
  // frames, in document order.
  void AddDocumentObjects() {
    TStory& body = *stories_.front();
    Reference<css::text::XText> text = body.Text;
    for (const auto& index : Contents()) {
      Reference<css::text::XTextRange> anchor = index->getAnchor();
      TFieldInfo f;
      f.Type = 13;
      f.Index = index;
      f.Start = PositionOf(body, anchor->getStart(), anchor->getText());
      f.End = PositionOf(body, anchor->getEnd(), anchor->getText());
      body.Fields.push_back(f);
    }
    std::stable_sort(body.Fields.begin(), body.Fields.end(),
                     [](const TFieldInfo& a, const TFieldInfo& b) { return a.Start < b.Start; });
    Floating.clear();
    Reference<css::drawing::XDrawPageSupplier> page(doc_, UNO_QUERY);
    if (!page.is()) return;
      // Writer's only way to its floating objects.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Reference<css::container::XIndexAccess> shapes(page->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
      Reference<css::drawing::XShape> shape(shapes->getByIndex(i), UNO_QUERY);
      Reference<css::beans::XPropertySet> props(shape, UNO_QUERY);
      if (!props.is()) continue;
      css::text::TextContentAnchorType anchorType = css::text::TextContentAnchorType_AT_PARAGRAPH;
      props->getPropertyValue("AnchorType") >>= anchorType;
      if (anchorType == css::text::TextContentAnchorType_AS_CHARACTER) continue;
      Floating.push_back(shape);
      OUString target;
      if (props->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
        props->getPropertyValue("HyperLinkURL") >>= target;
      if (target.isEmpty()) continue;
      Reference<css::text::XTextContent> content(shape, UNO_QUERY);
      std::int32_t at = 0;
      if (content.is()) {
        Reference<css::text::XTextRange> anchor = content->getAnchor();
        if (anchor.is() && Same(anchor->getText(), text)) at = PositionOf(body, anchor, text);
      }
      body.Links.push_back({1, target, at, at + 1, shape});
    }
    std::stable_sort(body.Links.begin(), body.Links.end(),
                     [](const TLinkInfo& a, const TLinkInfo& b) { return a.Start < b.Start; });
  }

  Reference<css::lang::XComponent> doc_;
  Reference<css::awt::XWindow> hidden_;  // the window hidden while screen updating is off
  bool quiet_ = false;                   // screen updating off
  std::shared_ptr<std::atomic<bool>> dirty_;
  Reference<css::util::XModifyListener> listener_;
  std::vector<std::unique_ptr<TStory>> stories_;
  std::vector<double> pageTops_;
  std::vector<OUString> pageStyleNames_;
  std::size_t pageCount_ = 0;  // 0: not read since the layout changed
  std::map<std::pair<const TStory*, std::int32_t>, std::int32_t> lineEnds_;
  Reference<css::container::XNameAccess> bookmarks_;
  std::optional<std::string> folder_;
  std::map<OUString, TPageStyle> pageStyles_;
  std::map<std::string, OUString> styleNames_;
  std::map<OUString, TParaStyle> paraStyles_;
  TSelection selection_;
  TSelection shown_;  // where the view cursor is, when known
  bool viewAtSelection_ = true;
  TSnapshot snapshot_;
  Reference<css::text::XTextViewCursor> view_;
  Reference<css::beans::XPropertySet> viewProps_;
  Reference<css::text::XPageCursor> viewPages_;
  Reference<css::view::XLineCursor> viewLines_;
};

void ForgetView(TWriterModel& Model) { Model.ForgetView(); }

std::shared_ptr<TWriterModel> NewWriterModel(const Reference<css::lang::XComponent>& Document) {
  return std::make_shared<TWriterModel>(Document);
}

namespace {

template <class T>
T Call(const TRemote& Remote, const char* What, const std::function<T()>& F) {
  T result{};
  Remote(What, [&] { result = F(); });
  return result;
}

OUString TextOf(TStory& S, std::int32_t Start, std::int32_t End) {
  OUString all;
  for (const TPara& p : S.Paras) {
    if (p.Start > End || p.End() + 1 <= Start) continue;
    const std::int32_t from = std::max(Start - p.Start, 0);
    const std::int32_t to = std::min(End - p.Start, p.Text.getLength() + 1);
    if (to <= from) continue;
    const std::int32_t textTo = std::min(to, p.Text.getLength());
    if (textTo > from) all += p.Text.copy(from, textTo - from);
    if (to > p.Text.getLength()) all += "\r";
  }
  return all;
}

// One character to the right or left of Pos in this model's counting.
std::int32_t Step(TWriterModel& M, TStory& S, std::int32_t Pos, bool Right) {
  const TPara& p = S.Paras[M.ParaAt(S, Pos)];
  const std::int32_t within = Pos - p.Start;
  if (Right) {
    for (const TSpecial& s : p.Special)
      if (s.At == within) return std::min(Pos + std::max(s.Length, 1), S.Length);
    return std::min(Pos + 1, S.Length);
  }
  for (const TSpecial& s : p.Special)
    if (s.At + s.Length == within && s.Length > 0) return Pos - s.Length;
  return std::max(Pos - 1, 0);
}

class TLink;

// A range of a Writer text, or the selection (the view cursor) when Selection
// is set. Ranges from the suite (a bookmark) keep its place and count their
// positions when asked.
class TRange : public IWordRange {
 public:
  TRange(TRemote Remote, std::shared_ptr<TWriterModel> Model, bool IsSelection)
      : remote_(std::move(Remote)), m_(std::move(Model)), selection_(IsSelection) {}

  static std::unique_ptr<TRange> Of(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                    Reference<css::text::XText> Text, std::int32_t Start,
                                    std::int32_t End) {
    auto r = std::make_unique<TRange>(std::move(Remote), std::move(Model), false);
    r->text_ = std::move(Text);
    r->start_ = Start;
    r->end_ = End;
    r->known_ = true;
    return r;
  }
  static std::unique_ptr<TRange> Native(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                        Reference<css::text::XTextRange> Place) {
    auto r = std::make_unique<TRange>(std::move(Remote), std::move(Model), false);
    r->native_ = std::move(Place);
    return r;
  }
  // A text of its own (a field's code): reads and writes only that text.
  static std::unique_ptr<TRange> Detached(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                          std::string Text,
                                          std::function<void(const std::string&)> OnSet) {
    auto r = std::make_unique<TRange>(std::move(Remote), std::move(Model), false);
    r->detached_ = std::move(Text);
    r->onSet_ = std::move(OnSet);
    r->known_ = true;
    return r;
  }

  std::int32_t Start() override {
    return Call<std::int32_t>(remote_, "The range cannot be read", [&] { return Place().Start; });
  }
  std::int32_t End() override {
    return Call<std::int32_t>(remote_, "The range cannot be read", [&] { return Place().End; });
  }
  void SetStart(std::int32_t Value) override {
    remote_("The range cannot be changed", [&] {
      TPlace p = Place();
      Value = std::clamp(Value, 0, p.Story->Length);
      Move(*p.Story, Value, std::max(Value, p.End));
    });
  }
  void SetEnd(std::int32_t Value) override {
    remote_("The range cannot be changed", [&] {
      TPlace p = Place();
      Value = std::clamp(Value, 0, p.Story->Length);
      Move(*p.Story, std::min(p.Start, Value), Value);
    });
  }
  std::string Text() override {
    if (detached_) return *detached_;
    return Call<std::string>(remote_, "The range cannot be read", [&] {
      TPlace p = Place();
      return S(TextOf(*p.Story, p.Start, p.End));
    });
  }
  void SetText(const std::string& Value) override {
    if (detached_) {
      detached_ = Value;
      if (onSet_) remote_("The field cannot be changed", [&] { onSet_(Value); });
      return;
    }
    remote_("The range cannot be changed", [&] {
      TPlace p = Place();
      m_->SelectNow(*p.Story, p.Start, p.End);
      m_->View()->setString(U(Value));
      m_->Touched();
      if (!selection_) {
        end_ = start_ + static_cast<std::int32_t>(U(Value).getLength());
        native_.clear();
      }
    });
  }
  void Select() override {
    if (selection_) return;
    remote_("The range cannot be selected", [&] {
      TPlace p = Place();
      m_->Select(*p.Story, p.Start, p.End);
    });
  }

  bool FindStyle(const std::string& Style) override {
    return Call<bool>(remote_, "The style cannot be searched", [&] {
      const OUString name = m_->StyleName(Style);
      TPlace p = Place();
      TStory& s = *p.Story;
      const bool within = p.End > p.Start;
      std::size_t i = m_->ParaAt(s, std::min(p.Start, s.Length - 1));
      std::int32_t from = p.Start;
      // A paragraph is found from the range on; the rest of one it starts in counts.
      if (!(s.Paras[i].Style == name && p.Start < s.Paras[i].End() + 1 &&
            p.Start > s.Paras[i].Start))
        from = -1;
      if (from < 0) {
        if (s.Paras[i].Start < p.Start) ++i;
        while (i < s.Paras.size() && s.Paras[i].Style != name) ++i;
        if (i >= s.Paras.size()) return false;
        from = s.Paras[i].Start;
      }
      if (within && from >= p.End) return false;
      // Adjacent paragraphs of the style are one found range, as Word finds them.
      std::size_t last = i;
      while (last + 1 < s.Paras.size() && s.Paras[last + 1].Style == name &&
             Same(s.Paras[last + 1].Owner, s.Paras[last].Owner))
        ++last;
      std::int32_t to = s.Paras[last].End() + 1;
      if (within) to = std::min(to, p.End);
      Move(s, from, to);
      return true;
    });
  }

  bool FindOutlineLevel(std::int32_t Level) override {
    return Call<bool>(remote_, "The outline level cannot be searched", [&] {
      TPlace p = Place();
      TStory& s = *p.Story;
      const bool within = p.End > p.Start;
      std::size_t i = m_->ParaAt(s, std::min(p.Start, s.Length - 1));
      // Found from the range on: a paragraph that starts before it does not count.
      if (s.Paras[i].Start < p.Start) ++i;
      while (i < s.Paras.size() && s.Paras[i].OutlineLevel != Level) ++i;
      if (i >= s.Paras.size()) return false;
      const std::int32_t from = s.Paras[i].Start;
      if (within && from >= p.End) return false;
      std::int32_t to = s.Paras[i].End() + 1;
      if (within) to = std::min(to, p.End);
      Move(s, from, to);
      return true;
    });
  }

  std::string ParagraphStyleName() override {
    return Call<std::string>(remote_, "The style cannot be read", [&] {
      TPlace p = Place();
      return m_->ParaStyle(p.Story->Paras[m_->ParaAt(*p.Story, p.Start)].Style).DisplayName;
    });
  }

  std::int32_t StyleOutlineLevel() override {
    return Call<std::int32_t>(remote_, "The style cannot be read", [&] {
      TPlace p = Place();
      const sal_Int16 level =
          m_->ParaStyle(p.Story->Paras[m_->ParaAt(*p.Story, p.Start)].Style).OutlineLevel;
      return static_cast<std::int32_t>(level);
    });
  }

  std::unique_ptr<IWordRange> FirstParagraph() override {
    return Call<std::unique_ptr<IWordRange>>(remote_, "The paragraph cannot be read", [&] {
      TPlace p = Place();
      const TPara& para = p.Story->Paras[m_->ParaAt(*p.Story, p.Start)];
      std::unique_ptr<IWordRange> r = Of(remote_, m_, p.Story->Text, para.Start, para.End() + 1);
      return r;
    });
  }

  double Information(std::int32_t Type) override {
    return Call<double>(remote_, "The information cannot be read", [&]() -> double {
      if (Type != wdActiveEndPageNumber && Type != wdHorizontalPositionRelativeToPage &&
          Type != wdVerticalPositionRelativeToPage && Type != wdFirstCharacterLineNumber &&
          Type != wdWithInTable)
        throw OfficeError("Invalid Information type");
      if (Type == wdWithInTable) {
        TPlace p = Place();
        return p.Story->Paras[m_->ParaAt(*p.Story, p.Start)].InTable ? -1 : 0;
      }
      const TSnapshot& s = Here(Type == wdActiveEndPageNumber, Type != wdActiveEndPageNumber);
      switch (Type) {
        case wdActiveEndPageNumber:
          return s.Page;
        case wdHorizontalPositionRelativeToPage:
          return s.X;
        case wdVerticalPositionRelativeToPage:
          return s.Y;
        case wdFirstCharacterLineNumber:
          // The same for the characters of one printed line, different for
          // the next: the line's place on its page.
          return s.Page * 100000.0 + std::round(s.Y * 20);
        default:
          return 0;
      }
    });
  }

  TBorderDistances BorderDistances() override {
    return Call<TBorderDistances>(remote_, "The borders cannot be read", [&] {
      TPlace p = Place();
      return p.Story->Paras[m_->ParaAt(*p.Story, p.Start)].Borders;
    });
  }
  double FontSize() override {
    return Call<double>(remote_, "The font cannot be read", [&] {
      TPlace p = Place();
      const TPara& para = p.Story->Paras[m_->ParaAt(*p.Story, p.Start)];
      return para.FontSizeAt(p.Start - para.Start);
    });
  }

  std::int32_t MoveLeft(std::int32_t Count) override { return Walk(Count, false); }
  std::int32_t MoveRight(std::int32_t Count) override { return Walk(Count, true); }

  void MoveToLineEnd() override {
    remote_("The line cannot be walked", [&] {
      TPlace p = Place();
      TStory& s = *p.Story;
      const std::int32_t from = p.End;
      // Counting the lines walked this line already: the view cursor goes
      // straight to where that walk ended, to a place inside the line.
      const std::optional<std::int32_t> known = m_->KnownLineEnd(s, from);
      const bool walked = known && *known > from;
      std::int32_t at = walked ? *known : 0;
      if (!walked) {
        if (selection_) {
          m_->ShowSelection();
          if (p.End > p.Start) m_->SelectNow(s, from, from);
        } else {
          m_->Show(s, from, from);
        }
        at = m_->LineEndFrom(s, from);
      }
      const TPara& paragraph = s.Paras[m_->ParaAt(s, at)];
      const std::int32_t within = at - paragraph.Start;
      // At a wrap the line's end is the next line's first place: one back,
      // onto the line's last character, as Word's walk ends.
      if (within < paragraph.Text.getLength() && paragraph.Text[within] != u'\n' && at > from) {
        if (!walked) m_->View()->goLeft(1, false);
        at = Step(*m_, s, at, false);
      }
      if (walked && selection_ && !m_->ScreenUpdating()) {
        m_->Select(s, at, at);
        return;
      }
      if (walked) m_->Show(s, at, at);
      m_->NoteShown(s, at);
      if (selection_)
        m_->ViewMovedTo(s, at);
      else
        Move(s, at, at);
    });
  }

  std::int32_t ComputeStatistics(std::int32_t Statistic) override {
    return Call<std::int32_t>(remote_, "The statistics cannot be computed", [&]() -> std::int32_t {
      if (Statistic != 1) throw OfficeError("Invalid statistic");
      TPlace p = Place();
      if (p.End <= p.Start) return 0;
      TStory& s = *p.Story;
      // The line ends from the range's start on, found with the view cursor.
      m_->Show(s, p.Start, p.Start);
      std::int32_t from = p.Start, lines = 1;
      for (;;) {
        const std::int32_t at = m_->LineEndFrom(s, from);
        const bool paraEnd = at >= s.Paras[m_->ParaAt(s, at)].End();
        if (p.End <= at + (paraEnd ? 1 : 0) || at + 1 >= s.Length || lines >= 100000) break;
        ++lines;
        m_->View()->goRight(1, false);
        from = Step(*m_, s, at, true);
        m_->NoteShown(s, from);
      }
      return lines;
    });
  }

  bool InRange(IWordRange& Other) override {
    return Call<bool>(remote_, "The range cannot be compared", [&] {
      TPlace p = Place();
      if (auto* other = dynamic_cast<TRange*>(&Other)) {
        TPlace o = other->Place();
        return o.Story == p.Story && p.Start >= o.Start && p.End <= o.End;
      }
      return p.Start >= Other.Start() && p.End <= Other.End();
    });
  }

  TWordPageSetup SectionPageSetup() override {
    return Call<TWordPageSetup>(remote_, "The page setup cannot be read", [&] {
      const TSnapshot& s = Here(false, true);
      TWordPageSetup setup = m_->PageStyle(s.PageStyle).Setup;
      return setup;
    });
  }

  std::int32_t HyperlinksCount() override {
    return Call<std::int32_t>(remote_, "The hyperlinks cannot be read",
                              [&] { return static_cast<std::int32_t>(Links().size()); });
  }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) override;

  struct TPlace {
    TStory* Story;
    std::int32_t Start, End;
  };

  TPlace Place() {
    if (detached_) return {&m_->Body(), 0, 0};
    if (selection_) {
      auto& sel = m_->ReadSelection();
      return {sel.Story, sel.Start, sel.End};
    }
    if (!known_) {
      Reference<css::text::XText> owner = native_->getText();
      TStory& s = m_->StoryOf(owner);
      start_ = m_->PositionOf(s, native_->getStart(), owner);
      end_ = m_->PositionOf(s, native_->getEnd(), owner);
      text_ = s.Text;
      known_ = true;
    }
    TStory& s = text_.is() ? m_->StoryOf(text_) : m_->Body();
    return {&s, std::min(start_, s.Length), std::min(end_, s.Length)};
  }

  std::vector<const TLinkInfo*> Links() {
    TPlace p = Place();
    std::vector<const TLinkInfo*> found;
    for (const TLinkInfo& l : p.Story->Links)
      if (l.Start >= p.Start && l.Start < std::max(p.End, p.Start + 1)) found.push_back(&l);
    return found;
  }

 private:
  void Move(TStory& S, std::int32_t From, std::int32_t To) {
    if (selection_) {
      m_->Select(S, From, To);
      return;
    }
    text_ = S.Text;
    start_ = From;
    end_ = To;
    known_ = true;
    native_.clear();
  }

  // The view cursor on this range (the selection is there already).
  // What the view cursor tells at this range: at its end for the page, at
  // its start for the rest.
  const TSnapshot& Here(bool AtEnd, bool WithPlace) {
    // The page of a selection's end is the page of its last character, as
    // for any range; only a place needs the selection itself shown.
    if (selection_ && !(AtEnd && !WithPlace)) {
      Place();
      m_->ShowSelection();
    } else if (!known_ && native_.is()) {
      m_->ShowNative(AtEnd ? native_->getEnd() : native_->getStart());
    } else {
      TPlace p = Place();
      std::int32_t at = AtEnd ? p.End : p.Start;
      if (AtEnd && p.End > p.Start) {
        const std::size_t i = m_->ParaAt(*p.Story, std::min(p.End, p.Story->Length - 1));
        if (i > 0 && p.Story->Paras[i].Start == p.End) at = p.End - 1;  // the mark's page
      }
      m_->Show(*p.Story, at, at);
    }
    return m_->Snapshot(WithPlace);
  }

  std::int32_t Walk(std::int32_t Count, bool Right) {
    return Call<std::int32_t>(remote_, "The range cannot be moved", [&]() -> std::int32_t {
      TPlace p = Place();
      TStory& s = *p.Story;
      if (p.End > p.Start) {
        // A range collapses onto its end (or start) first; that is one move.
        const std::int32_t to = Right ? p.End : p.Start;
        Move(s, to, to);
        if (Count <= 1) return 1;
        --Count;
        p = Place();
      }
      std::int32_t at = p.Start, moved = 0;
      // With screen updating off the selection is counted like a range; the
      // view cursor gets there when the layout is read.
      if (selection_ && m_->ScreenUpdating()) {
        m_->ShowSelection();
        for (; moved < Count; ++moved) {
          const std::int32_t next = Step(*m_, s, at, Right);
          if (next == at) break;
          if (!(Right ? m_->View()->goRight(1, false) : m_->View()->goLeft(1, false))) break;
          at = next;
        }
        if (Right && moved > 0) m_->OntoLine(s, at);
        m_->ViewMovedTo(s, at);
        return moved;
      }
      for (; moved < Count; ++moved) {
        const std::int32_t next = Step(*m_, s, at, Right);
        if (next == at) break;
        at = next;
      }
      Move(s, at, at);
      return moved;
    });
  }

  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  bool selection_;
  // A range: its text and positions, or the suite's range they come from.
  Reference<css::text::XText> text_;
  std::int32_t start_ = 0, end_ = 0;
  bool known_ = false;
  Reference<css::text::XTextRange> native_;
  std::optional<std::string> detached_;
  std::function<void(const std::string&)> onSet_;
};

// Word's Address and SubAddress of a link target: the part after '#' names
// a place in the document; a file in the document's folder is named relative
// to it.
std::pair<std::string, std::string> SplitUrl(const OUString& Url, const std::string& Folder) {
  if (Url.startsWith("#")) return {"", S(Url.copy(1))};
  std::string address = S(Url), sub;
  if (Url.startsWithIgnoreAsciiCase("file:")) {
    OUString file = Url;
    const sal_Int32 hash = file.indexOf('#');
    if (hash >= 0) {
      sub = S(file.copy(hash + 1));
      file = file.copy(0, hash);
    }
    address = PathFromUrl(file);
    if (!Folder.empty() && address.rfind(Folder, 0) == 0) address = address.substr(Folder.size());
  }
  return {address, sub};
}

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
      std::unique_ptr<IWordRange> r = TRange::Native(remote_, m_, content->getAnchor());
      return r;
    });
  }
  // A picture or an embedded object holds no text, and a drawing shape's own
  // text lies outside Writer's text where the view cannot select it: neither
  // has a text frame to scan.
  bool TextFrameHasText() override {
    return Call<bool>(remote_, "The shape has no text frame", [&] {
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
      std::unique_ptr<IWordRange> r = TRange::Of(remote_, m_, text, 0, std::max(s.Length - 1, 0));
      return r;
    });
  }
  double TextFrameMarginLeft() override { return Margin("LeftBorderDistance", "TextLeftDistance"); }
  double TextFrameMarginTop() override { return Margin("TopBorderDistance", "TextUpperDistance"); }

 private:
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

class TLink : public IWordHyperlink {
 public:
  TLink(TRemote Remote, std::shared_ptr<TWriterModel> Model, Reference<css::text::XText> Text,
        TLinkInfo Info)
      : remote_(std::move(Remote)),
        m_(std::move(Model)),
        text_(std::move(Text)),
        info_(std::move(Info)) {
    remote_("The hyperlink cannot be read",
            [&] { std::tie(address_, sub_) = SplitUrl(info_.Url, m_->Folder()); });
  }
  std::int32_t Type() override { return info_.Type; }
  std::string Address() override { return address_; }
  std::string SubAddress() override { return sub_; }
  std::unique_ptr<IWordRange> Range() override {
    return TRange::Of(remote_, m_, text_, info_.Start, info_.End);
  }
  std::unique_ptr<IWordShape> Shape() override {
    if (!info_.Shape.is()) throw OfficeError("This hyperlink has no shape");
    return std::make_unique<TShape>(remote_, m_, info_.Shape);
  }

 private:
  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  Reference<css::text::XText> text_;
  TLinkInfo info_;
  std::string address_, sub_;
};

std::unique_ptr<IWordHyperlink> TRange::Hyperlink(std::int32_t Index) {
  return Call<std::unique_ptr<IWordHyperlink>>(remote_, "The hyperlink cannot be read", [&] {
    std::vector<const TLinkInfo*> links = Links();
    if (Index < 1 || Index > static_cast<std::int32_t>(links.size()))
      throw OfficeError("The requested member of the collection does not exist");
    std::unique_ptr<IWordHyperlink> link =
        std::make_unique<TLink>(remote_, m_, Place().Story->Text, *links[Index - 1]);
    return link;
  });
}

// Whether the entries of the levels the table lists are hyperlinks.
bool HasLinks(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> levels;
  p->getPropertyValue("LevelFormat") >>= levels;
  sal_Int16 listed = 10;
  p->getPropertyValue("Level") >>= listed;
  if (!levels.is()) return false;
  for (sal_Int32 l = 1; l < levels->getCount() && l <= listed; ++l) {
    Sequence<Sequence<css::beans::PropertyValue>> tokens;
    levels->getByIndex(l) >>= tokens;
    for (const auto& token : tokens)
      for (const auto& v : token)
        if (v.Name == "TokenType" && v.Value == Any(OUString("TokenHyperlinkStart"))) return true;
  }
  return false;
}

// Word's "\h" switch of a table of contents is Writer's hyperlink tokens
// around each level's entry.
void SetLinks(const Reference<css::text::XDocumentIndex>& Index, bool On) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  Reference<css::container::XIndexReplace> levels;
  p->getPropertyValue("LevelFormat") >>= levels;
  if (!levels.is()) throw OfficeError("The table of contents has no entry formats");
  auto isLink = [](const Sequence<css::beans::PropertyValue>& Token) {
    for (const auto& v : Token)
      if (v.Name == "TokenType") {
        OUString t;
        v.Value >>= t;
        return t == "TokenHyperlinkStart" || t == "TokenHyperlinkEnd";
      }
    return false;
  };
  auto token = [](const char* Type) {
    return Seq<css::beans::PropertyValue>(
        {Prop("TokenType", Any(OUString::createFromAscii(Type)))});
  };
  for (sal_Int32 l = 1; l < levels->getCount(); ++l) {
    Sequence<Sequence<css::beans::PropertyValue>> tokens;
    levels->getByIndex(l) >>= tokens;
    std::vector<Sequence<css::beans::PropertyValue>> kept;
    for (const auto& t : tokens)
      if (!isLink(t)) kept.push_back(t);
    if (On) {
      kept.insert(kept.begin(), token("TokenHyperlinkStart"));
      kept.push_back(token("TokenHyperlinkEnd"));
    }
    levels->replaceByIndex(l, Any(Sequence<Sequence<css::beans::PropertyValue>>(
                                  kept.data(), static_cast<sal_Int32>(kept.size()))));
  }
  p->setPropertyValue("LevelFormat", Any(levels));
}

std::string TocCode(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  sal_Int16 level = 10;
  p->getPropertyValue("Level") >>= level;
  return " TOC \\o \"1-" + std::to_string(level) + "\" " + (HasLinks(Index) ? "\\h " : "");
}

class TField : public IWordField {
 public:
  TField(TRemote Remote, std::shared_ptr<TWriterModel> Model, TFieldInfo Info)
      : remote_(std::move(Remote)), m_(std::move(Model)), info_(std::move(Info)) {}
  std::int32_t Type() override { return info_.Type; }
  std::unique_ptr<IWordRange> Code() override {
    std::string code = info_.Code;
    std::function<void(const std::string&)> onSet;
    if (info_.Index.is()) {
      code = Call<std::string>(remote_, "The field cannot be read",
                               [&] { return TocCode(info_.Index); });
      auto index = info_.Index;
      auto model = m_;
      onSet = [index, model](const std::string& Code) {
        // The entries' formats change; the text does not until the table is updated.
        model->KeepingText([&] { SetLinks(index, Code.find("\\h") != std::string::npos); });
      };
    }
    return TRange::Detached(remote_, m_, code, std::move(onSet));
  }
  std::unique_ptr<IWordRange> Result() override {
    return TRange::Of(remote_, m_, m_->Body().Text, info_.Start, info_.End);
  }

 private:
  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  TFieldInfo info_;
};

template <class T>
const T& Member(const std::vector<T>& V, std::int32_t Index) {
  if (Index < 1 || Index > static_cast<std::int32_t>(V.size()))
    throw OfficeError("The requested member of the collection does not exist");
  return V[static_cast<std::size_t>(Index - 1)];
}

}  // namespace

// ------------------------------------------------------------------ the document's side

TWriterObjects::TWriterObjects(TRemote Remote, std::shared_ptr<TWriterModel> Model)
    : remote_(std::move(Remote)), model_(std::move(Model)) {}

std::unique_ptr<IWordRange> TWriterObjects::Range(std::int32_t Start, std::int32_t End) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The range cannot be made", [&] {
    TStory& body = model_->Body();
    if (Start < 0 || End < Start || End > body.Length)
      throw OfficeError("The value is out of range");
    std::unique_ptr<IWordRange> r = TRange::Of(remote_, model_, body.Text, Start, End);
    return r;
  });
}

std::unique_ptr<IWordRange> TWriterObjects::Content() {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The text cannot be read", [&] {
    TStory& body = model_->Body();
    std::unique_ptr<IWordRange> r = TRange::Of(remote_, model_, body.Text, 0, body.Length);
    return r;
  });
}

std::unique_ptr<IWordRange> TWriterObjects::Selection() {
  return std::make_unique<TRange>(remote_, model_, true);
}

bool TWriterObjects::ScreenUpdating() { return model_->ScreenUpdating(); }
void TWriterObjects::SetScreenUpdating(bool Value) {
  remote_("The window cannot be changed", [&] { model_->SetScreenUpdating(Value); });
}

bool TWriterObjects::BookmarksShowHidden() { return model_->ShowHidden; }
void TWriterObjects::SetBookmarksShowHidden(bool Value) { model_->ShowHidden = Value; }

// Hidden bookmarks are those whose names begin with "_", as in Word: the
// marks Writer's tables of contents link to ("__RefHeading__...") among them.
bool TWriterObjects::BookmarkExists(const std::string& Name) {
  if (!model_->ShowHidden && !Name.empty() && Name[0] == '_') return false;
  return Call<bool>(remote_, "The bookmarks cannot be read",
                    [&] { return static_cast<bool>(model_->Bookmarks()->hasByName(U(Name))); });
}

std::unique_ptr<IWordRange> TWriterObjects::BookmarkRange(const std::string& Name) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The bookmark cannot be read", [&] {
    if (!model_->ShowHidden && !Name.empty() && Name[0] == '_')
      throw OfficeError("The requested member of the collection does not exist");
    Reference<css::text::XTextContent> mark(model_->Bookmarks()->getByName(U(Name)),
                                            UNO_QUERY_THROW);
    std::unique_ptr<IWordRange> r = TRange::Native(remote_, model_, mark->getAnchor());
    return r;
  });
}

std::int32_t TWriterObjects::FieldsCount() {
  return Call<std::int32_t>(remote_, "The fields cannot be read", [&] {
    return static_cast<std::int32_t>(model_->Body().Fields.size());
  });
}

std::unique_ptr<IWordField> TWriterObjects::Field(std::int32_t Index) {
  return Call<std::unique_ptr<IWordField>>(remote_, "The field cannot be read", [&] {
    std::unique_ptr<IWordField> f =
        std::make_unique<TField>(remote_, model_, Member(model_->Body().Fields, Index));
    return f;
  });
}

void TWriterObjects::UpdateTableOfContents(std::int32_t Index) {
  remote_("The table of contents cannot be updated", [&] {
    auto all = model_->Contents();
    if (Index < 1 || Index > static_cast<std::int32_t>(all.size()))
      throw OfficeError("The requested member of the collection does not exist");
    model_->RefreshContents(all[static_cast<std::size_t>(Index - 1)]);
  });
}

std::int32_t TWriterObjects::HyperlinksCount() {
  return Call<std::int32_t>(remote_, "The hyperlinks cannot be read",
                            [&] { return static_cast<std::int32_t>(model_->Body().Links.size()); });
}

std::unique_ptr<IWordHyperlink> TWriterObjects::Hyperlink(std::int32_t Index) {
  return Call<std::unique_ptr<IWordHyperlink>>(remote_, "The hyperlink cannot be read", [&] {
    TStory& body = model_->Body();
    std::unique_ptr<IWordHyperlink> l =
        std::make_unique<TLink>(remote_, model_, body.Text, Member(body.Links, Index));
    return l;
  });
}

std::int32_t TWriterObjects::ShapesCount() {
  return Call<std::int32_t>(remote_, "The shapes cannot be read", [&] {
    model_->Body();
    return static_cast<std::int32_t>(model_->Floating.size());
  });
}

std::unique_ptr<IWordShape> TWriterObjects::Shape(std::int32_t Index) {
  return Call<std::unique_ptr<IWordShape>>(remote_, "The shape cannot be read", [&] {
    model_->Body();
    std::unique_ptr<IWordShape> s =
        std::make_unique<TShape>(remote_, model_, Member(model_->Floating, Index));
    return s;
  });
}

std::int32_t TWriterObjects::InlineShapesCount() {
  return Call<std::int32_t>(remote_, "The inline shapes cannot be read", [&] {
    return static_cast<std::int32_t>(model_->Body().Inline.size());
  });
}

std::unique_ptr<IWordRange> TWriterObjects::InlineShapeRange(std::int32_t Index) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The inline shape cannot be read", [&] {
    TStory& body = model_->Body();
    const auto& at = Member(body.Inline, Index);
    std::unique_ptr<IWordRange> r = TRange::Of(remote_, model_, body.Text, at.first, at.second);
    return r;
  });
}

std::vector<Reference<css::text::XDocumentIndex>> TablesOfContents(
    const Reference<css::lang::XComponent>& Document) {
  std::vector<Reference<css::text::XDocumentIndex>> found;
  Reference<css::text::XDocumentIndexesSupplier> s(Document, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> all = s->getDocumentIndexes();
  for (sal_Int32 i = 0; i < all->getCount(); ++i) {
    Reference<css::text::XDocumentIndex> index(all->getByIndex(i), UNO_QUERY);
    Reference<css::lang::XServiceInfo> info(index, UNO_QUERY);
    if (info.is() && info->supportsService("com.sun.star.text.ContentIndex"))
      found.push_back(index);
  }
  return found;
}

}  // namespace pq::lo
