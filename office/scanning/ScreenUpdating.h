// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Screen updating off for the time of a scan and back as it was afterwards,
// on every path: the scan reads the same, only faster, and no window stays
// hidden.
#include <memory>

#include "core/OfficeAutomation.h"
#include "core/OfficeError.h"

namespace pq {

class TScreenUpdatingOff {
 public:
  explicit TScreenUpdatingOff(IOfficeAutomation& Word) {
    try {
      document_ = Word.ActiveWordDocument();
      was_ = document_->ScreenUpdating();
      if (was_) document_->SetScreenUpdating(false);
    } catch (const OfficeError&) {
      // Nothing to switch: the scan meets the error itself where it matters.
      document_.reset();
    }
  }
  ~TScreenUpdatingOff() {
    if (!document_ || !was_) return;
    try {
      document_->SetScreenUpdating(true);
    } catch (const OfficeError&) {
    }
  }
  TScreenUpdatingOff(const TScreenUpdatingOff&) = delete;
  TScreenUpdatingOff& operator=(const TScreenUpdatingOff&) = delete;

 private:
  std::unique_ptr<IWordDocument> document_;
  bool was_ = false;
};

}  // namespace pq
