// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteDocument.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <algorithm>
#include <vector>

#include "office/libreoffice/ImpressHandouts.h"
#include "office/libreoffice/PrintJobs.h"

namespace pq::lo {

namespace {

// Serves a presentation open in Impress through the PowerPoint interface: slide titles, print
// options and printing. Print options live in the shared automation state, one entry per document,
// so they outlast this object. PrintOut reads them first and then takes one of two ways, the
// handout builder or the PDF export of slides or notes pages, both ending in a PostScript job.
// Slide numbers are 1-based here and turned into the suite's 0-based indexes at each access.
class TImpressDocument : public IPowerPointPresentation, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmPowerPoint; }
  PQ_DOCUMENT_BASICS

  std::int32_t SlidesCount() override {
    return Remote(state_, "The slides cannot be read",
                  [&] { return static_cast<std::int32_t>(Slides()->getCount()); });
  }

  bool SlideHasTitle(std::int32_t Index) override {
    return Remote(state_, "The slide cannot be read", [&] { return TitleShape(Index).is(); });
  }

  std::string SlideTitle(std::int32_t Index) override {
    return Remote(state_, "The slide cannot be read", [&] {
      Reference<css::text::XTextRange> title(TitleShape(Index), UNO_QUERY);
      if (!title.is()) throw OfficeError("This slide has no title");
      return S(title->getString());
    });
  }

  TPowerPointPrintOptions PrintOptions() override {
    // A plain search by document. The caller gets a copy, so a change counts only once it goes
    // through SetPrintOptions.
    for (auto& [doc, options] : state_.PrintOptions)
      if (doc == doc_) return options;
    // Defaults with the document's present printer. They are not stored, so the printer is read
    // anew until options are set.
    TPowerPointPrintOptions fresh;
    fresh.ActivePrinter =
        Remote(state_, "The printer cannot be read", [&] { return PrinterName(doc_); });
    return fresh;
  }

  void SetPrintOptions(const TPowerPointPrintOptions& Options) override {
    TPowerPointPrintOptions before = PrintOptions();
    // The printer goes first: if setting it throws, the stored options stay as they were.
    if (Options.ActivePrinter != before.ActivePrinter)
      Remote(state_, "The printer cannot be set",
             [&] { SetPrinterName(doc_, Options.ActivePrinter); });
    for (auto& [doc, options] : state_.PrintOptions)
      if (doc == doc_) {
        // Overwriting the entry found keeps one per document, which the search in PrintOptions
        // relies on.
        options = Options;
        return;
      }
    state_.PrintOptions.emplace_back(doc_, Options);
  }

  void PrintOut(std::int32_t From, std::int32_t To, const std::string& File, std::int32_t Copies,
                bool Collate) override {
    const TPowerPointPrintOptions p = PrintOptions();
    Remote(state_, "LibreOffice Impress could not print", [&] {
      std::string range;
      // From 3 and To 5 give "3-5"; To 0 leaves the end open as "3-". With another RangeType, or
      // From 0, the range stays empty and no PageRange is passed.
      if (p.RangeType == 4 && From > 0)
        range = std::to_string(From) + "-" + (To > 0 ? std::to_string(To) : "");
      // A print job through the API gets every slide whatever is asked: the
      // suite resets its content and range choices to the print dialog's
      // defaults. Its PDF export takes both, so slides and notes pages come
      // from there, handouts from notes pages laid out as handouts; the
      // outline it cannot make.
      if (p.OutputType == 6)
        throw OfficeError("LibreOffice Impress cannot print \"Outline View\" to a file");
      // Handouts leave here, before the filter is built, since they bring their own slide list and
      // layout.
      if (const std::int32_t perPage = HandoutSlides(p.OutputType); perPage > 0) {
        PrintHandoutsToPostScript(state_.Session.Desktop(), doc_, perPage,
                                  PrintedSlides(p, From, To), File, Copies, Collate);
        return;
      }
      std::vector<css::beans::PropertyValue> filter{
          Prop("ExportBookmarks", Any(false)),
          Prop("ExportHiddenSlides", Any(p.PrintHiddenSlides != 0))};
      // The first switch adds the notes pages, the second leaves the slides themselves out.
      if (p.OutputType == 5) {
        filter.push_back(Prop("ExportNotesPages", Any(true)));
        filter.push_back(Prop("ExportOnlyNotesPages", Any(true)));
      }
      if (!range.empty()) filter.push_back(Prop("PageRange", Any(U(range))));
      // Links to slides by the name their files give them ("page2"): the
      // suite's export finds only the names it shows ("Slide 2").
      std::vector<std::string> names;
      // The same choice of slides as the export's: with slide 2 of 3 hidden and hidden ones not
      // asked for, the names are page1 and page3.
      for (std::int32_t slide : PrintedSlides(p, From, To))
        names.push_back("page" + std::to_string(slide));
      ExportToPostScript(doc_, "impress_pdf_Export", filter, File, Copies, Collate, names);
    });
  }

 private:
  // Slides per handout page by PrintOptions.OutputType; 0 for no handouts.
  static std::int32_t HandoutSlides(std::int32_t OutputType) {
    // The type is not the count: 4 stands for six slides to a page and 8 for four.
    switch (OutputType) {
      case 2:
        return 2;
      case 3:
        return 3;
      case 4:
        return 6;
      case 8:
        return 4;
      case 9:
        return 9;
      default:
        return 0;
    }
  }

  // The 1-based slides a print takes: the range or all, hidden ones only when asked.
  std::vector<std::int32_t> PrintedSlides(const TPowerPointPrintOptions& P, std::int32_t From,
                                          std::int32_t To) {
    Reference<css::container::XIndexAccess> slides = Slides();
    const std::int32_t count = slides->getCount();
    std::int32_t first = 1, last = count;
    // Of 10 slides, From 4 with To 0 takes 4 to 10, and so does To 20, being capped at the count.
    // A From past the last slide, or a To before From, gives an empty list.
    if (P.RangeType == 4 && From > 0) {
      first = From;
      if (To > 0) last = std::min(To, count);
    }
    std::vector<std::int32_t> printed;
    for (std::int32_t i = first; i <= last; ++i) {
      Reference<css::beans::XPropertySet> slide(slides->getByIndex(i - 1), UNO_QUERY_THROW);
      // Stays true if the property yields no boolean, so such a slide is printed.
      bool visible = true;
      slide->getPropertyValue("Visible") >>= visible;
      if (visible || P.PrintHiddenSlides != 0) printed.push_back(i);
    }
    return printed;
  }

  Reference<css::container::XIndexAccess> Slides() {
    Reference<css::drawing::XDrawPagesSupplier> s(doc_, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(s->getDrawPages(), UNO_QUERY_THROW);
  }

  Reference<css::drawing::XShape> TitleShape(std::int32_t Index) {
    // An index outside 1 to the count is an error, while a slide without a title gives an empty
    // reference. SlideHasTitle tests for that reference and SlideTitle turns it into an error of
    // its own.
    Reference<css::container::XIndexAccess> slides = Slides();
    if (Index < 1 || Index > slides->getCount())
      throw OfficeError("The requested member of the collection does not exist");
    // A draw page is itself the indexed container of its shapes.
    Reference<css::container::XIndexAccess> shapes(slides->getByIndex(Index - 1), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
      Reference<css::lang::XServiceInfo> shape(shapes->getByIndex(i), UNO_QUERY);
      // The shape is known by its presentation role, not by its name or place on the slide; the
      // first match wins.
      if (shape.is() && shape->supportsService("com.sun.star.presentation.TitleTextShape"))
        return Reference<css::drawing::XShape>(shape, UNO_QUERY);
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<IPowerPointPresentation> NewImpressDocument(
    TAutomationState& State, Reference<css::lang::XComponent> Document) {
  return std::make_unique<TImpressDocument>(State, std::move(Document));
}

}  // namespace pq::lo
