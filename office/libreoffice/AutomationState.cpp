// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/AutomationState.h"

#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

#include <functional>

namespace pq::lo {

// Finds the document that calls act on and keeps what was read from the suite in the shared state.
// Active takes a pinned document first; with OwnDocumentsOnly it then accepts just the opened one,
// and otherwise tries the one in front, the opened one and lastly the first open one of the mode.
// WriterObjects works on a model cached per document, and Version keeps the text after the first
// read that yields one.
std::string ModeName(TDocumentMode Mode) { return std::string(DocumentKind(Mode).SuiteName); }

Reference<css::frame::XFrame> FrameOf(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  if (!model.is()) return {};
  Reference<css::frame::XController> controller = model->getCurrentController();
  return controller.is() ? controller->getFrame() : Reference<css::frame::XFrame>();
}

TWriterObjects WriterObjects(TAutomationState& State,
                             const Reference<css::lang::XComponent>& Document) {
  TRemote remote = [&State](const char* What, const std::function<void()>& Call) {
    Remote(State, What, Call);
  };
  // UNO promises a stable pointer for an object's XInterface only, so that is the key. A new key
  // makes an empty entry; if the read throws, it stays empty and the next call tries again.
  std::shared_ptr<TWriterModel>& model =
      State.Writers[Reference<css::uno::XInterface>(Document, UNO_QUERY).get()];
  if (!model) remote("The document cannot be read", [&] { model = NewWriterModel(Document); });
  return TWriterObjects(remote, model);
}

Reference<css::lang::XComponent> TAutomationState::Active(TDocumentMode Mode) {
  auto pinned = Pinned.find(Mode);
  if (pinned != Pinned.end()) return pinned->second;
  // Other programs and the user share the suite: what is in front may be
  // anybody's document.
  if (OwnDocumentsOnly) {
    auto opened = Opened.find(Mode);
    if (opened != Opened.end()) return opened->second;
    throw OfficeError("No document was opened in " + ModeName(Mode));
  }
  Reference<css::lang::XComponent> current(Session.Desktop()->getCurrentComponent(), UNO_QUERY);
  if (current.is() && IsOfMode(current, Mode)) return current;
  std::vector<Reference<css::lang::XComponent>> open = Session.OpenDocuments();
  auto opened = Opened.find(Mode);
  // The opened document counts only while the session still lists it; once closed, the search goes
  // on by mode.
  if (opened != Opened.end())
    for (const auto& d : open)
      if (d == opened->second) return d;
  for (const auto& d : open)
    if (IsOfMode(d, Mode)) return d;
  throw OfficeError("No document is open in " + ModeName(Mode));
}

std::string TAutomationState::Version() {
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

}  // namespace pq::lo
