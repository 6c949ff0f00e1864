// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteDocument.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "office/libreoffice/PrintJobs.h"
#include "office/libreoffice/WriterObjects.h"

namespace pq::lo {

namespace {

// The suite prints only the selection when the user has one: for the time of a
// print of the whole document (or of pages) the view's selection is collapsed
// to its start, and afterwards it is as the user left it.
class TSelectionSetAside {
 public:
  // Without a view cursor or a selection start_ stays null, which tells the destructor that there
  // is nothing to restore.
  explicit TSelectionSetAside(const Reference<css::lang::XComponent>& Doc) {
    Reference<css::frame::XModel> model(Doc, UNO_QUERY);
    Reference<css::text::XTextViewCursorSupplier> s(
        model.is() ? model->getCurrentController() : Reference<css::frame::XController>(),
        UNO_QUERY);
    if (!s.is()) return;
    view_ = s->getViewCursor();
    if (!view_.is() || view_->isCollapsed()) return;
    // Both ends are kept in text cursors of their own, made before the collapse, because moving
    // the view cursor would lose them.
    start_ = view_->getText()->createTextCursorByRange(view_->getStart());
    end_ = view_->getText()->createTextCursorByRange(view_->getEnd());
    view_->collapseToStart();
  }
  ~TSelectionSetAside() {
    // The first move places the cursor at the old start, the second extends it to the old end.
    // Errors are swallowed because an exception leaving a destructor ends the program.
    if (!start_.is()) return;
    try {
      view_->gotoRange(Reference<css::text::XTextRange>(start_.get()), false);
      view_->gotoRange(Reference<css::text::XTextRange>(end_.get()), true);
    } catch (...) {
    }
  }
  // A copy would restore the selection a second time.
  TSelectionSetAside(const TSelectionSetAside&) = delete;
  TSelectionSetAside& operator=(const TSelectionSetAside&) = delete;

 private:
  Reference<css::text::XTextViewCursor> view_;
  Reference<css::text::XTextCursor> start_, end_;
};

// Writer gives sizes in hundredths of a millimetre, 2540 to the inch, and Word in points, 72 to
// the inch: 21000 becomes 595.28.
constexpr double kPointsPerHmm = 72.0 / 2540.0;

// Word's paper values for the sizes Writer's pages commonly have.
std::int32_t WordPaperSize(double WidthPt, double HeightPt) {
  struct TPaper {
    std::int32_t Value;
    double W, H;
  };
  static const TPaper kPapers[] = {
      {2, 612, 792},         {4, 612, 1008},      {5, 522, 756},
      {6, 841.89, 1190.55},  {7, 595.28, 841.89}, {9, 419.53, 595.28},
      {10, 708.66, 1000.63}, {11, 515.91, 728.5}, {23, 792, 1224},
  };
  // The shorter side is compared with W and the longer with H, so turned paper gets the same
  // value: 841.89 x 595.28 gives 7 just as 595.28 x 841.89 does. The tolerance of 2 points absorbs
  // rounding in the stored sizes.
  double w = std::min(WidthPt, HeightPt), h = std::max(WidthPt, HeightPt);
  for (const TPaper& p : kPapers)
    if (std::fabs(p.W - w) < 2 && std::fabs(p.H - h) < 2) return p.Value;
  return 41;  // Custom
}

// Presents a Writer document through the Word document interface. Printing, page setup, styles and
// the count of tables of contents are handled here on doc_, with Remote around the calls to the
// suite; ranges, fields, links, shapes, bookmarks and screen state are passed on to WriterObjects,
// obtained anew from state_ and doc_ for each call.
class TWriterDocument : public IWordDocument, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmWord; }
  PQ_DOCUMENT_BASICS

  void PrintOut(const TWordPrintOut& A) override {
    static const char* const kItems[] = {"Document", "Document Properties", "Comments",
                                         "Styles",   "AutoText entries",    "Key Assignments"};
    const std::int32_t item = A.Item.value_or(0);
    // Only item 0, the document itself, is printed. The names serve the message: item 2 is
    // reported as "Comments", while 9 lies outside the table and is reported as "9".
    if (item != 0) {
      std::string name = item > 0 && item < 6 ? kItems[item] : std::to_string(item);
      throw OfficeError("LibreOffice Writer cannot print \"" + name + "\"");
    }
    const std::int32_t range = A.Range.value_or(wdPrintAllDocument);
    // A return inside this lambda ends the whole print, since nothing follows it.
    Remote(state_, "LibreOffice Writer could not print", [&] {
      std::vector<css::beans::PropertyValue> o;
      const std::int32_t pageType = A.PageType.value_or(0);
      std::string pages;
      if (range == wdPrintRangeOfPages) {
        pages = A.Pages.value_or("");
        // Page 0 does not exist: nothing to print (Word's print reset).
        if (pages == "0" || pages.empty()) return;
      } else if (range == wdPrintCurrentPage) {
        pages = std::to_string(CurrentPage());
      } else if (range == wdPrintSelection) {
        // The print job always gets the whole document (the suite resets
        // its content choice); the PDF export takes the selection.
        if (!A.PrintToFile.value_or(false) || !A.OutputFileName)
          throw OfficeError("LibreOffice Writer prints a selection only to a file");
        // This branch leaves before TSelectionSetAside is made, as the export needs the selection
        // still in place.
        Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
        Reference<css::view::XSelectionSupplier> selection(model->getCurrentController(),
                                                           UNO_QUERY_THROW);
        ExportToPostScript(
            doc_, "writer_pdf_Export",
            {Prop("Selection", selection->getSelection()), Prop("ExportBookmarks", Any(false))},
            *A.OutputFileName, A.Copies.value_or(1), A.Collate.value_or(true));
        return;
      }
      // Odd or even pages: the print job's own choice is reset by the suite,
      // so the pages are named one by one.
      if (pageType == 1 || pageType == 2) pages = OddOrEven(pages, pageType == 1);
      // No Pages option means the whole document, so it is left out when there is no list.
      if (!pages.empty()) o.push_back(Prop("Pages", Any(U(pages))));
      // Made after CurrentPage has read the view cursor, because collapsing a selection can move
      // that cursor to an earlier page. It lives to the end of the lambda, so the selection comes
      // back after the print, also when printing throws.
      const TSelectionSetAside aside(doc_);
      if (A.PrintToFile.value_or(false) && A.OutputFileName) {
        // All pages printed: each gets its own size back where the suite
        // printed it on turned paper.
        PrintToPostScript(doc_, o, *A.OutputFileName, A.Copies.value_or(1),
                          A.Collate.value_or(true),
                          pages.empty() ? WriterPageSizes(doc_) : std::vector<TPageSize>());
      } else {
        // The suite's CopyCount option is a 16-bit number, hence the cast.
        o.push_back(Prop("CopyCount", Any(sal_Int16(A.Copies.value_or(1)))));
        o.push_back(Prop("Collate", Any(A.Collate.value_or(true))));
        // Makes print() return only when the job is done; otherwise the selection would be put
        // back while the suite is still printing.
        o.push_back(Prop("Wait", Any(true)));
        Reference<css::view::XPrintable> printable(doc_, UNO_QUERY_THROW);
        printable->print(Sequence<css::beans::PropertyValue>(o.data(), o.size()));
      }
    });
  }

  // Writer has no page setup per section as Word does, so the page style at the first paragraph
  // stands for the first section.
  TWordPageSetup FirstSectionPageSetup() override {
    return Remote(state_, "The page setup cannot be read", [&] {
      Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
      Reference<css::container::XEnumerationAccess> paragraphs(text->getText(), UNO_QUERY_THROW);
      // The fallback when the text is empty or its first element names no page style.
      OUString styleName = "Standard";
      Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
      if (e->hasMoreElements()) {
        Reference<css::beans::XPropertySet> first(e->nextElement(), UNO_QUERY);
        OUString name;
        // The name is taken only if the property holds a string and that string is not empty;
        // otherwise the lookup below would fail.
        if (first.is() && (first->getPropertyValue("PageStyleName") >>= name) && !name.isEmpty())
          styleName = name;
      }
      Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
      Reference<css::container::XNameAccess> pages(
          families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
      Reference<css::beans::XPropertySet> style(pages->getByName(styleName), UNO_QUERY_THROW);
      // A property that cannot be extracted leaves its zero, and the conversion then yields 0
      // points.
      sal_Int32 w = 0, h = 0, left = 0;
      bool landscape = false;
      style->getPropertyValue("Width") >>= w;
      style->getPropertyValue("Height") >>= h;
      style->getPropertyValue("LeftMargin") >>= left;
      style->getPropertyValue("IsLandscape") >>= landscape;
      TWordPageSetup s;
      s.Orientation = landscape ? 1 : 0;
      s.PageWidth = w * kPointsPerHmm;
      s.PageHeight = h * kPointsPerHmm;
      s.LeftMargin = left * kPointsPerHmm;
      // Works on the converted points, since the paper table is in points; orientation plays no
      // part in it.
      s.PaperSize = WordPaperSize(s.PageWidth, s.PageHeight);
      return s;
    });
  }

  std::int32_t StylesCount() override {
    return Remote(state_, "The styles cannot be read",
                  [&] { return static_cast<std::int32_t>(ParagraphStyles()->getCount()); });
  }

  // Indexes -2 to -10 are Word's built-in headings 1 to 9, and positive ones count the paragraph
  // styles from 1. The rest, such as 0, -1 or a number past the count, is an error.
  std::string StyleNameLocal(std::int32_t Index) override {
    return Remote(state_, "The style cannot be read", [&] {
      Reference<css::beans::XPropertySet> style;
      if (Index <= -2 && Index >= -10) {
        Reference<css::container::XNameAccess> byName(ParagraphStyles(), UNO_QUERY_THROW);
        // -Index - 1 turns -2 into "Heading 1" and -10 into "Heading 9". The lookup uses the
        // suite's internal name, which does not depend on the language of the interface.
        style.set(byName->getByName(U("Heading " + std::to_string(-Index - 1))), UNO_QUERY_THROW);
      } else {
        Reference<css::container::XIndexAccess> styles = ParagraphStyles();
        if (Index < 1 || Index > styles->getCount())
          throw OfficeError("The requested member of the collection does not exist");
        // Word counts from 1 and the suite from 0.
        style.set(styles->getByIndex(Index - 1), UNO_QUERY_THROW);
      }
      OUString name;
      // DisplayName is the name as the user sees it, which can differ from the internal one used
      // for the lookup.
      style->getPropertyValue("DisplayName") >>= name;
      return S(name);
    });
  }

  std::vector<std::pair<std::string, std::int32_t>> OutlineStyles() override {
    return Remote(state_, "The styles cannot be read", [&] {
      std::vector<std::pair<std::string, std::int32_t>> out;
      Reference<css::container::XIndexAccess> styles = ParagraphStyles();
      for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::beans::XPropertySet> style(styles->getByIndex(i), UNO_QUERY_THROW);
        sal_Int16 level = 0;
        style->getPropertyValue("OutlineLevel") >>= level;
        // Level 0 marks a style without an outline level, and Word's headings end at 9, so a style
        // at Writer's level 10 is left out.
        if (level < 1 || level > 9) continue;
        OUString name;
        style->getPropertyValue("DisplayName") >>= name;
        out.emplace_back(S(name), level);
      }
      return out;
    });
  }

  bool BookmarksShowHidden() override { return WriterObjects(state_, doc_).BookmarksShowHidden(); }
  void SetBookmarksShowHidden(bool Value) override {
    WriterObjects(state_, doc_).SetBookmarksShowHidden(Value);
  }
  bool ScreenUpdating() override { return WriterObjects(state_, doc_).ScreenUpdating(); }
  void SetScreenUpdating(bool Value) override {
    WriterObjects(state_, doc_).SetScreenUpdating(Value);
  }
  bool BookmarkExists(const std::string& Name) override {
    return WriterObjects(state_, doc_).BookmarkExists(Name);
  }

  std::int32_t TablesOfContentsCount() override {
    // Counts what TablesOfContents finds, so alphabetical and other indexes do not add to the
    // number.
    return Remote(state_, "The tables of contents cannot be read",
                  [&] { return static_cast<std::int32_t>(Contents().size()); });
  }

  void UpdateTableOfContents(std::int32_t Index) override {
    WriterObjects(state_, doc_).UpdateTableOfContents(Index);
  }

  std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End) override {
    return WriterObjects(state_, doc_).Range(Start, End);
  }
  std::unique_ptr<IWordRange> Content() override { return WriterObjects(state_, doc_).Content(); }
  std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name) override {
    return WriterObjects(state_, doc_).BookmarkRange(Name);
  }
  std::int32_t FieldsCount() override { return WriterObjects(state_, doc_).FieldsCount(); }
  std::unique_ptr<IWordField> Field(std::int32_t Index) override {
    return WriterObjects(state_, doc_).Field(Index);
  }
  std::int32_t HyperlinksCount() override { return WriterObjects(state_, doc_).HyperlinksCount(); }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) override {
    return WriterObjects(state_, doc_).Hyperlink(Index);
  }
  std::int32_t ShapesCount() override { return WriterObjects(state_, doc_).ShapesCount(); }
  std::unique_ptr<IWordShape> Shape(std::int32_t Index) override {
    return WriterObjects(state_, doc_).Shape(Index);
  }
  std::int32_t InlineShapesCount() override {
    return WriterObjects(state_, doc_).InlineShapesCount();
  }
  std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t Index) override {
    return WriterObjects(state_, doc_).InlineShapeRange(Index);
  }

 private:
  // The container is returned by position; StyleNameLocal queries the same object for access by
  // name when it looks up a heading.
  Reference<css::container::XIndexAccess> ParagraphStyles() {
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(
        families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
  }

  std::vector<Reference<css::text::XDocumentIndex>> Contents() { return TablesOfContents(doc_); }

  // The pages of Pages (all pages when empty) with the wanted parity, as a
  // list; "0" when none is left, which prints nothing.
  std::string OddOrEven(const std::string& Pages, bool Odd) {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY_THROW);
    sal_Int32 count = 0;
    view->getPropertyValue("PageCount") >>= count;
    // One slot more than there are pages lets a page number serve as the index, with slot 0
    // unused. An empty list starts with all pages wanted, and the loop below then has nothing to
    // read.
    std::vector<bool> wanted(static_cast<std::size_t>(count) + 1, Pages.empty());
    std::string part;
    std::istringstream in(Pages);
    while (std::getline(in, part, ',')) {
      int from = 0, to = 0;
      const char* text = part.c_str();
      // The range form is tried first, because "3-5" would also match the single number and lose
      // its end. A part that matches neither is skipped.
      if (std::sscanf(text, " %d - %d", &from, &to) == 2 || std::sscanf(text, " %d", &from) == 1) {
        // A single page leaves to at 0 and becomes a range of one: "7" gives 7 to 7. A reversed
        // range keeps just its first page, so "9-4" gives 9.
        if (to < from) to = from;
        // The bounds keep the index inside wanted, whatever numbers the list holds.
        for (int p = std::max(from, 1); p <= std::min<int>(to, count); ++p) wanted[p] = true;
      }
    }
    std::string list;
    // With 8 pages, "2-5,9" marks 2 to 5 and drops 9; asking for odd pages then gives "3,5".
    // Marking first also removes duplicates and puts the pages in order.
    for (int p = Odd ? 1 : 2; p <= count; p += 2)
      if (wanted[p]) {
        if (!list.empty()) list += ',';
        list += std::to_string(p);
      }
    // An empty result would make PrintOut leave out the Pages option and print everything.
    return list.empty() ? "0" : list;
  }

  std::int32_t CurrentPage() {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY);
    // Page 1 is the answer when the controller offers no view cursor or the cursor knows no pages.
    sal_Int32 page = 1;
    if (view.is()) view->getPropertyValue("PageCount");  // the view is laid out
    Reference<css::text::XTextViewCursorSupplier> s(model->getCurrentController(), UNO_QUERY);
    if (s.is()) {
      Reference<css::text::XPageCursor> cursor(s->getViewCursor(), UNO_QUERY);
      if (cursor.is()) page = cursor->getPage();
    }
    return page;
  }
};

}  // namespace

// The class is local to this file, so this is how other code gets one; the caller owns the result.
std::unique_ptr<IWordDocument> NewWriterDocument(TAutomationState& State,
                                                 Reference<css::lang::XComponent> Document) {
  return std::make_unique<TWriterDocument>(State, std::move(Document));
}

}  // namespace pq::lo
