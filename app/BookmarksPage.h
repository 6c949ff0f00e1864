// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Bookmarks" page: which Word styles become bookmarks, and at which level.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildBookmarksPage(TFMain& F);

}  // namespace pq
