// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/EndedText.h"

#include <signal.h>

namespace pq::platform {

// Builds the sentence for a conversion ended by a signal, with the signal's kind choosing the
// wording.
bool IsCrashSignal(int Signal) {
  return Signal == SIGSEGV || Signal == SIGBUS || Signal == SIGABRT || Signal == SIGFPE ||
         Signal == SIGILL;
}

std::string ConversionEndedText(const std::string& File, int Signal, bool Ghostscript) {
  const std::string number = "(signal " + std::to_string(Signal) + ")";
  if (IsCrashSignal(Signal) && Ghostscript) return "Ghostscript crashed on " + File + " " + number;
  if (IsCrashSignal(Signal)) return "the conversion of " + File + " crashed " + number;
  // Reached for signals such as SIGTERM, where Ghostscript makes no difference: signal 15 gives
  // "was ended (signal 15)".
  return "the conversion of " + File + " was ended " + number;
}

}  // namespace pq::platform
