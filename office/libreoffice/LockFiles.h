// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// LibreOffice's lock file beside a document it opened (".~lock.NAME#"), which a
// suite that was ended before it could close the document leaves behind.
#include <string>
#include <vector>

namespace pq::lo {

// The fields of a lock file's text: the user's name in the suite, the system
// user, the computer, the time and the profile's URL ("\\" escapes "," and ";").
std::vector<std::string> LockFileFields(const std::string& Text);

// Removes the lock file beside Document when it is a plain file of this user
// that a suite of this user on this computer wrote, with the profile ProfileUrl
// (when not empty); any other lock (the user's own suite, someone else's) stays.
void RemoveOwnLockFile(const std::string& Document, const std::string& ProfileUrl);

}  // namespace pq::lo
