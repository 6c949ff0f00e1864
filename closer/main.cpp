// SPDX-License-Identifier: AGPL-3.0-or-later
// pqclose: ends the running office processes at once; takes no arguments and
// always ends with status 0.
#include "closer/ProcessCloser.h"

int main() {
  for (const char* exe : pq::kOfficeExecutables) pq::TerminateProcessesByName(exe);
  return 0;
}
