// SPDX-License-Identifier: AGPL-3.0-or-later
// The component the scans load into the suite's process: one job that runs a
// scan on the document the caller names, with the scanners and adapter that
// otherwise run across the pipe, and gives back the mark lines.
#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "office/libreoffice/InSuite.h"
#include "office/libreoffice/SuiteScans.h"
#include "office/libreoffice/suite/SuiteJobs.h"
#include "office/scanning/ScanMarks.h"

namespace pq::lo {
namespace {

// How long the suite's main thread may take to pick a scan up before the
// calling thread runs it itself.
constexpr auto kMainThreadWait = std::chrono::seconds(5);

// One scan handed to the suite's main thread. Writer answers its own thread
// several times faster than a call thread, which must take the suite's lock
// for every call; the progress still goes back on the calling thread, the one
// the caller waits on.
struct TMainScan {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Started = false, Cancelled = false, Done = false;
  struct TNote {
    bool Start = false;
    std::string Text;
    std::int32_t Value = 0;
  };
  std::deque<TNote> Notes;
  std::exception_ptr Error;

  void Note(TNote N) {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Notes.push_back(std::move(N));
    }
    Changed.notify_all();
  }
};

class TMainCall : public cppu::WeakImplHelper1<css::awt::XCallback> {
 public:
  TMainCall(std::shared_ptr<TMainScan> State, std::function<void()> Work)
      : state_(std::move(State)), work_(std::move(Work)) {}

  void SAL_CALL notify(const Any&) override {
    {
      std::lock_guard<std::mutex> lock(state_->Mutex);
      if (state_->Cancelled) return;
      state_->Started = true;
    }
    state_->Changed.notify_all();
    std::exception_ptr error;
    try {
      work_();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(state_->Mutex);
      state_->Error = error;
      state_->Done = true;
    }
    state_->Changed.notify_all();
  }

 private:
  std::shared_ptr<TMainScan> state_;
  std::function<void()> work_;
};

// The caller's progress; a caller that went away gets no more of it.
class TCallerProgress {
 public:
  explicit TCallerProgress(Reference<css::task::XStatusIndicator> Indicator)
      : indicator_(std::move(Indicator)) {}
  bool Wanted() const { return indicator_.is(); }
  void Start(const std::string& Text, std::int32_t Maximum) {
    Forward([&] { indicator_->start(U(Text), Maximum); });
  }
  void Value(std::int32_t Value) {
    Forward([&] { indicator_->setValue(Value); });
  }

 private:
  void Forward(const std::function<void()>& Call) {
    if (!indicator_.is()) return;
    try {
      Call();
    } catch (const css::uno::Exception&) {
      indicator_.clear();
    }
  }
  Reference<css::task::XStatusIndicator> indicator_;
};

class TScanJob : public cppu::WeakImplHelper1<css::task::XJob> {
 public:
  explicit TScanJob(Reference<css::uno::XComponentContext> Context)
      : context_(std::move(Context)) {}

  Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& Arguments) override {
    const TScanCall call = ScanCallOf(Arguments);
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      // Kept between scans: what was read of a document stays until it changes.
      if (!office_) office_ = InSuiteAutomation(context_);
      const TDocumentMode mode = ScanMode(call.Request.Kind);
      SetActiveDocument(*office_, mode, call.Document);
      TCallerProgress caller(call.Progress);
      std::optional<TMarkBlock> block = OnMainThread(call.Request, caller);
      if (!block) block = Here(call.Request, caller);
      return LinesAny(block->Lines());
    } catch (const OfficeError& e) {
      throw css::uno::RuntimeException(U(e.what()));
    } catch (const std::exception& e) {
      throw css::uno::RuntimeException(U(std::string("The scan failed: ") + e.what()));
    }
  }

 private:
  TMarkBlock Here(const TScanRequest& Request, TCallerProgress& Caller) {
    TThinnedProgress::TSink sink;
    if (Caller.Wanted()) {
      sink.Start = [&](const std::string& Text, std::int32_t Maximum) {
        Caller.Start(Text, Maximum);
      };
      sink.Value = [&](std::int32_t Value) { Caller.Value(Value); };
    }
    TThinnedProgress progress(std::move(sink));
    TMarkBlock block = ScanMarks(*office_, Request, progress.Events());
    progress.Flush();
    return block;
  }

  // Nothing when the main thread did not pick the scan up in time.
  std::optional<TMarkBlock> OnMainThread(const TScanRequest& Request, TCallerProgress& Caller) {
    auto state = std::make_shared<TMainScan>();
    TMarkBlock block;
    TThinnedProgress::TSink sink;
    if (Caller.Wanted()) {
      sink.Start = [state](const std::string& Text, std::int32_t Maximum) {
        state->Note({true, Text, Maximum});
      };
      sink.Value = [state](std::int32_t Value) { state->Note({false, {}, Value}); };
    }
    // The work refers to this frame: it runs only while this call waits for it.
    rtl::Reference<TMainCall> main(new TMainCall(state, [&, sink = std::move(sink)] {
      TThinnedProgress progress(sink);
      block = ScanMarks(*office_, Request, progress.Events());
      progress.Flush();
    }));
    css::awt::AsyncCallback::create(context_)->addCallback(
        Reference<css::awt::XCallback>(main.get()), Any());

    std::unique_lock<std::mutex> lock(state->Mutex);
    if (!state->Changed.wait_for(lock, kMainThreadWait, [&] { return state->Started; })) {
      state->Cancelled = true;
      return std::nullopt;
    }
    for (;;) {
      state->Changed.wait(lock, [&] { return state->Done || !state->Notes.empty(); });
      while (!state->Notes.empty()) {
        const TMainScan::TNote note = std::move(state->Notes.front());
        state->Notes.pop_front();
        lock.unlock();
        if (note.Start)
          Caller.Start(note.Text, note.Value);
        else
          Caller.Value(note.Value);
        lock.lock();
      }
      if (state->Done) break;
    }
    if (state->Error) std::rethrow_exception(state->Error);
    return block;
  }

  Reference<css::uno::XComponentContext> context_;
  std::mutex mutex_;
  std::unique_ptr<TLibreOfficeAutomation> office_;
};

}  // namespace

Reference<css::uno::XInterface> CreateScanJob(
    const Reference<css::uno::XComponentContext>& Context) {
  return static_cast<cppu::OWeakObject*>(new TScanJob(Context));
}

}  // namespace pq::lo
