// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/InSuite.h"

#include <map>

#include "office/libreoffice/AutomationState.h"

namespace pq::lo {

// Builds an automation object around the component context of the suite it runs in, marking all
// three programs connected so that none has to be started. SetActiveDocument then pins a document
// per program and drops what was remembered of its view; it must be called again whenever another
// document becomes active.
std::unique_ptr<TLibreOfficeAutomation> InSuiteAutomation(
    const Reference<css::uno::XComponentContext>& Context) {
  auto office = std::make_unique<TLibreOfficeAutomation>();
  TAutomationState& state = TAutomationAccess::Of(*office);
  Guard("LibreOffice cannot be reached", [&] { state.Session.AttachInside(Context); });
  state.InsideSuite = true;
  for (TDocumentMode mode :
       {TDocumentMode::dmWord, TDocumentMode::dmExcel, TDocumentMode::dmPowerPoint})
    state.Connected[mode] = true;
  return office;
}

void SetActiveDocument(TLibreOfficeAutomation& Office, TDocumentMode Mode,
                       const Reference<css::lang::XComponent>& Document) {
  TAutomationState& state = TAutomationAccess::Of(Office);
  state.Pinned[Mode] = Document;
  // The suite lives on: what was read of other Writer documents (closed ones
  // among them) is not kept.
  css::uno::XInterface* const key = Reference<css::uno::XInterface>(Document, UNO_QUERY).get();
  // Models are keyed by the bare interface pointer, so an entry of a closed document could be
  // mistaken for a new one at the same address.
  if (Mode == TDocumentMode::dmWord)
    std::erase_if(state.Writers, [&](const auto& w) { return w.first != key; });
  auto model = state.Writers.find(key);
  if (model != state.Writers.end()) ForgetView(*model->second);
}

void TLibreOfficeAutomation::SetTimeLimit(int Seconds) { state_->Session.SetTimeLimit(Seconds); }

}  // namespace pq::lo
