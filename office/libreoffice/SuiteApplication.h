// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The three programs of the one suite (Word is Writer, Excel is Calc,
// PowerPoint is Impress): opening documents, the printer, the window, quitting.
#include <memory>

#include "core/OfficeAutomation.h"
#include "office/libreoffice/AutomationState.h"

namespace pq::lo {

std::unique_ptr<IOfficeApplication> NewSuiteApplication(TAutomationState& State,
                                                        TDocumentMode Mode);
// The suite as a late-bound "Excel.Application".
std::unique_ptr<ILateBoundApplication> NewLateBoundSuite(TAutomationState& State);

}  // namespace pq::lo
