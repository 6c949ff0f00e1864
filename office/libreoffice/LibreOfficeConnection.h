// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Reaching LibreOffice: attach to a suite that listens on our pipe, or start one
// that does. No UNO type appears here, so callers need no UNO headers.
#include <string>
#include <sys/types.h>

#include "core/OfficeError.h"

namespace pq::lo {

struct TOfficeStartOptions {
  // UNO pipe name; empty: DefaultPipeName().
  std::string PipeName;
  // Program started when nobody answers on the pipe.
  std::string Program = "soffice";
  // A profile folder of its own (tests); empty: the user's profile.
  std::string UserInstallation;
  // --headless --invisible: no display, or an unattended run.
  bool Headless = false;
  int TimeoutMs = 30000;
  // How long one call may wait for the suite's answer; then the connection is
  // given up and the call fails. Long enough for printing a large document.
  int CallLimitSeconds = 300;
  // Where the scans' component is loaded from into the suite; empty: beside
  // this program. Without the component the scans run across the pipe.
  std::string ScanComponentFolder;
  // Every operation addresses the document this object opened, never the one
  // in front (unattended runs: the suite may be shared with the user and
  // other runs).
  bool OwnDocumentsOnly = false;
  // A suite this object did not start is kept running for other runs (a batch
  // that holds it for all its conversions).
  bool SuiteKept = false;
};

// "pelquin-<user id>": ours, and one per user.
std::string DefaultPipeName();

// The options from the environment: PELQUIN_OFFICE_PIPE names the pipe and
// PELQUIN_OFFICE_PROFILE a profile folder of its own (tests and scripts that
// must not touch the user's profile); unset, the defaults.
TOfficeStartOptions StartOptionsFromEnvironment(bool Headless);

}  // namespace pq::lo
