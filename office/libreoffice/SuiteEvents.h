// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite's document events, queued for the program: a Writer document in
// front or closed, a workbook in front or changed, a presentation in front.
#include "office/libreoffice/AutomationState.h"

namespace pq::lo {

// Starts passing the suite's document events to Queue through Listener.
void StartListening(TUnoSession& Session, TOfficeEventQueue& Queue,
                    Reference<css::document::XDocumentEventListener>& Listener);
// No more events from the suite through Listener.
void StopListening(TUnoSession& Session,
                   Reference<css::document::XDocumentEventListener>& Listener);

// Starts passing the suite's document events to State's queue.
void StartListening(TAutomationState& State);

// No more events from the suite. Ending the suite while it still sends some
// leaves calls pending in the UNO bridge, whose disposal at exit then waits
// for them forever.
void StopListening(TAutomationState& State);

}  // namespace pq::lo
