// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// CommandBars and AddIns on LibreOffice. A program's command bars are its
// module's user-interface configuration: a bar is a custom toolbar
// (private:resource/toolbar/custom_<name>) stored in the user's profile, its
// visibility and place the module's window state, a button's face an image of
// the module's image manager under the button's command. An add-in is a Basic
// library linked into the suite's application library containers.
#include <memory>

#include "core/DocumentMode.h"
#include "core/OfficeObjects.h"

namespace pq::lo {

class TUnoSession;

std::unique_ptr<ICommandBars> MakeCommandBars(TUnoSession& Session, TDocumentMode Mode);
std::unique_ptr<IOfficeAddIns> MakeAddIns(TUnoSession& Session);

}  // namespace pq::lo
