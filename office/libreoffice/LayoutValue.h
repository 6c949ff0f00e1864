// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A layout request and a layout as bytes, for the trip between the suite's
// process and ours: one value, however many links, read back exactly (names
// and addresses are bytes, numbers keep every bit).
#include <string>
#include <string_view>

#include "core/OfficeDocument.h"

namespace pq::lo {

std::string EncodeLayoutRequest(const TLayoutRequest& Request);
TLayoutRequest DecodeLayoutRequest(std::string_view Bytes);

std::string EncodeLayout(const TLayout& Layout);
// Raises OfficeError on bytes that are no whole layout.
TLayout DecodeLayout(std::string_view Bytes);

}  // namespace pq::lo
