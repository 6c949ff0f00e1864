// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The user's number format, as the environment's locale gives it.

namespace pq::platform {

// The decimal separator of the user's locale (LC_NUMERIC from the environment);
// "." when that locale cannot be loaded.
char UserDecimalSeparator();

}  // namespace pq::platform
