/*
 * Plays Word, Excel and PowerPoint in memory behind the Office interfaces, with no real program
 * running. TOfficeStandIn owns the program and document records; a call such as ActiveWordDocument
 * finds the record through ActiveOf and ProgramOf and wraps it in a small object that holds a
 * reference to it, so edits show in later reads and no wrapper may outlive the record. Text
 * positions refer to the string StandInText builds. Calls and Trace log what was asked, in order,
 * and most refusals are raised as OfficeError. Printing adds to the document's print lists and may
 * write a one-page PostScript file.
 */
#include "office/OfficeStandIn.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace pq {

namespace {

using TDoc = TOfficeStandIn::TDocument;

// Used when a program record has an empty Name. The short names in Trace lines come from
// StandInProgram instead.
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

// Raises a preset error, or does nothing when none is set. The print methods call it after logging
// the call and before recording the job, so a failing print shows in Calls but leaves no job and
// no file.
void Fail(const std::optional<std::string>& Error) {
  if (Error) throw OfficeError(*Error);
}

// What a PostScript printer driver leaves in the file: one page.
void WritePrintedFile(const std::string& FileName) {
  // An earlier file of that name is replaced; binary mode keeps the line ends as written.
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  out << "%!PS-Adobe-3.0\n%%Pages: 1\n/Helvetica findfont 12 scalefont setfont\n"
         "72 720 moveto (Printed by the stand-in) show\nshowpage\n%%EOF\n";
  // Covers the opening too, since writing to a stream that did not open leaves it failed.
  if (!out) throw OfficeError("The printer cannot write " + FileName);
}

// Index of the paragraph holding text position Pos, and its start.
std::pair<std::size_t, std::int32_t> ParagraphAt(const TDoc& D, std::int32_t Pos) {
  std::int32_t start = 0;
  for (std::size_t i = 0; i < D.Paragraphs.size(); ++i) {
    // The extra 1 is the "\r" that StandInText puts after each paragraph. With "ab" and "cde" the
    // first covers positions 0 to 2 and the second 3 to 6, so position 2 gives {0, 0} and position
    // 3 gives {1, 3}.
    const auto len = static_cast<std::int32_t>(D.Paragraphs[i].Text.size()) + 1;
    if (Pos < start + len) return {i, start};
    start += len;
  }
  if (D.Paragraphs.empty()) throw OfficeError("The document is empty");
  const auto last = D.Paragraphs.size() - 1;
  // A position past the end counts as in the last paragraph. For "ab" and "cde" start has reached
  // 7 here, and 7 - 3 - 1 gives back that paragraph's start, 3.
  return {last, start - static_cast<std::int32_t>(D.Paragraphs[last].Text.size()) - 1};
}

class TStandInHyperlink;

// A stretch of the document's text from start_ up to, not including, end_. The two are plain
// numbers: an edit through another range does not shift them. The constructor takes them
// unchecked, while SetStart and SetEnd clamp to the text.
class TStandInRange : public IWordRange {
 public:
  // Detached: the text of a field's code or result, at a fixed place.
  TStandInRange(TDoc& D, std::int32_t Start, std::int32_t End,
                std::optional<std::string> Detached = std::nullopt)
      : d_(D), start_(Start), end_(End), detached_(std::move(Detached)) {}

  std::int32_t Start() override { return start_; }
  void SetStart(std::int32_t V) override {
    // The end is pushed along when the start passes it: 5..8 with a new start of 10 becomes 10..10
    // in a text long enough. SetEnd does the same with the start.
    start_ = std::clamp(V, 0, Length());
    end_ = std::max(end_, start_);
  }
  std::int32_t End() override { return end_; }
  void SetEnd(std::int32_t V) override {
    end_ = std::clamp(V, 0, Length());
    start_ = std::min(start_, end_);
  }
  std::string Text() override {
    if (detached_) return *detached_;
    // An end past the text is cut off by substr, but a start past it throws std::out_of_range.
    return StandInText(d_).substr(start_, end_ - start_);
  }
  void SetText(const std::string& V) override {
    if (detached_) {
      // Changes this range's own text only; the shape or field it came from keeps its text.
      detached_ = V;
      return;
    }
    auto [i, pstart] = ParagraphAt(d_, start_);
    std::string& text = d_.Paragraphs[i].Text;
    const auto from = static_cast<std::size_t>(start_ - pstart);
    // The replacement stops before the paragraph's "\r", so it cannot merge paragraphs or reach
    // the next one. With "ab" and "cde", setting "x" on 3..7 replaces min(4, 3) = 3 characters and
    // leaves the range at 3..4.
    const auto count = std::min<std::size_t>(end_ - start_, text.size() - from);
    text.replace(from, count, V);
    end_ = start_ + static_cast<std::int32_t>(V.size());
  }
  void Select() override {}
  // Looks for the next paragraph that starts at or after end_ and moves the range onto it, mark
  // included. Repeated calls therefore walk through the matches and end with false; a miss leaves
  // the range where it was.
  bool FindStyle(const std::string& Style) override {
    std::int32_t start = 0;
    for (const auto& p : d_.Paragraphs) {
      const auto len = static_cast<std::int32_t>(p.Text.size());
      if (start >= end_ && p.Style == Style) {
        start_ = start;
        end_ = start + len + 1;
        return true;
      }
      start += len + 1;
    }
    return false;
  }
  std::unique_ptr<IWordRange> FirstParagraph() override {
    auto [i, pstart] = ParagraphAt(d_, start_);
    const auto len = static_cast<std::int32_t>(d_.Paragraphs[i].Text.size()) + 1;
    return std::make_unique<TStandInRange>(d_, pstart, pstart + len);
  }
  double Information(std::int32_t Type) override {
    auto [i, pstart] = ParagraphAt(d_, start_);
    const auto& p = d_.Paragraphs[i];
    switch (Type) {
      case wdActiveEndPageNumber:
        // The character before end_ decides, because end_ is exclusive: 0..3 over "ab" and its
        // mark would otherwise report the next paragraph's page. The max keeps an empty range at
        // its own position.
        return d_.Paragraphs[ParagraphAt(d_, std::max(end_ - 1, start_)).first].Page;
      case wdHorizontalPositionRelativeToPage:
        // Takes each character as half the font size wide: with Left 72 and size 12, the third
        // character is at 72 + 2 * 12 / 2 = 84.
        return p.Left + (start_ - pstart) * p.FontSize / 2;
      case wdVerticalPositionRelativeToPage:
        return p.Top;
      case wdWithInTable:
        // True is -1, as in Visual Basic.
        return p.InTable ? -1 : 0;
      default:
        throw OfficeError("Invalid Information type");
    }
  }
  TBorderDistances BorderDistances() override { return {}; }
  double FontSize() override { return d_.Paragraphs[ParagraphAt(d_, start_).first].FontSize; }
  // Collapses the range to one point, counted from its start, and returns how far it really went:
  // from 2 with Count 5 it stops at 0 and returns 2. MoveRight counts from the end instead.
  std::int32_t MoveLeft(std::int32_t Count) override {
    const std::int32_t to = std::max(0, start_ - Count);
    const std::int32_t moved = start_ - to;
    start_ = end_ = to;
    return moved;
  }
  std::int32_t MoveRight(std::int32_t Count) override {
    const std::int32_t to = std::min(Length(), end_ + Count);
    const std::int32_t moved = to - end_;
    start_ = end_ = to;
    return moved;
  }
  std::int32_t ComputeStatistics(std::int32_t) override {
    if (detached_) return 1;
    // Counts the paragraphs touched, whatever statistic is asked for. The last character, not
    // end_, marks the far side, so 0..3 over "ab" gives 1 and 0..7 over "ab" and "cde" gives 2.
    return static_cast<std::int32_t>(ParagraphAt(d_, std::max(start_, end_ - 1)).first -
                                     ParagraphAt(d_, start_).first) +
           1;
  }
  bool InRange(IWordRange& Other) override {
    // Equal bounds count as inside. Only the numbers are compared, so both ranges should belong to
    // the same document.
    return start_ >= Other.Start() && end_ <= Other.End();
  }
  TWordPageSetup SectionPageSetup() override { return d_.PageSetup; }
  std::int32_t HyperlinksCount() override { return static_cast<std::int32_t>(Links().size()); }
  // Defined further down because it needs the complete TStandInHyperlink, whose Range in turn
  // builds a TStandInRange.
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) override;

 private:
  std::int32_t Length() const { return static_cast<std::int32_t>(StandInText(d_).size()); }
  // Places in d_.Hyperlinks of the links that start inside the range. An empty range is widened by
  // one character, so one at 5 still finds a link starting at 5.
  std::vector<std::size_t> Links() const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < d_.Hyperlinks.size(); ++i)
      if (d_.Hyperlinks[i].Start >= start_ && d_.Hyperlinks[i].Start < std::max(end_, start_ + 1))
        found.push_back(i);
    return found;
  }

  TDoc& d_;
  std::int32_t start_, end_;
  // When set, Text and SetText work on this string and leave the paragraphs alone; start_ and end_
  // then only say where in the document it belongs.
  std::optional<std::string> detached_;
};

// Holds a copy of the shape record, so later changes to the record are not seen here, while the
// ranges it hands out refer to the live document.
class TStandInShape : public IWordShape {
 public:
  TStandInShape(TDoc& D, std::size_t I) : d_(D), s_(D.Shapes.at(I)) {}
  double Left() override { return s_.Left; }
  double Top() override { return s_.Top; }
  double Width() override { return s_.Width; }
  double Height() override { return s_.Height; }
  std::unique_ptr<IWordRange> Anchor() override {
    return std::make_unique<TStandInRange>(d_, s_.AnchorPosition, s_.AnchorPosition);
  }
  bool TextFrameHasText() override { return !s_.Text.empty(); }
  std::unique_ptr<IWordRange> TextFrameTextRange() override {
    // The shape's text is not part of the paragraphs, so the range carries it along and uses the
    // anchor as its position.
    return std::make_unique<TStandInRange>(d_, s_.AnchorPosition, s_.AnchorPosition, s_.Text);
  }
  double TextFrameMarginLeft() override { return s_.MarginLeft; }
  double TextFrameMarginTop() override { return s_.MarginTop; }

 private:
  TDoc& d_;
  TOfficeStandIn::TShape s_;
};

class TStandInHyperlink : public IWordHyperlink {
 public:
  TStandInHyperlink(TDoc& D, std::size_t I) : d_(D), h_(D.Hyperlinks.at(I)) {}
  std::int32_t Type() override { return h_.Type; }
  std::string Address() override { return h_.Address; }
  std::string SubAddress() override { return h_.SubAddress; }
  std::unique_ptr<IWordRange> Range() override {
    return std::make_unique<TStandInRange>(d_, h_.Start, h_.End);
  }
  std::unique_ptr<IWordShape> Shape() override {
    // ShapeIndex counts from 1, so 1 means the first entry of Shapes and anything lower means no
    // shape.
    if (h_.Type != 1 || h_.ShapeIndex < 1) throw OfficeError("This hyperlink has no shape");
    return std::make_unique<TStandInShape>(d_, h_.ShapeIndex - 1);
  }

 private:
  TDoc& d_;
  TOfficeStandIn::THyperlink h_;
};

// Index counts from 1 within this range, not within the document: if the range holds only the
// document's third and fourth links, Hyperlink(1) is the third.
std::unique_ptr<IWordHyperlink> TStandInRange::Hyperlink(std::int32_t Index) {
  auto links = Links();
  if (Index < 1 || Index > static_cast<std::int32_t>(links.size()))
    throw OfficeError("The requested member of the collection does not exist");
  return std::make_unique<TStandInHyperlink>(d_, links[Index - 1]);
}

// Works on a copy of the field record. Code and result come as detached texts placed at the
// field's start, so setting either one does not reach the document.
class TStandInField : public IWordField {
 public:
  TStandInField(TDoc& D, std::size_t I) : d_(D), f_(D.Fields.at(I)) {}
  std::int32_t Type() override { return f_.Type; }
  std::unique_ptr<IWordRange> Code() override {
    return std::make_unique<TStandInRange>(d_, f_.Start, f_.Start, f_.Code);
  }
  std::unique_ptr<IWordRange> Result() override {
    return std::make_unique<TStandInRange>(d_, f_.Start, f_.Start, f_.Result);
  }

 private:
  TDoc& d_;
  TOfficeStandIn::TField f_;
};

// Turns an Office index, which counts from 1, into a vector index. With three entries 1 gives 0
// and 3 gives 2, while 0, 4 and negative numbers raise.
template <class T>
std::size_t Member(const std::vector<T>& V, std::int32_t Index) {
  if (Index < 1 || Index > static_cast<std::int32_t>(V.size()))
    throw OfficeError("The requested member of the collection does not exist");
  return static_cast<std::size_t>(Index - 1);
}

// Properties shared by the three kinds of document.
class TDocumentBase {
 public:
  TDocumentBase(TOfficeStandIn& O, TDoc& D) : o_(O), d_(D) {}

  std::string PropertyText(std::int32_t Index) {
    const TOfficeStandIn::TPropertyValue& v = Find(Index);
    // Text is returned as it stands; a date is written with zero-padded parts, so hour 9 comes out
    // as "09".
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
    // Text is not parsed, even when it reads like a date. The separate message tells this case
    // from a property without a value.
    if (std::holds_alternative<std::string>(v))
      throw OfficeError("Could not convert variant to date");
    throw OfficeError("The property has no value");
  }

 protected:
  const TOfficeStandIn::TPropertyValue& Find(std::int32_t Index) const {
    auto it = d_.Properties.find(Index);
    // An index with no entry raises here; an entry that holds neither text nor date raises later,
    // in the callers, with another message.
    if (it == d_.Properties.end()) throw OfficeError("Invalid index");
    return it->second;
  }
  TOfficeStandIn& o_;
  TDoc& d_;
};

// TDocumentBase does not derive from the Office interfaces, so its functions cannot override
// theirs. Each document class, deriving from both sides, uses this macro to write the forwarding
// overrides.
#define PQ_STANDIN_BASICS                                                                          \
  std::string BuiltInDocumentPropertyText(std::int32_t I) override { return PropertyText(I); }     \
  TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t I) override { return PropertyDate(I); } \
  std::string FullName() override { return d_.FullName; }

// Serves ActiveDocument for any mode: it answers for properties and name and knows nothing of
// printing or content.
class TGenericDoc : public IOfficeDocument, public TDocumentBase {
 public:
  using TDocumentBase::TDocumentBase;
  PQ_STANDIN_BASICS
};

class TWordDoc : public IWordDocument, public TDocumentBase {
 public:
  // Printer refers to the program's own ActivePrinter, which is read when printing, so a printer
  // chosen after this object was made still counts.
  TWordDoc(TOfficeStandIn& O, TDoc& D, std::string& Printer)
      : TDocumentBase(O, D), printer_(Printer) {}
  PQ_STANDIN_BASICS

  void PrintOut(const TWordPrintOut& A) override {
    o_.Calls.push_back("PrintOut");
    Fail(d_.PrintError);
    d_.WordPrints.push_back(A);
    d_.PrintedOn.push_back(printer_);
    // An unset PrintToFile counts as false, and without a file name nothing is written; the job is
    // recorded either way.
    if (A.PrintToFile.value_or(false) && A.OutputFileName) WritePrintedFile(*A.OutputFileName);
  }
  std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End) override {
    return std::make_unique<TStandInRange>(d_, Start, End);
  }
  std::unique_ptr<IWordRange> Content() override {
    return std::make_unique<TStandInRange>(d_, 0,
                                           static_cast<std::int32_t>(StandInText(d_).size()));
  }
  TWordPageSetup FirstSectionPageSetup() override { return d_.PageSetup; }
  std::int32_t StylesCount() override { return static_cast<std::int32_t>(d_.Styles.size()); }
  std::string StyleNameLocal(std::int32_t Index) override {
    // Negative numbers name the built-in headings: -2 gives "Heading 1" and -10 gives "Heading 9".
    // Other indexes go to Member, so 0 and -1 raise.
    if (Index <= -2 && Index >= -10) return "Heading " + std::to_string(-Index - 1);
    return d_.Styles[Member(d_.Styles, Index)];
  }
  void SetBookmarksShowHidden(bool Value) override { d_.ShowHiddenBookmarks = Value; }
  bool BookmarkExists(const std::string& Name) override {
    auto it = d_.Bookmarks.find(Name);
    // A hidden bookmark exists only while ShowHiddenBookmarks is on. BookmarkRange asks here too,
    // so it raises for one that is not shown.
    return it != d_.Bookmarks.end() && (!it->second.Hidden || d_.ShowHiddenBookmarks);
  }
  std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name) override {
    if (!BookmarkExists(Name))
      throw OfficeError("The requested member of the collection does not exist");
    const auto& b = d_.Bookmarks.at(Name);
    return std::make_unique<TStandInRange>(d_, b.Start, b.End);
  }
  std::int32_t FieldsCount() override { return static_cast<std::int32_t>(d_.Fields.size()); }
  std::unique_ptr<IWordField> Field(std::int32_t I) override {
    return std::make_unique<TStandInField>(d_, Member(d_.Fields, I));
  }
  std::int32_t TablesOfContentsCount() override { return d_.TablesOfContents; }
  void UpdateTableOfContents(std::int32_t I) override {
    if (I < 1 || I > d_.TablesOfContents)
      throw OfficeError("The requested member of the collection does not exist");
    // Only the request is noted; the document's text stays the same.
    d_.TablesOfContentsUpdated.push_back(I);
  }
  std::int32_t HyperlinksCount() override {
    return static_cast<std::int32_t>(d_.Hyperlinks.size());
  }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t I) override {
    return std::make_unique<TStandInHyperlink>(d_, Member(d_.Hyperlinks, I));
  }
  std::int32_t ShapesCount() override { return static_cast<std::int32_t>(d_.Shapes.size()); }
  std::unique_ptr<IWordShape> Shape(std::int32_t I) override {
    return std::make_unique<TStandInShape>(d_, Member(d_.Shapes, I));
  }
  std::int32_t InlineShapesCount() override {
    return static_cast<std::int32_t>(d_.InlineShapes.size());
  }
  std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t I) override {
    const auto& s = d_.InlineShapes[Member(d_.InlineShapes, I)];
    return std::make_unique<TStandInRange>(d_, s.first, s.second);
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
  // Shared by workbook and sheet printing, which differ in the logged name and the Sheet flag kept
  // with the job.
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
    // A slide is an optional title: an empty string is still a title, and only a missing value
    // means the slide has none.
    return d_.Slides[Member(d_.Slides, I)].has_value();
  }
  std::string SlideTitle(std::int32_t I) override {
    const auto& t = d_.Slides[Member(d_.Slides, I)];
    if (!t) throw OfficeError("This slide has no title");
    return *t;
  }
  TPowerPointPrintOptions PrintOptions() override { return d_.PrintOptions; }
  void SetPrintOptions(const TPowerPointPrintOptions& Options) override {
    // Must run before the options are overwritten, since it compares old with new. Only a change
    // of printer is logged.
    if (Options.ActivePrinter != d_.PrintOptions.ActivePrinter)
      o_.Calls.push_back("PrintOptions.ActivePrinter=" + Options.ActivePrinter);
    d_.PrintOptions = Options;
  }
  void PrintOut(std::int32_t From, std::int32_t To, const std::string& File, std::int32_t Copies,
                bool Collate) override {
    o_.Calls.push_back("PrintOut");
    Fail(d_.PrintError);
    // The job is recorded along with the print options and printer in force at this moment.
    d_.PowerPointPrints.push_back(
        {From, To, File, Copies, Collate, d_.PrintOptions, d_.PrintOptions.ActivePrinter});
    d_.PrintedOn.push_back(d_.PrintOptions.ActivePrinter);
    // No print-to-file switch here: a print that gets past Fail writes File.
    WritePrintedFile(File);
  }
};

class TStandInApplication : public IOfficeApplication {
 public:
  TStandInApplication(TOfficeStandIn& O, TDocumentMode M) : o_(O), m_(M) {}
  // Looked up afresh on each call, so the object keeps no reference to a program record and raises
  // OfficeError if the entry is gone.
  TOfficeStandIn::TProgram& P() { return o_.ProgramOf(m_); }

  std::string Name() override { return P().Name.empty() ? OfficeName(m_) : P().Name; }
  std::string Version() override { return o_.Version(m_); }
  std::int32_t DocumentsCount() override {
    return static_cast<std::int32_t>(P().OtherDocuments.size()) + (P().ActiveDocument ? 1 : 0);
  }
  void Open(const std::string& FileName) override {
    o_.Calls.push_back("Open " + FileName);
    auto it = o_.Files.find(FileName);
    // An unknown file raises before anything is changed, so the active document stays; the attempt
    // is already in Calls.
    if (it == o_.Files.end()) throw OfficeError("This file could not be found: " + FileName);
    // Has to come before the next assignment, which would overwrite the document that was active.
    // DocumentsCount counts both places.
    if (P().ActiveDocument) P().OtherDocuments.push_back(std::move(*P().ActiveDocument));
    P().ActiveDocument = it->second;
    // A FullName set beforehand in the Files entry wins over the name used to open it.
    if (P().ActiveDocument->FullName.empty()) P().ActiveDocument->FullName = FileName;
  }
  std::string ActivePrinter() override { return P().ActivePrinter; }
  void SetActivePrinter(const std::string& Name) override {
    o_.Calls.push_back("ActivePrinter=" + Name);
    P().ActivePrinter = Name;
  }
  std::string StartupPath() override {
    o_.Trace.push_back(StandInProgram(m_) + ": StartupPath");
    return P().StartupPath;
  }
  std::int32_t WindowState() override { return P().WindowState; }
  void SetWindowState(std::int32_t State) override {
    o_.Calls.push_back("WindowState=" + std::to_string(State));
    P().WindowState = State;
  }
  void Quit() override {
    o_.Calls.push_back("Quit");
    // Logged in both lists: as plain "Quit" in Calls and with the program in Trace, for instance
    // "Word: Quit". The record and its documents stay in place.
    o_.Trace.push_back(StandInProgram(m_) + ": Quit");
    P().Quit = true;
  }

 private:
  TOfficeStandIn& o_;
  TDocumentMode m_;
};

// An application object made by CreateOleObject. It has its own version and startup path and does
// not touch the Programs records.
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
    // Lets creation succeed and the version query fail, as a separate case from a failed creation.
    if (!version_) throw OfficeError("The object's version cannot be read");
    return *version_;
  }
  std::string StartupPath() override {
    owner_.Trace.push_back(progId_ + ": StartupPath");
    return startupPath_;
  }
  void Quit() override {
    owner_.Trace.push_back(progId_ + ": Quit");
    // Counts calls, to be set against ObjectsCreated; quitting one object twice counts twice.
    ++owner_.ObjectsQuit;
  }

 private:
  TOfficeStandIn& owner_;
  std::string progId_;
  std::optional<std::string> version_;
  std::string startupPath_;
};

}  // namespace

std::string StandInProgram(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return "Word";
    case TDocumentMode::dmExcel:
      return "Excel";
    case TDocumentMode::dmPowerPoint:
      return "PowerPoint";
    default:
      return "PostScript";
  }
}

// The text that all positions refer to: "ab" and "cde" give "ab\rcde\r", 7 characters. ParagraphAt
// and FindStyle count the same way without building it, so a change of the separator must be made
// there too.
std::string StandInText(const TOfficeStandIn::TDocument& Document) {
  std::string text;
  for (const auto& p : Document.Paragraphs) text += p.Text + "\r";
  return text;
}

TOfficeStandIn::TOfficeStandIn() : events_(std::make_shared<TOfficeEventQueue>()) {}

TOfficeStandIn::TProgram& TOfficeStandIn::ProgramOf(TDocumentMode Mode) {
  // Uses find because operator[] would add an entry for an unknown program instead of raising.
  auto it = Programs.find(Mode);
  if (it == Programs.end()) throw OfficeError("The program is not connected");
  return it->second;
}

TOfficeStandIn::TDocument& TOfficeStandIn::ActiveOf(TDocumentMode Mode) {
  TProgram& p = ProgramOf(Mode);
  if (!p.ActiveDocument) throw OfficeError("No document is open");
  return *p.ActiveDocument;
}

void TOfficeStandIn::Connect(TDocumentMode Mode) {
  // Noted before the check, so a refused connection leaves its line in Trace as well.
  Trace.push_back(StandInProgram(Mode) + ": Connect");
  auto it = Programs.find(Mode);
  if (it == Programs.end() || !it->second.Installed)
    throw OfficeError("The program is not installed");
  it->second.Connected = true;
}

void TOfficeStandIn::Disconnect(TDocumentMode Mode, bool Quit) {
  auto it = Programs.find(Mode);
  // Does nothing for a program that is unknown or not connected, so a second Disconnect neither
  // quits again nor raises.
  if (it == Programs.end() || !it->second.Connected) return;
  // Quit comes first, so Trace shows "Word: Quit" and then "Word: Disconnect".
  if (Quit) Application(Mode).Quit();
  Trace.push_back(StandInProgram(Mode) + ": Disconnect");
  it->second.Connected = false;
}

bool TOfficeStandIn::Connected(TDocumentMode Mode) {
  auto it = Programs.find(Mode);
  return it != Programs.end() && it->second.Connected;
}

IOfficeApplication& TOfficeStandIn::Application(TDocumentMode Mode) {
  // Called only for its exception: it keeps the next line from adding an entry for an unknown
  // program.
  ProgramOf(Mode);
  auto& app = apps_.Apps[Mode];
  // Made on first use and kept, so later calls for the same mode return the same object.
  if (!app) app = std::make_unique<TStandInApplication>(*this, Mode);
  return *app;
}

std::unique_ptr<IWordDocument> TOfficeStandIn::ActiveWordDocument() {
  return std::make_unique<TWordDoc>(*this, ActiveOf(TDocumentMode::dmWord),
                                    ProgramOf(TDocumentMode::dmWord).ActivePrinter);
}

std::unique_ptr<IWordRange> TOfficeStandIn::WordSelection() {
  // The range gets the numbers by value, so moving it does not change SelectionStart or
  // SelectionEnd.
  return std::make_unique<TStandInRange>(ActiveOf(TDocumentMode::dmWord), SelectionStart,
                                         SelectionEnd);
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

std::unique_ptr<IOfficeDocument> TOfficeStandIn::ActiveDocument(TDocumentMode Mode) {
  return std::make_unique<TGenericDoc>(*this, ActiveOf(Mode));
}

std::unique_ptr<ILateBoundApplication> TOfficeStandIn::CreateOleObject(const std::string& ProgId) {
  Trace.push_back(ProgId + ": Create");
  auto it = Objects.find(ProgId);
  // An identifier without an entry fails just like one set to crFails.
  if (it == Objects.end() || it->second.Creation == TCreation::crFails)
    throw OfficeError("Invalid class string");
  // Creation that yields nothing is not an error: the caller gets null and must test for it, and
  // ObjectsCreated is not raised.
  if (it->second.Creation == TCreation::crEmpty) return nullptr;
  ++ObjectsCreated;
  return std::make_unique<TStandInObject>(*this, ProgId, it->second.Version,
                                          it->second.StartupPath);
}

}  // namespace pq
