// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The "About" page: product name and version.
namespace pq {

class TFMain;

void BuildAboutPage(TFMain& F);

}  // namespace pq
