// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The automation object of code that runs inside the suite's own process (the
// scans' component): every program counts as connected, nothing is started or
// ended, and the caller names the active documents.
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <memory>

#include "office/libreoffice/LibreOfficeAutomation.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

std::unique_ptr<TLibreOfficeAutomation> InSuiteAutomation(
    const Reference<css::uno::XComponentContext>& Context);

// Document becomes the active one of Mode's program; where its view cursor
// stands is read anew.
void SetActiveDocument(TLibreOfficeAutomation& Office, TDocumentMode Mode,
                       const Reference<css::lang::XComponent>& Document);

}  // namespace pq::lo
