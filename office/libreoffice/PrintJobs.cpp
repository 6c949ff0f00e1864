// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/PrintJobs.h"

#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "office/PrintedLinks.h"
#include "office/PrintedPdf.h"

namespace pq::lo {

// Turns an open document into a PDF, either by printing it or through an export filter, and then
// reworks the finished PDF's links, after printing also its page sizes. Both ways share one
// failure rule: the output is removed, a std::runtime_error leaves as an OfficeError, and other
// exceptions pass on unchanged. WriterPageSizes yields a list of the type PrintToPdf takes for
// page sizes. TPrintSettings is to be held around a job: its constructor saves and changes
// settings, its destructor writes the old ones back.
void PrintToPdf(const Reference<css::lang::XComponent>& Document,
                std::vector<css::beans::PropertyValue> Options, const std::string& PdfFile,
                const std::vector<TPageSize>& PageSizes) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  Options.push_back(Prop("FileName", Any(U(FileUrl(PdfFile)))));
  // Wait makes print() return only after the job is done. Without it the check for the file and
  // the rework of the PDF could meet a missing or half-written file.
  Options.push_back(Prop("Wait", Any(true)));
  std::error_code ec;
  try {
    printable->print(Sequence<css::beans::PropertyValue>(Options.data(), Options.size()));
    // print() may return without an exception although no file came out, so the file itself is the
    // test.
    if (!std::filesystem::exists(PdfFile))
      throw OfficeError("LibreOffice printed nothing into " + PdfFile);
    KeepPrintedPageSizes(PdfFile, PageSizes);
    KeepPrintedLinksInDocument(PdfFile, DocumentFile(Document));
  } catch (const std::runtime_error& e) {
    // With the error_code overload a failed removal does not throw, so it cannot replace the error
    // being reported.
    std::filesystem::remove(PdfFile, ec);
    throw OfficeError(e.what());
  } catch (...) {
    std::filesystem::remove(PdfFile, ec);
    throw;
  }
}

void ExportToPdf(const Reference<css::lang::XComponent>& Document, const char* Filter,
                 const std::vector<css::beans::PropertyValue>& FilterData,
                 const std::string& PdfFile, const std::vector<std::string>& PageNames) {
  Reference<css::frame::XStorable> storable(Document, UNO_QUERY_THROW);
  std::error_code ec;
  try {
    storable->storeToURL(
        U(FileUrl(PdfFile)),
        Seq({Prop("FilterName", Any(OUString::createFromAscii(Filter))),
             Prop("FilterData",
                  Any(Sequence<css::beans::PropertyValue>(
                      FilterData.data(), static_cast<sal_Int32>(FilterData.size()))))}));
    KeepPrintedLinksInDocument(PdfFile, DocumentFile(Document), PageNames);
  } catch (const std::runtime_error& e) {
    std::filesystem::remove(PdfFile, ec);
    throw OfficeError(e.what());
  } catch (...) {
    std::filesystem::remove(PdfFile, ec);
    throw;
  }
}

std::vector<TPageSize> WriterPageSizes(const Reference<css::lang::XComponent>& Document) {
  Reference<css::style::XStyleFamiliesSupplier> families(Document, UNO_QUERY);
  if (!families.is()) return {};
  Reference<css::container::XNameAccess> styles(
      families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
  std::map<OUString, TPageSize> sizes;
  bool portrait = false, landscape = false;
  for (const OUString& name : styles->getElementNames()) {
    Reference<css::beans::XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
    sal_Int32 w = 0, h = 0;
    style->getPropertyValue("Width") >>= w;
    style->getPropertyValue("Height") >>= h;
    // UNO gives lengths in hundredths of a millimetre, 2540 to the inch, and a point is 1/72 inch:
    // an A4 width of 21000 becomes 21000 * 72 / 2540 = 595.3 points.
    sizes[name] = {w * 72.0 / 2540.0, h * 72.0 / 2540.0};
    (w > h ? landscape : portrait) = true;
  }
  // A square page counts as portrait, since w > h is false for it. The test covers the styles the
  // document has, whether or not a page uses them.
  if (!portrait || !landscape) return {};
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  Reference<css::text::XTextViewCursorSupplier> supplier(
      model.is() ? model->getCurrentController() : Reference<css::frame::XController>(), UNO_QUERY);
  if (!supplier.is()) return {};
  Reference<css::text::XTextViewCursor> view = supplier->getViewCursor();
  Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
  Reference<css::beans::XPropertySet> props(view, UNO_QUERY_THROW);
  // The walk below moves the view cursor the user sees, so both ends of the selection are kept as
  // ranges first.
  Reference<css::text::XTextCursor> saved =
      view->getText()->createTextCursorByRange(view->getStart());
  Reference<css::text::XTextRange> savedEnd = view->getEnd();
  const bool collapsed = view->getString().isEmpty();
  std::vector<TPageSize> out;
  pages->jumpToLastPage();
  const sal_Int16 count = pages->getPage();
  // page is a 16-bit number: were count 32767, the increment would wrap to a negative value, and
  // page > 0 ends the loop then.
  for (sal_Int16 page = 1; page > 0 && page <= count; ++page) {
    pages->jumpToPage(page);
    OUString name;
    props->getPropertyValue("PageStyleName") >>= name;
    // One entry is added for each page, so out[0] belongs to page 1. A style name that was not
    // read above adds a default TPageSize and keeps the positions right.
    out.push_back(sizes[name]);
  }
  view->gotoRange(Reference<css::text::XTextRange>(saved.get()), false);
  // The first gotoRange puts the cursor at the old start; this one, with true, extends the
  // selection from there to the old end.
  if (!collapsed) view->gotoRange(savedEnd, true);
  return out;
}

std::string PrinterName(const Reference<css::lang::XComponent>& Document) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  for (const css::beans::PropertyValue& p : printable->getPrinter())
    if (p.Name == "Name") {
      OUString name;
      p.Value >>= name;
      return S(name);
    }
  return {};
}

void SetPrinterName(const Reference<css::lang::XComponent>& Document, const std::string& Name) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  Sequence<css::beans::PropertyValue> printer = Seq({Prop("Name", Any(U(Name)))});
  printable->setPrinter(printer);
}

// Settings of the suite's own print dialog, changed for one print job: the

TPrintSettings::TPrintSettings(const Reference<css::uno::XComponentContext>& Context,
                               const char* Node,
                               std::initializer_list<css::beans::PropertyValue> Values) {
  Reference<css::lang::XMultiServiceFactory> provider =
      css::configuration::theDefaultProvider::get(Context);
  Sequence<Any> args = Seq({Any(Prop("nodepath", Any(OUString::createFromAscii(Node))))});
  node_.set(provider->createInstanceWithArguments(
                "com.sun.star.configuration.ConfigurationUpdateAccess", args),
            UNO_QUERY_THROW);
  // The old values are read before Set overwrites them. The names stay empty here, and the next
  // loop fills them in by position, before_[i] belonging to Values[i].
  for (const css::beans::PropertyValue& v : Values)
    before_.push_back(Prop("", node_->getPropertyValue(v.Name)));
  for (std::size_t i = 0; i < before_.size(); ++i) before_[i].Name = Values.begin()[i].Name;
  Set(std::vector<css::beans::PropertyValue>(Values));
}

TPrintSettings::~TPrintSettings() {
  try {
    // An exception leaving a destructor would end the program, so a UNO failure while putting the
    // values back, such as a lost connection, stops here.
    Set(before_);
  } catch (const css::uno::Exception&) {
  }
}

void TPrintSettings::Set(const std::vector<css::beans::PropertyValue>& Values) {
  for (const css::beans::PropertyValue& v : Values) node_->setPropertyValue(v.Name, v.Value);
  // The update access only collects the new values; they reach the configuration with
  // commitChanges, in one batch.
  Reference<css::util::XChangesBatch>(node_, UNO_QUERY_THROW)->commitChanges();
}

}  // namespace pq::lo
