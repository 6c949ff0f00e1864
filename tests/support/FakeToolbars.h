// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// An Office program's toolbars and macro libraries in memory, for the tests of
// the installer and of the fake suites: every call traced, any one made to
// fail on request.
#include <memory>
#include <string>
#include <vector>

#include "core/OfficeToolbars.h"

namespace pq::test {

struct TFakeButton {
  std::string Caption, Command;
  std::string Picture;  // the PNG bytes it was given
  bool operator==(const TFakeButton&) const = default;
};

struct TFakeToolbar {
  std::string Name;
  bool Visible = true;
  std::vector<TFakeButton> Buttons;
};

// What one program keeps from one start to the next.
struct TFakeProgramUi {
  std::vector<TFakeToolbar> Toolbars;
  std::string LibraryFolder;
  std::vector<std::string> Libraries;  // the folders loaded, as given
  // The operation that raises OfficeError ("Add", "AddButton", "AddLibrary", ...).
  std::string FailingOperation;
};

// Traces each call into Trace as "<Program>: <operation> <details>".
std::unique_ptr<IOfficeToolbars> MakeFakeToolbars(TFakeProgramUi& Ui,
                                                  std::vector<std::string>& Trace,
                                                  std::string Program);

}  // namespace pq::test
