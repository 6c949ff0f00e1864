// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteLayouts.h"

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/loader/XImplementationLoader.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <atomic>

#include "office/libreoffice/LayoutPass.h"
#include "office/libreoffice/LayoutValue.h"
#include "platform/DataRoot.h"
#include "platform/FileRecord.h"

namespace pq::lo {

namespace {

// Runs the layout pass inside the suite through a job loaded from the component library, and holds
// both ends of the exchange. Run loads the job once, packs the call with LayoutArguments, executes
// it and unpacks the answer with LayoutOf; LayoutCallOf and LayoutAny are the opposite
// conversions, and RunLayout is the pass itself. Request and layout travel as byte sequences, the
// document and the progress indicator as UNO references. A job that cannot be loaded is remembered
// until Drop, and Run then returns nothing.
css::beans::NamedValue Named(const char* Name, const Any& Value) {
  return css::beans::NamedValue(OUString::createFromAscii(Name), Value);
}

Sequence<sal_Int8> Bytes(const std::string& Text) {
  return Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(Text.data()),
                            static_cast<sal_Int32>(Text.size()));
}

// Borrows the sequence's memory, so the view is valid only while the sequence lives and is
// unchanged.
std::string_view View(const Sequence<sal_Int8>& Bytes) {
  return {reinterpret_cast<const char*>(Bytes.getConstArray()),
          static_cast<std::size_t>(Bytes.getLength())};
}

// The caller's progress, reached from the suite while the pass runs.
class TProgressIndicator : public cppu::WeakImplHelper1<css::task::XStatusIndicator> {
 public:
  explicit TProgressIndicator(TProgressEvents Progress) : progress_(std::move(Progress)) {}
  // The pass is over: late calls reach nothing.
  void Detach() { detached_ = true; }

  void SAL_CALL start(const OUString& Text, sal_Int32 Range) override {
    if (detached_) return;
    value_ = 0;
    progress_.DoStart(S(Text), Range);
  }
  void SAL_CALL setValue(sal_Int32 Value) override {
    // The suite sends absolute values while the caller counts single steps, so the difference is
    // played out: from 3, a value of 7 gives four steps. A value not above the current one gives
    // none, and a Detach midway stops the loop.
    for (; !detached_ && value_ < Value; ++value_) progress_.DoStep();
  }
  void SAL_CALL end() override {}
  void SAL_CALL setText(const OUString&) override {}
  void SAL_CALL reset() override {}

 private:
  TProgressEvents progress_;
  // Atomic because Detach may come from another thread than the suite's calls.
  std::atomic<bool> detached_ = false;
  sal_Int32 value_ = 0;
};

}  // namespace

// Fails in two ways that callers must both handle: an empty reference, or a UNO exception when the
// loader or the factory cannot be had.
Reference<css::task::XJob> LoadSuiteJob(const Reference<css::uno::XComponentContext>& Context,
                                        std::string Folder, const char* Name) {
  if (Folder.empty())
    Folder = platform::ProgramLibraryFolder(platform::SystemFolders().ExecutableFolder());
  const std::string library = Folder + "/" + kSuiteComponentLibrary;
  // A damaged library would crash the suite with the user's unsaved work in
  // it: load only the one whose size and checksum are those of its build.
  if (Folder.empty() || !platform::MatchesBuildRecord(library)) return {};
  Reference<css::loader::XImplementationLoader> loader(
      Context->getServiceManager()->createInstanceWithContext("com.sun.star.loader.SharedLibrary",
                                                              Context),
      UNO_QUERY_THROW);
  Reference<css::lang::XSingleComponentFactory> factory(
      loader->activate(OUString::createFromAscii(Name), OUString(), U(FileUrl(library)),
                       Reference<css::registry::XRegistryKey>()),
      UNO_QUERY_THROW);
  // Empty when the created object is no XJob.
  return Reference<css::task::XJob>(factory->createInstanceWithContext(Context), UNO_QUERY);
}

// The four names must match those LayoutCallOf looks for.
Sequence<css::beans::NamedValue> LayoutArguments(const TLayoutCall& Call) {
  return Seq<css::beans::NamedValue>(
      {Named("Kind", Any(static_cast<sal_Int32>(Call.Kind))), Named("Document", Any(Call.Document)),
       Named("Progress", Any(Call.Progress)),
       Named("Request", Any(Bytes(EncodeLayoutRequest(Call.Request))))});
}

TLayoutCall LayoutCallOf(const Sequence<css::beans::NamedValue>& Arguments) {
  TLayoutCall call;
  // Matches no accepted kind, so a missing or mistyped "Kind" is refused below.
  sal_Int32 kind = -1;
  Sequence<sal_Int8> request;
  bool requested = false;
  for (const css::beans::NamedValue& a : Arguments) {
    if (a.Name == "Kind") a.Value >>= kind;
    if (a.Name == "Document") a.Value >>= call.Document;
    if (a.Name == "Progress") a.Value >>= call.Progress;
    // True only if the value really held bytes, which tells a missing request from an empty one.
    if (a.Name == "Request") requested = a.Value >>= request;
  }
  // Only the kinds that RunLayout has a pass for are let through.
  if (kind != static_cast<sal_Int32>(TDocumentMode::dmWord) &&
      kind != static_cast<sal_Int32>(TDocumentMode::dmPowerPoint))
    throw css::lang::IllegalArgumentException("The layout's arguments are incomplete", {}, 0);
  if (!call.Document.is() || !requested)
    throw css::lang::IllegalArgumentException("The layout's arguments are incomplete", {}, 0);
  call.Kind = static_cast<TDocumentMode>(kind);
  try {
    call.Request = DecodeLayoutRequest(View(request));
  } catch (const OfficeError& e) {
    // Only UNO exceptions can cross to the caller's process, so the message is carried over in
    // one; Run turns it back into an OfficeError.
    throw css::lang::IllegalArgumentException(U(e.what()), {}, 0);
  }
  return call;
}

TLayout RunLayout(const TLayoutCall& Call, const TProgressEvents& Progress) {
  switch (Call.Kind) {
    case TDocumentMode::dmWord:
      return WriterLayout(Call.Document, Call.Request, Progress);
    case TDocumentMode::dmPowerPoint:
      return ImpressLayout(Call.Document, Call.Request, Progress);
    default:
      return {};
  }
}

Any LayoutAny(const TLayout& Layout) { return Any(Bytes(EncodeLayout(Layout))); }

TLayout LayoutOf(const Any& Value) {
  Sequence<sal_Int8> bytes;
  // Run catches only UNO exceptions around this, so the error reaches its caller unchanged.
  if (!(Value >>= bytes)) throw OfficeError("The layout pass gave no layout");
  return DecodeLayout(View(bytes));
}

TThinnedProgress::TThinnedProgress(TSink Sink) : sink_(std::move(Sink)) {
  // Without a Start sink both events stay empty, and no steps are counted.
  if (!sink_.Start) return;
  // Both handlers capture this, which is why the class cannot be copied.
  events_.Start = [this](const std::string& Text, std::int32_t Maximum) {
    // Sends what is left of the previous count before it is reset.
    Flush();
    count_ = sent_ = 0;
    lastSent_ = std::chrono::steady_clock::now();
    sink_.Start(Text, Maximum);
  };
  events_.Step = [this] {
    ++count_;
    // With a 50 ms interval, 30 steps in the first 10 ms send nothing; a 31st at 52 ms sends the
    // single value 31.
    if (std::chrono::steady_clock::now() - lastSent_ >= kProgressInterval) Flush();
  };
}

void TThinnedProgress::Flush() {
  // The total is sent, not the difference, and an unchanged total is not sent again.
  if (!sink_.Value || count_ == sent_) return;
  sink_.Value(count_);
  sent_ = count_;
  lastSent_ = std::chrono::steady_clock::now();
}

std::optional<TLayout> TSuiteLayouts::Run(const Reference<css::uno::XComponentContext>& Context,
                                          const TLayoutCall& Call,
                                          const TProgressEvents& Progress) {
  if (unavailable_) return std::nullopt;
  if (!job_.is()) {
    try {
      job_ = LoadSuiteJob(Context, folder_, kSuiteLayoutsName);
    } catch (const css::uno::Exception&) {
      job_.clear();
    }
    // Without the component the pass runs from here, only slower.
    if (!job_.is()) {
      // Later calls skip the attempt to load until Drop clears this.
      unavailable_ = true;
      return std::nullopt;
    }
  }
  // Without anybody to show it to, the progress stays inside the suite.
  rtl::Reference<TProgressIndicator> indicator;
  if (Progress.Start || Progress.Step) indicator = new TProgressIndicator(Progress);
  // Detaches on return and on a throw alike, as the suite may still hold the indicator after the
  // pass. Declared after the indicator, it is destroyed first, while the pointer is still valid.
  struct TDetach {
    TProgressIndicator* Indicator;
    ~TDetach() {
      if (Indicator) Indicator->Detach();
    }
  } detach{indicator.get()};
  TLayoutCall call = Call;
  call.Progress = indicator.get();
  try {
    return LayoutOf(job_->execute(LayoutArguments(call)));
  } catch (const css::uno::Exception& e) {
    throw OfficeError(S(e.Message));
  }
}

// The job belongs to the connection it was loaded over, and a new connection may succeed where the
// last one failed, so both are forgotten.
void TSuiteLayouts::Drop() {
  job_.clear();
  unavailable_ = false;
}

}  // namespace pq::lo
