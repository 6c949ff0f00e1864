// SPDX-License-Identifier: AGPL-3.0-or-later
// Writer's text documents: their styles and paper, their pages printed, the
// view's selection.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "office/libreoffice/PrintJobs.h"
#include "office/libreoffice/SuiteDocuments.h"

namespace pq::lo {

namespace {

// Serves one Writer document: lists its paragraph styles, reads its paper, prints it to a PDF
// file, and reads and restores the view's selection. PrintOnce turns the requested range into a
// page list, where an empty list stands for the whole document, or exports the selection directly
// and leaves. CurrentPage and OddOrEven ask the view for page numbers, and TSelectionSetAside
// keeps the user's selection out of the print. The constant here turns the suite's hundredths of a
// millimetre into points: 21000 becomes about 595.3.
constexpr double kPointsPerHmm = 72.0 / 2540.0;

Reference<css::text::XTextViewCursor> ViewCursor(const Reference<css::lang::XComponent>& Doc) {
  Reference<css::frame::XModel> model(Doc, UNO_QUERY);
  // A document without a model, a controller or a view cursor ends in an empty reference, which
  // callers must test for.
  Reference<css::text::XTextViewCursorSupplier> s(
      model.is() ? model->getCurrentController() : Reference<css::frame::XController>(), UNO_QUERY);
  return s.is() ? s->getViewCursor() : Reference<css::text::XTextViewCursor>();
}

// The suite prints only the selection when the user has one: for the time of a
// print of the whole document (or of pages) the view's selection is collapsed
// to its start, and afterwards it is as the user left it.
class TSelectionSetAside {
 public:
  explicit TSelectionSetAside(const Reference<css::lang::XComponent>& Doc)
      : view_(ViewCursor(Doc)) {
    if (!view_.is() || view_->isCollapsed()) return;
    // Text cursors mark the two ends because the view cursor itself is about to move. start_ stays
    // empty when nothing was selected, which tells the destructor to leave the view alone.
    start_ = view_->getText()->createTextCursorByRange(view_->getStart());
    end_ = view_->getText()->createTextCursorByRange(view_->getEnd());
    view_->collapseToStart();
  }
  ~TSelectionSetAside() {
    if (!start_.is()) return;
    // The first move drops the present selection and stands at the old start, the second stretches
    // to the old end. A destructor must not throw, so a failure ends here.
    try {
      view_->gotoRange(Reference<css::text::XTextRange>(start_.get()), false);
      view_->gotoRange(Reference<css::text::XTextRange>(end_.get()), true);
    } catch (...) {
    }
  }
  TSelectionSetAside(const TSelectionSetAside&) = delete;
  TSelectionSetAside& operator=(const TSelectionSetAside&) = delete;

 private:
  Reference<css::text::XTextViewCursor> view_;
  Reference<css::text::XTextCursor> start_, end_;
};

// A cursor moves at most this many characters at once.
constexpr sal_Int64 kLongestMove = 32767;

class TWriterDocument : public TSuiteDocument {
 public:
  using TSuiteDocument::TSuiteDocument;
  TDocumentMode Kind() const override { return TDocumentMode::dmWord; }

  std::vector<TParagraphStyle> ParagraphStyles() override {
    return Call(state_, "The styles cannot be read", [&] {
      std::vector<TParagraphStyle> out;
      Reference<css::container::XIndexAccess> styles = Styles("ParagraphStyles");
      for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::beans::XPropertySet> style(styles->getByIndex(i), UNO_QUERY_THROW);
        TParagraphStyle s;
        OUString name;
        style->getPropertyValue("DisplayName") >>= name;
        s.Name = S(name);
        sal_Int16 level = 0;
        style->getPropertyValue("OutlineLevel") >>= level;
        // Levels 1 to 9 are kept; a value outside them, such as 10, becomes 0.
        s.OutlineLevel = level >= 1 && level <= 9 ? level : 0;
        // The built-in headings by their own names, whatever the language shows.
        const std::string own = S(Reference<css::style::XStyle>(style, UNO_QUERY_THROW)->getName());
        int n = 0;
        char rest = 0;
        // A result of exactly 1 means a number with nothing behind it: "Heading 2" gives level 2,
        // "Heading 2a" also fills rest and returns 2, and "Heading 10" fails the range.
        if (std::sscanf(own.c_str(), "Heading %d%c", &n, &rest) == 1 && n >= 1 && n <= 9)
          s.HeadingLevel = n;
        out.push_back(std::move(s));
      }
      return out;
    });
  }

  TDocumentPaper Paper() override {
    return Call(state_, "The page setup cannot be read", [&] {
      Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
      Reference<css::container::XEnumerationAccess> paragraphs(text->getText(), UNO_QUERY_THROW);
      // The paper is that of the page style the first paragraph uses; "Standard" stays when that
      // paragraph's style name is empty.
      OUString styleName = "Standard";
      Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
      if (e->hasMoreElements()) {
        Reference<css::beans::XPropertySet> first(e->nextElement(), UNO_QUERY);
        OUString name;
        if (first.is() && (first->getPropertyValue("PageStyleName") >>= name) && !name.isEmpty())
          styleName = name;
      }
      Reference<css::container::XNameAccess> pages(Styles("PageStyles"), UNO_QUERY_THROW);
      Reference<css::beans::XPropertySet> style(pages->getByName(styleName), UNO_QUERY_THROW);
      sal_Int32 w = 0, h = 0;
      bool landscape = false;
      style->getPropertyValue("Width") >>= w;
      style->getPropertyValue("Height") >>= h;
      style->getPropertyValue("IsLandscape") >>= landscape;
      return PaperOf(w * kPointsPerHmm, h * kPointsPerHmm, landscape);
    });
  }

 protected:
  void PrintOnce(const TPrintRequest& Request) override {
    if (Request.Content != TPrintContent::pcDocument) throw Refused(Request);
    std::string pages;
    switch (Request.Range) {
      case TPrintScope::psAll:
        break;
      case TPrintScope::psPages:
        pages = Request.Pages;
        // An empty list further down means the whole document, so it is refused here.
        if (pages.empty()) throw OfficeError("No pages were named to print");
        break;
      case TPrintScope::psCurrentPage:
        pages = std::to_string(CurrentPage());
        break;
      case TPrintScope::psSelection: {
        // The print job always gets the whole document (the suite resets its
        // content choice); the PDF export takes the selection.
        Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
        Reference<css::view::XSelectionSupplier> selection(model->getCurrentController(),
                                                           UNO_QUERY_THROW);
        ExportToPdf(
            doc_, "writer_pdf_Export",
            {Prop("Selection", selection->getSelection()), Prop("ExportBookmarks", Any(false))},
            Request.PdfFile);
        return;
      }
    }
    // Odd or even pages: the print job's own choice is reset by the suite, so
    // the pages are named one by one.
    if (Request.Parity != TPageParity::ppAll) {
      // For psAll the list is still empty, and OddOrEven takes that as all pages. An empty result
      // must not go on, since without a Pages option the whole document would be printed: even
      // pages of a current page 3 end here.
      pages = OddOrEven(pages, Request.Parity == TPageParity::ppOdd);
      if (pages.empty()) throw OfficeError("There are no pages of that kind to print");
    }
    std::vector<css::beans::PropertyValue> options;
    if (!pages.empty()) options.push_back(Prop("Pages", Any(U(pages))));
    // Lives until PrintToPdf has returned; its destructor then puts the selection back, also when
    // the print throws.
    const TSelectionSetAside aside(doc_);
    // All pages printed: each gets its own size back where the suite printed
    // it on turned paper.
    PrintToPdf(doc_, options, Request.PdfFile,
               pages.empty() ? WriterPageSizes(doc_) : std::vector<TPageSize>());
  }

  // Positions count the characters of the text from its start.
  void ReadSelection(TViewState& State) override {
    Reference<css::text::XTextViewCursor> view = ViewCursor(doc_);
    if (!view.is()) return;
    // The length of the text before the selection is its position: with "world" selected in "Hello
    // world" the start is 6 and the end 11. Without a view cursor State keeps its values.
    Reference<css::text::XTextCursor> from = view->getText()->createTextCursor();
    from->gotoStart(false);
    from->gotoRange(view->getStart(), true);
    State.SelectionStart = from->getString().getLength();
    State.SelectionEnd = State.SelectionStart + view->getString().getLength();
  }

  void SelectAgain(const TViewState& State) override {
    Reference<css::text::XTextViewCursor> view = ViewCursor(doc_);
    if (!view.is()) return;
    // The text cursor first walks to the start, where the view cursor is set down, and then grows
    // over the selection's length so that its end marks the far side: 6 and 11 make moves of 6 and
    // 5.
    Reference<css::text::XTextCursor> at = view->getText()->createTextCursor();
    at->gotoStart(false);
    Move(at, State.SelectionStart, false);
    view->gotoRange(at->getStart(), false);
    Move(at, State.SelectionEnd - State.SelectionStart, true);
    view->gotoRange(at->getEnd(), true);
  }

 private:
  static void Move(const Reference<css::text::XTextCursor>& Cursor, sal_Int64 Count, bool Expand) {
    // goRight takes a 16-bit count, so a long way is split: 70000 is walked as 32767, 32767 and
    // 4466. A zero or negative Count moves nothing, and the walk stops early where goRight fails,
    // as at the end of the text.
    for (; Count > 0; Count -= kLongestMove)
      if (!Cursor->goRight(static_cast<sal_Int16>(std::min(Count, kLongestMove)), Expand)) break;
  }

  Reference<css::container::XIndexAccess> Styles(const char* Family) {
    // Index access suits the walk in ParagraphStyles; Paper queries the same object for access by
    // name.
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(
        families->getStyleFamilies()->getByName(OUString::createFromAscii(Family)),
        UNO_QUERY_THROW);
  }

  // The pages of Pages (all pages when empty) with the wanted parity, as a
  // list; empty when none is left.
  std::string OddOrEven(const std::string& Pages, bool Odd) {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY_THROW);
    sal_Int32 count = 0;
    view->getPropertyValue("PageCount") >>= count;
    // Indexed by page number, so entry 0 is unused and the size is one more than the count. An
    // empty Pages starts with each page wanted.
    std::vector<bool> wanted(static_cast<std::size_t>(count) + 1, Pages.empty());
    std::string part;
    std::istringstream in(Pages);
    while (std::getline(in, part, ',')) {
      int from = 0, to = 0;
      const char* text = part.c_str();
      if (std::sscanf(text, " %d - %d", &from, &to) == 2 || std::sscanf(text, " %d", &from) == 1) {
        // A single page leaves to at 0, and a backward range has to below from; both shrink to the
        // page from. With 6 pages, "1-4,7" marks 1 to 4 and drops 7, and odd parity then gives
        // "1,3". A part without a number is passed over.
        if (to < from) to = from;
        for (int p = std::max(from, 1); p <= std::min<int>(to, count); ++p) wanted[p] = true;
      }
    }
    std::string list;
    for (int p = Odd ? 1 : 2; p <= count; p += 2) {
      if (!wanted[p]) continue;
      if (!list.empty()) list += ',';
      list += std::to_string(p);
    }
    return list;
  }

  std::int32_t CurrentPage() {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY);
    if (view.is()) view->getPropertyValue("PageCount");  // the view is laid out
    Reference<css::text::XPageCursor> cursor(ViewCursor(doc_), UNO_QUERY);
    // Falls back to page 1 when the view offers no page cursor.
    return cursor.is() ? cursor->getPage() : 1;
  }
};

}  // namespace

std::unique_ptr<IOfficeDocument> NewWriter(TSuiteState& State,
                                           Reference<css::lang::XComponent> Document) {
  return std::make_unique<TWriterDocument>(State, std::move(Document));
}

}  // namespace pq::lo
