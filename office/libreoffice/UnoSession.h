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
#include <string>
#include <vector>

#include "office/DocumentMode.h"
#include "office/OfficeError.h"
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

css::beans::PropertyValue Prop(const char* Name, const css::uno::Any& Value);

// Runs Call, turning UNO exceptions into OfficeError with LibreOffice's text.
template <class F>
auto Guard(const char* What, F&& Call) -> decltype(Call()) {
  try {
    return Call();
  } catch (const css::uno::Exception& e) {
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

  // The open documents of the suite.
  std::vector<Reference<css::lang::XComponent>> OpenDocuments();

  int StartedProcess() const { return started_; }
  // Ends the suite and waits until it no longer answers, so that the next
  // Connect starts a new one rather than reaching the one going down.
  void Terminate();
  void StopStartedProcess();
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
};

}  // namespace pq::lo
