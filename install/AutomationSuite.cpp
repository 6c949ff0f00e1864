// SPDX-License-Identifier: AGPL-3.0-or-later
#include "install/AutomationSuite.h"

#include "core/OfficeToolbars.h"

namespace pq {

namespace {

// Presents an IOfficeAutomation through the suite and toolbar interfaces that the installer works
// with. SuiteOfAutomation wraps a maker; each call of the function it returns builds a
// TAutomationSuite that owns a newly made automation object. Toolbars() hands out a
// TAutomationToolbars, which holds only a reference to that object and a mode, so it must not
// outlive its suite. Bars are looked up by name on each call and never cached.
class TAutomationToolbars : public IOfficeToolbars {
 public:
  TAutomationToolbars(IOfficeAutomation& O, TDocumentMode M) : o_(O), m_(M) {}

  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    auto bars = o_.CommandBars(m_);
    // The bars count from 1: with three of them i runs 1, 2, 3, and the first lands in names[0].
    for (std::int32_t i = 1; i <= bars->Count(); ++i) names.push_back(bars->Item(i)->Name());
    return names;
  }
  bool Visible(const std::string& T) override { return Bar(T)->Visible(); }
  std::vector<TToolbarButton> Buttons(const std::string& T) override {
    std::vector<TToolbarButton> buttons;
    auto controls = Bar(T)->Controls();
    // Item(1) becomes buttons[0]; that zero-based place is the Index that RemoveButton and Click
    // take.
    for (std::int32_t i = 1; i <= controls->Count(); ++i) {
      auto b = controls->Item(i);
      buttons.push_back({b->Caption(), b->OnAction(), b->HasFace()});
    }
    return buttons;
  }
  void Add(const std::string& T) override {
    o_.CommandBars(m_)->Add({T, msoBarTop, false, false})->SetVisible(true);
  }
  void Remove(const std::string& T) override { Bar(T)->Delete(); }
  void AddButton(const std::string& T, const std::string& Caption, const std::string& Command,
                 const std::string& Picture) override {
    auto b = Bar(T)->Controls()->Add(msoControlButton, 1);
    b->SetCaption(Caption);
    b->SetOnAction(Command);
    // With an empty Picture the button still gets its caption and command, only no face.
    if (!Picture.empty()) b->PasteFace(Picture);
  }
  void RemoveButton(const std::string& T, std::int32_t Index) override {
    // Index counts from 0 and the controls from 1: Index 2 deletes Item(3).
    Bar(T)->Controls()->Item(Index + 1)->Delete();
  }
  // A button's face goes with it there.
  void DropUnusedPicture(const std::string&) override {}
  void Click(const std::string& T, std::int32_t Index) override {
    Bar(T)->Controls()->Item(Index + 1)->Execute();
  }
  std::string LibraryFolder() override { return o_.Application(m_).StartupPath(); }
  std::string AddLibrary(const std::string& Folder) override { return o_.AddIns(m_)->Add(Folder); }
  bool RemoveLibrary(const std::string& Name) override { return o_.AddIns(m_)->Remove(Name); }
  bool HasLibrary(const std::string& Name) override { return o_.AddIns(m_)->Exists(Name); }

 private:
  // The caller owns the returned bar; in the one-line calls above it lives until the end of the
  // statement.
  std::unique_ptr<ICommandBar> Bar(const std::string& T) { return o_.CommandBars(m_)->Item(T); }
  IOfficeAutomation& o_;
  TDocumentMode m_;
};

class TAutomationSuite : public IOfficeSuite {
 public:
  explicit TAutomationSuite(std::unique_ptr<IOfficeAutomation> O) : o_(std::move(O)) {}
  void Connect(TDocumentMode K) override { o_->Connect(K); }
  void Disconnect(TDocumentMode K, bool Quit) override { o_->Disconnect(K, Quit); }
  bool Connected(TDocumentMode K) override { return o_->Connected(K); }
  std::string ProgramName(TDocumentMode K) override { return o_->Application(K).Name(); }
  std::string Version(TDocumentMode K) override { return o_->Version(K); }
  std::unique_ptr<IOfficeDocument> Open(TDocumentMode, const std::string&) override {
    throw OfficeError("The installer opens no documents");
  }
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode) override { return nullptr; }
  std::int32_t DocumentCount(TDocumentMode K) override {
    return o_->Application(K).DocumentsCount();
  }
  std::unique_ptr<IOfficeToolbars> Toolbars(TDocumentMode K) override {
    return std::make_unique<TAutomationToolbars>(*o_, K);
  }
  TOfficeEventQueue& Events() override { return o_->Events(); }

 private:
  std::unique_ptr<IOfficeAutomation> o_;
};

}  // namespace

std::function<std::unique_ptr<IOfficeSuite>()> SuiteOfAutomation(TAutomationMaker Office) {
  // An empty maker gives an empty function, so a caller can test for it instead of meeting
  // std::bad_function_call on the first call.
  if (!Office) return {};
  return [Office = std::move(Office)]() -> std::unique_ptr<IOfficeSuite> {
    return std::make_unique<TAutomationSuite>(Office());
  };
}

}  // namespace pq
