// SPDX-License-Identifier: AGPL-3.0-or-later
// The stand-in's toolbars and add-ins: kept per program in TProgram, every
// call traced with its program, and any operation made to fail on request.
#include <algorithm>

#include "tests/support/OfficeStandIn.h"

namespace pq {

namespace {

using TBar = TOfficeStandIn::TCommandBar;

// Operations reach the program by mode at each call: a bar deleted meanwhile
// raises as in Office.
class TStandInSide {
 public:
  TStandInSide(TOfficeStandIn& O, TDocumentMode M) : o_(O), m_(M) {}

  TOfficeStandIn::TProgram& Program() {
    TOfficeStandIn::TProgram& p = o_.ProgramOf(m_);
    // Checked at each access rather than once at creation, so an object obtained while connected
    // raises as soon as Connected turns false.
    if (!p.Connected) throw OfficeError("The program is not connected");
    return p;
  }
  // Traces the operation and raises when it is the one asked to fail.
  void Call(const std::string& Operation, const std::string& Detail = {}) {
    // The entry is written before anything can raise, so a refused call still shows in Trace, as
    // does a call to a program that is not connected.
    o_.Trace.push_back(OfficeProgramName(m_) + ": " + Operation +
                       (Detail.empty() ? std::string() : " " + Detail));
    // The name must match in full: "Add" stops new toolbars but not "Controls.Add". Callers come
    // here before they change anything, so a refused operation leaves the old state in place.
    if (Program().FailingOperation == Operation)
      throw OfficeError("Method '" + Operation + "' failed");
  }
  TOfficeStandIn& o_;
  TDocumentMode m_;
};

// Gives the first bar of that name, or end() when there is none. A bar added without a name counts
// as named "".
std::vector<TBar>::iterator FindBar(std::vector<TBar>& Bars, const std::string& Name) {
  return std::find_if(Bars.begin(), Bars.end(),
                      [&](const TBar& b) { return b.Added.Name.value_or("") == Name; });
}

class TButtonObject : public ICommandBarButton {
 public:
  // Index counts from 0 and is not adjusted later, so it stands for the same control only while no
  // control before it is deleted.
  TButtonObject(TStandInSide S, std::string Bar, std::size_t Index)
      : s_(S), bar_(std::move(Bar)), index_(Index) {}

  std::string Caption() override { return Button().Caption; }
  void SetCaption(const std::string& V) override {
    s_.Call("Caption", V);
    Button().Caption = V;
  }
  std::int32_t FaceId() override { return Button().FaceId; }
  void SetFaceId(std::int32_t V) override {
    s_.Call("FaceId", std::to_string(V));
    Button().FaceId = V;
  }
  std::string OnAction() override { return Button().OnAction; }
  void SetOnAction(const std::string& V) override {
    s_.Call("OnAction", V);
    Button().OnAction = V;
  }
  void PasteFace(const std::string& Picture) override {
    s_.Call("PasteFace");
    // An empty Face means that no picture was pasted, which HasFace relies on, so an empty picture
    // must not be stored.
    if (Picture.empty()) throw OfficeError("The picture is empty");
    Button().Face = Picture;
  }
  bool HasFace() override { return !Button().Face.empty(); }
  // Runs nothing: the OnAction text goes into the trace, where a test can look for it.
  void Execute() override { s_.Call("Execute", Button().OnAction); }
  void Delete() override {
    // Button() is evaluated before Call and raises when the bar or control is gone. That is why
    // the FindBar result below can be used without comparing it with end().
    s_.Call("Control.Delete", Button().Caption);
    auto& controls = FindBar(s_.Program().CommandBars, bar_)->Controls;
    controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(index_));
  }

 private:
  TOfficeStandIn::TButton& Button() {
    auto& bars = s_.Program().CommandBars;
    auto bar = FindBar(bars, bar_);
    // The bar is tested first because its controls may be read only if it exists. The index falls
    // out of range once deletions have shortened the list.
    if (bar == bars.end() || index_ >= bar->Controls.size())
      throw OfficeError("The control has been deleted");
    return bar->Controls[index_];
  }
  TStandInSide s_;
  std::string bar_;
  std::size_t index_;
};

class TControlsObject : public ICommandBarControls {
 public:
  TControlsObject(TStandInSide S, std::string Bar) : s_(S), bar_(std::move(Bar)) {}
  std::int32_t Count() override { return static_cast<std::int32_t>(Bar().Controls.size()); }
  std::unique_ptr<ICommandBarButton> Item(std::int32_t Index) override {
    // Indexes count from 1 as in Office: with three controls 1 to 3 are valid, and 3 becomes
    // position 2.
    if (Index < 1 || Index > Count()) throw OfficeError("Invalid procedure call or argument");
    return std::make_unique<TButtonObject>(s_, bar_, static_cast<std::size_t>(Index - 1));
  }
  std::unique_ptr<ICommandBarButton> Add(std::optional<std::int32_t> Type,
                                         std::optional<std::int32_t> Id) override {
    // Tracing comes before the bar is looked up, so adding to a deleted toolbar is recorded and
    // then raises in Bar().
    s_.Call("Controls.Add");
    TOfficeStandIn::TButton b;
    b.Type = Type.value_or(msoControlButton);
    b.Id = Id;
    Bar().Controls.push_back(b);
    // The new button is last, so its position is the new size less one.
    return std::make_unique<TButtonObject>(s_, bar_, Bar().Controls.size() - 1);
  }

 private:
  TBar& Bar() {
    auto& bars = s_.Program().CommandBars;
    auto bar = FindBar(bars, bar_);
    if (bar == bars.end()) throw OfficeError("The toolbar has been deleted");
    return *bar;
  }
  TStandInSide s_;
  std::string bar_;
};

class TBarObject : public ICommandBar {
 public:
  TBarObject(TStandInSide S, std::string Name) : s_(S), name_(std::move(Name)) {}
  // Answers from the stored name without asking the program, so it still works after the bar is
  // deleted.
  std::string Name() override { return name_; }
  bool Visible() override { return Bar().Visible; }
  void SetVisible(bool V) override {
    s_.Call("Visible", V ? "true" : "false");
    Bar().Visible = V;
  }
  std::unique_ptr<ICommandBarControls> Controls() override {
    // Called only for its check: a deleted bar raises here instead of at the first use of its
    // controls.
    Bar();
    return std::make_unique<TControlsObject>(s_, name_);
  }
  void Delete() override {
    s_.Call("Delete", name_);
    auto& bars = s_.Program().CommandBars;
    auto bar = FindBar(bars, name_);
    if (bar == bars.end()) throw OfficeError("The toolbar has been deleted");
    bars.erase(bar);
  }

 private:
  TBar& Bar() {
    auto& bars = s_.Program().CommandBars;
    auto bar = FindBar(bars, name_);
    if (bar == bars.end()) throw OfficeError("The toolbar has been deleted");
    return *bar;
  }
  TStandInSide s_;
  std::string name_;
};

class TBarsObject : public ICommandBars {
 public:
  explicit TBarsObject(TStandInSide S) : s_(S) {}
  std::int32_t Count() override {
    return static_cast<std::int32_t>(s_.Program().CommandBars.size());
  }
  // The position serves only to find the name; the object then follows the bar by that name, even
  // when other bars come or go. Unlike the lookup by name, this one is not traced.
  std::unique_ptr<ICommandBar> Item(std::int32_t Index) override {
    auto& bars = s_.Program().CommandBars;
    if (Index < 1 || Index > static_cast<std::int32_t>(bars.size()))
      throw OfficeError("Invalid procedure call or argument");
    return std::make_unique<TBarObject>(
        s_, bars[static_cast<std::size_t>(Index - 1)].Added.Name.value_or(""));
  }
  std::unique_ptr<ICommandBar> Item(const std::string& Name) override {
    s_.Call("Item", Name);
    auto& bars = s_.Program().CommandBars;
    if (FindBar(bars, Name) == bars.end()) throw OfficeError("Invalid procedure call or argument");
    return std::make_unique<TBarObject>(s_, Name);
  }
  std::unique_ptr<ICommandBar> Add(const TCommandBarAdd& A) override {
    s_.Call("Add", A.Name.value_or(""));
    // Only a named bar is checked for duplicates; a request without a name is always appended.
    auto& bars = s_.Program().CommandBars;
    // Office refuses a second bar of the same name.
    if (A.Name && FindBar(bars, *A.Name) != bars.end())
      throw OfficeError("Invalid procedure call or argument");
    // A new bar starts hidden and without controls; the whole request is kept, so tests can see
    // how Add was called.
    bars.push_back({A, false, {}});
    return std::make_unique<TBarObject>(s_, A.Name.value_or(""));
  }

 private:
  TStandInSide s_;
};

// The folder's last part, with trailing slashes dropped first: "/opt/Tools/" gives "Tools".
std::string LibraryName(const std::string& Folder) {
  std::string f = Folder;
  while (!f.empty() && f.back() == '/') f.pop_back();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the
  // name.
  return f.substr(f.find_last_of('/') + 1);
}

class TAddInsObject : public IOfficeAddIns {
 public:
  explicit TAddInsObject(TStandInSide S) : s_(S) {}
  std::string Add(const std::string& Folder) override {
    s_.Call("AddIns.Add", Folder);
    const std::string name = LibraryName(Folder);
    auto& all = s_.Program().AddIns;
    // Libraries are told apart by name alone: adding "/b/Tools" replaces "/a/Tools", so a name is
    // registered at most once through Add.
    std::erase_if(all, [&](const std::string& f) { return LibraryName(f) == name; });
    all.push_back(Folder);
    return name;
  }
  bool Remove(const std::string& Name) override {
    s_.Call("AddIns.Remove", Name);
    // True only if something was removed; an unknown name is no error.
    return std::erase_if(s_.Program().AddIns,
                         [&](const std::string& f) { return LibraryName(f) == Name; }) != 0;
  }
  bool Exists(const std::string& Name) override {
    // Not traced, but still raises when the program is not connected.
    const auto& all = s_.Program().AddIns;
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& f) { return LibraryName(f) == Name; });
  }

 private:
  TStandInSide s_;
};

}  // namespace

std::unique_ptr<ICommandBars> TOfficeStandIn::CommandBars(TDocumentMode Mode) {
  TStandInSide side(*this, Mode);
  // Getting the command bars is itself traced and can be made to fail under the name
  // "CommandBars".
  side.Call("CommandBars");
  return std::make_unique<TBarsObject>(side);
}

std::unique_ptr<IOfficeAddIns> TOfficeStandIn::AddIns(TDocumentMode Mode) {
  TStandInSide side(*this, Mode);
  // Called only to raise when the program is not connected; unlike CommandBars, this leaves no
  // trace entry.
  side.Program();
  return std::make_unique<TAddInsObject>(side);
}

}  // namespace pq
