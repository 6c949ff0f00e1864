// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Scans run inside the suite's own process. Reading the layout of a Writer
// document takes many calls; across the pipe each is a round trip, inside
// the suite it is a function call. Our component library (built beside this
// program) is loaded into the suite once per connection and then runs each
// scan in one call, with the same scanner code and adapter as here.
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgressEvents.h"
#include "core/SuiteScan.h"
#include "office/libreoffice/SuiteLayouts.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// The component's implementation name.
inline constexpr const char* kSuiteScansName = "org.pelquin.SuiteScans";

// A scan request as the job's arguments, and back.
Sequence<css::beans::NamedValue> ScanArguments(
    const TScanRequest& Request, const Reference<css::lang::XComponent>& Document,
    const Reference<css::task::XStatusIndicator>& Progress);
struct TScanCall {
  TScanRequest Request;
  Reference<css::lang::XComponent> Document;
  Reference<css::task::XStatusIndicator> Progress;
};
TScanCall ScanCallOf(const Sequence<css::beans::NamedValue>& Arguments);

// Mark lines as bytes (a file name in a launch link need not be UTF-8), and back.
Any LinesAny(const std::vector<std::string>& Lines);
std::vector<std::string> LinesOf(const Any& Value);

// The caller's side: the loaded component, or the knowledge that the suite
// cannot load it.
class TSuiteScans {
 public:
  // Folder holding the component; empty: beside this program.
  explicit TSuiteScans(std::string Folder) : folder_(std::move(Folder)) {}
  // The scan's mark lines; nothing when the component cannot be loaded or
  // does not match its build record. The scan's own errors raise OfficeError
  // with the scanner's text.
  std::optional<std::vector<std::string>> Run(const Reference<css::uno::XComponentContext>& Context,
                                              const Reference<css::lang::XComponent>& Document,
                                              const TScanRequest& Request,
                                              const TProgressEvents& Progress);
  // A new connection loads the component anew.
  void Drop();

 private:
  std::string folder_;
  Reference<css::task::XJob> job_;
  bool unavailable_ = false;
};

}  // namespace pq::lo
