// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite's document events, queued for the program: a Writer document in
// front or closed, a workbook in front or changed, a presentation in front.
#include <com/sun/star/document/XDocumentEventListener.hpp>

#include "core/OfficeEvents.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// Starts passing the suite's document events to Queue through Listener.
void StartListening(TUnoSession& Session, TOfficeEventQueue& Queue,
                    Reference<css::document::XDocumentEventListener>& Listener);
// No more events from the suite through Listener. Ending the suite while it
// still sends some leaves calls pending in the UNO bridge, whose disposal at
// exit then waits for them forever.
void StopListening(TUnoSession& Session,
                   Reference<css::document::XDocumentEventListener>& Listener);

}  // namespace pq::lo
