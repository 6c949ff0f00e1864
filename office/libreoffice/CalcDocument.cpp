// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteDocument.h"

#include <com/sun/star/uno/Exception.hpp>

#include <vector>

#include "office/libreoffice/PrintJobs.h"

namespace pq::lo {

namespace {

// Prints a Calc workbook to a file, either whole or just the selected sheets. Both public calls
// end in Print, which switches the printer, sets Calc's print settings, builds the options and
// hands them to PrintToPostScript, all inside Remote. The printer and the settings are held by
// local objects, so leaving by an exception undoes them too, the settings first.
class TCalcDocument : public IExcelWorkbook, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmExcel; }
  PQ_DOCUMENT_BASICS

  void PrintOut(const TExcelPrintOut& A) override { Print(A, 0); }
  void PrintOutActiveSheet(const TExcelPrintOut& A) override { Print(A, 1); }

 private:
  // Content 0: every sheet; 1: the selected (active) sheet.
  void Print(const TExcelPrintOut& A, sal_Int32 Content) {
    Remote(state_, "LibreOffice Calc could not print", [&] {
      // The workbook's own printer comes back after the job.
      struct TPrinterBack {
        const Reference<css::lang::XComponent>& Doc;
        std::string Name;
        bool Changed = false;
        // An exception that leaves a destructor ends the process, so a UNO failure to restore the
        // printer is swallowed here.
        ~TPrinterBack() {
          try {
            if (Changed) SetPrinterName(Doc, Name);
          } catch (const css::uno::Exception&) {
          }
        }
      } back{doc_, PrinterName(doc_)};
      if (A.ActivePrinter && *A.ActivePrinter != back.Name) {
        // Set before the call, so that a change that fails partway is undone too.
        back.Changed = true;
        SetPrinterName(doc_, *A.ActivePrinter);
      }
      std::vector<css::beans::PropertyValue> o{Prop("PrintContent", Any(Content)),
                                               Prop("IsOnlySelectedSheets", Any(Content != 0))};
      // Which sheets print comes from Calc's print settings; set it for this
      // job and put the user's choice back afterwards.
      TPrintSettings settings(state_.Session.Context(), "/org.openoffice.Office.Calc/Print/Other",
                              {Prop("AllSheets", Any(Content == 0))});
      if (A.From || A.To) {
        // From 2 without To gives "2-", and To 5 without From gives "1-5".
        const std::string from = std::to_string(A.From.value_or(1));
        const std::string to = A.To ? std::to_string(*A.To) : std::string();
        o.push_back(Prop("Pages", Any(U(from + "-" + to))));
      }
      // PrintToFile without a file name is refused as well.
      if (A.PrintToFile.value_or(false) && A.PrToFileName)
        PrintToPostScript(doc_, o, *A.PrToFileName, A.Copies.value_or(1), A.Collate.value_or(true));
      else
        throw OfficeError("LibreOffice Calc prints only to a file here");
    });
  }
};

}  // namespace

std::unique_ptr<IExcelWorkbook> NewCalcDocument(TAutomationState& State,
                                                Reference<css::lang::XComponent> Document) {
  return std::make_unique<TCalcDocument>(State, std::move(Document));
}

}  // namespace pq::lo
