// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Copying a file's bytes from one open file to another inside the kernel, so
// that rewriting a large file costs about what the system's own copy costs.
#include <cstdio>
#include <system_error>

namespace pq::platform {

// Copies everything from From's position to its end onto To at To's position.
// Both must be unbuffered (setvbuf _IONBF) or flushed. Falls back to a plain
// read and write where the kernel cannot copy between the two files.
std::error_code CopyToEnd(std::FILE* From, std::FILE* To);

}  // namespace pq::platform
