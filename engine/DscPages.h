// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The page count a PostScript file announces in its structuring comments.
#include <cstdint>
#include <string>

namespace pq {

// The number of "%%Pages:" in the header, or in the trailer when the header says
// "(atend)"; 0 when the file announces none or cannot be read. Reads only the
// file's first and last parts, so that large files cost nothing.
std::int32_t AnnouncedPages(const std::string& PostScriptFile);

}  // namespace pq
