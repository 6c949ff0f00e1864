// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteEvents.h"

#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <cppuhelper/implbase1.hxx>

#include <mutex>

namespace pq::lo {

namespace {

// Turns the suite's global document events into entries of the program's queue. StartListening
// registers one listener with the suite's broadcaster; from then on each event is sorted by
// document kind and name, and those of interest are pushed. StopListening first cuts the listener
// off from the queue and then unregisters it. The listener's mutex guards the queue pointer, which
// is null once it is cut off.
class TEventListener : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  explicit TEventListener(TOfficeEventQueue& Queue) : queue_(&Queue) {}

  // The suite may still be calling in on its thread when the automation object
  // goes: from here on those calls find no queue.
  void Detach() {
    // Waits for an event being handled, so once Detach returns nothing more is pushed and the
    // queue may go.
    std::lock_guard<std::mutex> lock(mutex_);
    queue_ = nullptr;
  }

  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& Event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_) return;
    Reference<css::lang::XComponent> doc(Event.Source, UNO_QUERY);
    Reference<css::frame::XModel> model(Event.Source, UNO_QUERY);
    const std::string name = S(Event.EventName);
    // Empty when the event's source is no document model.
    std::string file = model.is() ? PathFromUrl(model->getURL()) : std::string();
    // These three names count as coming to the front for Writer and Calc; Impress takes "OnFocus"
    // alone. So "OnModifyChanged" queues a sheet change for a workbook and nothing for a text
    // document.
    const bool focus = name == "OnFocus" || name == "OnLoadFinished" || name == "OnNew";
    if (IsOfMode(doc, TDocumentMode::dmWord) && (focus || name == "OnUnload"))
      queue_->Push({TDocumentMode::dmWord, TOfficeEventKind::ekDocumentChange, file});
    else if (IsOfMode(doc, TDocumentMode::dmExcel) && (focus || name == "OnModifyChanged"))
      queue_->Push({TDocumentMode::dmExcel, TOfficeEventKind::ekSheetChange, file});
    else if (IsOfMode(doc, TDocumentMode::dmPowerPoint) && name == "OnFocus")
      queue_->Push({TDocumentMode::dmPowerPoint, TOfficeEventKind::ekWindowActivate, file});
  }
  // Nothing to let go of: the listener holds no reference to the broadcaster.
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

 private:
  std::mutex mutex_;
  TOfficeEventQueue* queue_;
};

}  // namespace

void StartListening(TUnoSession& Session, TOfficeEventQueue& Queue,
                    Reference<css::document::XDocumentEventListener>& Listener) {
  // Stored before registering, so StopListening can still detach it if registering throws.
  Listener = new TEventListener(Queue);
  Reference<css::document::XDocumentEventBroadcaster> b(
      css::frame::theGlobalEventBroadcaster::get(Session.Context()), UNO_QUERY_THROW);
  b->addDocumentEventListener(Listener);
}

void StopListening(TUnoSession& Session,
                   Reference<css::document::XDocumentEventListener>& Listener) {
  if (!Listener.is()) return;
  // The cast holds only for a listener made by StartListening. Detaching comes before the calls to
  // the suite, so the queue is cut off even if those fail.
  static_cast<TEventListener*>(Listener.get())->Detach();
  TCallBound bound;
  try {
    if (Session.Alive()) {
      Reference<css::document::XDocumentEventBroadcaster> b(
          css::frame::theGlobalEventBroadcaster::get(Session.Context()), UNO_QUERY);
      if (b.is()) b->removeDocumentEventListener(Listener);
    }
  } catch (const css::uno::Exception&) {
  }
  // An empty reference makes a second StopListening return at once.
  Listener.clear();
}

}  // namespace pq::lo
