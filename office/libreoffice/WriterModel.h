// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What one Writer document's text holds, read once until the document changes
// (its stories, paragraphs, hyperlinks, fields and pictures), and the view
// cursor that reads the layout. Private to this folder.
//
// Positions count the characters of one text (the body, or a frame's text) as
// the suite's strings give them, a paragraph end counting one, as Word counts.
#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <com/sun/star/view/XLineCursor.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/OfficeObjects.h"
#include "office/TextCounting.h"
#include "office/libreoffice/UnoSession.h"
#include "office/libreoffice/WriterObjects.h"

namespace pq::lo {

inline double HmmToPt(double V) { return V * 72.0 / 2540.0; }

// The enumeration's next element, false at its end: one call across the pipe
// where asking first would take two.
inline bool NextElement(const Reference<css::container::XEnumeration>& E, Any& Element) {
  try {
    Element = E->nextElement();
    return true;
  } catch (const css::container::NoSuchElementException&) {
    return false;
  }
}

inline bool Same(const Reference<css::text::XText>& A, const Reference<css::text::XText>& B) {
  return A.get() == B.get() || A == B;
}

// A paragraph as counted (TextCounting.h) and as the suite gives it; Text is
// its own text, Length characters.
struct TPara : TCountedPara {
  Reference<css::text::XTextRange> Range;
  Reference<css::text::XText> Owner;  // the body, a frame or a table cell: Owners[TextIndex]
  OUString Text;
  OUString Style;
  sal_Int16 OutlineLevel = 0;  // 0 body text
  TBorderDistances Borders;
  bool InTable = false;
  std::vector<std::pair<std::int32_t, double>> FontSizes;  // from a place in it on
  Reference<css::text::XTextRange> StartPlace;             // made when first needed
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
  explicit TWriterModel(Reference<css::lang::XComponent> Doc);
  ~TWriterModel();

  bool ShowHidden = false;

  // Every move of the view cursor into another part of the document repaints
  // the window; with the document's window hidden it does not, and the layout
  // answers the same. While screen updating is off the view cursor also
  // follows the selection only when the layout is read there; it shows the
  // selection again when screen updating comes back on.
  // While it is off the document's undo history is locked as well: what the
  // scans change and put back never reaches it.
  bool ScreenUpdating() const { return !quiet_; }
  void SetScreenUpdating(bool On);

  const Reference<css::lang::XComponent>& Doc() const { return doc_; }

  void Fresh();
  void Touched() { *dirty_ = true; }
  // Someone else may have moved the view cursor (the user, or a scan run
  // inside the suite): where it stands is read again before it is used.
  void ForgetView() {
    selection_.Valid = false;
    shown_.Valid = false;
    viewAtSelection_ = true;
    snapshot_.Valid = false;
  }
  // A change of ours that leaves the text as this model read it. The flag that
  // the text changed is only ever added to: a change the user made before or
  // meanwhile must still be seen, and the listener cannot tell it from ours (so
  // ours may cost one more reading of the text).
  void KeepingText(const std::function<void()>& Change) {
    const bool dirty = *dirty_;
    Change();
    *dirty_ = *dirty_ || dirty;
  }

  TStory& Body() {
    Fresh();
    return *stories_.front();
  }

  // The story that holds Text (a table cell's text belongs to its story).
  TStory& StoryOf(const Reference<css::text::XText>& Text);

  // ---- positions

  // Counted as TextCounting.h counts.
  std::size_t ParaAt(TStory& S, std::int32_t Pos) { return pq::ParaAt(S.Paras, Pos); }

  const Reference<css::text::XTextRange>& StartOf(TPara& P) {
    if (!P.StartPlace.is()) P.StartPlace = P.Range->getStart();
    return P.StartPlace;
  }

  // Before a field or an object that begins a line, the view cursor stands
  // at the end of the line before; coming back from the right puts it on the
  // line the field is on, where Word measures it.
  void OntoLine(TStory& S, std::int32_t Pos);

  // The view cursor's steps from the start of S's text to Pos.
  std::int64_t StepsTo(TStory& S, std::int32_t Pos) { return pq::StepsTo(S.Paras, Pos); }
  // Whether the paragraphs from A to B all lie in one text (no table between).
  bool SameOwner(TStory& S, std::int32_t A, std::int32_t B) { return SameText(S.Paras, A, B); }

  // The position Suite of the suite's characters after From in S (a
  // paragraph's end counting one).
  std::int32_t Advance(TStory& S, std::int32_t From, std::int32_t Suite) {
    return pq::Advance(S.Paras, From, Suite);
  }

  // The view cursor, collapsed at From, goes to the end of its line; where
  // that is, counted from the text it passed.
  std::int32_t LineEndFrom(TStory& S, std::int32_t From);

  // Where the view cursor's walk from From to its line's end ended, when it
  // was walked since the text was last read.
  std::optional<std::int32_t> KnownLineEnd(TStory& S, std::int32_t From) const {
    auto it = lineEnds_.find({&S, From});
    if (it == lineEnds_.end()) return std::nullopt;
    return it->second;
  }

  // A collapsed text range at Pos of S.
  Reference<css::text::XTextRange> At(TStory& S, std::int32_t Pos);

  // This model's position of a place in S: the suite's characters before it
  // in its text, in one call, mapped through the paragraphs' counts.
  std::int32_t PositionOf(TStory& S, const Reference<css::text::XTextRange>& Place,
                          const Reference<css::text::XText>& Owner);

  // ---- the view

  Reference<css::text::XTextViewCursor>& View();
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
  void Show(TStory& S, std::int32_t Start, std::int32_t End);
  void ShowNative(const Reference<css::text::XTextRange>& Place);
  void Select(TStory& S, std::int32_t Start, std::int32_t End);
  // Selects and puts the view cursor there at once (it is about to be used).
  void SelectNow(TStory& S, std::int32_t Start, std::int32_t End);
  // The view cursor back on the selection.
  void ShowSelection();
  // The selection's view cursor moved by its own call, to Pos.
  void ViewMovedTo(TStory& S, std::int32_t Pos);
  // The view cursor stands collapsed at Pos of S after a move of its own.
  void NoteShown(TStory& S, std::int32_t Pos);

  TSelection& ReadSelection();

  // The page of the view cursor, and when Place is set its place on that
  // page: one read each, the page styles of the pages before it walked once.
  TSnapshot& Snapshot(bool Place);

  // The page whose area holds a place YTw below the view's top (as the view
  // cursor gives it); 0 when no page does.
  std::int32_t PageAtTw(double YTw);

  const TPageStyle& PageStyle(const OUString& Name);

  // How far below the top of the view's first page the top of Page lies,
  // less the border above the first page (twips).
  double PageOffsetTw(std::int32_t Page);

  // The page styles and tops of the pages not yet seen, read by walking the
  // view cursor over them until Enough or the last page; the view cursor goes
  // back where it was.
  void WalkPages(const std::function<bool()>& Enough);

  const Reference<css::container::XNameAccess>& Bookmarks();

  // The document's folder with its final "/"; empty for a new document.
  const std::string& Folder();

  struct TParaStyle {
    std::string DisplayName;
    sal_Int16 OutlineLevel = 0;
  };
  // A paragraph style by its programmatic name: the name users see and the
  // outline level it gives its paragraphs.
  const TParaStyle& ParaStyle(const OUString& Name);

  // The programmatic name of a paragraph style named as Word names it.
  OUString StyleName(const std::string& Local);

  std::vector<Reference<css::text::XDocumentIndex>> Contents() { return TablesOfContents(doc_); }

  std::vector<Reference<css::drawing::XShape>> Floating;

  // Updates a table of contents. Only its own paragraphs are read again and
  // the text after it moves by the change in length; when anything else
  // changed length too (or the table does not lie in the body's own text) the
  // whole text is read again when next needed.
  void RefreshContents(const Reference<css::text::XDocumentIndex>& Index);

 private:
  TStory& Build(const Reference<css::text::XText>& Text);

  void Walk(TStory& S, const Reference<css::text::XText>& Owner, std::int32_t& Pos);

  // One paragraph of Owner (S.Owners[TextIndex]) at Pos (and Suite in its own
  // text); both move on past it.
  void ReadPara(TStory& S, const Any& Element, const Reference<css::text::XText>& Owner,
                std::size_t TextIndex, std::int32_t& Pos, std::int32_t& Suite);

  void Portions(TStory& S, TPara& P, const Reference<css::container::XEnumerationAccess>& Para);

  // Writer's reference fields answer as Word's REF and PAGEREF fields.
  static void AddField(TStory& S, const Reference<css::text::XTextField>& Field, std::int32_t Start,
                       std::int32_t End);
  static std::string S_(const OUString& V) { return S(V); }

  // Tables of contents as TOC fields, and hyperlinks on floating pictures and
  // frames, in document order.
  void AddDocumentObjects();

  void LockUndo(bool Lock);
  // The view's selection as the user had it when screen updating went off.
  void KeepUserSelection();
  void RestoreUserSelection();

  Reference<css::lang::XComponent> doc_;
  Reference<css::awt::XWindow> hidden_;  // the window hidden while screen updating is off
  bool quiet_ = false;                   // screen updating off
  bool undoLocked_ = false;              // our lock of the undo history, while quiet
  Reference<css::text::XTextCursor> userStart_, userEnd_;  // the user's selection, while quiet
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

}  // namespace pq::lo
