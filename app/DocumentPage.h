// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "Document" page: printer, file names, preset, "Create PDF" and the run options.
namespace pq {

class TFMain;

// Makes the page's controls on the window and adds the page.
void BuildDocumentPage(TFMain& F);

}  // namespace pq
