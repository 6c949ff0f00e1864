// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/LibreOfficeSuite.h"

#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include "core/OfficeToolbars.h"
#include "office/libreoffice/DocumentFiles.h"
#include "office/libreoffice/SuiteEvents.h"
#include "office/libreoffice/SuiteState.h"
#include "office/libreoffice/Toolbars.h"
#include "office/libreoffice/WriterLayoutPass.h"
#include "platform/UserLock.h"

namespace pq::lo {

// ------------------------------------------------------------------ shared state

std::string KindName(TDocumentMode Kind) { return std::string(DocumentKind(Kind).SuiteName); }

Reference<css::frame::XFrame> FrameOfDocument(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  if (!model.is()) return {};
  Reference<css::frame::XController> controller = model->getCurrentController();
  return controller.is() ? controller->getFrame() : Reference<css::frame::XFrame>();
}

Reference<css::lang::XComponent> TSuiteState::Active(TDocumentMode Kind) {
  // Other programs and the user share the suite: what is in front may be
  // anybody's document.
  auto opened = Opened.find(Kind);
  if (OwnDocumentsOnly) {
    if (opened != Opened.end()) return opened->second;
    throw OfficeError("No document was opened in " + KindName(Kind));
  }
  Reference<css::lang::XComponent> current(Session.Desktop()->getCurrentComponent(), UNO_QUERY);
  if (current.is() && IsOfMode(current, Kind)) return current;
  const std::vector<Reference<css::lang::XComponent>> open = Session.OpenDocuments();
  if (opened != Opened.end())
    for (const auto& d : open)
      if (d == opened->second) return d;
  for (const auto& d : open)
    if (IsOfMode(d, Kind)) return d;
  throw OfficeError("No document is open in " + KindName(Kind));
}

std::string TSuiteState::Version() {
  if (!VersionText.empty()) return VersionText;
  Reference<css::lang::XMultiServiceFactory> provider =
      css::configuration::theDefaultProvider::get(Session.Context());
  Sequence<Any> args = Seq({Any(Prop("nodepath", Any(OUString("/org.openoffice.Setup/Product"))))});
  Reference<css::container::XNameAccess> product(
      provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", args),
      UNO_QUERY_THROW);
  OUString version;
  product->getByName("ooSetupVersionAboutBox") >>= version;
  VersionText = S(version);
  return VersionText;
}

void TSuiteState::Lost() {
  Session.Drop();
  Layouts.Drop();
  for (auto& [kind, on] : Connected)
    if (on) Queue.Push({kind, TOfficeEventKind::ekDisconnected, {}});
  Connected.clear();
}

// ------------------------------------------------------------------ the suite

namespace {

// Opens Path in the suite, or hands back the copy that is open already.
Reference<css::lang::XComponent> Load(TSuiteState& State, const std::string& Path) {
  const OUString url = U(FileUrl(Path));
  for (const auto& d : State.Session.OpenDocuments()) {
    Reference<css::frame::XModel> model(d, UNO_QUERY);
    if (!model.is() || model->getURL() != url) continue;
    // A killed run's copy may be older than the file: read the file anew.
    if (Leftover(d)) {
      Close(d);
      continue;
    }
    // Already open (perhaps by the user): use it, and never close it. A copy
    // without changes that the file has overtaken is read anew.
    return Stale(d, Path) ? Reload(State.Session.Context(), d) : d;
  }
  if (::access(Path.c_str(), R_OK) != 0) throw OfficeError("the file cannot be read");
  // LibreOffice opens an empty file as a new, blank document of its kind.
  std::error_code ec;
  if (std::filesystem::file_size(Path, ec) == 0 && !ec && !PlainTextKind(Path))
    throw OfficeError("the file is empty, it holds no document");
  Reference<css::frame::XComponentLoader> loader(State.Session.Desktop(), UNO_QUERY_THROW);
  State.Session.NoteOpening(Path);
  struct TLoaded {
    TUnoSession& Session;
    ~TLoaded() { Session.NoteOpened(); }
  } loaded{State.Session};
  // Documents opened for a conversion stay out of the user's recent
  // documents (LibreOffice's and the desktop's).
  Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
      url, "_blank", 0, Seq({Prop("Hidden", Any(false)), Prop("PickListEntry", Any(false))}));
  State.Session.NoteOpened();
  if (!doc.is()) {
    if (AsksForPassword(loader, url)) throw OfficeError("the file is protected by a password");
    throw OfficeError("the file is not a document LibreOffice can read");
  }
  if (ReadAsPlainTextOnly(doc, Path)) {
    Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
    if (closeable.is()) closeable->close(true);
    throw OfficeError(
        "the file is damaged or not in the format its name says "
        "(LibreOffice could read it only as plain text)");
  }
  State.Session.NoteLoaded(doc);
  // Tells a later run whose document this is, should this process die.
  if (Reference<css::frame::XFrame> frame = FrameOfDocument(doc); frame.is())
    frame->setName(U(kFramePrefix + std::to_string(::getpid())));
  return doc;
}

class TSuiteTurn final : public IOfficeTurn {
 public:
  TSuiteTurn(const std::string& Name, int Seconds) : lock_(Name, Seconds) {}

 private:
  platform::TUserLock lock_;
};

// The window's end waits no longer on a turn, nor on the suite.
constexpr int kReleaseTurnSeconds = 5;
constexpr int kReleaseSeconds = 30;

}  // namespace

TLibreOfficeSuite::TLibreOfficeSuite(TOfficeStartOptions Options)
    : state_(std::make_unique<TSuiteState>(std::move(Options))) {}

TLibreOfficeSuite::~TLibreOfficeSuite() { StopListening(state_->Session, state_->Listener); }

void TLibreOfficeSuite::Connect(TDocumentMode Kind) {
  if (Kind == TDocumentMode::dmPostScript) return;
  const bool was = state_->Session.Alive();
  state_->Session.Connect();
  if (!was) state_->Layouts.Drop();
  if (!was || !state_->Listener.is()) {
    Guard("LibreOffice's events cannot be received",
          [&] { StartListening(state_->Session, state_->Queue, state_->Listener); });
  }
  state_->Connected[Kind] = true;
}

void TLibreOfficeSuite::Disconnect(TDocumentMode Kind, bool Quit) {
  if (!Connected(Kind)) return;
  TSuiteState& s = *state_;
  if (Quit) {
    Call(s, "LibreOffice cannot be quit", [&] {
      // When the suite is going to end, its closing events must not reach us.
      const bool ours =
          s.Session.StartedProcess() != 0 || (!s.Session.SuiteKept() && s.Session.Unattended());
      bool ends = ours;
      for (const auto& d : s.Session.OpenDocuments())
        ends = ends && ((IsOfMode(d, Kind) && s.Session.Loaded(d)) || Leftover(d));
      if (ends) StopListening(s.Session, s.Listener);
      for (const auto& d : s.Session.LoadedDocuments()) {
        if (!IsOfMode(d, Kind)) continue;
        s.Session.ForgetLoaded(d);
        Close(d);
      }
      // Documents a run that was killed left behind belong to nobody.
      for (const auto& d : s.Session.OpenDocuments())
        if (Leftover(d)) Close(d);
      // A suite somebody may be working in is never ended here.
      if (ours && s.Session.OpenDocuments().empty()) {
        StopListening(s.Session, s.Listener);
        s.Session.Terminate();
        s.Connected.clear();
      }
    });
  }
  s.Connected.erase(Kind);
}

bool TLibreOfficeSuite::Connected(TDocumentMode Kind) {
  auto it = state_->Connected.find(Kind);
  return it != state_->Connected.end() && it->second;
}

namespace {

void RequireConnected(TLibreOfficeSuite& Suite, TDocumentMode Kind) {
  if (!Suite.Connected(Kind)) throw OfficeError(KindName(Kind) + " is not connected");
}

}  // namespace

std::string TLibreOfficeSuite::ProgramName(TDocumentMode Kind) { return KindName(Kind); }

std::string TLibreOfficeSuite::Version(TDocumentMode Kind) {
  RequireConnected(*this, Kind);
  return Call(*state_, "The version cannot be read", [&] { return state_->Version(); });
}

std::unique_ptr<IOfficeDocument> TLibreOfficeSuite::Open(TDocumentMode Kind,
                                                         const std::string& File) {
  RequireConnected(*this, Kind);
  const std::string path = std::filesystem::absolute(File).lexically_normal().string();
  const std::string what = "LibreOffice could not open " + path;
  Reference<css::lang::XComponent> doc;
  try {
    doc = Call(*state_, what.c_str(), [&] { return Load(*state_, path); });
  } catch (const OfficeError& e) {
    const std::string text = e.what();
    if (text.rfind(what, 0) == 0 || text == "Lost connection to LibreOffice" ||
        !TCallBound::TimedOut().empty())
      throw;
    throw OfficeError(what + ": " + text);
  }
  if (!IsOfMode(doc, Kind)) throw OfficeError(what + ": it is no document of " + KindName(Kind));
  state_->Opened[Kind] = doc;
  return NewOfficeDocument(*state_, Kind, doc);
}

std::unique_ptr<IOfficeDocument> TLibreOfficeSuite::ActiveDocument(TDocumentMode Kind) {
  RequireConnected(*this, Kind);
  Reference<css::lang::XComponent> doc;
  try {
    doc = Call(*state_, "No document", [&] { return state_->Active(Kind); });
  } catch (const OfficeError&) {
    if (!Connected(Kind)) throw;
    return nullptr;
  }
  return NewOfficeDocument(*state_, Kind, doc);
}

std::int32_t TLibreOfficeSuite::DocumentCount(TDocumentMode Kind) {
  RequireConnected(*this, Kind);
  return Call(*state_, "The documents cannot be counted", [&] {
    std::int32_t n = 0;
    for (const auto& d : state_->Session.OpenDocuments())
      if (IsOfMode(d, Kind)) ++n;
    return n;
  });
}

std::unique_ptr<IOfficeToolbars> TLibreOfficeSuite::Toolbars(TDocumentMode Kind) {
  RequireConnected(*this, Kind);
  return MakeToolbars(state_->Session, Kind);
}

TOfficeEventQueue& TLibreOfficeSuite::Events() { return state_->Queue; }

void TLibreOfficeSuite::SetTimeLimit(int Seconds) { state_->Session.SetTimeLimit(Seconds); }

// One conversion at a time on a suite: several at once made LibreOffice hang
// or fail, one starting the suite while another ends it.
std::unique_ptr<IOfficeTurn> TLibreOfficeSuite::TakeTurn(int Seconds) {
  try {
    return std::make_unique<TSuiteTurn>("office-" + state_->Session.PipeName(), Seconds);
  } catch (const std::runtime_error& e) {
    throw OfficeError("LibreOffice is " + std::string(e.what()));
  }
}

void TLibreOfficeSuite::Abandon() { state_->Session.Abandon(); }

void TLibreOfficeSuite::Release() {
  TSuiteState& s = *state_;
  // A suite we only attached to may be the user's, or another run's.
  if (s.Session.StartedProcess() != 0) {
    try {
      s.Session.SetTimeLimit(kReleaseSeconds);
      // A run converting on this suite holds the turn: the suite stays for it.
      std::unique_ptr<IOfficeTurn> turn = TakeTurn(kReleaseTurnSeconds);
      Guard("LibreOffice cannot be ended", [&] {
        if (!s.Session.Alive()) return;
        StopListening(s.Session, s.Listener);
        // A document of ours with changes is the user's work now; it stays, as
        // does what the user opened, and the suite with them.
        for (const auto& d : s.Session.OpenDocuments()) {
          Reference<css::util::XModifiable> modifiable(d, UNO_QUERY);
          const bool changed = modifiable.is() && modifiable->isModified();
          if ((s.Session.Loaded(d) && !changed) || Leftover(d)) {
            s.Session.ForgetLoaded(d);
            Close(d);
          }
        }
        if (s.Session.OpenDocuments().empty()) s.Session.Terminate();
      });
    } catch (const std::exception&) {
      // Busy or not answering: the suite is left running.
    }
  }
  StopListening(s.Session, s.Listener);
  s.Connected.clear();
}

void TLibreOfficeSuite::ExportPdf(TDocumentMode Kind, const std::string& PdfFile,
                                  bool ContentsLinked) {
  RequireConnected(*this, Kind);
  Call(*state_, "LibreOffice could not export the PDF", [&] {
    std::optional<TContentsLinked> linked;
    if (ContentsLinked) linked.emplace(state_->Active(Kind));
    const char* filter = Kind == TDocumentMode::dmWord    ? "writer_pdf_Export"
                         : Kind == TDocumentMode::dmExcel ? "calc_pdf_Export"
                                                          : "impress_pdf_Export";
    Reference<css::frame::XStorable> storable(state_->Active(Kind), UNO_QUERY_THROW);
    storable->storeToURL(U(FileUrl(PdfFile)),
                         Seq({Prop("FilterName", Any(OUString::createFromAscii(filter)))}));
  });
}

std::vector<std::string> TLibreOfficeSuite::UndoTitles(TDocumentMode Kind) {
  RequireConnected(*this, Kind);
  return Call(*state_, "The undo history cannot be read", [&] {
    Reference<css::document::XUndoManagerSupplier> s(state_->Active(Kind), UNO_QUERY_THROW);
    std::vector<std::string> titles;
    for (const OUString& t : s->getUndoManager()->getAllUndoActionTitles()) titles.push_back(S(t));
    return titles;
  });
}

int TLibreOfficeSuite::StartedProcess() const { return state_->Session.StartedProcess(); }

void TLibreOfficeSuite::StopStartedProcess() {
  StopListening(state_->Session, state_->Listener);
  state_->Session.StopStartedProcess();
  state_->Connected.clear();
}

}  // namespace pq::lo
