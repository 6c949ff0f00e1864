// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Changes some job options of a converter the way callers do: the record read,
// changed and set as a whole (which makes the preset Custom).
#include "engine/CPostScriptToPDF.h"

namespace pq {

template <class F>
void EditOptions(TPostScriptToPDF& Converter, F Change) {
  TJobOptions Options = Converter.Options();
  Change(Options);
  Converter.SetOptions(Options);
}

}  // namespace pq
