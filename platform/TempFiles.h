#pragma once
// Temporary names and the final move of a finished file.
#include <string>

namespace pq::platform {

// The temporary folder: $TMPDIR when set and not empty, else /tmp; no trailing "/".
std::string TempFolder();

// Creates a new, empty, uniquely named file in the temporary folder whose name
// starts with the first three characters of Prefix, and returns its path.
// Throws std::system_error when the file cannot be created.
std::string NewTempFileName(const std::string& Prefix);

// Moves From to To without ever replacing an existing To (also across file
// systems). False when To exists or the move fails; From is then left in place
// and no partial To remains.
bool MoveFileNoReplace(const std::string& From, const std::string& To);

}  // namespace pq::platform
