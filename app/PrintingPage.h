// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Printing" page: what the Office program prints into the PostScript file.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildPrintingPage(TFMain& F);

}  // namespace pq
