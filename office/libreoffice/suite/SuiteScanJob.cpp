// The component the scans load into the suite's process: one job that runs a
// scan on the document the caller names, with the scanners and adapter that
// otherwise run across the pipe, and gives back the mark lines.
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase1.hxx>

#include <exception>
#include <memory>
#include <mutex>

#include "office/libreoffice/InSuite.h"
#include "office/libreoffice/SuiteScans.h"
#include "office/scanning/ScanMarks.h"

namespace pq::lo {
namespace {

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
      const TDocumentMode mode = call.Request.Kind == TScanKind::skSlideTitles
                                     ? TDocumentMode::dmPowerPoint
                                     : TDocumentMode::dmWord;
      SetActiveDocument(*office_, mode, call.Document);
      TForwardedProgress progress(call.Progress);
      const TMarkBlock block = ScanMarks(*office_, call.Request, progress.Events());
      progress.Flush();
      return LinesAny(block.Lines());
    } catch (const OfficeError& e) {
      throw css::uno::RuntimeException(U(e.what()));
    } catch (const std::exception& e) {
      throw css::uno::RuntimeException(U(std::string("The scan failed: ") + e.what()));
    }
  }

 private:
  Reference<css::uno::XComponentContext> context_;
  std::mutex mutex_;
  std::unique_ptr<TLibreOfficeAutomation> office_;
};

Reference<css::uno::XInterface> CreateJob(const Reference<css::uno::XComponentContext>& Context) {
  return static_cast<cppu::OWeakObject*>(new TScanJob(Context));
}

}  // namespace
}  // namespace pq::lo

extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* Implementation, void*,
                                                           void*) {
  using namespace pq::lo;
  const OUString name = OUString::createFromAscii(kSuiteScansName);
  if (!Implementation || name != OUString::createFromAscii(Implementation)) return nullptr;
  Sequence<OUString> services(&name, 1);
  Reference<css::lang::XSingleComponentFactory> factory =
      cppu::createSingleComponentFactory(CreateJob, name, services);
  factory->acquire();
  return factory.get();
}
