// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Print jobs of the suite's documents: printed or exported to a PDF beside
// the target, then turned into the PostScript job; the printer a document
// prints on; the suite's print settings changed for one job.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "office/PrintedPages.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// Prints Document to PdfFile with the print job's Options; PageSizes, when
// given, are the printed pages' own sizes. Links to places in the document
// become page links. Nothing stays at PdfFile when it fails.
void PrintToPdf(const Reference<css::lang::XComponent>& Document,
                std::vector<css::beans::PropertyValue> Options, const std::string& PdfFile,
                const std::vector<TPageSize>& PageSizes = {});

// The suite's own PDF export of Document to PdfFile with the Filter's
// FilterData; PageNames name the exported pages for links to them.
void ExportToPdf(const Reference<css::lang::XComponent>& Document, const char* Filter,
                 const std::vector<css::beans::PropertyValue>& FilterData,
                 const std::string& PdfFile, const std::vector<std::string>& PageNames = {});

// Each page's size as a text document lays it out, in points; empty when no
// page can be printed turned (all page styles stand alike) or the document has
// no view to walk its pages with. The view cursor goes back where it was.
std::vector<TPageSize> WriterPageSizes(const Reference<css::lang::XComponent>& Document);

std::string PrinterName(const Reference<css::lang::XComponent>& Document);
void SetPrinterName(const Reference<css::lang::XComponent>& Document, const std::string& Name);

// Settings of the suite's own print dialog, changed for one print job: the
// job takes its choices from them. The user's values are put back after it.
class TPrintSettings {
 public:
  TPrintSettings(const Reference<css::uno::XComponentContext>& Context, const char* Node,
                 std::initializer_list<css::beans::PropertyValue> Values);
  ~TPrintSettings();
  TPrintSettings(const TPrintSettings&) = delete;
  TPrintSettings& operator=(const TPrintSettings&) = delete;

 private:
  void Set(const std::vector<css::beans::PropertyValue>& Values);
  Reference<css::beans::XPropertySet> node_;
  std::vector<css::beans::PropertyValue> before_;
};

}  // namespace pq::lo
