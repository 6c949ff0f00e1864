// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Watched folders: a file dropped into a folder's In/ becomes Out/NAME.pdf, made
// by a run of this program with the folder's own settings; a file that gives no
// PDF goes to Errors/ with NAME.log beside it.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "batch/Batch.h"

namespace pq::batch {

// The folders the settings file lists in [Watch] as Folder1=, Folder2=, ...
std::vector<std::string> WatchedFolders(const std::string& SettingsFile);

// A watched folder's own settings (folder.cfg): [Watch] Sources=move|delete says
// what becomes of a converted file; Settle (milliseconds, for tests) how long a
// file's size must stay the same before it is taken without a close event.
struct TFolderSettings {
  bool DeleteSources = false;
  int SettleMilliseconds = 2000;
};
TFolderSettings ReadFolderSettings(const std::string& FolderCfg);

struct TWatchOptions {
  int Jobs = 0;
  int TimeLimit = 0;
  TOfficeHold HoldOffice;
};

// Watches the folders until a termination signal (exit status 128 + the signal);
// 1 when a folder cannot be set up or is watched by another run already.
int RunWatch(const std::vector<std::string>& Folders, const TWatchOptions& Options,
             std::ostream& Err);

}  // namespace pq::batch
