// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The job of our component library, which the suite loads into its process.
#include <com/sun/star/uno/XComponentContext.hpp>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// The layout pass (SuiteLayouts.h).
Reference<css::uno::XInterface> CreateLayoutJob(
    const Reference<css::uno::XComponentContext>& Context);

}  // namespace pq::lo
