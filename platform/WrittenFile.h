// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A file another component wrote for us through a descriptor we hold: the name
// that reaches it whatever its own name is, making it durable, and the reason a
// write to it fails when the writer could not say.
#include <string>

namespace pq::platform {

// A name that opens the file Fd refers to (this process's descriptor), made of
// plain ASCII whatever bytes the file's own folder name holds.
std::string DescriptorPath(int Fd);

// Flushes the file's data to its disk; 0, or the errno value of the failure.
int SyncFile(int Fd);

// Why one more block cannot be written at the end of the file now: ENOSPC,
// EDQUOT, EFBIG and the like, or 0 when it can. The file keeps its length.
int WriteProblem(int Fd);

// Writes beyond the file size limit fail with EFBIG instead of ending the process.
void IgnoreFileSizeSignal();

}  // namespace pq::platform
