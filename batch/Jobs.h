// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A command line cut into one job per file: each job's arguments are the
// document-kind word, the switches and settings file that applied to that file,
// in their order, and the file, so that a run of the program on them alone does
// what the whole command line did for that file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentMode.h"

namespace pq::batch {

struct TJob {
  std::string File;               // full path
  std::vector<std::string> Args;  // the command line of a run for this file alone
  TDocumentMode Kind = TDocumentMode::dmPostScript;
};

struct TSplitCommandLine {
  std::vector<TJob> Jobs;
  std::vector<std::string> Unused;  // as the walk reports them
};

TSplitCommandLine SplitCommandLine(const std::vector<std::string>& Args);

}  // namespace pq::batch
