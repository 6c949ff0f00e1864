// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The job options of the four presets ("All-round", "Screen", "Printer", "Press").
// The converter's ApplyPreset and the settings pages' "Default values" both read
// this table.
#include "engine/JobOptions.h"

namespace pq {

// The preset's options; null for ofCustom (and anything outside the list).
// OverPrintMode, StartPage, EndPage and the ZIP qualities belong to no preset.
const TJobOptions* JobPreset(TOptimizeFor Preset);

// Sets every option that the preset holds, leaving those that belong to none; a
// value without a preset changes nothing.
void ApplyJobPreset(TJobOptions& Options, TOptimizeFor Preset);

}  // namespace pq
