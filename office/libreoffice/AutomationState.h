// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The state the automation object's parts share: the session, the programs,
// the documents named active and what was read of them. Private to this
// folder: other folders reach the adapter through LibreOfficeAutomation.h.
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "office/libreoffice/LibreOfficeAutomation.h"
#include "office/libreoffice/SuiteScans.h"
#include "office/libreoffice/UnoSession.h"
#include "office/libreoffice/WriterObjects.h"

namespace pq::lo {

struct TAutomationState {
  explicit TAutomationState(TOfficeStartOptions Options)
      : Session(Options),
        Scans(std::move(Options.ScanComponentFolder)),
        OwnDocumentsOnly(Options.OwnDocumentsOnly) {}
  TUnoSession Session;
  TOfficeEventQueue Queue;
  std::map<TDocumentMode, bool> Connected;
  std::map<TDocumentMode, std::unique_ptr<IOfficeApplication>> Apps;
  // The document Open made active, per program.
  std::map<TDocumentMode, Reference<css::lang::XComponent>> Opened;
  // Impress keeps its print options per presentation.
  std::vector<std::pair<Reference<css::lang::XComponent>, TPowerPointPrintOptions>> PrintOptions;
  Reference<css::document::XDocumentEventListener> Listener;
  std::string VersionText;
  // What the Word scans read of each Writer document, kept until it changes.
  std::map<css::uno::XInterface*, std::shared_ptr<TWriterModel>> Writers;
  // Inside the suite's process: the documents the caller named active.
  bool InsideSuite = false;
  std::map<TDocumentMode, Reference<css::lang::XComponent>> Pinned;
  TSuiteScans Scans;
  bool OwnDocumentsOnly = false;

  Reference<css::lang::XComponent> Active(TDocumentMode Mode);
  std::string Version();
};

// Runs Call on the suite; a suite that is gone or stopped answering drops the
// connection, and every connected program hears of it.
template <class F>
auto Remote(TAutomationState& State, const char* What, F&& Call) -> decltype(Call()) {
  try {
    return Guard(What, std::forward<F>(Call));
  } catch (const OfficeError&) {
    const std::string late = TCallBound::TimedOut();
    if (!late.empty() || !State.Session.Alive()) {
      State.Session.Drop();
      State.Scans.Drop();
      for (auto& [mode, on] : State.Connected)
        if (on) State.Queue.Push({mode, TOfficeEventKind::ekDisconnected, {}});
      State.Connected.clear();
      throw OfficeError(late.empty() ? "Lost connection to LibreOffice" : late);
    }
    throw;
  }
}

// What the Word side reads of Document, kept in State until it changes.
TWriterObjects WriterObjects(TAutomationState& State,
                             const Reference<css::lang::XComponent>& Document);

// The name of the mode's program ("LibreOffice Writer").
std::string ModeName(TDocumentMode Mode);

// The frame that shows Document; empty when it has none.
Reference<css::frame::XFrame> FrameOf(const Reference<css::lang::XComponent>& Document);

// The state behind an automation object, for this folder's parts.
struct TAutomationAccess {
  static TAutomationState& Of(TLibreOfficeAutomation& Office) { return *Office.state_; }
};

}  // namespace pq::lo
