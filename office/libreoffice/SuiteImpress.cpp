// SPDX-License-Identifier: AGPL-3.0-or-later
// Impress's presentations: slides, notes pages and handouts printed through
// the suite's PDF export (a print job through the API gets every slide,
// whatever is asked: the suite resets its content and range choices to the
// print dialog's defaults); the slides' titles.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <algorithm>
#include <vector>

#include "office/libreoffice/ImpressHandouts.h"
#include "office/libreoffice/LayoutPass.h"
#include "office/libreoffice/PrintJobs.h"
#include "office/libreoffice/SuiteDocuments.h"

namespace pq::lo {

namespace {

Reference<css::container::XIndexAccess> SlidesOf(const Reference<css::lang::XComponent>& Doc) {
  Reference<css::drawing::XDrawPagesSupplier> s(Doc, UNO_QUERY_THROW);
  return Reference<css::container::XIndexAccess>(s->getDrawPages(), UNO_QUERY_THROW);
}

bool Visible(const Reference<css::container::XIndexAccess>& Slides, sal_Int32 Index) {
  Reference<css::beans::XPropertySet> slide(Slides->getByIndex(Index), UNO_QUERY_THROW);
  bool visible = true;
  slide->getPropertyValue("Visible") >>= visible;
  return visible;
}

class TImpressDocument : public TSuiteDocument {
 public:
  using TSuiteDocument::TSuiteDocument;
  TDocumentMode Kind() const override { return TDocumentMode::dmPowerPoint; }

  TDocumentPaper Paper() override {
    return Call(state_, "The page setup cannot be read", [&] {
      Reference<css::container::XIndexAccess> slides = SlidesOf(doc_);
      sal_Int32 w = 0, h = 0;
      if (slides->getCount() > 0) {
        Reference<css::beans::XPropertySet> first(slides->getByIndex(0), UNO_QUERY_THROW);
        first->getPropertyValue("Width") >>= w;
        first->getPropertyValue("Height") >>= h;
      }
      return PaperOf(w * 72.0 / 2540.0, h * 72.0 / 2540.0, w > h);
    });
  }

 protected:
  void PrintOnce(const TPrintRequest& Request) override {
    if (Request.Content == TPrintContent::pcOutline)
      throw OfficeError("LibreOffice Impress cannot print \"Outline View\" to a file");
    if (Request.Content != TPrintContent::pcSlides && Request.Content != TPrintContent::pcNotes &&
        Request.Content != TPrintContent::pcHandouts)
      throw Refused(Request);
    const std::vector<std::int32_t> printed = PrintedSlides(Request);
    // The PDF export takes content and range, so slides and notes pages come
    // from there, handouts from notes pages laid out as handouts.
    if (Request.Content == TPrintContent::pcHandouts) {
      PrintHandoutsToPdf(state_.Session.Desktop(), doc_, Request.SlidesPerPage, printed,
                         Request.PdfFile);
      return;
    }
    std::vector<css::beans::PropertyValue> filter{
        Prop("ExportBookmarks", Any(false)), Prop("ExportHiddenSlides", Any(Request.PrintHidden))};
    if (Request.Content == TPrintContent::pcNotes) {
      filter.push_back(Prop("ExportNotesPages", Any(true)));
      filter.push_back(Prop("ExportOnlyNotesPages", Any(true)));
    }
    if (Request.Range == TPrintScope::psPages && Request.From > 0)
      filter.push_back(
          Prop("PageRange", Any(U(std::to_string(Request.From) + "-" +
                                  (Request.To > 0 ? std::to_string(Request.To) : std::string())))));
    // Links to slides by the name their files give them ("page2"): the
    // suite's export finds only the names it shows ("Slide 2").
    std::vector<std::string> names;
    for (std::int32_t slide : printed) names.push_back("page" + std::to_string(slide));
    ExportToPdf(doc_, "impress_pdf_Export", filter, Request.PdfFile, names);
  }

 private:
  // The 1-based slides a print takes: the range or all, hidden ones only when asked.
  std::vector<std::int32_t> PrintedSlides(const TPrintRequest& Request) {
    Reference<css::container::XIndexAccess> slides = SlidesOf(doc_);
    const std::int32_t count = slides->getCount();
    std::int32_t first = 1, last = count;
    if (Request.Range == TPrintScope::psPages && Request.From > 0) {
      first = Request.From;
      if (Request.To > 0) last = std::min(Request.To, count);
    }
    std::vector<std::int32_t> printed;
    for (std::int32_t i = first; i <= last; ++i)
      if (Request.PrintHidden || Visible(slides, i - 1)) printed.push_back(i);
    return printed;
  }
};

}  // namespace

std::unique_ptr<IOfficeDocument> NewImpress(TSuiteState& State,
                                            Reference<css::lang::XComponent> Document) {
  return std::make_unique<TImpressDocument>(State, std::move(Document));
}

TLayout ImpressLayout(const Reference<css::lang::XComponent>& Document,
                      const TLayoutRequest& Request, const TProgressEvents&) {
  TLayout layout;
  if (!Request.Slides) return layout;
  Reference<css::container::XIndexAccess> slides = SlidesOf(Document);
  const sal_Int32 count = slides->getCount();
  for (sal_Int32 i = 0; i < count; ++i) {
    TLayoutSlide slide{i + 1, {}, !Visible(slides, i)};
    Reference<css::container::XIndexAccess> shapes(slides->getByIndex(i), UNO_QUERY_THROW);
    for (sal_Int32 k = 0; k < shapes->getCount(); ++k) {
      Reference<css::lang::XServiceInfo> shape(shapes->getByIndex(k), UNO_QUERY);
      if (!shape.is() || !shape->supportsService("com.sun.star.presentation.TitleTextShape"))
        continue;
      Reference<css::text::XTextRange> title(shape, UNO_QUERY);
      if (title.is()) slide.Title = S(title->getString());
      break;
    }
    layout.Slides.push_back(std::move(slide));
  }
  return layout;
}

}  // namespace pq::lo
