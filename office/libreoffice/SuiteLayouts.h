// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The layout pass inside the suite's own process. Reading the layout of a
// long document takes many calls; across the pipe each is a round trip,
// inside the suite it is a function call. Our component library (built beside
// this program) is loaded into the suite once per connection and then runs
// each pass in one call, with the same code that otherwise runs from here,
// and gives the layout back as one value.
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/OfficeDocument.h"
#include "core/ProgressEvents.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// The component's library and the implementation name of its layout job.
inline constexpr const char* kSuiteComponentLibrary = "libpq_suite_scans.so";
inline constexpr const char* kSuiteLayoutsName = "org.pelquin.SuiteLayouts";

inline constexpr std::chrono::milliseconds kProgressInterval{50};

// Loads the job Name from our component library in Folder (empty: the
// programs' library folder) into the suite; empty when the library is not
// there or does not match the record its build wrote beside it.
Reference<css::task::XJob> LoadSuiteJob(const Reference<css::uno::XComponentContext>& Context,
                                        std::string Folder, const char* Name);

// The pass's call as the job's arguments, and back.
struct TLayoutCall {
  TDocumentMode Kind = TDocumentMode::dmWord;
  TLayoutRequest Request;
  Reference<css::lang::XComponent> Document;
  Reference<css::task::XStatusIndicator> Progress;
};
Sequence<css::beans::NamedValue> LayoutArguments(const TLayoutCall& Call);
TLayoutCall LayoutCallOf(const Sequence<css::beans::NamedValue>& Arguments);

// The pass itself, wherever it runs.
TLayout RunLayout(const TLayoutCall& Call, const TProgressEvents& Progress);

// A layout as the job's answer, and back.
Any LayoutAny(const TLayout& Layout);
TLayout LayoutOf(const Any& Value);

// Progress events thinned for the trip to the caller: a start goes on at
// once, the steps counted so far at most every kProgressInterval, the rest at
// Flush.
class TThinnedProgress {
 public:
  struct TSink {
    std::function<void(const std::string& Text, std::int32_t Maximum)> Start;
    std::function<void(std::int32_t Value)> Value;
  };
  explicit TThinnedProgress(TSink Sink);
  TThinnedProgress(const TThinnedProgress&) = delete;
  TThinnedProgress& operator=(const TThinnedProgress&) = delete;
  const TProgressEvents& Events() const { return events_; }
  void Flush();

 private:
  TSink sink_;
  TProgressEvents events_;
  std::int32_t count_ = 0, sent_ = 0;
  std::chrono::steady_clock::time_point lastSent_;
};

// The caller's side: the loaded component, or the knowledge that the suite
// cannot load it.
class TSuiteLayouts {
 public:
  // Folder holding the component; empty: beside this program.
  explicit TSuiteLayouts(std::string Folder) : folder_(std::move(Folder)) {}
  // The layout; nothing when the component cannot be loaded or does not
  // match its build record. The pass's own errors raise OfficeError.
  std::optional<TLayout> Run(const Reference<css::uno::XComponentContext>& Context,
                             const TLayoutCall& Call, const TProgressEvents& Progress);
  // A new connection loads the component anew.
  void Drop();

 private:
  std::string folder_;
  Reference<css::task::XJob> job_;
  bool unavailable_ = false;
};

}  // namespace pq::lo
