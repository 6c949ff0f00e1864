// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// How a conversion that a signal ended is told, the same in a batch and at the
// printer.
#include <string>

namespace pq::platform {

// True for the signals of a program's own fault (SIGSEGV, SIGBUS, SIGABRT,
// SIGFPE, SIGILL), not those another process sends to end it.
bool IsCrashSignal(int Signal);

// "Ghostscript crashed on FILE (signal 11)" when Ghostscript ran the
// conversion, "the conversion of FILE crashed (signal N)" for another crash,
// "the conversion of FILE was ended (signal N)" for any other signal.
std::string ConversionEndedText(const std::string& File, int Signal, bool Ghostscript);

}  // namespace pq::platform
