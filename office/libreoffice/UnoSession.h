// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The UNO side of the adapter: the connection to one soffice process and the
// helpers the document classes share. Included only by this folder's sources.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <mutex>
#include <atomic>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "core/OfficeError.h"
#include "office/libreoffice/LibreOfficeConnection.h"

namespace pq::lo {

namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using ::rtl::OUString;

inline OUString U(const std::string& s) {
  return OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}
inline std::string S(const OUString& s) {
  const rtl::OString utf8 = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(utf8.getStr(), static_cast<std::size_t>(utf8.getLength()));
}

template <class T>
css::uno::Sequence<T> Seq(std::initializer_list<T> Items) {
  return css::uno::Sequence<T>(Items.begin(), static_cast<sal_Int32>(Items.size()));
}

std::string FileUrl(const std::string& Path);
std::string PathFromUrl(const OUString& Url);
// The local file Document was loaded from; empty for a new document or one
// that is not a local file.
std::string DocumentFile(const Reference<css::lang::XComponent>& Document);

css::beans::PropertyValue Prop(const char* Name, const css::uno::Any& Value);

// Waits on a suite are bounded: while a call is out, a watchdog gives up every
// bridge of this process once the call's time is over, so the waiting call
// fails instead of hanging on a suite that is stopped or stuck.
class TCallBound {
 public:
  TCallBound();
  ~TCallBound();
  TCallBound(const TCallBound&) = delete;
  TCallBound& operator=(const TCallBound&) = delete;

  // Every call may wait LimitSeconds; with DeadlineSeconds > 0 no call waits
  // past that many seconds from now either. Clears an earlier time-out.
  static void Enable(int LimitSeconds, int DeadlineSeconds);
  // Bounds calls by LimitSeconds when nothing bounds them yet.
  static void EnsureBounded(int LimitSeconds);
  // Suite processes this process started, ended (with their children) when a
  // call times out.
  static void SetStartedProcess(int Pid);
  // The text of the time-out that gave up the bridges; empty when none did.
  static std::string TimedOut();
};

// Runs Call, turning UNO exceptions into OfficeError with LibreOffice's text.
template <class F>
auto Guard(const char* What, F&& Call) -> decltype(Call()) {
  TCallBound bound;
  try {
    return Call();
  } catch (const css::uno::Exception& e) {
    if (std::string late = TCallBound::TimedOut(); !late.empty()) throw OfficeError(late);
    std::string text = S(e.Message);
    throw OfficeError(std::string(What) + (text.empty() ? std::string() : ": " + text));
  }
}

// The service a document of the mode's program supports.
const char* ServiceOf(TDocumentMode Mode);
bool IsOfMode(const Reference<css::lang::XComponent>& Document, TDocumentMode Mode);

class TUnoSession {
 public:
  explicit TUnoSession(TOfficeStartOptions Options);
  ~TUnoSession();

  // Attaches or starts; raises OfficeError with a clear reason.
  void Connect();
  // No wait on the suite goes on past Seconds from now (0: only the limit of
  // each call).
  void SetTimeLimit(int Seconds);
  // True when nobody works in the suite: it has no window (started headless by
  // this or another of our programs).
  bool Unattended();
  // Code running inside the suite's own process: its context, no pipe.
  void AttachInside(const Reference<css::uno::XComponentContext>& Context);
  bool Alive();
  const Reference<css::uno::XComponentContext>& Context() const { return remote_; }
  Reference<css::frame::XDesktop2> Desktop();

  // Documents this program loaded (and may therefore close).
  void NoteLoaded(const Reference<css::lang::XComponent>& Document);
  bool Loaded(const Reference<css::lang::XComponent>& Document);
  void ForgetLoaded(const Reference<css::lang::XComponent>& Document);
  std::vector<Reference<css::lang::XComponent>> LoadedDocuments();
  // A file this program asks the suite to open (before the load, which may
  // never return): a suite of ours ended meanwhile leaves its lock file.
  void NoteOpening(const std::string& Path);
  // The load NoteOpening announced has returned (or failed).
  void NoteOpened() { loading_ = false; }

  // The open documents of the suite.
  std::vector<Reference<css::lang::XComponent>> OpenDocuments();

  int StartedProcess() const { return started_; }
  // Ends the suite and waits until it no longer answers, so that the next
  // Connect starts a new one rather than reaching the one going down.
  void Terminate();
  void StopStartedProcess();
  // From another thread, as the process ends on a signal: closes what this
  // program loaded and ends the suite it started when nothing else is open.
  void Abandon();
  const std::string& PipeName() const { return options_.PipeName; }
  // Another process keeps the suite for its runs: it is never ended from here.
  bool SuiteKept() const { return options_.SuiteKept; }
  // Drops the connection (the suite lost or released).
  void Drop();

 private:
  bool TryResolve();
  void Start();

  TOfficeStartOptions options_;
  Reference<css::uno::XComponentContext> local_;
  Reference<css::uno::XComponentContext> remote_;
  Reference<css::frame::XDesktop2> desktop_;
  int started_ = 0;
  std::mutex loadedMutex_;
  std::vector<Reference<css::lang::XComponent>> loaded_;
  std::vector<std::string> opening_;
  // A load is under way: the suite answers no call until it ends.
  std::atomic<bool> loading_{false};
  // After a suite of ours was ended: the lock files it left beside the files
  // this program had it open.
  void RemoveLeftLocks();
};

}  // namespace pq::lo
