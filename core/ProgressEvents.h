// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The main window's progress pair, handed to the mark writers and the scanners.
#include <cstdint>
#include <functional>
#include <string>

namespace pq {

struct TProgressEvents {
  // Resets the bar to 0 with the given maximum and shows the text at once.
  std::function<void(const std::string& Text, std::int32_t Maximum)> Start;
  // Advances the bar by one.
  std::function<void()> Step;

  void DoStart(const std::string& Text, std::int32_t Maximum) const {
    if (Start) Start(Text, Maximum);
  }
  void DoStep() const {
    if (Step) Step();
  }
};

}  // namespace pq
