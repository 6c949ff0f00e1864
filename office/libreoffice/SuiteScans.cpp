// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteScans.h"

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/loader/XImplementationLoader.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <algorithm>
#include <atomic>

#include "platform/DataRoot.h"
#include "platform/FileRecord.h"

namespace pq::lo {

namespace {

// Carries a scan request to the component loaded in the suite and brings its mark lines back. Run
// loads the job when it is first needed, packs the request with ScanArguments and unpacks the
// answer with LinesOf. ScanCallOf and LinesAny are the same two conversions seen from the other
// end, so argument names and value types must change in pairs. Progress travels the other way
// during the call, through an indicator that Run detaches before it returns. A failed load is
// remembered until Drop, and meanwhile Run answers nothing at once.
template <class T>
Sequence<T> SeqOf(const std::vector<T>& Items) {
  return Sequence<T>(Items.data(), static_cast<sal_Int32>(Items.size()));
}

css::beans::NamedValue Named(const char* Name, const Any& Value) {
  return css::beans::NamedValue(OUString::createFromAscii(Name), Value);
}

// The caller's progress, reached from the suite while the scan runs.
class TProgressIndicator : public cppu::WeakImplHelper1<css::task::XStatusIndicator> {
 public:
  explicit TProgressIndicator(TProgressEvents Progress) : progress_(std::move(Progress)) {}
  // The scan is over: late calls reach nothing.
  void Detach() { detached_ = true; }

  void SAL_CALL start(const OUString& Text, sal_Int32 Range) override {
    if (detached_) return;
    value_ = 0;
    progress_.DoStart(S(Text), Range);
  }
  // The suite reports an absolute value while the caller counts steps, so the difference is
  // stepped through: at 3, a call with 5 makes two steps. A lower or equal value makes none, and a
  // Detach between two steps ends the loop.
  void SAL_CALL setValue(sal_Int32 Value) override {
    for (; !detached_ && value_ < Value; ++value_) progress_.DoStep();
  }
  void SAL_CALL end() override {}
  void SAL_CALL setText(const OUString&) override {}
  void SAL_CALL reset() override {}

 private:
  TProgressEvents progress_;
  // Atomic because the suite's calls may arrive on another thread than the one that runs Detach.
  std::atomic<bool> detached_ = false;
  sal_Int32 value_ = 0;
};

}  // namespace

Sequence<css::beans::NamedValue> ScanArguments(
    const TScanRequest& Request, const Reference<css::lang::XComponent>& Document,
    const Reference<css::task::XStatusIndicator>& Progress) {
  // The styles travel as three parallel sequences, since an Any holds UNO types and THeadingStyle
  // is none: index 2 in each belongs to the third style.
  std::vector<OUString> names;
  std::vector<sal_Int32> levels;
  // sal_Bool is a byte type; a std::vector<bool> would have no data() for SeqOf to copy from.
  std::vector<sal_Bool> checked;
  for (const THeadingStyle& s : Request.Styles) {
    names.push_back(U(s.Name));
    levels.push_back(s.Level);
    checked.push_back(s.Checked);
  }
  return Seq<css::beans::NamedValue>(
      {Named("Kind", Any(static_cast<sal_Int32>(Request.Kind))), Named("Document", Any(Document)),
       Named("Progress", Any(Progress)), Named("StyleNames", Any(SeqOf(names))),
       Named("StyleLevels", Any(SeqOf(levels))), Named("StyleChecked", Any(SeqOf(checked))),
       Named("OutlineLevels", Any(Request.OutlineLevels)),
       Named("PaperHeight", Any(static_cast<sal_Int32>(Request.PaperHeight))),
       Named("PaperWidth", Any(static_cast<sal_Int32>(Request.PaperWidth))),
       Named("Color", Any(U(Request.Color))), Named("Border", Any(U(Request.Border))),
       Named("Turned", Any(Request.Landscape == TLandscapePages::lpTurned))});
}

TScanCall ScanCallOf(const Sequence<css::beans::NamedValue>& Arguments) {
  TScanCall call;
  Sequence<OUString> names;
  Sequence<sal_Int32> levels;
  Sequence<sal_Bool> checked;
  sal_Int32 kind = -1;
  for (const css::beans::NamedValue& a : Arguments) {
    if (a.Name == "Kind") a.Value >>= kind;
    if (a.Name == "Document") a.Value >>= call.Document;
    if (a.Name == "Progress") a.Value >>= call.Progress;
    if (a.Name == "StyleNames") a.Value >>= names;
    if (a.Name == "StyleLevels") a.Value >>= levels;
    if (a.Name == "StyleChecked") a.Value >>= checked;
    if (a.Name == "OutlineLevels") a.Value >>= call.Request.OutlineLevels;
    if (a.Name == "PaperHeight") a.Value >>= call.Request.PaperHeight;
    if (a.Name == "PaperWidth") a.Value >>= call.Request.PaperWidth;
    // get throws a RuntimeException when the value is no string, whereas >>= above leaves its
    // target as it was.
    if (a.Name == "Color") call.Request.Color = S(a.Value.get<OUString>());
    if (a.Name == "Border") call.Request.Border = S(a.Value.get<OUString>());
    if (a.Name == "Turned" && a.Value.get<bool>())
      call.Request.Landscape = TLandscapePages::lpTurned;
  }
  // skSlideTitles is the upper bound, so a kind added behind it is refused until this check moves.
  // A missing Kind is still -1 and fails too. The style sequences must be equally long because the
  // loop below indexes them together: 3 names with 2 levels are refused. Progress may be absent.
  if (kind < 0 || kind > static_cast<sal_Int32>(TScanKind::skSlideTitles) || !call.Document.is() ||
      names.getLength() != levels.getLength() || names.getLength() != checked.getLength())
    throw css::lang::IllegalArgumentException("The scan's arguments are incomplete", {}, 0);
  call.Request.Kind = static_cast<TScanKind>(kind);
  for (sal_Int32 i = 0; i < names.getLength(); ++i)
    call.Request.Styles.push_back({S(names[i]), levels[i], static_cast<bool>(checked[i])});
  return call;
}

Any LinesAny(const std::vector<std::string>& Lines) {
  std::vector<Sequence<sal_Int8>> lines;
  lines.reserve(Lines.size());
  for (const std::string& l : Lines)
    lines.emplace_back(reinterpret_cast<const sal_Int8*>(l.data()),
                       static_cast<sal_Int32>(l.size()));
  return Any(SeqOf(lines));
}

std::vector<std::string> LinesOf(const Any& Value) {
  Sequence<Sequence<sal_Int8>> lines;
  // An Any of another type, an empty one included, is an error; a sequence without entries is a
  // valid scan with no lines.
  if (!(Value >>= lines)) throw OfficeError("The scan gave no marks");
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(lines.getLength()));
  for (const Sequence<sal_Int8>& l : lines)
    out.emplace_back(reinterpret_cast<const char*>(l.getConstArray()),
                     static_cast<std::size_t>(l.getLength()));
  return out;
}

std::optional<std::vector<std::string>> TSuiteScans::Run(
    const Reference<css::uno::XComponentContext>& Context,
    const Reference<css::lang::XComponent>& Document, const TScanRequest& Request,
    const TProgressEvents& Progress) {
  if (unavailable_) return std::nullopt;
  if (!job_.is()) {
    try {
      job_ = LoadSuiteJob(Context, folder_, kSuiteScansName);
    } catch (const css::uno::Exception&) {
      job_.clear();
    }
    // Without the component the scans run from here, only slower.
    if (!job_.is()) {
      unavailable_ = true;
      return std::nullopt;
    }
  }
  // Without anybody to show it to, the progress stays inside the suite.
  rtl::Reference<TProgressIndicator> indicator;
  if (Progress.Start || Progress.Step) indicator = new TProgressIndicator(Progress);
  // Declared after indicator and so destroyed before it: Detach runs while the object still
  // exists, on return and on throw alike.
  struct TDetach {
    TProgressIndicator* Indicator;
    ~TDetach() {
      if (Indicator) Indicator->Detach();
    }
  } detach{indicator.get()};
  try {
    return LinesOf(job_->execute(
        ScanArguments(Request, Document, Reference<css::task::XStatusIndicator>(indicator.get()))));
  } catch (const css::uno::Exception& e) {
    throw OfficeError(S(e.Message));
  }
}

void TSuiteScans::Drop() {
  job_.clear();
  // Clearing the mark too lets the next Run try the load again.
  unavailable_ = false;
}

}  // namespace pq::lo
