// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A file's size and SHA-256 recorded when it was built, in a small file beside
// it, so that a reader can tell the whole file from a damaged or half-written
// one before handing it to a process that must not crash.
#include <string>

namespace pq::platform {

// The record beside File is File + kRecordSuffix, one line: "<size> <sha256 in hex>".
inline constexpr const char* kRecordSuffix = ".record";

// True only when File is a regular file whose size and SHA-256 are the
// recorded ones. A missing or malformed record, any mismatch or a read error
// gives false.
bool MatchesBuildRecord(const std::string& File);

}  // namespace pq::platform
