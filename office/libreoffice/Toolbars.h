// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Toolbars and macro libraries on LibreOffice. A program's toolbars are its
// module's user-interface configuration: ours is a custom toolbar
// (private:resource/toolbar/custom_<name>) stored in the user's profile, its
// visibility and place the module's window state, a button's picture an image
// of the module's image manager under the button's command. A macro library is
// a Basic library linked into the suite's application library containers.
#include <memory>

#include "core/DocumentMode.h"
#include "core/OfficeToolbars.h"

namespace pq::lo {

class TUnoSession;

// The toolbars of the mode's program on the session's suite; the session must
// outlive them.
std::unique_ptr<IOfficeToolbars> MakeToolbars(TUnoSession& Session, TDocumentMode Mode);

}  // namespace pq::lo
