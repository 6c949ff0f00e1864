// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Display PDF" page: link appearance and the view the PDF opens with.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildDisplayPage(TFMain& F);

}  // namespace pq
