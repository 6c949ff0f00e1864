// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the administrator sets in the queue's device URI: where the users' homes
// are, the limits of one job and where job folders are made
// ("pelquin:/FOLDER?time=SECONDS&size=MEGABYTES&jobs=FOLDER").
#include <cstdint>
#include <string>

namespace pq::backend {

inline constexpr long kDefaultTimeSeconds = 600;
inline constexpr long kDefaultSizeMegabytes = 2048;

struct TDeviceUri {
  std::string Homes;  // the folder holding the users' homes; empty: the password database's
  long TimeSeconds = kDefaultTimeSeconds;      // the longest a job's conversion may run
  long SizeMegabytes = kDefaultSizeMegabytes;  // the largest document, PDF or file of a job
  std::string Jobs = "/tmp";                   // the folder the jobs' private folders are made in
  std::uint64_t SizeBytes() const { return static_cast<std::uint64_t>(SizeMegabytes) << 20; }
};

// Reads a device URI of the "pelquin:" scheme. A folder with "." or ".." steps
// names no homes and no jobs folder; a limit that is no whole number from 1 to
// 10^6, or an unknown key, keeps its default.
TDeviceUri ParseDeviceUri(const char* Uri);

}  // namespace pq::backend
