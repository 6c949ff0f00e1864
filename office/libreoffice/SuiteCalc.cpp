// SPDX-License-Identifier: AGPL-3.0-or-later
// Calc's workbooks: the active sheet or every sheet printed.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <vector>

#include "office/libreoffice/PrintJobs.h"
#include "office/libreoffice/SuiteDocuments.h"

namespace pq::lo {

namespace {

// Prints a Calc workbook to a PDF and reports the paper of its default page style. PrintOnce first
// refuses requests for anything but the active sheet or the workbook, then builds the print
// options, changes Calc's stored print setting for the length of the job and leaves the printing
// to PrintToPdf. Layout returns an empty result without asking the suite.
class TCalcDocument : public TSuiteDocument {
 public:
  using TSuiteDocument::TSuiteDocument;
  TDocumentMode Kind() const override { return TDocumentMode::dmExcel; }

  // No marks come from a workbook's layout.
  TLayout Layout(const TLayoutRequest&, const TProgressEvents&) override { return {}; }

  TDocumentPaper Paper() override {
    return Call(state_, "The page setup cannot be read", [&] {
      Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
      Reference<css::container::XNameAccess> pages(
          families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
      // "Default" is the style's programmatic name, which does not change with the language of the
      // user interface. Sheets with another page style are not looked at.
      Reference<css::beans::XPropertySet> style(pages->getByName("Default"), UNO_QUERY_THROW);
      sal_Int32 w = 0, h = 0;
      bool landscape = false;
      style->getPropertyValue("Width") >>= w;
      style->getPropertyValue("Height") >>= h;
      style->getPropertyValue("IsLandscape") >>= landscape;
      // Hundredths of a millimetre become points: a width of 29700 gives 29700 * 72 / 2540 =
      // 841.9.
      return PaperOf(w * 72.0 / 2540.0, h * 72.0 / 2540.0, landscape);
    });
  }

 protected:
  void PrintOnce(const TPrintRequest& Request) override {
    if (Request.Content != TPrintContent::pcActiveSheet &&
        Request.Content != TPrintContent::pcWorkbook)
      throw Refused(Request);
    // Content 0: every sheet; 1: the selected (active) sheet.
    const sal_Int32 content = Request.Content == TPrintContent::pcWorkbook ? 0 : 1;
    // PrintContent, IsOnlySelectedSheets and the AllSheets setting below state the same choice and
    // must agree.
    std::vector<css::beans::PropertyValue> o{Prop("PrintContent", Any(content)),
                                             Prop("IsOnlySelectedSheets", Any(content != 0))};
    // Which sheets print comes from Calc's print settings; set it for this
    // job and put the user's choice back afterwards.
    TPrintSettings settings(state_.Session.Context(), "/org.openoffice.Office.Calc/Print/Other",
                            {Prop("AllSheets", Any(content == 0))});
    if (Request.Range == TPrintScope::psPages) {
      // A To of 0 or less leaves the range open: From 0 and To 0 give "1-", while From 3 and To 5
      // give "3-5".
      const std::string to = Request.To > 0 ? std::to_string(Request.To) : std::string();
      o.push_back(Prop("Pages", Any(U(std::to_string(std::max(Request.From, 1)) + "-" + to))));
    }
    // settings must still be alive here. Its destructor puts AllSheets back when this function is
    // left, also by an exception, and PrintToPdf waits for the job to end.
    PrintToPdf(doc_, o, Request.PdfFile);
  }
};

}  // namespace

std::unique_ptr<IOfficeDocument> NewCalc(TSuiteState& State,
                                         Reference<css::lang::XComponent> Document) {
  return std::make_unique<TCalcDocument>(State, std::move(Document));
}

}  // namespace pq::lo
