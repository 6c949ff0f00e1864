// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/FakeToolbars.h"

#include <algorithm>

namespace pq::test {

namespace {

// Carries out toolbar and library calls on a TFakeProgramUi that belongs to the caller, so a
// second object made on the same one finds what the first left. Most operations begin with Call,
// which traces them and may raise the requested failure before anything changes. Find then
// supplies the toolbar or throws. Libraries are told apart by the last part of their folder, which
// NameOf extracts.
std::string NameOf(std::string Folder) {
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole text is the name.
  // "/a/Tools/" gives "Tools".
  return Folder.substr(Folder.find_last_of('/') + 1);
}

class TFakeToolbars : public IOfficeToolbars {
 public:
  TFakeToolbars(TFakeProgramUi& Ui, std::vector<std::string>& Trace, std::string Program)
      : ui_(Ui), trace_(Trace), program_(std::move(Program)) {}

  std::vector<std::string> Names() override {
    Call("Names");
    std::vector<std::string> names;
    for (const TFakeToolbar& t : ui_.Toolbars) names.push_back(t.Name);
    return names;
  }
  // Not traced, like HasLibrary, so these queries leave no entry and cannot be made to fail
  // through FailingOperation.
  bool Visible(const std::string& Toolbar) override { return Find(Toolbar).Visible; }
  std::vector<TToolbarButton> Buttons(const std::string& Toolbar) override {
    Call("Buttons", Toolbar);
    std::vector<TToolbarButton> buttons;
    for (const TFakeButton& b : Find(Toolbar).Buttons)
      buttons.push_back({b.Caption, b.Command, !b.Picture.empty()});
    return buttons;
  }
  void Add(const std::string& Toolbar) override {
    Call("Add", Toolbar);
    if (Exists(Toolbar)) throw OfficeError("A toolbar \"" + Toolbar + "\" exists already");
    ui_.Toolbars.push_back({Toolbar, true, {}});
  }
  void Remove(const std::string& Toolbar) override {
    Call("Remove", Toolbar);
    // Called for its exception: erasing an unknown name would otherwise pass silently.
    Find(Toolbar);
    std::erase_if(ui_.Toolbars, [&](const TFakeToolbar& t) { return t.Name == Toolbar; });
  }
  void AddButton(const std::string& Toolbar, const std::string& Caption, const std::string& Command,
                 const std::string& Picture) override {
    Call("AddButton", Toolbar + " " + Caption);
    Find(Toolbar).Buttons.push_back({Caption, Command, Picture});
  }
  void RemoveButton(const std::string& Toolbar, std::int32_t Index) override {
    Call("RemoveButton", Toolbar + " " + std::to_string(Index));
    std::vector<TFakeButton>& buttons = Find(Toolbar).Buttons;
    // Index counts from 0 but the message from 1, so index 3 on a bar of three buttons is reported
    // as button 4.
    if (Index < 0 || static_cast<std::size_t>(Index) >= buttons.size())
      throw OfficeError("The toolbar has no button " + std::to_string(Index + 1));
    buttons.erase(buttons.begin() + Index);
  }
  // Its pictures belong to buttons, which take them along.
  void DropUnusedPicture(const std::string& Command) override {
    Call("DropUnusedPicture", Command);
  }
  void Click(const std::string& Toolbar, std::int32_t Index) override {
    Call("Click", Toolbar + " " + std::to_string(Index));
  }
  std::string LibraryFolder() override {
    Call("LibraryFolder");
    return ui_.LibraryFolder;
  }
  std::string AddLibrary(const std::string& Folder) override {
    Call("AddLibrary", Folder);
    const std::string name = NameOf(Folder);
    // A library of the same name is replaced even from another folder: after "/a/Tools", adding
    // "/b/Tools" leaves just the latter.
    std::erase_if(ui_.Libraries, [&](const std::string& f) { return NameOf(f) == name; });
    ui_.Libraries.push_back(Folder);
    return name;
  }
  bool RemoveLibrary(const std::string& Name) override {
    Call("RemoveLibrary", Name);
    // The number erased becomes the result, so an unknown library gives false, not an error.
    return std::erase_if(ui_.Libraries, [&](const std::string& f) { return NameOf(f) == Name; });
  }
  bool HasLibrary(const std::string& Name) override {
    return std::any_of(ui_.Libraries.begin(), ui_.Libraries.end(),
                       [&](const std::string& f) { return NameOf(f) == Name; });
  }

 private:
  void Call(const std::string& Operation, const std::string& Details = {}) {
    trace_.push_back(program_ + ": " + Operation + (Details.empty() ? "" : " " + Details));
    // Traced first, so the failing call is the last entry. The whole name must match: "Add" does
    // not stop "AddButton".
    if (ui_.FailingOperation == Operation) throw OfficeError(Operation + " failed");
  }
  bool Exists(const std::string& Toolbar) const {
    return std::any_of(ui_.Toolbars.begin(), ui_.Toolbars.end(),
                       [&](const TFakeToolbar& t) { return t.Name == Toolbar; });
  }
  // The reference points into the vector, so adding or removing a toolbar can invalidate it; use
  // it at once.
  TFakeToolbar& Find(const std::string& Toolbar) {
    for (TFakeToolbar& t : ui_.Toolbars)
      if (t.Name == Toolbar) return t;
    throw OfficeError("There is no toolbar \"" + Toolbar + "\"");
  }

  TFakeProgramUi& ui_;
  std::vector<std::string>& trace_;
  std::string program_;
};

}  // namespace

std::unique_ptr<IOfficeToolbars> MakeFakeToolbars(TFakeProgramUi& Ui,
                                                  std::vector<std::string>& Trace,
                                                  std::string Program) {
  return std::make_unique<TFakeToolbars>(Ui, Trace, std::move(Program));
}

}  // namespace pq::test
