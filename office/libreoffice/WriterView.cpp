// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterModel.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include <algorithm>
#include <cmath>

namespace pq::lo {

// Drives the document's view cursor for the model and keeps track of where it stands. selection_
// is the selection callers asked for, shown_ is what the cursor was last moved to, and
// viewAtSelection_ tells whether the two agree; code that moves the cursor has to bring these up
// to date and drop snapshot_. SetScreenUpdating(false) starts a quiet time in which undo is
// locked, the window is hidden and Select() only takes notes. SetScreenUpdating(true) ends it and
// puts the selection back before the window is shown.
void TWriterModel::LockUndo(bool Lock) {
  // The scans change the document on the way and put it back (a table of
  // contents gets links and loses them): none of it is the user's to undo.
  if (Lock == undoLocked_) return;
  Reference<css::document::XUndoManagerSupplier> s(doc_, UNO_QUERY);
  if (!s.is()) return;
  Reference<css::document::XUndoManager> undo = s->getUndoManager();
  if (!undo.is()) return;
  if (Lock)
    undo->lock();
  else
    undo->unlock();
  undoLocked_ = Lock;
}

void TWriterModel::KeepUserSelection() {
  userStart_.clear();
  userEnd_.clear();
  Reference<css::frame::XModel> model(doc_, UNO_QUERY);
  Reference<css::text::XTextViewCursorSupplier> s(
      model.is() ? model->getCurrentController() : Reference<css::frame::XController>(), UNO_QUERY);
  if (!s.is()) return;
  Reference<css::text::XTextViewCursor> view = s->getViewCursor();
  if (!view.is()) return;
  // Text cursors are kept instead of positions because they move along with the text when it
  // changes, while positions would go stale.
  userStart_ = view->getText()->createTextCursorByRange(view->getStart());
  userEnd_ = view->getText()->createTextCursorByRange(view->getEnd());
}

void TWriterModel::RestoreUserSelection() {
  if (!userStart_.is() || !userEnd_.is()) return;
  // Taken out of the members before the cursor moves, so a failure below does not leave them
  // behind for a second try.
  Reference<css::text::XTextCursor> start = userStart_, end = userEnd_;
  userStart_.clear();
  userEnd_.clear();
  View()->gotoRange(Reference<css::text::XTextRange>(start.get()), false);
  // view_ can be used directly here because View() in the line above has filled it.
  view_->gotoRange(Reference<css::text::XTextRange>(end.get()), true);
  // Where the view cursor stands is the user's again, not what this model showed.
  ForgetView();
}

void TWriterModel::SetScreenUpdating(bool On) {
  if (On) {
    quiet_ = false;
    LockUndo(false);
    // The scans walk the text with the selection (the headings' Find, a text
    // box's range): the user's own comes back.
    if (userStart_.is())
      RestoreUserSelection();
    else if (selection_.Valid && !viewAtSelection_ && !stories_.empty())
      Show(*selection_.Story, selection_.Start, selection_.End);
    // Last, so that the cursor's way back to the selection is not seen.
    if (hidden_.is()) hidden_->setVisible(true);
    hidden_.clear();
    return;
  }
  // Only the first call of a quiet time keeps the selection. A repeated one would take the place a
  // scan has left the cursor at for the user's own.
  if (!quiet_) KeepUserSelection();
  quiet_ = true;
  LockUndo(true);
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

void TWriterModel::OntoLine(TStory& S, std::int32_t Pos) {
  const TPara& p = S.Paras[ParaAt(S, Pos)];
  for (const TCountedPortion& sp : p.Special)
    if (sp.At == Pos - p.Start) {
      // The way back is taken only if the step right succeeded; at the end of the text the cursor
      // would otherwise end up one place too far left.
      if (View()->goRight(1, false)) view_->goLeft(1, false);
      return;
    }
}

// The view cursor must already stand at From, and View() must have run, since view_ and viewLines_
// are used without a test. The text passed is measured in the suite's characters, and Advance()
// turns that into a position.
std::int32_t TWriterModel::LineEndFrom(TStory& S, std::int32_t From) {
  // Counted with a text cursor between the two places: a selection made
  // with the view cursor would also be copied to the system's selection.
  const Reference<css::text::XTextRange> from = view_->getStart();
  viewLines_->gotoEndOfLine(false);
  Reference<css::text::XTextCursor> count =
      S.Paras[ParaAt(S, From)].Owner->createTextCursorByRange(from);
  count->gotoRange(view_->getEnd(), true);
  const std::int32_t passed = count->getString().getLength();
  const std::int32_t at = Advance(S, From, passed);
  // Keyed by the story's address as well as the position, so these entries have to go whenever the
  // stories do; Fresh() clears both.
  lineEnds_[{&S, From}] = at;
  shown_ = {true, &S, at, at};
  snapshot_.Valid = false;
  viewAtSelection_ = false;
  return at;
}

// Found on first use; all four members are faces of the same cursor, so moving one moves them all.
// A document without a controller throws here.
Reference<css::text::XTextViewCursor>& TWriterModel::View() {
  if (!view_.is()) {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::text::XTextViewCursorSupplier> s(model->getCurrentController(), UNO_QUERY_THROW);
    view_ = s->getViewCursor();
    viewProps_.set(view_, UNO_QUERY_THROW);
    viewPages_.set(view_, UNO_QUERY_THROW);
    viewLines_.set(view_, UNO_QUERY_THROW);
  }
  return view_;
}

void TWriterModel::Show(TStory& S, std::int32_t Start, std::int32_t End) {
  End = std::max(End, Start);
  // Must come before any move: the selection can only be read while the view cursor still stands
  // on it.
  if (!selection_.Valid) ReadSelection();
  if (shown_.Valid && shown_.Story == &S && shown_.Start == Start && shown_.End == End) return;
  Reference<css::text::XTextViewCursor>& view = View();
  // Near where the view cursor stands, a few steps are cheaper than a jump.
  const std::int32_t pos = std::clamp(Start, 0, std::max(S.Length - 1, 0));
  const std::int64_t steps = StepsTo(S, pos);
  // The short way needs a collapsed cursor at a known place in the same text. From step 500 to
  // step 380 the delta is -120, so the cursor goes 120 to the left; beyond 200 it jumps to the
  // paragraph's start and walks from there.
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
    // With "abc" at 0 and the next paragraph at 4, a range from 0 to 4 is shown as 0 to 3, so the
    // selection does not reach into the second paragraph.
    if (i > 0 && S.Paras[i].Start == End) to = End - 1;
    const std::int64_t span = StepsTo(S, to) - steps;
    // The limit also keeps span within the 16 bits goRight takes. A longer range, or one ending in
    // another text, is extended with gotoRange.
    if (span <= 2000 && SameOwner(S, pos, to))
      view->goRight(static_cast<sal_Int16>(span), true);
    else
      view->gotoRange(At(S, to), true);
  }
  snapshot_.Valid = false;
  // End is stored as it was asked for, not as shortened above, so the same request is recognised
  // at the top next time.
  shown_ = {true, &S, Start, End};
  viewAtSelection_ = selection_.Valid && selection_.Story == &S && selection_.Start == Start &&
                     selection_.End == End;
}

void TWriterModel::ShowNative(const Reference<css::text::XTextRange>& Place) {
  if (!selection_.Valid) ReadSelection();
  View()->gotoRange(Place, false);
  snapshot_.Valid = false;
  // Place has no position in the model, so the next Show() may neither skip its move nor count
  // steps from here.
  shown_.Valid = false;
  viewAtSelection_ = false;
}

void TWriterModel::Select(TStory& S, std::int32_t Start, std::int32_t End) {
  End = std::max(End, Start);
  selection_ = {true, &S, Start, End};
  // In a quiet time the cursor stays where it is; SelectNow() or ShowSelection() moves it when
  // something needs the selection on the view.
  if (quiet_) {
    viewAtSelection_ =
        shown_.Valid && shown_.Story == &S && shown_.Start == Start && shown_.End == End;
    return;
  }
  Show(S, Start, End);
  viewAtSelection_ = true;
}

void TWriterModel::SelectNow(TStory& S, std::int32_t Start, std::int32_t End) {
  End = std::max(End, Start);
  selection_ = {true, &S, Start, End};
  Show(S, Start, End);
  viewAtSelection_ = true;
}

void TWriterModel::ShowSelection() {
  Fresh();
  if (!viewAtSelection_ && selection_.Valid)
    SelectNow(*selection_.Story, selection_.Start, selection_.End);
  viewAtSelection_ = true;
}

// For a cursor that has already been moved: nothing moves here, and the selection becomes the new
// place.
void TWriterModel::ViewMovedTo(TStory& S, std::int32_t Pos) {
  selection_ = {true, &S, Pos, Pos};
  shown_ = {true, &S, Pos, Pos};
  snapshot_.Valid = false;
  viewAtSelection_ = true;
}

// Unlike ViewMovedTo(), this leaves selection_ alone, so the selection asked for can still be put
// back.
void TWriterModel::NoteShown(TStory& S, std::int32_t Pos) {
  shown_ = {true, &S, Pos, Pos};
  snapshot_.Valid = false;
  viewAtSelection_ = selection_.Valid && selection_.Story == &S && selection_.Start == Pos &&
                     selection_.End == Pos;
}

TWriterModel::TSelection& TWriterModel::ReadSelection() {
  TSelection& sel = Selection();
  if (sel.Valid) return sel;
  Reference<css::text::XTextViewCursor>& view = View();
  std::int32_t start = 0, end = 0;
  Reference<css::text::XText> owner = view->getText();
  TStory* story = &StoryOf(owner);
  start = PositionOf(*story, view->getStart(), owner);
  // An empty string is taken as a collapsed cursor, which saves measuring the end.
  end = view->getString().isEmpty() ? start : PositionOf(*story, view->getEnd(), owner);
  selection_ = {true, story, start, end};
  shown_ = selection_;
  viewAtSelection_ = true;
  return selection_;
}

}  // namespace pq::lo
