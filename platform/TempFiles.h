// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Temporary names, private job folders and the final move of a finished file.
#include <sys/types.h>

#include <string>

namespace pq::platform {

// The temporary folder: $TMPDIR when set and not empty, else /tmp; no trailing "/".
std::string TempFolder();

// Creates a new, empty, uniquely named file in the temporary folder whose name
// starts with the first three characters of Prefix, and returns its path.
// Throws std::system_error when the file cannot be created.
std::string NewTempFileName(const std::string& Prefix);

// Copies From into a new file To (never through a link or over a file that
// exists); removes what it created on failure.
bool CopyToNewFile(const std::string& From, const std::string& To);

// Moves From to To without ever replacing an existing To (also across file
// systems). False when To exists or the move fails; From is then left in place
// and no partial To remains.
bool MoveFileNoReplace(const std::string& From, const std::string& To);

// --- Owned temporaries: names carry the owner's process id, so that a later run
// can tell the leftovers of a process that died from those of one still running.

// A new folder (mode 0700) inside Parent named Prefix + pid + "-" + six random
// characters. Throws std::system_error with the system's reason.
std::string NewOwnedFolder(const std::string& Parent, const std::string& Prefix);

// A new empty file (mode 0600) inside Folder named like NewOwnedFolder's folders.
// Throws std::system_error with the system's reason.
std::string NewOwnedFile(const std::string& Folder, const std::string& Prefix);

// NewOwnedFile's file kept open for reading and writing (close-on-exec): what is
// written through the descriptor reaches that file, whatever is renamed over its
// name. The caller closes Fd.
struct TOwnedFile {
  std::string Name;
  int Fd = -1;
};
TOwnedFile CreateOwnedFile(const std::string& Folder, const std::string& Prefix);

// Removes the entries of Folder that NewOwnedFolder or NewOwnedFile made with
// Prefix for a process that no longer runs: only folders and files this user
// (the effective one) owns, and in them only what this user owns. Symbolic
// links are never followed. Errors are ignored.
void RemoveOrphans(const std::string& Folder, const std::string& Prefix);

// True while the process Pid exists and has not ended: one that ended but is
// not yet reaped (a zombie) uses no file any more.
bool ProcessRuns(pid_t Pid);

// Removes a folder with the files in it; nothing when it does not exist.
void RemoveFolder(const std::string& Folder);

// Puts From under the name To in one step; both must be in the same folder.
// With Replace an existing To is replaced atomically, otherwise it is kept.
// Returns 0, or the errno value of the failure (EEXIST: To exists, not replaced).
// The file gets Mode, or with none the usual rights of a new file (0666 less
// the umask).
int CommitFile(const std::string& From, const std::string& To, bool Replace, int Mode = -1);

// "NAME (N).ext" beside File: the name a file takes when File's own is taken.
std::string NumberedName(const std::string& File, int Number);

}  // namespace pq::platform
