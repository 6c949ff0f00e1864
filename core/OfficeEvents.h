// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Events of the Office programs. They are raised on the office suite's own
// threads; the queue hands them to the window's thread, which drains it.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentMode.h"

namespace pq {

enum class TOfficeEventKind : std::uint8_t {
  ekDocumentChange,  // Word: another document became active
  ekSheetChange,     // Excel: another sheet became active
  ekWindowActivate,  // PowerPoint: a window was activated
  ekDisconnected,    // the program went away
};

struct TOfficeEvent {
  TDocumentMode Mode = TDocumentMode::dmPostScript;
  TOfficeEventKind Kind = TOfficeEventKind::ekDocumentChange;
  std::string Document;  // full name of the document concerned, when known
  bool operator==(const TOfficeEvent&) const = default;
};

class TOfficeEventQueue {
 public:
  // Called on the raising thread after each Push, outside the lock; the window
  // uses it only to wake its own thread (a queued call), never to touch widgets.
  void SetWakeUp(std::function<void()> WakeUp) {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeUp_ = std::move(WakeUp);
  }

  void Push(TOfficeEvent Event) {
    std::function<void()> wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(std::move(Event));
      wake = wakeUp_;
    }
    if (wake) wake();
  }

  std::optional<TOfficeEvent> Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return std::nullopt;
    TOfficeEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
  }

  std::vector<TOfficeEvent> Drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TOfficeEvent> all(events_.begin(), events_.end());
    events_.clear();
    return all;
  }

 private:
  std::mutex mutex_;
  std::deque<TOfficeEvent> events_;
  std::function<void()> wakeUp_;
};

}  // namespace pq
