// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/LibreOfficeAutomation.h"

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <stdexcept>

#include "platform/UserLock.h"
#include "office/libreoffice/AutomationState.h"
#include "office/libreoffice/CommandBars.h"
#include "office/libreoffice/DocumentFiles.h"
#include "office/libreoffice/SuiteApplication.h"
#include "office/libreoffice/SuiteDocument.h"
#include "office/libreoffice/SuiteEvents.h"

namespace pq::lo {

// ------------------------------------------------------------------ the automation object

TLibreOfficeAutomation::TLibreOfficeAutomation(TOfficeStartOptions Options)
    : state_(std::make_unique<TAutomationState>(std::move(Options))) {}

// The listener comes off in the body because state_ is still whole here; the members are destroyed
// only after it.
TLibreOfficeAutomation::~TLibreOfficeAutomation() { StopListening(*state_); }

// Calls may be repeated: with Word connected, connecting Excel finds the session alive and the
// listener set, and only adds its own mark. A dmPostScript call returns unmarked, so Application
// still refuses that mode afterwards.
void TLibreOfficeAutomation::Connect(TDocumentMode Mode) {
  if (Mode == TDocumentMode::dmPostScript) return;
  // Read before Session.Connect, since afterwards a new connection could not be told from one that
  // was already up.
  const bool was = state_->Session.Alive();
  state_->Session.Connect();
  if (!was) state_->Scans.Drop();
  // A live session without a listener also comes here, so a later Connect makes up for events that
  // were not being received.
  if (!was || !state_->Listener.is()) {
    Guard("LibreOffice's events cannot be received", [&] { StartListening(*state_); });
  }
  state_->Connected[Mode] = true;
}

void TLibreOfficeAutomation::Disconnect(TDocumentMode Mode, bool Quit) {
  if (!Connected(Mode)) return;
  // Quit has to come before the erase: Application throws for a mode without its mark. If Quit
  // throws, the mode stays connected.
  if (Quit) Application(Mode).Quit();
  state_->Connected.erase(Mode);
}

bool TLibreOfficeAutomation::Connected(TDocumentMode Mode) {
  // Looked up with find, because operator[] would add an entry for each mode merely asked about.
  auto it = state_->Connected.find(Mode);
  return it != state_->Connected.end() && it->second;
}

IOfficeApplication& TLibreOfficeAutomation::Application(TDocumentMode Mode) {
  if (!Connected(Mode)) throw OfficeError(ModeName(Mode) + " is not connected");
  // Built on first use and kept in Apps; the caller gets a reference and must not delete it.
  auto& app = state_->Apps[Mode];
  if (!app) app = NewSuiteApplication(*state_, Mode);
  return *app;
}

std::unique_ptr<IWordDocument> TLibreOfficeAutomation::ActiveWordDocument() {
  // Called for its check alone: it throws when the mode is not connected, before the suite is
  // asked for a document. The methods below that discard its result do the same.
  Application(TDocumentMode::dmWord);
  return NewWriterDocument(*state_, Remote(*state_, "No document",
                                           [&] { return state_->Active(TDocumentMode::dmWord); }));
}

std::unique_ptr<IWordRange> TLibreOfficeAutomation::WordSelection() {
  Application(TDocumentMode::dmWord);
  return WriterObjects(*state_, Remote(*state_, "No document",
                                       [&] { return state_->Active(TDocumentMode::dmWord); }))
      .Selection();
}

std::unique_ptr<IExcelWorkbook> TLibreOfficeAutomation::ActiveWorkbook() {
  Application(TDocumentMode::dmExcel);
  return NewCalcDocument(*state_, Remote(*state_, "No workbook",
                                         [&] { return state_->Active(TDocumentMode::dmExcel); }));
}

std::unique_ptr<IPowerPointPresentation> TLibreOfficeAutomation::ActivePresentation() {
  Application(TDocumentMode::dmPowerPoint);
  return NewImpressDocument(*state_, Remote(*state_, "No presentation", [&] {
    return state_->Active(TDocumentMode::dmPowerPoint);
  }));
}

TOfficeEventQueue& TLibreOfficeAutomation::Events() { return state_->Queue; }

std::string TLibreOfficeAutomation::Version(TDocumentMode Mode) {
  return Application(Mode).Version();
}

std::unique_ptr<IAutomationDocument> TLibreOfficeAutomation::ActiveDocument(TDocumentMode Mode) {
  Application(Mode);
  return NewGenericDocument(
      *state_, Remote(*state_, "No document", [&] { return state_->Active(Mode); }), Mode);
}

std::unique_ptr<ILateBoundApplication> TLibreOfficeAutomation::CreateOleObject(
    const std::string& ProgId) {
  // The match is exact and case-sensitive. No earlier Connect is needed, as the next line makes
  // the connection and leaves Excel marked as connected.
  if (ProgId != "Excel.Application") throw OfficeError("Invalid class string");
  Connect(TDocumentMode::dmExcel);
  return NewLateBoundSuite(*state_);
}

std::unique_ptr<ICommandBars> TLibreOfficeAutomation::CommandBars(TDocumentMode Mode) {
  Application(Mode);
  return MakeCommandBars(state_->Session, Mode);
}

std::unique_ptr<IOfficeAddIns> TLibreOfficeAutomation::AddIns(TDocumentMode Mode) {
  Application(Mode);
  return MakeAddIns(state_->Session);
}

void TLibreOfficeAutomation::ExportPdf(TDocumentMode Mode, const std::string& PdfFile) {
  Application(Mode);
  Remote(*state_, "LibreOffice could not export the PDF", [&] {
    const char* filter = Mode == TDocumentMode::dmWord    ? "writer_pdf_Export"
                         : Mode == TDocumentMode::dmExcel ? "calc_pdf_Export"
                                                          : "impress_pdf_Export";
    // The query throws when the document cannot be stored. storeToURL writes a copy, so the
    // document keeps its own file and name.
    Reference<css::frame::XStorable> storable(state_->Active(Mode), UNO_QUERY_THROW);
    storable->storeToURL(U(FileUrl(PdfFile)),
                         Seq({Prop("FilterName", Any(OUString::createFromAscii(filter)))}));
  });
}

std::vector<std::string> TLibreOfficeAutomation::UndoTitles(TDocumentMode Mode) {
  Application(Mode);
  return Remote(*state_, "The undo history cannot be read", [&] {
    Reference<css::document::XUndoManagerSupplier> s(state_->Active(Mode), UNO_QUERY_THROW);
    std::vector<std::string> titles;
    for (const OUString& t : s->getUndoManager()->getAllUndoActionTitles()) titles.push_back(S(t));
    return titles;
  });
}

std::optional<std::vector<std::string>> TLibreOfficeAutomation::ScanInSuite(
    const TScanRequest& Request, const TProgressEvents& Progress) {
  // No value means that no scan was run here, which differs from a scan that found no lines.
  if (state_->InsideSuite) return std::nullopt;
  const TDocumentMode mode = ScanMode(Request.Kind);
  Application(mode);
  // Fetched once, so that the scan and the lookup in Writers below concern the same document even
  // if another comes to the front meanwhile.
  Reference<css::lang::XComponent> document =
      Remote(*state_, "No document", [&] { return state_->Active(mode); });
  auto lines = Remote(*state_, "The scan cannot be run", [&] {
    return state_->Scans.Run(state_->Session.Context(), document, Request, Progress);
  });
  // The scan moved the view cursor inside the suite.
  auto model = state_->Writers.find(Reference<css::uno::XInterface>(document, UNO_QUERY).get());
  // Without a scan result, or for a document with no entry in Writers, there is no remembered view
  // to forget.
  if (lines && model != state_->Writers.end()) ForgetView(*model->second);
  return lines;
}

namespace {

// The lock is a member, so the turn lasts exactly as long as this object; whoever takes one must
// keep the pointer until the work is done.
class TSuiteTurn final : public IOfficeTurn {
 public:
  TSuiteTurn(const std::string& Name, int Seconds) : lock_(Name, Seconds) {}

 private:
  platform::TUserLock lock_;
};

}  // namespace

// The window's end waits no longer on a turn, nor on the suite.
constexpr int kReleaseTurnSeconds = 5;
constexpr int kReleaseSeconds = 30;

// One conversion at a time on a suite: several at once made LibreOffice hang
// or fail, one starting the suite while another ends it.
std::unique_ptr<IOfficeTurn> TLibreOfficeAutomation::TakeTurn(int Seconds) {
  try {
    // With the pipe pelquin-1000 the lock is named office-pelquin-1000, so runs on different pipes
    // do not wait for each other.
    return std::make_unique<TSuiteTurn>("office-" + state_->Session.PipeName(), Seconds);
  } catch (const std::runtime_error& e) {
    throw OfficeError("LibreOffice is " + std::string(e.what()));
  }
}

void TLibreOfficeAutomation::Abandon() { state_->Session.Abandon(); }

void TLibreOfficeAutomation::Release() {
  TAutomationState& state = *state_;
  // A suite we only attached to may be the user's, or another run's.
  if (!state.InsideSuite && state.Session.StartedProcess() != 0) {
    try {
      // Set before the first call to the suite, so that the shorter limit covers the whole ending.
      state.Session.SetTimeLimit(kReleaseSeconds);
      // A run converting on this suite holds the turn: the suite stays for it.
      std::unique_ptr<IOfficeTurn> turn = TakeTurn(kReleaseTurnSeconds);
      Guard("LibreOffice cannot be ended", [&] {
        if (!state.Session.Alive()) return;
        // Comes before the closing below, whose events would otherwise reach our own queue.
        StopListening(state);
        // A document of ours with changes is the user's work now; it stays, as
        // does what the user opened, and the suite with them.
        for (const auto& d : state.Session.OpenDocuments()) {
          // A document without XModifiable counts as unchanged.
          Reference<css::util::XModifiable> modifiable(d, UNO_QUERY);
          const bool changed = modifiable.is() && modifiable->isModified();
          // Loaded and unchanged closes, loaded and changed stays, and a leftover closes even with
          // changes.
          if ((state.Session.Loaded(d) && !changed) || Leftover(d)) {
            state.Session.ForgetLoaded(d);
            Close(d);
          }
        }
        // The list is read anew after the closing; a single remaining document keeps the suite
        // running.
        if (state.Session.OpenDocuments().empty()) state.Session.Terminate();
      });
    } catch (const std::exception&) {
      // Busy or not answering: the suite is left running.
    }
  }
  // Reached on every path, also when the suite was not ours or the turn was not obtained. After a
  // full ending it is the second call, so StopListening must bear being repeated.
  StopListening(state);
  state.Connected.clear();
}

int TLibreOfficeAutomation::StartedProcess() const { return state_->Session.StartedProcess(); }

void TLibreOfficeAutomation::StopStartedProcess() {
  // Stopped first, while the suite can still answer.
  StopListening(*state_);
  state_->Session.StopStartedProcess();
  state_->Connected.clear();
}

}  // namespace pq::lo
