// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/WindowServices.h"

#include "platform/PrintSpooler.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace pq {

TWindowServices::TWindowServices()
    : Registry(&platform::SystemRegistry()),
      PrintSpooler(&platform::SystemPrintSpooler()),
      DataFolder(SystemDataFolder()) {}

}  // namespace pq
