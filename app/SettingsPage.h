// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Settings" page: the five sub-pages that hold the converter's job options.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildSettingsPage(TFMain& F);

}  // namespace pq
