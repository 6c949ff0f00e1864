// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/DocumentFiles.h"
#include "office/libreoffice/SuiteState.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace pq::lo {

// Judges documents the suite has open by what their frame, model and files tell, and probes
// whether a failed load was a matter of a password. A frame name carries the loading process's id,
// so a document whose process is gone can be told from one still in use. Stale compares the file
// with its lock file, and Reload then swaps the model inside the same window, so callers must go
// on with the reference it returns. The checks answer false when the document lacks the interface
// they need.
bool Leftover(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XFrame> frame = FrameOfDocument(Document);
  if (!frame.is()) return false;
  const std::string name = S(frame->getName());
  if (name.rfind(kFramePrefix, 0) != 0) return false;
  char* end = nullptr;
  // The array's size counts its closing zero, hence the minus one: in "pelquin-job-4711" parsing
  // starts after 12 characters and gives 4711.
  const long pid = std::strtol(name.c_str() + sizeof kFramePrefix - 1, &end, 10);
  // Text after the digits makes it another's name, and no digits at all parse as 0. Zero and
  // negative ids must not reach kill, where they stand for process groups.
  if (*end != '\0' || pid <= 0) return false;
  // Signal 0 delivers nothing and only checks the id. A process of another user fails with EPERM
  // instead, and so counts as alive.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void Close(const Reference<css::lang::XComponent>& Document) {
  Reference<css::util::XCloseable> closeable(Document, UNO_QUERY);
  try {
    // True hands ownership over: whoever vetoes the close now must close the document later.
    if (closeable.is())
      closeable->close(true);
    else
      Document->dispose();
  } catch (const css::uno::Exception&) {
    // Already closed by the user.
  }
}

bool PlainTextKind(const std::string& Path) {
  std::string ext = std::filesystem::path(Path).extension().string();
  // Through unsigned char, since tolower is undefined for the negative values a plain char may
  // hold.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt" || ext == ".csv";
}

bool ReadAsPlainTextOnly(const Reference<css::lang::XComponent>& Document,
                         const std::string& Path) {
  if (PlainTextKind(Path)) return false;
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  if (!model.is()) return false;
  const Sequence<css::beans::PropertyValue> args = model->getArgs();
  for (const auto& arg : args) {
    OUString filter;
    if (arg.Name == "FilterName" && (arg.Value >>= filter)) return filter.startsWith("Text");
  }
  return false;
}

bool Stale(const Reference<css::lang::XComponent>& Document, const std::string& Path) {
  Reference<css::util::XModifiable> modifiable(Document, UNO_QUERY);
  // A document with unsaved changes never counts as stale, so a reload on this answer does not
  // discard them.
  if (!modifiable.is() || modifiable->isModified()) return false;
  const std::filesystem::path file(Path);
  // For /a/b.docx this is /a/.~lock.b.docx#.
  const std::filesystem::path lock =
      file.parent_path() / (".~lock." + file.filename().string() + "#");
  std::error_code ec, lockEc;
  const auto written = std::filesystem::last_write_time(file, ec);
  const auto loaded = std::filesystem::last_write_time(lock, lockEc);
  // Without either time, for instance when there is no lock file, the document counts as current.
  return !ec && !lockEc && written > loaded;
}

Reference<css::lang::XComponent> Reload(const Reference<css::uno::XComponentContext>& Context,
                                        const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XFrame> frame = FrameOfDocument(Document);
  if (!frame.is()) return Document;
  Reference<css::frame::XDispatchProvider> provider(frame, UNO_QUERY_THROW);
  css::frame::DispatchHelper::create(Context)->executeDispatch(provider, ".uno:Reload", "", 0, {});
  // The model is asked of the frame again, because Document still points to the one before the
  // reload.
  Reference<css::frame::XController> controller = frame->getController();
  Reference<css::lang::XComponent> fresh(
      controller.is() ? controller->getModel() : Reference<css::frame::XModel>(), UNO_QUERY);
  return fresh.is() ? fresh : Document;
}

namespace {

// Answers every question of a load with "cancel", noting whether a password
// was asked for.
class TPasswordProbe : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
 public:
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& Request) override {
    if (S(Request->getRequest().getValueTypeName()).find("PasswordRequest") != std::string::npos)
      asked_ = true;
    for (const auto& c : Request->getContinuations()) {
      Reference<css::task::XInteractionAbort> abort(c, UNO_QUERY);
      // The first continuation that aborts ends the question, so no dialog waits for a user.
      if (abort.is()) {
        abort->select();
        return;
      }
    }
  }
  bool Asked() const { return asked_; }

 private:
  bool asked_ = false;
};

}  // namespace

bool AsksForPassword(const Reference<css::frame::XComponentLoader>& Loader, const OUString& Url) {
  // Held here as well as by the loader, so the answer can still be read after the load has ended
  // or thrown.
  rtl::Reference<TPasswordProbe> probe(new TPasswordProbe);
  try {
    Reference<css::lang::XComponent> doc = Loader->loadComponentFromURL(
        Url, "_blank", 0,
        Seq({Prop("Hidden", Any(true)), Prop("PickListEntry", Any(false)),
             Prop("InteractionHandler",
                  Any(Reference<css::task::XInteractionHandler>(probe.get())))}));
    if (doc.is()) Close(doc);
  } catch (const css::uno::Exception&) {
  }
  return probe->Asked();
}

}  // namespace pq::lo
