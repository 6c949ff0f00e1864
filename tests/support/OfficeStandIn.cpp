// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/OfficeStandIn.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace pq {

namespace {

using TDoc = TOfficeStandIn::TDocument;

// The name an application reports when the test left its program's Name empty. Any mode besides
// the three Office programs reads as PostScript.
std::string OfficeName(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return "Microsoft Word";
    case TDocumentMode::dmExcel:
      return "Microsoft Excel";
    case TDocumentMode::dmPowerPoint:
      return "Microsoft PowerPoint";
    default:
      return "PostScript";
  }
}

// Turns an error set by the test into an exception and does nothing when none is set. The PrintOut
// methods call it after logging the call and before recording the job, so a failed print shows in
// Calls but not among the prints.
void Fail(const std::optional<std::string>& Error) {
  if (Error) throw OfficeError(*Error);
}

// What a PostScript printer driver leaves in the file: one page.
void WritePrintedFile(const std::string& FileName) {
  // An existing file is replaced, so a second print to the same name leaves one page and not two.
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  out << "%!PS-Adobe-3.0\n%%Pages: 1\n/Helvetica findfont 12 scalefont setfont\n"
         "72 720 moveto (Printed by the stand-in) show\nshowpage\n%%EOF\n";
  // A file that could not be opened leaves the stream failed, and the write keeps it so; one check
  // after the write therefore covers the opening too.
  if (!out) throw OfficeError("The printer cannot write " + FileName);
}

// A call of Operation; raises when the document's fault table names it.
void Touch(TDoc& D, const std::string& Operation) {
  // The count goes up before the table is read, so the first call is number 1. An entry of 3 fails
  // the third call alone, while an entry of 0 fails each call. Calls that fail are counted as
  // well.
  const std::int32_t call = ++D.CallsMade[Operation];
  auto it = D.FailAt.find(Operation);
  if (it != D.FailAt.end() && (it->second == 0 || it->second == call))
    throw OfficeError("Word raised an error in " + Operation);
}

template <class T>
std::size_t Member(const std::vector<T>& V, std::int32_t Index) {
  // Collections count from 1, vectors from 0: with three members, 1 to 3 become 0 to 2, while 0
  // and 4 raise. Callers can use the result as an index without a further check.
  if (Index < 1 || Index > static_cast<std::int32_t>(V.size()))
    throw OfficeError("The requested member of the collection does not exist");
  return static_cast<std::size_t>(Index - 1);
}

// The paragraphs of a story: the main text (0) or shape n's text frame (n).
std::vector<TOfficeStandIn::TParagraph>& Paragraphs(TDoc& D, std::int32_t Story) {
  // Shape numbers start at 1 because 0 is taken by the main text, so story 2 is Shapes[1]. The
  // result is a reference, and changes made through it land in the document.
  if (Story == 0) return D.Paragraphs;
  return D.Shapes.at(static_cast<std::size_t>(Story - 1)).Paragraphs;
}
std::vector<TOfficeStandIn::THyperlink>& Links(TDoc& D, std::int32_t Story) {
  if (Story == 0) return D.Hyperlinks;
  return D.Shapes.at(static_cast<std::size_t>(Story - 1)).Hyperlinks;
}

// Each paragraph ends in one "\r", the last one too: "ab" and "c" read as "ab\rc\r", five
// characters. All positions in a story count in this text.
std::string StoryText(const std::vector<TOfficeStandIn::TParagraph>& Paras) {
  std::string text;
  for (const auto& p : Paras) text += p.Text + "\r";
  return text;
}

// The extra one is the paragraph mark. It must agree with what StoryText appends, or positions
// would drift by one for each paragraph passed.
std::int32_t Size(const TOfficeStandIn::TParagraph& P) {
  return static_cast<std::int32_t>(P.Text.size()) + 1;
}

std::int32_t LinesOf(const TOfficeStandIn::TParagraph& P) {
  // Rounds up, with the mark taking part: ten characters at ten per line make a size of 11, and
  // (11 + 9) / 10 gives 2 lines. Without a line width the paragraph is one line.
  return P.CharsPerLine > 0 ? (Size(P) + P.CharsPerLine - 1) / P.CharsPerLine : 1;
}

// Where a text position lies: its paragraph, the paragraph's start, and its
// printed line inside the paragraph. Past the end: the last paragraph's mark.
struct TPlace {
  std::size_t Index;
  std::int32_t ParagraphStart;
  std::int32_t Column;  // characters from the start of its printed line
  std::int32_t Line;    // printed line inside the paragraph
};

// With "ab" and "c" the sizes are 3 and 2. Position 3 lies in the second paragraph at offset 0;
// position 9 also ends there, with its offset of 6 cut down to 1, the mark.
TPlace PlaceOf(const std::vector<TOfficeStandIn::TParagraph>& Paras, std::int32_t Pos) {
  if (Paras.empty()) throw OfficeError("The document is empty");
  std::int32_t start = 0;
  std::size_t i = 0;
  // The loop stops at the last paragraph whatever the position is, so the index is valid for any
  // input.
  for (; i + 1 < Paras.size() && Pos >= start + Size(Paras[i]); ++i) start += Size(Paras[i]);
  const auto& p = Paras[i];
  const std::int32_t offset = std::clamp(Pos - start, 0, Size(p) - 1);
  if (p.CharsPerLine <= 0) return {i, start, offset, 0};
  return {i, start, offset % p.CharsPerLine, offset / p.CharsPerLine};
}

// Printed lines before the place's line: in the whole story, or on its page.
std::int32_t LinesBefore(const std::vector<TOfficeStandIn::TParagraph>& Paras, const TPlace& At,
                         bool OnItsPage) {
  std::int32_t lines = At.Line;
  for (std::size_t i = 0; i < At.Index; ++i)
    if (!OnItsPage || Paras[i].Page == Paras[At.Index].Page) lines += LinesOf(Paras[i]);
  return lines;
}

class TStandInHyperlink;

// A range of a story, or the selection itself (its place is the stand-in's).
class TStandInRange : public IWordRange {
 public:
  // The bounds are taken as given; only the setters and the moves hold them to the story's length.
  TStandInRange(TOfficeStandIn& O, TDoc& D, std::int32_t Story, std::int32_t Start,
                std::int32_t End)
      : o_(O), d_(D), story_(Story), start_(Start), end_(End) {}
  // The selection.
  TStandInRange(TOfficeStandIn& O, TDoc& D) : o_(O), d_(D), selection_(true), start_(0), end_(0) {}

  std::int32_t Start() override { return S(); }
  void SetStart(std::int32_t V) override {
    // Start never passes End: a range 2 to 5 whose start is set to 8 becomes 8 to 8, provided the
    // story is that long. SetEnd mirrors this and pulls the start back.
    S() = std::clamp(V, 0, Length());
    E() = std::max(E(), S());
  }
  std::int32_t End() override { return E(); }
  void SetEnd(std::int32_t V) override {
    E() = std::clamp(V, 0, Length());
    S() = std::min(S(), E());
  }
  std::string Text() override { return StoryText(Paras()).substr(S(), E() - S()); }
  void SetText(const std::string& V) override {
    // The change stays inside the paragraph where the range starts. For the text "abc" and a range
    // 1 to 9, "X" replaces the two characters left and gives "aX"; the mark and the paragraphs
    // after it remain. A range that starts at the mark inserts before it.
    const TPlace at = PlaceOf(Paras(), S());
    std::string& text = Paras()[at.Index].Text;
    const auto from = static_cast<std::size_t>(S() - at.ParagraphStart);
    const auto count = std::min<std::size_t>(E() - S(), text.size() - from);
    text.replace(from, count, V);
    // The range now covers the new text, whatever its length was before. Positions stored for
    // links, fields and bookmarks are not moved along.
    E() = S() + static_cast<std::int32_t>(V.size());
  }
  void Select() override {
    o_.SelectionStory = Story();
    o_.SelectionStart = S();
    o_.SelectionEnd = E();
  }
  // Word's format search: inside the range when it holds text, else from the
  // insertion point on; adjacent paragraphs of the style are found as one.
  bool FindStyle(const std::string& Style) override {
    // Both searches count under the same name, so a fault set for the second "Find" strikes
    // whichever search comes second.
    Touch(d_, "Find");
    if (std::find(d_.Styles.begin(), d_.Styles.end(), Style) == d_.Styles.end())
      throw OfficeError("The style " + Style + " does not exist");
    const auto& paras = Paras();
    const std::int32_t limit = S() == E() ? Length() : E();
    std::int32_t start = 0;
    // The start must advance before the index does, since it adds the size of the paragraph being
    // left. A continue runs this step too.
    for (std::size_t i = 0; i < paras.size(); start += Size(paras[i]), ++i) {
      // A paragraph matches only when its first character lies in the searched part; a range that
      // starts in the middle of a paragraph passes over that one.
      if (start < S() || start >= limit || paras[i].Style != Style) continue;
      std::int32_t end = start + Size(paras[i]);
      // The run may reach past the limit: with two paragraphs of the style, each of size 3, a
      // search in 0 to 3 finds 0 to 6.
      for (std::size_t k = i + 1; k < paras.size() && paras[k].Style == Style; ++k)
        end += Size(paras[k]);
      // The range becomes the match, so searching again at once finds the same text. To go on, the
      // caller first collapses the range behind the match, for example with MoveRight. A search
      // without a match leaves the range as it was.
      S() = start;
      E() = end;
      return true;
    }
    return false;
  }
  bool FindOutlineLevel(std::int32_t Level) override {
    Touch(d_, "Find");
    const auto& paras = Paras();
    const std::int32_t limit = S() == E() ? Length() : E();
    std::int32_t start = 0;
    for (std::size_t i = 0; i < paras.size(); start += Size(paras[i]), ++i) {
      // Tests the paragraph's own level, not that of its style. Unlike FindStyle, each match is a
      // single paragraph, even when the next one has the same level.
      if (start < S() || start >= limit || paras[i].OutlineLevel != Level) continue;
      S() = start;
      E() = start + Size(paras[i]);
      return true;
    }
    return false;
  }
  std::string ParagraphStyleName() override { return Paras()[PlaceOf(Paras(), S()).Index].Style; }
  std::int32_t StyleOutlineLevel() override {
    // Levels are kept by style name; a style without an entry reports 0.
    auto it = d_.StyleOutlineLevels.find(ParagraphStyleName());
    return it == d_.StyleOutlineLevels.end() ? 0 : it->second;
  }
  // Spans the whole paragraph around the start, mark included, even if this range covers only part
  // of it. The result has its own bounds, so moving it does not move the selection.
  std::unique_ptr<IWordRange> FirstParagraph() override {
    const TPlace at = PlaceOf(Paras(), S());
    return std::make_unique<TStandInRange>(o_, d_, Story(), at.ParagraphStart,
                                           at.ParagraphStart + Size(Paras()[at.Index]));
  }
  double Information(std::int32_t Type) override {
    // The type is part of the operation's name, so a test can fail one kind of information and let
    // the others answer.
    Touch(d_, "Information(" + std::to_string(Type) + ")");
    const auto& paras = Paras();
    const TPlace at = PlaceOf(paras, S());
    const auto& p = paras[at.Index];
    switch (Type) {
      case wdActiveEndPageNumber:
        // End lies behind the last character, so the page is read one position earlier; otherwise
        // a range that ends with a paragraph would report the page of the next one. For an empty
        // range the start is used.
        return paras[PlaceOf(paras, std::max(E() - 1, S())).Index].Page;
      case wdHorizontalPositionRelativeToPage:
        // Takes each character as half the font size wide: column 4 at size 12 lies 24 to the
        // right of the paragraph's left edge.
        return p.Left + at.Column * p.FontSize / 2;
      case wdVerticalPositionRelativeToPage:
        return p.Top + at.Line * p.LineHeight;
      case wdFirstCharacterLineNumber:
        // Counts from 1 and begins anew on each page, as only earlier paragraphs of the same page
        // are added.
        return 1 + LinesBefore(paras, at, true);
      case wdWithInTable:
        // Automation's True is -1, so callers should test for nonzero and not for 1.
        return p.InTable ? -1 : 0;
      default:
        throw OfficeError("Invalid Information type");
    }
  }
  TBorderDistances BorderDistances() override { return Paragraph().Borders; }
  double FontSize() override { return Paragraph().FontSize; }
  std::int32_t MoveLeft(std::int32_t Count) override {
    // Moves from the start and collapses the range. The result is the distance really covered:
    // from 4 to 9, a move by 6 stops at 0 and returns 4.
    const std::int32_t to = std::max(0, S() - Count);
    const std::int32_t moved = S() - to;
    S() = E() = to;
    return moved;
  }
  std::int32_t MoveRight(std::int32_t Count) override {
    // Measured from the end, unlike MoveLeft. In a story of ten characters, a range 2 to 8 moved
    // by 5 collapses at 10 and returns 2.
    const std::int32_t to = std::min(Length(), E() + Count);
    const std::int32_t moved = to - E();
    S() = E() = to;
    return moved;
  }
  // The printed lines the range touches; none when it is empty.
  std::int32_t ComputeStatistics(std::int32_t) override {
    if (E() <= S()) return 0;
    const auto& paras = Paras();
    return LinesBefore(paras, PlaceOf(paras, E() - 1), false) -
           LinesBefore(paras, PlaceOf(paras, S()), false) + 1;
  }
  bool InRange(IWordRange& Other) override { return S() >= Other.Start() && E() <= Other.End(); }
  TWordPageSetup SectionPageSetup() override {
    // Works on a copy, so swapping width and height for a landscape paragraph leaves the
    // document's own page setup unchanged.
    TWordPageSetup setup = d_.PageSetup;
    if (!Paras().empty() && Paragraph().Landscape) {
      setup.Orientation = 1;
      std::swap(setup.PageWidth, setup.PageHeight);
    }
    return setup;
  }
  std::int32_t HyperlinksCount() override {
    return static_cast<std::int32_t>(LinksInside().size());
  }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) override;

 private:
  std::int32_t& S() { return selection_ ? o_.SelectionStart : start_; }
  std::int32_t& E() { return selection_ ? o_.SelectionEnd : end_; }
  std::int32_t Story() const { return selection_ ? o_.SelectionStory : story_; }
  std::vector<TOfficeStandIn::TParagraph>& Paras() { return Paragraphs(d_, Story()); }
  const TOfficeStandIn::TParagraph& Paragraph() { return Paras()[PlaceOf(Paras(), S()).Index]; }
  std::int32_t Length() { return static_cast<std::int32_t>(StoryText(Paras()).size()); }
  std::vector<std::size_t> LinksInside() {
    std::vector<std::size_t> found;
    const auto& links = Links(d_, Story());
    // A link belongs to the range when it starts inside it, wherever it ends. An empty range is
    // treated as one character wide, so an insertion point right at a link's start finds that
    // link.
    for (std::size_t i = 0; i < links.size(); ++i)
      if (links[i].Start >= S() && links[i].Start < std::max(E(), S() + 1)) found.push_back(i);
    return found;
  }

  TOfficeStandIn& o_;
  TDoc& d_;
  bool selection_ = false;
  std::int32_t story_ = 0;
  std::int32_t start_, end_;
};

// A view of one shape that keeps its index and looks it up at each call. The text of the shape is
// reached as story index + 1, while its anchor is an empty range in the main text.
class TStandInShape : public IWordShape {
 public:
  TStandInShape(TOfficeStandIn& O, TDoc& D, std::size_t I) : o_(O), d_(D), index_(I) {}
  double Left() override { return S().Left; }
  double Top() override { return S().Top; }
  double Width() override { return S().Width; }
  double Height() override { return S().Height; }
  std::unique_ptr<IWordRange> Anchor() override {
    return std::make_unique<TStandInRange>(o_, d_, 0, S().AnchorPosition, S().AnchorPosition);
  }
  bool TextFrameHasText() override {
    // Raises for a shape that cannot hold text, instead of answering false. Callers have to be
    // ready for an exception even from this question.
    Frame();
    return !S().Paragraphs.empty();
  }
  std::unique_ptr<IWordRange> TextFrameTextRange() override {
    Frame();
    return std::make_unique<TStandInRange>(
        o_, d_, static_cast<std::int32_t>(index_) + 1, 0,
        static_cast<std::int32_t>(StoryText(S().Paragraphs).size()));
  }
  double TextFrameMarginLeft() override { return Frame().MarginLeft; }
  double TextFrameMarginTop() override { return Frame().MarginTop; }

 private:
  TOfficeStandIn::TShape& S() { return d_.Shapes.at(index_); }
  TOfficeStandIn::TShape& Frame() {
    // Counted before the shape is checked, so a call on a shape without a frame counts too. Each
    // question about the frame, margins included, is one more "TextFrame" call.
    Touch(d_, "TextFrame");
    if (!S().CanHoldText) throw OfficeError("This shape cannot hold text");
    return S();
  }
  TOfficeStandIn& o_;
  TDoc& d_;
  std::size_t index_;
};

// Holds a copy of the link taken when the object is made, so later changes to the document's list
// do not show here. The story is kept beside it, because the link's positions only have meaning
// within that story.
class TStandInHyperlink : public IWordHyperlink {
 public:
  TStandInHyperlink(TOfficeStandIn& O, TDoc& D, std::int32_t Story, std::size_t I)
      : o_(O), d_(D), story_(Story), h_(Links(D, Story).at(I)) {}
  std::int32_t Type() override { return h_.Type; }
  std::string Address() override { return h_.Address; }
  std::string SubAddress() override { return h_.SubAddress; }
  std::unique_ptr<IWordRange> Range() override {
    return std::make_unique<TStandInRange>(o_, d_, story_, h_.Start, h_.End);
  }
  std::unique_ptr<IWordShape> Shape() override {
    // ShapeIndex counts from 1, so anything lower means that no shape is attached. An index past
    // the last shape raises in Member.
    if (h_.Type != 1 || h_.ShapeIndex < 1) throw OfficeError("This hyperlink has no shape");
    return std::make_unique<TStandInShape>(o_, d_, Member(d_.Shapes, h_.ShapeIndex));
  }

 private:
  TOfficeStandIn& o_;
  TDoc& d_;
  std::int32_t story_;
  TOfficeStandIn::THyperlink h_;
};

// Index counts the links inside this range, not those of the story. If links 2 and 5 of the vector
// lie inside, Index 2 picks the one at 5. The body stands here because it needs the complete
// hyperlink class.
std::unique_ptr<IWordHyperlink> TStandInRange::Hyperlink(std::int32_t Index) {
  auto links = LinksInside();
  return std::make_unique<TStandInHyperlink>(o_, d_, Story(), links[Member(links, Index)]);
}

// A field's code: its text is the field's, read and changed in place.
class TFieldCode : public TStandInRange {
 public:
  // The range underneath is empty and sits at the field's start in the main text. Only reading and
  // setting the text go to the field's code; moves, searches and positions act on the main text as
  // for any other range.
  TFieldCode(TOfficeStandIn& O, TDoc& D, std::size_t I)
      : TStandInRange(O, D, 0, D.Fields[I].Start, D.Fields[I].Start), d_(D), index_(I) {}
  std::string Text() override { return d_.Fields[index_].Code; }
  void SetText(const std::string& V) override { d_.Fields[index_].Code = V; }

 private:
  TDoc& d_;
  std::size_t index_;
};

// Keeps the field's index, so its type, code and result follow changes to the document's list. The
// code and the result are different ranges: the first edits the field itself, the second covers
// the main text it occupies.
class TStandInField : public IWordField {
 public:
  TStandInField(TOfficeStandIn& O, TDoc& D, std::size_t I) : o_(O), d_(D), index_(I) {}
  std::int32_t Type() override { return d_.Fields[index_].Type; }
  std::unique_ptr<IWordRange> Code() override {
    Touch(d_, "Field.Code");
    return std::make_unique<TFieldCode>(o_, d_, index_);
  }
  std::unique_ptr<IWordRange> Result() override {
    const auto& f = d_.Fields[index_];
    return std::make_unique<TStandInRange>(o_, d_, 0, f.Start, f.End);
  }

 private:
  TOfficeStandIn& o_;
  TDoc& d_;
  std::size_t index_;
};

// Properties shared by the three kinds of document.
class TDocumentBase {
 public:
  TDocumentBase(TOfficeStandIn& O, TDoc& D) : o_(O), d_(D) {}

  // Text is returned as it is and a date in fixed form, such as 2024-03-05 07:08:09, independent
  // of any locale. A value that is neither raises, with a message other than the one for an
  // unknown index.
  std::string PropertyText(std::int32_t Index) {
    const TOfficeStandIn::TPropertyValue& v = Find(Index);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<TOfficeDateTime>(&v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d->Year, d->Month, d->Day,
                    d->Hour, d->Minute, d->Second);
      return buf;
    }
    throw OfficeError("The property has no value");
  }
  TOfficeDateTime PropertyDate(std::int32_t Index) {
    const TOfficeStandIn::TPropertyValue& v = Find(Index);
    if (const auto* d = std::get_if<TOfficeDateTime>(&v)) return *d;
    // Text is not parsed, even if it looks like a date; it raises a conversion error, so callers
    // can tell it from a property without a value.
    if (std::holds_alternative<std::string>(v))
      throw OfficeError("Could not convert variant to date");
    throw OfficeError("The property has no value");
  }

 protected:
  const TOfficeStandIn::TPropertyValue& Find(std::int32_t Index) const {
    auto it = d_.Properties.find(Index);
    if (it == d_.Properties.end()) throw OfficeError("Invalid index");
    return it->second;
  }
  TOfficeStandIn& o_;
  TDoc& d_;
};

// The document classes inherit the interface and TDocumentBase side by side, so functions of the
// base cannot override those of the interface. The macro writes the forwarding overrides into each
// class.
#define PQ_STANDIN_BASICS                                                                          \
  std::string BuiltInDocumentPropertyText(std::int32_t I) override { return PropertyText(I); }     \
  TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t I) override { return PropertyDate(I); } \
  std::string FullName() override { return d_.FullName; }

class TGenericDoc : public IAutomationDocument, public TDocumentBase {
 public:
  using TDocumentBase::TDocumentBase;
  PQ_STANDIN_BASICS
};

class TWordDoc : public IWordDocument, public TDocumentBase {
 public:
  TWordDoc(TOfficeStandIn& O, TDoc& D, std::string& Printer)
      : TDocumentBase(O, D), printer_(Printer) {}
  PQ_STANDIN_BASICS

  void PrintOut(const TWordPrintOut& A) override {
    o_.Calls.push_back("PrintOut");
    Fail(d_.PrintError);
    d_.WordPrints.push_back(A);
    // printer_ refers to the program's ActivePrinter, so a printer set after this object was made
    // is the one recorded.
    d_.PrintedOn.push_back(printer_);
    // An unset PrintToFile counts as false. Without the flag or without a name the job is recorded
    // but no file appears.
    if (A.PrintToFile.value_or(false) && A.OutputFileName) WritePrintedFile(*A.OutputFileName);
  }
  std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End) override {
    return std::make_unique<TStandInRange>(o_, d_, 0, Start, End);
  }
  std::unique_ptr<IWordRange> Content() override {
    return std::make_unique<TStandInRange>(o_, d_, 0, 0,
                                           static_cast<std::int32_t>(StandInText(d_).size()));
  }
  TWordPageSetup FirstSectionPageSetup() override { return d_.PageSetup; }
  std::int32_t StylesCount() override { return static_cast<std::int32_t>(d_.Styles.size()); }
  std::string StyleNameLocal(std::int32_t Index) override {
    // Word numbers its built-in heading styles downwards: -2 is "Heading 1" and -10 is "Heading
    // 9". They answer even when Styles lacks them; other values must be positions in Styles,
    // counted from 1.
    if (Index <= -2 && Index >= -10) return "Heading " + std::to_string(-Index - 1);
    return d_.Styles[Member(d_.Styles, Index)];
  }
  std::vector<std::pair<std::string, std::int32_t>> OutlineStyles() override {
    std::vector<std::pair<std::string, std::int32_t>> out;
    // The order follows Styles, not the level table, and styles without a level are left out.
    for (const std::string& name : d_.Styles)
      if (auto it = d_.StyleOutlineLevels.find(name); it != d_.StyleOutlineLevels.end())
        out.emplace_back(name, it->second);
    return out;
  }
  bool BookmarksShowHidden() override { return d_.ShowHiddenBookmarks; }
  void SetBookmarksShowHidden(bool Value) override { d_.ShowHiddenBookmarks = Value; }
  bool ScreenUpdating() override { return d_.ScreenUpdating; }
  void SetScreenUpdating(bool Value) override {
    // Counts changes from on to off; switching off what is already off adds nothing.
    if (!Value && d_.ScreenUpdating) ++d_.ScreenUpdatingOffs;
    d_.ScreenUpdating = Value;
  }
  bool BookmarkExists(const std::string& Name) override {
    auto it = d_.Bookmarks.find(Name);
    // A hidden bookmark exists only while hidden ones are shown. BookmarkRange asks the same
    // question, so the caller must switch them on before fetching such a range.
    return it != d_.Bookmarks.end() && (!it->second.Hidden || d_.ShowHiddenBookmarks);
  }
  std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name) override {
    if (!BookmarkExists(Name))
      throw OfficeError("The requested member of the collection does not exist");
    const auto& b = d_.Bookmarks.at(Name);
    return std::make_unique<TStandInRange>(o_, d_, 0, b.Start, b.End);
  }
  std::int32_t FieldsCount() override { return static_cast<std::int32_t>(d_.Fields.size()); }
  std::unique_ptr<IWordField> Field(std::int32_t I) override {
    return std::make_unique<TStandInField>(o_, d_, Member(d_.Fields, I));
  }
  std::int32_t TablesOfContentsCount() override { return d_.TablesOfContents; }
  void UpdateTableOfContents(std::int32_t I) override {
    // Only a number of tables is stored, not a collection, so the one-based range is checked here
    // and not by Member.
    if (I < 1 || I > d_.TablesOfContents)
      throw OfficeError("The requested member of the collection does not exist");
    d_.TablesOfContentsUpdated.push_back(I);
  }
  std::int32_t HyperlinksCount() override {
    return static_cast<std::int32_t>(d_.Hyperlinks.size());
  }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t I) override {
    // Covers the links of the main text only; those in a shape's text are reached through the
    // range of its text frame.
    return std::make_unique<TStandInHyperlink>(o_, d_, 0, Member(d_.Hyperlinks, I));
  }
  std::int32_t ShapesCount() override { return static_cast<std::int32_t>(d_.Shapes.size()); }
  std::unique_ptr<IWordShape> Shape(std::int32_t I) override {
    return std::make_unique<TStandInShape>(o_, d_, Member(d_.Shapes, I));
  }
  std::int32_t InlineShapesCount() override {
    return static_cast<std::int32_t>(d_.InlineShapes.size());
  }
  std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t I) override {
    // Counted before the index is checked, so a call with a bad index also uses up a number in the
    // fault table.
    Touch(d_, "InlineShapes");
    const auto& s = d_.InlineShapes[Member(d_.InlineShapes, I)];
    return std::make_unique<TStandInRange>(o_, d_, 0, s.first, s.second);
  }

 private:
  std::string& printer_;
};

class TExcelDoc : public IExcelWorkbook, public TDocumentBase {
 public:
  using TDocumentBase::TDocumentBase;
  PQ_STANDIN_BASICS
  void PrintOut(const TExcelPrintOut& A) override { Print(false, A); }
  void PrintOutActiveSheet(const TExcelPrintOut& A) override { Print(true, A); }

 private:
  // Both ways of printing meet here. The flag is stored with the job and also picks the logged
  // name, so a test can tell a sheet from a whole workbook in either place.
  void Print(bool Sheet, const TExcelPrintOut& A) {
    o_.Calls.push_back(Sheet ? "ActiveSheet.PrintOut" : "PrintOut");
    Fail(d_.PrintError);
    d_.ExcelPrints.push_back({Sheet, A});
    if (A.PrintToFile.value_or(false) && A.PrToFileName) WritePrintedFile(*A.PrToFileName);
  }
};

class TPowerPointDoc : public IPowerPointPresentation, public TDocumentBase {
 public:
  using TDocumentBase::TDocumentBase;
  PQ_STANDIN_BASICS
  std::int32_t SlidesCount() override { return static_cast<std::int32_t>(d_.Slides.size()); }
  bool SlideHasTitle(std::int32_t I) override {
    // The fault name "SlideTitle" is counted in this question and not when the title itself is
    // read.
    Touch(d_, "SlideTitle");
    return d_.Slides[Member(d_.Slides, I)].has_value();
  }
  std::string SlideTitle(std::int32_t I) override {
    const auto& t = d_.Slides[Member(d_.Slides, I)];
    // A missing title raises, whereas an empty one is returned as text; callers ask SlideHasTitle
    // first.
    if (!t) throw OfficeError("This slide has no title");
    return *t;
  }
  TPowerPointPrintOptions PrintOptions() override { return d_.PrintOptions; }
  void SetPrintOptions(const TPowerPointPrintOptions& Options) override {
    // Only a change of printer is logged. Setting the same printer again, or changing other
    // options, leaves no entry in Calls, though the options are replaced as a whole each time.
    if (Options.ActivePrinter != d_.PrintOptions.ActivePrinter)
      o_.Calls.push_back("PrintOptions.ActivePrinter=" + Options.ActivePrinter);
    d_.PrintOptions = Options;
  }
  void PrintOut(std::int32_t From, std::int32_t To, const std::string& File, std::int32_t Copies,
                bool Collate) override {
    o_.Calls.push_back("PrintOut");
    Fail(d_.PrintError);
    d_.PowerPointPrints.push_back(
        {From, To, File, Copies, Collate, d_.PrintOptions, d_.PrintOptions.ActivePrinter});
    // The printer comes from the presentation's own print options and not from the program's
    // ActivePrinter, which Word's jobs use.
    d_.PrintedOn.push_back(d_.PrintOptions.ActivePrinter);
    WritePrintedFile(File);
  }
};

// Holds no state of its own: each call looks up the program again, so changes a test makes there
// show at once. Actions such as opening and setting go to Calls, and a mode without a program
// raises.
class TStandInApplication : public IOfficeApplication {
 public:
  TStandInApplication(TOfficeStandIn& O, TDocumentMode M) : o_(O), m_(M) {}
  TOfficeStandIn::TProgram& P() { return o_.ProgramOf(m_); }

  std::string Name() override { return P().Name.empty() ? OfficeName(m_) : P().Name; }
  std::string Version() override { return o_.Version(m_); }
  std::int32_t DocumentsCount() override {
    return static_cast<std::int32_t>(P().OtherDocuments.size()) + (P().ActiveDocument ? 1 : 0);
  }
  void Open(const std::string& FileName) override {
    // Logged before the lookup, so attempts to open a missing file appear too.
    o_.Calls.push_back("Open " + FileName);
    auto it = o_.Files.find(FileName);
    if (it == o_.Files.end()) throw OfficeError("This file could not be found: " + FileName);
    // The document open until now moves to the others before its place is taken, so each
    // successful Open raises DocumentsCount by one.
    if (P().ActiveDocument) P().OtherDocuments.push_back(std::move(*P().ActiveDocument));
    P().ActiveDocument = it->second;
    // A name given by the test is kept; only an empty one is filled from the path.
    if (P().ActiveDocument->FullName.empty()) P().ActiveDocument->FullName = FileName;
  }
  std::string ActivePrinter() override { return P().ActivePrinter; }
  void SetActivePrinter(const std::string& Name) override {
    o_.Calls.push_back("ActivePrinter=" + Name);
    P().ActivePrinter = Name;
  }
  std::string StartupPath() override {
    o_.Trace.push_back(OfficeProgramName(m_) + ": StartupPath");
    return P().StartupPath;
  }
  std::int32_t WindowState() override { return P().WindowState; }
  void SetWindowState(std::int32_t State) override {
    o_.Calls.push_back("WindowState=" + std::to_string(State));
    P().WindowState = State;
  }
  void Quit() override {
    o_.Calls.push_back("Quit");
    o_.Trace.push_back(OfficeProgramName(m_) + ": Quit");
    // Sets a flag only: the documents stay, and the connection lasts until Disconnect clears it.
    P().Quit = true;
  }

 private:
  TOfficeStandIn& o_;
  TDocumentMode m_;
};

// An application made by its program id, apart from the connected programs. It writes to Trace and
// not to Calls, and each Quit raises ObjectsQuit, which a test can hold against ObjectsCreated to
// see whether the objects were ended.
class TStandInObject : public ILateBoundApplication {
 public:
  TStandInObject(TOfficeStandIn& owner, std::string progId, std::optional<std::string> version,
                 std::string startupPath)
      : owner_(owner),
        progId_(std::move(progId)),
        version_(std::move(version)),
        startupPath_(std::move(startupPath)) {}
  std::string Name() override { return "Microsoft Excel"; }
  std::string Version() override {
    // A version left unset stands for one that cannot be read; it raises and does not return an
    // empty text.
    if (!version_) throw OfficeError("The object's version cannot be read");
    return *version_;
  }
  std::string StartupPath() override {
    owner_.Trace.push_back(progId_ + ": StartupPath");
    return startupPath_;
  }
  void Quit() override {
    owner_.Trace.push_back(progId_ + ": Quit");
    ++owner_.ObjectsQuit;
  }

 private:
  TOfficeStandIn& owner_;
  std::string progId_;
  std::optional<std::string> version_;
  std::string startupPath_;
};

}  // namespace

std::string StandInText(const TOfficeStandIn::TDocument& Document) {
  return StoryText(Document.Paragraphs);
}

TOfficeStandIn::TOfficeStandIn() : events_(std::make_shared<TOfficeEventQueue>()) {}

TOfficeStandIn::TProgram& TOfficeStandIn::ProgramOf(TDocumentMode Mode) {
  // Looks up without inserting, so asking for a missing program does not add it to Programs.
  auto it = Programs.find(Mode);
  if (it == Programs.end()) throw OfficeError("The program is not connected");
  return it->second;
}

TOfficeStandIn::TDocument& TOfficeStandIn::ActiveOf(TDocumentMode Mode) {
  TProgram& p = ProgramOf(Mode);
  // Raises both for a missing program, through ProgramOf, and for one without a document; the
  // Active... methods rely on this to have a real document to refer to.
  if (!p.ActiveDocument) throw OfficeError("No document is open");
  return *p.ActiveDocument;
}

void TOfficeStandIn::Connect(TDocumentMode Mode) {
  // Traced before the check, so failed attempts show as well.
  Trace.push_back(OfficeProgramName(Mode) + ": Connect");
  auto it = Programs.find(Mode);
  if (it == Programs.end() || !it->second.Installed)
    throw OfficeError("The program is not installed");
  // An earlier Quit flag stays set; Application answers again because it refuses only when the
  // program was quit and is not connected.
  it->second.Connected = true;
}

void TOfficeStandIn::Disconnect(TDocumentMode Mode, bool Quit) {
  auto it = Programs.find(Mode);
  // Disconnecting twice, or without a connection, does nothing and leaves no trace.
  if (it == Programs.end() || !it->second.Connected) return;
  // Must come before Connected is cleared: Application refuses a program that was quit and is no
  // longer connected, which would strike here if the caller had already quit it.
  if (Quit) Application(Mode).Quit();
  Trace.push_back(OfficeProgramName(Mode) + ": Disconnect");
  it->second.Connected = false;
}

bool TOfficeStandIn::Connected(TDocumentMode Mode) {
  // A mode without a program answers false here, while ProgramOf would raise.
  auto it = Programs.find(Mode);
  return it != Programs.end() && it->second.Connected;
}

IOfficeApplication& TOfficeStandIn::Application(TDocumentMode Mode) {
  // A program that was quit is gone until it is connected (started) again.
  const TProgram& Program = ProgramOf(Mode);
  if (Program.Quit && !Program.Connected)
    throw OfficeError(OfficeProgramName(Mode) + " is not connected");
  // Made at the first request and kept per mode, so later calls return the same object.
  auto& app = apps_.Apps[Mode];
  if (!app) app = std::make_unique<TStandInApplication>(*this, Mode);
  return *app;
}

std::unique_ptr<IWordDocument> TOfficeStandIn::ActiveWordDocument() {
  return std::make_unique<TWordDoc>(*this, ActiveOf(TDocumentMode::dmWord),
                                    ProgramOf(TDocumentMode::dmWord).ActivePrinter);
}

std::unique_ptr<IWordRange> TOfficeStandIn::WordSelection() {
  return std::make_unique<TStandInRange>(*this, ActiveOf(TDocumentMode::dmWord));
}

std::unique_ptr<IExcelWorkbook> TOfficeStandIn::ActiveWorkbook() {
  return std::make_unique<TExcelDoc>(*this, ActiveOf(TDocumentMode::dmExcel));
}

std::unique_ptr<IPowerPointPresentation> TOfficeStandIn::ActivePresentation() {
  return std::make_unique<TPowerPointDoc>(*this, ActiveOf(TDocumentMode::dmPowerPoint));
}

std::string TOfficeStandIn::Version(TDocumentMode Mode) {
  TProgram& p = ProgramOf(Mode);
  if (!p.Version) throw OfficeError("The program's version cannot be read");
  return *p.Version;
}

std::unique_ptr<IAutomationDocument> TOfficeStandIn::ActiveDocument(TDocumentMode Mode) {
  return std::make_unique<TGenericDoc>(*this, ActiveOf(Mode));
}

std::unique_ptr<ILateBoundApplication> TOfficeStandIn::CreateOleObject(const std::string& ProgId) {
  Trace.push_back(ProgId + ": Create");
  auto it = Objects.find(ProgId);
  // An unknown id and one set to fail raise the same error, while an empty creation returns null,
  // so callers must handle both. All attempts are traced, but ObjectsCreated counts only the
  // objects really made.
  if (it == Objects.end() || it->second.Creation == TCreation::crFails)
    throw OfficeError("Invalid class string");
  if (it->second.Creation == TCreation::crEmpty) return nullptr;
  ++ObjectsCreated;
  return std::make_unique<TStandInObject>(*this, ProgId, it->second.Version,
                                          it->second.StartupPath);
}

}  // namespace pq
