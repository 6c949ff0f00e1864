// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The older automation object seen as the suite the installer needs, for the
// callers that still hand over that object; it goes with that object.
#include <functional>
#include <memory>

#include "core/OfficeAutomation.h"
#include "core/OfficeDocument.h"

namespace pq {

using TAutomationMaker = std::function<std::unique_ptr<IOfficeAutomation>()>;

// Empty when Office is.
std::function<std::unique_ptr<IOfficeSuite>()> SuiteOfAutomation(TAutomationMaker Office);

}  // namespace pq
