// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
#include <stdexcept>

namespace pq {

// A failed Office automation call.
class OfficeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pq
