// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Options" page: Ghostscript's folder and what happens after a run.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildOptionsPage(TFMain& F);

}  // namespace pq
