// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Stand-ins for the installation's progress window, a locked registry and the
// office suite whose programs get the toolbars.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/OfficeDocument.h"
#include "install/Components.h"
#include "tests/support/FakeToolbars.h"
#include "tests/support/MemoryRegistry.h"

namespace pq::test {

// Records what the progress window was asked to show.
class RecordingProgress final : public IInstallProgress {
 public:
  std::vector<std::string> Calls;
  void Show(const std::string& Step) override { Calls.push_back("show " + Step); }
  void SetStep(const std::string& Step) override { Calls.push_back("step " + Step); }
  void Close() override { Calls.push_back("close"); }
};

// A registry where nothing may be created, as for a user without the rights.
class ReadOnlyRegistry final : public platform::IRegistry {
 public:
  std::unique_ptr<platform::IRegistryKey> OpenKey(platform::RegRoot root, const std::string& path,
                                                  bool create) override {
    return create ? nullptr : inner.OpenKey(root, path, false);
  }
  bool DeleteKey(platform::RegRoot, const std::string&) override { return false; }
  platform::MemoryRegistry inner;
};

// The suite as the installer sees it: programs to connect and quit, each with
// its toolbars and libraries; calls traced as "Excel: Connect", ...
class TInstallSuite final : public IOfficeSuite {
 public:
  struct TProgram {
    bool Installed = true;  // false: Connect raises
    std::string Version = "11.0";
    bool Connected = false;
    bool Quit = false;  // the last Disconnect quit it
    TFakeProgramUi Ui;
  };
  std::map<TDocumentMode, TProgram> Programs;
  std::vector<std::string> Trace;

  void Connect(TDocumentMode K) override {
    Trace.push_back(OfficeProgramName(K) + ": Connect");
    TProgram& p = Programs[K];
    if (!p.Installed) throw OfficeError(OfficeProgramName(K) + " is not installed");
    p.Connected = true;
    p.Quit = false;
  }
  void Disconnect(TDocumentMode K, bool Quit) override {
    Trace.push_back(OfficeProgramName(K) + (Quit ? ": Quit" : ": Disconnect"));
    Program(K).Connected = false;
    Programs[K].Quit = Quit;
  }
  bool Connected(TDocumentMode K) override { return Programs[K].Connected; }
  std::string ProgramName(TDocumentMode K) override { return OfficeProgramName(K); }
  std::string Version(TDocumentMode K) override { return Program(K).Version; }
  std::unique_ptr<IOfficeDocument> Open(TDocumentMode, const std::string&) override {
    throw OfficeError("The installer opens no documents");
  }
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode) override { return nullptr; }
  std::int32_t DocumentCount(TDocumentMode) override { return 0; }
  std::unique_ptr<IOfficeToolbars> Toolbars(TDocumentMode K) override {
    return MakeFakeToolbars(Program(K).Ui, Trace, OfficeProgramName(K));
  }
  TOfficeEventQueue& Events() override { return events_; }

 private:
  TProgram& Program(TDocumentMode K) {
    TProgram& p = Programs[K];
    if (!p.Connected) throw OfficeError(OfficeProgramName(K) + " is not connected");
    return p;
  }
  TOfficeEventQueue events_;
};

}  // namespace pq::test
