// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The window's toolbar: the eight commands with their pictures, drawn here so that
// they look the same on every desktop.
namespace pq {

class TFMain;

void BuildToolbar(TFMain& F);

}  // namespace pq
