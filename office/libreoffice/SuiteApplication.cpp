// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteApplication.h"

#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/thePathSettings.hpp>

#include <filesystem>
#include <unistd.h>

#include "office/libreoffice/DocumentFiles.h"
#include "office/libreoffice/PrintJobs.h"
#include "office/libreoffice/SuiteEvents.h"

namespace pq::lo {

namespace {

// Presents one of the suite's programs as an application object that opens and counts documents,
// handles the printer and the window, and quits. Calls to the suite run inside Remote, which is
// given the message for a failure. The objects work on a shared TAutomationState: Open records the
// document in state_.Opened under its mode, and the printer and window calls ask state_.Active for
// that mode's document. Quit closes what the session loaded and ends the suite only when no
// document is left open.
class TSuiteApplication : public IOfficeApplication {
 public:
  TSuiteApplication(TAutomationState& State, TDocumentMode Mode) : state_(State), mode_(Mode) {}

  std::string Name() override { return ModeName(mode_); }
  std::string Version() override {
    return Remote(state_, "The version cannot be read", [&] { return state_.Version(); });
  }

  std::int32_t DocumentsCount() override {
    return Remote(state_, "The documents cannot be counted", [&] {
      std::int32_t n = 0;
      for (const auto& d : state_.Session.OpenDocuments())
        if (IsOfMode(d, mode_)) ++n;
      return n;
    });
  }

  void Open(const std::string& FileName) override {
    // The URL made from this path is compared with those of the open documents, so it has to be in
    // one form: "docs/../a.odt" opened from "/work" becomes "/work/a.odt".
    const std::string path = std::filesystem::absolute(FileName).lexically_normal().string();
    const std::string what = "LibreOffice could not open " + path;
    try {
      Remote(state_, what.c_str(), [&] {
        const OUString url = U(FileUrl(path));
        for (const auto& d : state_.Session.OpenDocuments()) {
          Reference<css::frame::XModel> model(d, UNO_QUERY);
          if (!model.is() || model->getURL() != url) continue;
          // A killed run's copy may be older than the file: read the file anew.
          if (Leftover(d)) {
            // The search goes on after this, and when no other open copy matches, the file is
            // loaded from disk further down.
            Close(d);
            continue;
          }
          // Already open (perhaps by the user): use it, and never close it. A
          // copy without changes that the file has overtaken is read anew.
          state_.Opened[mode_] = Stale(d, path) ? Reload(state_.Session.Context(), d) : d;
          // This leaves before NoteLoaded, so a document found open is not added to the loaded
          // ones, which Quit closes.
          return;
        }
        if (::access(path.c_str(), R_OK) != 0) throw OfficeError("the file cannot be read");
        // LibreOffice opens an empty file as a new, blank document of its kind.
        std::error_code ec;
        // When the size cannot be read, ec is set and the load below decides. An empty plain text
        // file is let through, as it is a valid empty text.
        if (std::filesystem::file_size(path, ec) == 0 && !ec && !PlainTextKind(path))
          throw OfficeError("the file is empty, it holds no document");
        Reference<css::frame::XComponentLoader> loader(state_.Session.Desktop(), UNO_QUERY_THROW);
        state_.Session.NoteOpening(path);
        // The guard pairs NoteOpening with NoteOpened when loadComponentFromURL throws. When the
        // load returns, NoteOpened is called at once and again by the guard at the end of the
        // block, so it has to bear the second call.
        struct TLoaded {
          TUnoSession& Session;
          ~TLoaded() { Session.NoteOpened(); }
        } loaded{state_.Session};
        // Documents opened for a conversion stay out of the user's recent
        // documents (LibreOffice's and the desktop's).
        Sequence<css::beans::PropertyValue> args =
            Seq({Prop("Hidden", Any(false)), Prop("PickListEntry", Any(false))});
        // "_blank" asks for a new frame, so the load does not replace a document in an existing
        // window.
        Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(url, "_blank", 0, args);
        state_.Session.NoteOpened();
        if (!doc.is()) {
          if (AsksForPassword(loader, url))
            throw OfficeError("the file is protected by a password");
          throw OfficeError("the file is not a document LibreOffice can read");
        }
        if (ReadAsPlainTextOnly(doc, path)) {
          Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
          // With true, whoever objects to the closing takes over the duty to close the document
          // later. It was not yet noted as loaded, so Quit would not find it among the loaded
          // ones.
          if (closeable.is()) closeable->close(true);
          throw OfficeError(
              "the file is damaged or not in the format its name says "
              "(LibreOffice could read it only as plain text)");
        }
        state_.Session.NoteLoaded(doc);
        state_.Opened[mode_] = doc;
        // Tells a later run whose document this is, should this process die.
        if (Reference<css::frame::XFrame> frame = FrameOf(doc); frame.is())
          frame->setName(U(kFramePrefix + std::to_string(::getpid())));
      });
    } catch (const OfficeError& e) {
      const std::string text = e.what();
      // These errors pass unchanged: one that already begins with the path message, a lost
      // connection, and whatever is thrown once a time limit has run out. Other texts get the path
      // message put in front.
      if (text.rfind(what, 0) == 0 || text == "Lost connection to LibreOffice" ||
          !TCallBound::TimedOut().empty())
        throw;
      throw OfficeError(what + ": " + text);
    }
  }

  std::string ActivePrinter() override {
    return Remote(state_, "The printer cannot be read",
                  [&] { return PrinterName(state_.Active(mode_)); });
  }
  void SetActivePrinter(const std::string& Name) override {
    Remote(state_, "The printer cannot be set",
           [&] { SetPrinterName(state_.Active(mode_), Name); });
  }

  std::string StartupPath() override {
    return Remote(state_, "The startup folder cannot be read", [&] {
      Reference<css::beans::XPropertySet> paths(
          css::util::thePathSettings::get(state_.Session.Context()), UNO_QUERY_THROW);
      OUString url;
      paths->getPropertyValue("Basic_writable") >>= url;
      return PathFromUrl(url);
    });
  }

  std::int32_t WindowState() override {
    return Remote(state_, "The window state cannot be read", [&]() -> std::int32_t {
      Reference<css::awt::XTopWindow2> w = Window();
      if (!w.is()) return 0;
      // Minimized is asked first, so a window that reports both states comes out as 2. The values
      // are 0 for normal, 1 for maximized and 2 for minimized.
      if (w->getIsMinimized()) return 2;
      return w->getIsMaximized() ? 1 : 0;
    });
  }

  void SetWindowState(std::int32_t State) override {
    Remote(state_, "The window state cannot be set", [&] {
      Reference<css::awt::XTopWindow2> w = Window();
      if (!w.is()) return;
      // Both flags are set each time: 2 gives minimized only, 1 maximized only, and 0 clears both,
      // which brings the window back to normal.
      w->setIsMinimized(State == 2);
      w->setIsMaximized(State == 1);
    });
  }

  void Quit() override {
    Remote(state_, "LibreOffice cannot be quit", [&] {
      // When the suite is going to end, its closing events must not reach us.
      const bool ours = state_.Session.StartedProcess() != 0 ||
                        (!state_.Session.SuiteKept() && state_.Session.Unattended());
      // Forecasts whether the closing below will leave the suite empty: each open document must be
      // a loaded one of this mode or a leftover. With two loaded workbooks and one text document
      // open, quitting the Excel mode gives false, and the listening goes on for the text
      // document.
      bool ends = ours;
      for (const auto& d : state_.Session.OpenDocuments())
        ends = ends && ((IsOfMode(d, mode_) && state_.Session.Loaded(d)) || Leftover(d));
      if (ends) StopListening(state_);
      for (const auto& d : state_.Session.LoadedDocuments()) {
        if (!IsOfMode(d, mode_)) continue;
        // The entry is dropped before Close, so a close that fails does not leave it in the list
        // of loaded documents.
        state_.Session.ForgetLoaded(d);
        Close(d);
      }
      // Documents a run that was killed left behind belong to nobody.
      for (const auto& d : state_.Session.OpenDocuments())
        if (Leftover(d)) Close(d);
      // A suite somebody may be working in is never ended here.
      if (ours && state_.Session.OpenDocuments().empty()) {
        // The forecast may have been wrong, for instance when a document came or went meanwhile,
        // so the documents are counted again and the listening is stopped here too.
        StopListening(state_);
        state_.Session.Terminate();
        // One process serves all the modes, so the connections of the other modes are cleared
        // along with this one's.
        state_.Connected.clear();
      }
    });
  }

 private:
  Reference<css::awt::XTopWindow2> Window() {
    // A document without a frame gives an empty reference; WindowState then answers 0 and
    // SetWindowState does nothing.
    Reference<css::frame::XFrame> frame = FrameOf(state_.Active(mode_));
    return frame.is() ? Reference<css::awt::XTopWindow2>(frame->getContainerWindow(), UNO_QUERY)
                      : Reference<css::awt::XTopWindow2>();
  }

  TAutomationState& state_;
  TDocumentMode mode_;
};

// Answers as the Excel mode. It holds no document of its own and shares the session through the
// state, which must outlive it.
class TLateBoundSuite : public ILateBoundApplication {
 public:
  explicit TLateBoundSuite(TAutomationState& State) : state_(State) {}
  std::string Name() override { return ModeName(TDocumentMode::dmExcel); }
  std::string Version() override {
    return Remote(state_, "The version cannot be read", [&] { return state_.Version(); });
  }
  std::string StartupPath() override {
    // A temporary application object does the lookup, so both classes give the same folder.
    return TSuiteApplication(state_, TDocumentMode::dmExcel).StartupPath();
  }
  // Nothing was opened through this object, so there is nothing to close.
  void Quit() override {}

 private:
  TAutomationState& state_;
};

}  // namespace

std::unique_ptr<IOfficeApplication> NewSuiteApplication(TAutomationState& State,
                                                        TDocumentMode Mode) {
  return std::make_unique<TSuiteApplication>(State, Mode);
}

std::unique_ptr<ILateBoundApplication> NewLateBoundSuite(TAutomationState& State) {
  return std::make_unique<TLateBoundSuite>(State);
}

}  // namespace pq::lo
