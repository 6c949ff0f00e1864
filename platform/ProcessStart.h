// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Starting another program without a shell: the program and each argument are
// passed as they are, so no file name can change what runs.
#include <string>
#include <vector>

namespace pq::platform {

struct TProcessStart {
  std::string Program;                 // path of the program to run
  std::vector<std::string> Arguments;  // argv[1..]
  std::string WorkingFolder;           // empty: the caller's
  bool Hidden = true;                  // output goes nowhere
};

class IProcessStarter {
 public:
  virtual ~IProcessStarter() = default;
  // Starts the program detached and returns at once; false when it could not be
  // started (missing, not executable).
  virtual bool Start(const TProcessStart& Request) = 0;
};

// The starter of this machine.
IProcessStarter& SystemProcessStarter();

}  // namespace pq::platform
