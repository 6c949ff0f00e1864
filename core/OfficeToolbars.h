// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The toolbars of one program of the office suite and the macro libraries the
// suite loads: what the first start adds there and the removal takes away
// again. Toolbars are found by the name the user sees; buttons are counted
// from 0 along their toolbar. What is changed stays from one start of the
// suite to the next. Every failed call raises OfficeError.
#include <cstdint>
#include <string>
#include <vector>

#include "core/OfficeError.h"

namespace pq {

// A button as its toolbar shows it.
struct TToolbarButton {
  std::string Caption;
  std::string Command;      // what a click runs (a macro's script address)
  bool HasPicture = false;  // shows a picture of its own rather than its caption
  bool operator==(const TToolbarButton&) const = default;
};

class IOfficeToolbars {
 public:
  virtual ~IOfficeToolbars() = default;

  // The names of the program's toolbars, its own and the user's.
  virtual std::vector<std::string> Names() = 0;
  // Whether the toolbar is shown in the program's windows.
  virtual bool Visible(const std::string& Toolbar) = 0;
  virtual std::vector<TToolbarButton> Buttons(const std::string& Toolbar) = 0;
  // A new empty toolbar, shown at the top of the window; raises when one of
  // that name exists.
  virtual void Add(const std::string& Toolbar) = 0;
  // Takes the toolbar away with its buttons.
  virtual void Remove(const std::string& Toolbar) = 0;
  // Appends a button that runs Command; Picture (a PNG file's bytes) becomes
  // its picture when not empty.
  virtual void AddButton(const std::string& Toolbar, const std::string& Caption,
                         const std::string& Command, const std::string& Picture) = 0;
  // The buttons after it move up one place. A picture belongs to its command:
  // it goes when no button of the program runs that command any more.
  virtual void RemoveButton(const std::string& Toolbar, std::int32_t Index) = 0;
  // Takes away the picture of Command when no button of the program runs it
  // (a removal stopped half-way may leave one behind).
  virtual void DropUnusedPicture(const std::string& Command) = 0;
  // Runs the button's command on the program's active document, as a click.
  virtual void Click(const std::string& Toolbar, std::int32_t Index) = 0;

  // The folder of the user's own macro libraries.
  virtual std::string LibraryFolder() = 0;
  // Has the suite load the macro library in Folder (named after the folder,
  // which stays where it is) at every start, in place of one of that name.
  // Returns the library's name.
  virtual std::string AddLibrary(const std::string& Folder) = 0;
  // False when no library of that name was loaded.
  virtual bool RemoveLibrary(const std::string& Name) = 0;
  virtual bool HasLibrary(const std::string& Name) = 0;
};

}  // namespace pq
