// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterRange.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "office/libreoffice/WriterItems.h"

namespace pq::lo {

namespace {

// Gives Word-style ranges over a Writer text in four kinds held by one class: counted positions, a
// place from the suite not yet counted, a detached string, and the live selection. Most operations
// run inside remote_, resolve the range to a story and two positions through Place(), then read
// the model's cached paragraphs or drive the view cursor, and store a changed place through
// Move(). The selection's place lives in the model, so selection ranges over one model share it,
// while other ranges keep their own. Story pointers hold only until the model reads the document
// again, so a place is resolved anew for each call.
OUString TextOf(TStory& S, std::int32_t Start, std::int32_t End) {
  OUString all;
  for (const TPara& p : S.Paras) {
    if (p.Start > End || p.End() + 1 <= Start) continue;
    const std::int32_t from = std::max(Start - p.Start, 0);
    const std::int32_t to = std::min(End - p.Start, p.Text.getLength() + 1);
    // A paragraph that starts exactly at End passes the test above and gives to = 0 here, so it
    // adds nothing.
    if (to <= from) continue;
    const std::int32_t textTo = std::min(to, p.Text.getLength());
    if (textTo > from) all += p.Text.copy(from, textTo - from);
    // The mark counts as one position after the text. With "abc" at 10, the range 12 to 14 gives
    // from = 2 and to = 4, hence "c" and then "\r"; the range 12 to 13 stops before the mark.
    if (to > p.Text.getLength()) all += "\r";
  }
  return all;
}

// A range of a Writer text, or the selection (the view cursor) when Selection
// is set. Ranges from the suite (a bookmark) keep its place and count their
// positions when asked.
class TRange : public IWordRange {
 public:
  // With IsSelection false the object is not ready yet: a factory below must still give it
  // positions, a suite place or a text, or Place() has nothing to resolve.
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
  // known_ stays false, so counting waits until Place() needs numbers; Here() can show such a
  // place without counting at all.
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
      // A start moved past the end takes the end along: 5 to 8 with a start of 10 becomes 10 to
      // 10, while a start of 2 gives 2 to 8.
      Move(*p.Story, Value, std::max(Value, p.End));
    });
  }
  void SetEnd(std::int32_t Value) override {
    remote_("The range cannot be changed", [&] {
      TPlace p = Place();
      Value = std::clamp(Value, 0, p.Story->Length);
      // The mirror of SetStart: 5 to 8 with an end of 3 becomes 3 to 3.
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
      // The string is written at the view cursor, which must therefore stand here at once;
      // Select() may put that off while screen updating is off. It also means that writing through
      // any range moves the selection.
      m_->SelectNow(*p.Story, p.Start, p.End);
      m_->View()->setString(U(Value));
      // The cached paragraphs describe the old text from here on, so p.Story must not be used
      // after the model's next read.
      m_->Touched();
      if (!selection_) {
        // The range then covers what was written, counted in UTF-16 units and not in the bytes of
        // Value: "abcd" written at 5 gives 5 to 9. A selection needs no such step, as its place is
        // kept by the model.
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

  // Walks the paragraphs forward from the range's start and moves this range onto the first match;
  // a miss returns false and leaves the range as it was. A non-empty range limits the search to
  // itself, a collapsed one searches to the story's end.
  bool FindStyle(const std::string& Style) override {
    return Call<bool>(remote_, "The style cannot be searched", [&] {
      // Paragraphs hold the style's programmatic name, so the given name is translated before
      // comparing. An unknown style is raised as an error, not answered with false.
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
        // The paragraph the range starts inside has another style, so the search begins with the
        // next. With paragraphs at 0 and 4, a range collapsed at 2 goes on at 4; had the first
        // matched, the find would begin at 2.
        if (s.Paras[i].Start < p.Start) ++i;
        while (i < s.Paras.size() && s.Paras[i].Style != name) ++i;
        if (i >= s.Paras.size()) return false;
        from = s.Paras[i].Start;
      }
      if (within && from >= p.End) return false;
      // Adjacent paragraphs of the style are one found range, as Word finds them.
      std::size_t last = i;
      // The owner test ends the run where the text changes, so it does not reach from the body
      // into a table cell or from one cell into another.
      while (last + 1 < s.Paras.size() && s.Paras[last + 1].Style == name &&
             Same(s.Paras[last + 1].Owner, s.Paras[last].Owner))
        ++last;
      // One past the text, so that the last paragraph's mark belongs to the find.
      std::int32_t to = s.Paras[last].End() + 1;
      if (within) to = std::min(to, p.End);
      Move(s, from, to);
      return true;
    });
  }

  // Unlike FindStyle this finds one paragraph at a time and skips one entered midway. It compares
  // the paragraph's own level, which can differ from the level its style gives.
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
      // The paragraph at the range's start answers for the whole range, however many it spans.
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
      // The whole paragraph with its mark, even when this range starts inside it: "abc" at 10
      // gives 10 to 14 for a range at 12. The positions count in the story, so the story's text is
      // passed and not that of a table cell.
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
        // Read from the cached paragraph, so the view cursor stays put; -1 is Word's True.
        return p.Story->Paras[m_->ParaAt(*p.Story, p.Start)].InTable ? -1 : 0;
      }
      // The page is taken at the range's end and needs no place on it; the other types are taken
      // at its start and do.
      const TSnapshot& s = Here(Type == wdActiveEndPageNumber, Type != wdActiveEndPageNumber);
      switch (Type) {
        case wdActiveEndPageNumber:
          return s.Page;
        case wdHorizontalPositionRelativeToPage:
          return s.X;
        case wdVerticalPositionRelativeToPage:
          return s.Y;
        // Y is in points and 20 units make a point, so page 2 at 72.5 points gives 200000 + 1450 =
        // 201450. The value serves for comparing lines and is not a count of them.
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
      // The size in force at the range's start; sizes that change later in the range are not seen.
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
      // A remembered end is used only when it lies beyond from; otherwise the line is walked with
      // the view cursor.
      const bool walked = known && *known > from;
      std::int32_t at = walked ? *known : 0;
      if (!walked) {
        if (selection_) {
          m_->ShowSelection();
          // LineEndFrom expects the view cursor collapsed at from, so a selection with an extent
          // is first reduced to its end.
          if (p.End > p.Start) m_->SelectNow(s, from, from);
        } else {
          m_->Show(s, from, from);
        }
        at = m_->LineEndFrom(s, from);
      }
      const TPara& paragraph = s.Paras[m_->ParaAt(s, at)];
      // A paragraph of 25 characters whose first line holds 0 to 9 reports its line end as 10, an
      // ordinary character, so the result becomes 9. At the paragraph's end or at a line break the
      // place stays.
      const std::int32_t within = at - paragraph.Start;
      // At a wrap the line's end is the next line's first place: one back,
      // onto the line's last character, as Word's walk ends.
      if (within < paragraph.Text.getLength() && paragraph.Text[within] != u'\n' && at > from) {
        if (!walked) m_->View()->goLeft(1, false);
        at = Step(s.Paras, s.Length, at, false);
      }
      // Only the selection's place is recorded here; the view cursor follows when the layout is
      // next read.
      if (walked && selection_ && !m_->ScreenUpdating()) {
        m_->Select(s, at, at);
        return;
      }
      if (walked) m_->Show(s, at, at);
      // The goLeft above bypassed the model, whose record would otherwise still name the line's
      // end.
      m_->NoteShown(s, at);
      if (selection_)
        m_->ViewMovedTo(s, at);
      else
        Move(s, at, at);
    });
  }

  // Counts printed lines by going from line end to line end. Each end found is remembered by the
  // model, which lets MoveToLineEnd skip the walk later.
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
        // At a paragraph's end the mark still belongs to the line: "abc" at 0 with the range 0 to
        // 4 gives at = 3 and 4 <= 4, one line. The other tests stop at the end of the text and cap
        // the loop.
        if (p.End <= at + (paraEnd ? 1 : 0) || at + 1 >= s.Length || lines >= 100000) break;
        ++lines;
        // The view cursor and the counted position take the same single step, so both keep naming
        // one place for the next LineEndFrom.
        m_->View()->goRight(1, false);
        from = Step(s.Paras, s.Length, at, true);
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
        // Equal positions in different stories, such as the body and a frame, are different
        // places. A range equal to the other counts as inside it.
        return o.Story == p.Story && p.Start >= o.Start && p.End <= o.End;
      }
      return p.Start >= Other.Start() && p.End <= Other.End();
    });
  }

  TWordPageSetup SectionPageSetup() override {
    return Call<TWordPageSetup>(remote_, "The page setup cannot be read", [&] {
      // The snapshot fills in the page style's name only along with the place, so the place is
      // asked for although only the style is used.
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

  // A resolved range. The model owns the story, so this is for use within one call and not for
  // keeping.
  struct TPlace {
    TStory* Story;
    std::int32_t Start, End;
  };

  TPlace Place() {
    // A detached text has no place in the document and answers as an empty range at the body's
    // start.
    if (detached_) return {&m_->Body(), 0, 0};
    if (selection_) {
      auto& sel = m_->ReadSelection();
      return {sel.Story, sel.Start, sel.End};
    }
    // Counted once, then kept as numbers; native_ is not asked for positions again.
    if (!known_) {
      Reference<css::text::XText> owner = native_->getText();
      TStory& s = m_->StoryOf(owner);
      start_ = m_->PositionOf(s, native_->getStart(), owner);
      end_ = m_->PositionOf(s, native_->getEnd(), owner);
      // The owner may be a table cell, while the positions count in the story around it, so the
      // story's text is the one to keep.
      text_ = s.Text;
      known_ = true;
    }
    TStory& s = text_.is() ? m_->StoryOf(text_) : m_->Body();
    // The text may have become shorter since the positions were stored: 40 in a story of length 30
    // resolves to 30.
    return {&s, std::min(start_, s.Length), std::min(end_, s.Length)};
  }

  // A link belongs to the range when it starts there, and a collapsed range counts as one
  // character wide. A link from 10 to 15 is found by 10 to 10 but not by 12 to 20. The pointers
  // lead into the model's story and last as long as it does.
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
    // The suite's place no longer matches the new positions, so it is let go.
    native_.clear();
  }

  // The view cursor on this range (the selection is there already).
  // What the view cursor tells at this range: at its end for the page, at
  // its start for the rest.
  const TSnapshot& Here(bool AtEnd, bool WithPlace) {
    // The page of a selection's end is the page of its last character, as
    // for any range; only a place needs the selection itself shown.
    if (selection_ && !(AtEnd && !WithPlace)) {
      // Called for its effect: it makes the model read the selection when it does not know it,
      // since ShowSelection only returns to a known one.
      Place();
      m_->ShowSelection();
    } else if (!known_ && native_.is()) {
      m_->ShowNative(AtEnd ? native_->getEnd() : native_->getStart());
    } else {
      TPlace p = Place();
      std::int32_t at = AtEnd ? p.End : p.Start;
      if (AtEnd && p.End > p.Start) {
        const std::size_t i = m_->ParaAt(*p.Story, std::min(p.End, p.Story->Length - 1));
        // A range 10 to 14 over "abc" and its mark ends where the next paragraph starts, perhaps
        // on the next page; 13 is asked instead.
        if (i > 0 && p.Story->Paras[i].Start == p.End) at = p.End - 1;  // the mark's page
      }
      m_->Show(*p.Story, at, at);
    }
    return m_->Snapshot(WithPlace);
  }

  // Moves by Step, so the text's edge ends the walk early: there Step returns the place it was
  // given.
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
          const std::int32_t next = Step(s.Paras, s.Length, at, Right);
          if (next == at) break;
          // The view cursor may refuse a step the count allows; the walk then stops before at
          // changes, keeping the two together.
          if (!(Right ? m_->View()->goRight(1, false) : m_->View()->goLeft(1, false))) break;
          at = next;
        }
        if (Right && moved > 0) m_->OntoLine(s, at);
        m_->ViewMovedTo(s, at);
        return moved;
      }
      for (; moved < Count; ++moved) {
        const std::int32_t next = Step(s.Paras, s.Length, at, Right);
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
  // Whether start_ and end_ hold counted positions; a suite range turns it on when first resolved,
  // and the selection does without it.
  bool known_ = false;
  Reference<css::text::XTextRange> native_;
  // Being set is what marks the detached kind, so an empty text still counts as one.
  std::optional<std::string> detached_;
  std::function<void(const std::string&)> onSet_;
};

std::unique_ptr<IWordHyperlink> TRange::Hyperlink(std::int32_t Index) {
  return Call<std::unique_ptr<IWordHyperlink>>(remote_, "The hyperlink cannot be read", [&] {
    std::vector<const TLinkInfo*> links = Links();
    // Index counts from 1 among the links that start in this range, not among those of the
    // document.
    if (Index < 1 || Index > static_cast<std::int32_t>(links.size()))
      throw OfficeError("The requested member of the collection does not exist");
    std::unique_ptr<IWordHyperlink> link =
        NewLink(remote_, m_, Place().Story->Text, *links[Index - 1]);
    return link;
  });
}

}  // namespace

// Start and End count in the story that holds Text, so a frame's text begins at 0 again.
std::unique_ptr<IWordRange> TextRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                      Reference<css::text::XText> Text, std::int32_t Start,
                                      std::int32_t End) {
  return TRange::Of(std::move(Remote), std::move(Model), std::move(Text), Start, End);
}

std::unique_ptr<IWordRange> SuiteRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                       Reference<css::text::XTextRange> Place) {
  return TRange::Native(std::move(Remote), std::move(Model), std::move(Place));
}

std::unique_ptr<IWordRange> DetachedRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                          std::string Text,
                                          std::function<void(const std::string&)> OnSet) {
  return TRange::Detached(std::move(Remote), std::move(Model), std::move(Text), std::move(OnSet));
}

// Each call makes a new object, but the place it answers with is the model's one selection.
std::unique_ptr<IWordRange> SelectionRange(TRemote Remote, std::shared_ptr<TWriterModel> Model) {
  return std::make_unique<TRange>(std::move(Remote), std::move(Model), true);
}

}  // namespace pq::lo
