// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the suite's parts share: the session, the documents opened, the events
// and the layout component. Private to this folder.
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/OfficeDocument.h"
#include "office/libreoffice/SuiteLayouts.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

struct TSuiteState {
  explicit TSuiteState(TOfficeStartOptions Options)
      : Session(Options),
        Layouts(std::move(Options.ScanComponentFolder)),
        OwnDocumentsOnly(Options.OwnDocumentsOnly) {}
  TUnoSession Session;
  TOfficeEventQueue Queue;
  std::map<TDocumentMode, bool> Connected;
  // The document Open made active, per program.
  std::map<TDocumentMode, Reference<css::lang::XComponent>> Opened;
  Reference<css::document::XDocumentEventListener> Listener;
  std::string VersionText;
  TSuiteLayouts Layouts;
  bool OwnDocumentsOnly = false;

  // The kind's document in front, or the one Open made active.
  Reference<css::lang::XComponent> Active(TDocumentMode Kind);
  std::string Version();
  // A suite that is gone or stopped answering: the connection goes, and every
  // connected program hears of it.
  void Lost();
};

// Runs Call on the suite; OfficeError with What and LibreOffice's text when
// it fails, and a lost suite is let go.
template <class F>
auto Call(TSuiteState& State, const char* What, F&& Work) -> decltype(Work()) {
  try {
    return Guard(What, std::forward<F>(Work));
  } catch (const OfficeError&) {
    const std::string late = TCallBound::TimedOut();
    if (!late.empty() || !State.Session.Alive()) {
      State.Lost();
      throw OfficeError(late.empty() ? "Lost connection to LibreOffice" : late);
    }
    throw;
  }
}

// The suite's name of the kind's program ("LibreOffice Writer").
std::string KindName(TDocumentMode Kind);

// The frame that shows Document; empty when it has none.
Reference<css::frame::XFrame> FrameOfDocument(const Reference<css::lang::XComponent>& Document);

// One document of each kind: Writer, Calc and Impress.
std::unique_ptr<IOfficeDocument> NewOfficeDocument(TSuiteState& State, TDocumentMode Kind,
                                                   Reference<css::lang::XComponent> Document);

}  // namespace pq::lo
