#include "office/libreoffice/LibreOfficeAutomation.h"

#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/DateTime.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/thePathSettings.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <map>
#include <mutex>
#include <unistd.h>

#include "office/PrintedLinks.h"
#include "office/PrintedPages.h"
#include "office/PrintedPdf.h"
#include "platform/UserLock.h"
#include "office/libreoffice/CommandBars.h"
#include "office/libreoffice/ImpressHandouts.h"
#include "office/libreoffice/InSuite.h"
#include "office/libreoffice/SuiteScans.h"
#include "office/libreoffice/UnoSession.h"
#include "office/libreoffice/WriterRanges.h"

namespace pq::lo {

namespace {

std::string ModeName(TDocumentMode Mode) {
  switch (Mode) {
    case TDocumentMode::dmWord:
      return "LibreOffice Writer";
    case TDocumentMode::dmExcel:
      return "LibreOffice Calc";
    case TDocumentMode::dmPowerPoint:
      return "LibreOffice Impress";
    default:
      return "LibreOffice";
  }
}

constexpr double kPointsPerHmm = 72.0 / 2540.0;

// Word's paper values for the sizes Writer's pages commonly have.
std::int32_t WordPaperSize(double WidthPt, double HeightPt) {
  struct TPaper {
    std::int32_t Value;
    double W, H;
  };
  static const TPaper kPapers[] = {
      {2, 612, 792},         {4, 612, 1008},      {5, 522, 756},
      {6, 841.89, 1190.55},  {7, 595.28, 841.89}, {9, 419.53, 595.28},
      {10, 708.66, 1000.63}, {11, 515.91, 728.5}, {23, 792, 1224},
  };
  double w = std::min(WidthPt, HeightPt), h = std::max(WidthPt, HeightPt);
  for (const TPaper& p : kPapers)
    if (std::fabs(p.W - w) < 2 && std::fabs(p.H - h) < 2) return p.Value;
  return 41;  // Custom
}

Reference<css::frame::XFrame> FrameOf(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  if (!model.is()) return {};
  Reference<css::frame::XController> controller = model->getCurrentController();
  return controller.is() ? controller->getFrame() : Reference<css::frame::XFrame>();
}

// Prints Document to a PDF file beside Target, then turns it into the
// PostScript job Target.
// PageSizes, when given, are the printed pages' own sizes.
void PrintToPostScript(const Reference<css::lang::XComponent>& Document,
                       std::vector<css::beans::PropertyValue> Options, const std::string& Target,
                       std::int32_t Copies, bool Collate,
                       const std::vector<TPageSize>& PageSizes = {}) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  const std::string pdf = Target + ".print.pdf";
  Options.push_back(Prop("FileName", Any(U(FileUrl(pdf)))));
  Options.push_back(Prop("Wait", Any(true)));
  std::error_code ec;
  try {
    printable->print(Sequence<css::beans::PropertyValue>(Options.data(), Options.size()));
  } catch (...) {
    std::filesystem::remove(pdf, ec);
    throw;
  }
  if (!std::filesystem::exists(pdf))
    throw OfficeError("LibreOffice printed nothing into " + Target);
  try {
    KeepPrintedPageSizes(pdf, PageSizes);
    KeepPrintedLinksInDocument(pdf, DocumentFile(Document));
    WritePdfAsPostScript(pdf, Target, Copies, Collate);
  } catch (const std::exception& e) {
    std::filesystem::remove(pdf, ec);
    throw OfficeError(e.what());
  }
  std::filesystem::remove(pdf, ec);
}

// The suite's own PDF export of Document, turned into the PostScript job Target;
// PageNames name the exported pages for links to them.
void ExportToPostScript(const Reference<css::lang::XComponent>& Document, const char* Filter,
                        const std::vector<css::beans::PropertyValue>& FilterData,
                        const std::string& Target, std::int32_t Copies, bool Collate,
                        const std::vector<std::string>& PageNames = {}) {
  Reference<css::frame::XStorable> storable(Document, UNO_QUERY_THROW);
  const std::string pdf = Target + ".print.pdf";
  std::error_code ec;
  try {
    storable->storeToURL(
        U(FileUrl(pdf)),
        Seq({Prop("FilterName", Any(OUString::createFromAscii(Filter))),
             Prop("FilterData",
                  Any(Sequence<css::beans::PropertyValue>(
                      FilterData.data(), static_cast<sal_Int32>(FilterData.size()))))}));
    KeepPrintedLinksInDocument(pdf, DocumentFile(Document), PageNames);
    WritePdfAsPostScript(pdf, Target, Copies, Collate);
  } catch (const std::runtime_error& e) {
    std::filesystem::remove(pdf, ec);
    throw OfficeError(e.what());
  } catch (...) {
    std::filesystem::remove(pdf, ec);
    throw;
  }
  std::filesystem::remove(pdf, ec);
}

// Each page's size as a text document lays it out, in points; empty when no
// page can be printed turned (all page styles stand alike) or the document has
// no view to walk its pages with. The view cursor goes back where it was.
std::vector<TPageSize> WriterPageSizes(const Reference<css::lang::XComponent>& Document) {
  Reference<css::style::XStyleFamiliesSupplier> families(Document, UNO_QUERY);
  if (!families.is()) return {};
  Reference<css::container::XNameAccess> styles(
      families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
  std::map<OUString, TPageSize> sizes;
  bool portrait = false, landscape = false;
  for (const OUString& name : styles->getElementNames()) {
    Reference<css::beans::XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
    sal_Int32 w = 0, h = 0;
    style->getPropertyValue("Width") >>= w;
    style->getPropertyValue("Height") >>= h;
    sizes[name] = {w * 72.0 / 2540.0, h * 72.0 / 2540.0};
    (w > h ? landscape : portrait) = true;
  }
  if (!portrait || !landscape) return {};
  Reference<css::frame::XModel> model(Document, UNO_QUERY);
  Reference<css::text::XTextViewCursorSupplier> supplier(
      model.is() ? model->getCurrentController() : Reference<css::frame::XController>(), UNO_QUERY);
  if (!supplier.is()) return {};
  Reference<css::text::XTextViewCursor> view = supplier->getViewCursor();
  Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
  Reference<css::beans::XPropertySet> props(view, UNO_QUERY_THROW);
  Reference<css::text::XTextCursor> saved =
      view->getText()->createTextCursorByRange(view->getStart());
  Reference<css::text::XTextRange> savedEnd = view->getEnd();
  const bool collapsed = view->getString().isEmpty();
  std::vector<TPageSize> out;
  pages->jumpToLastPage();
  const sal_Int16 count = pages->getPage();
  for (sal_Int16 page = 1; page > 0 && page <= count; ++page) {
    pages->jumpToPage(page);
    OUString name;
    props->getPropertyValue("PageStyleName") >>= name;
    out.push_back(sizes[name]);
  }
  view->gotoRange(Reference<css::text::XTextRange>(saved.get()), false);
  if (!collapsed) view->gotoRange(savedEnd, true);
  return out;
}

std::string PrinterName(const Reference<css::lang::XComponent>& Document) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  for (const css::beans::PropertyValue& p : printable->getPrinter())
    if (p.Name == "Name") {
      OUString name;
      p.Value >>= name;
      return S(name);
    }
  return {};
}

void SetPrinterName(const Reference<css::lang::XComponent>& Document, const std::string& Name) {
  Reference<css::view::XPrintable> printable(Document, UNO_QUERY_THROW);
  Sequence<css::beans::PropertyValue> printer = Seq({Prop("Name", Any(U(Name)))});
  printable->setPrinter(printer);
}

// Settings of the suite's own print dialog, changed for one print job: the
// job takes its choices from them. The user's values are put back after it.
class TPrintSettings {
 public:
  TPrintSettings(const Reference<css::uno::XComponentContext>& Context, const char* Node,
                 std::initializer_list<css::beans::PropertyValue> Values) {
    Reference<css::lang::XMultiServiceFactory> provider =
        css::configuration::theDefaultProvider::get(Context);
    Sequence<Any> args = Seq({Any(Prop("nodepath", Any(OUString::createFromAscii(Node))))});
    node_.set(provider->createInstanceWithArguments(
                  "com.sun.star.configuration.ConfigurationUpdateAccess", args),
              UNO_QUERY_THROW);
    for (const css::beans::PropertyValue& v : Values)
      before_.push_back(Prop("", node_->getPropertyValue(v.Name)));
    for (std::size_t i = 0; i < before_.size(); ++i) before_[i].Name = Values.begin()[i].Name;
    Set(std::vector<css::beans::PropertyValue>(Values));
  }
  ~TPrintSettings() {
    try {
      Set(before_);
    } catch (const css::uno::Exception&) {
    }
  }

 private:
  void Set(const std::vector<css::beans::PropertyValue>& Values) {
    for (const css::beans::PropertyValue& v : Values) node_->setPropertyValue(v.Name, v.Value);
    Reference<css::util::XChangesBatch>(node_, UNO_QUERY_THROW)->commitChanges();
  }
  Reference<css::beans::XPropertySet> node_;
  std::vector<css::beans::PropertyValue> before_;
};

}  // namespace

// ------------------------------------------------------------------ shared state

struct TLibreOfficeAutomation::TImpl {
  explicit TImpl(TOfficeStartOptions Options)
      : Session(Options),
        Scans(std::move(Options.ScanComponentFolder)),
        OwnDocumentsOnly(Options.OwnDocumentsOnly) {}
  TUnoSession Session;
  TOfficeEventQueue Queue;
  std::map<TDocumentMode, bool> Connected;
  std::map<TDocumentMode, std::unique_ptr<IOfficeApplication>> Apps;
  // The document Open made active, per program.
  std::map<TDocumentMode, Reference<css::lang::XComponent>> Opened;
  // Impress keeps its print options per presentation.
  std::vector<std::pair<Reference<css::lang::XComponent>, TPowerPointPrintOptions>> PrintOptions;
  Reference<css::document::XDocumentEventListener> Listener;
  std::string VersionText;
  // What the Word scans read of each Writer document, kept until it changes.
  std::map<css::uno::XInterface*, std::shared_ptr<TWriterModel>> Writers;
  // Inside the suite's process: the documents the caller named active.
  bool InsideSuite = false;
  std::map<TDocumentMode, Reference<css::lang::XComponent>> Pinned;
  TSuiteScans Scans;
  bool OwnDocumentsOnly = false;

  Reference<css::lang::XComponent> Active(TDocumentMode Mode);
  std::string Version();
};

template <class F>
auto Remote(TLibreOfficeAutomation::TImpl& Impl, const char* What, F&& Call) -> decltype(Call()) {
  try {
    return Guard(What, std::forward<F>(Call));
  } catch (const OfficeError&) {
    const std::string late = TCallBound::TimedOut();
    if (!late.empty() || !Impl.Session.Alive()) {
      Impl.Session.Drop();
      Impl.Scans.Drop();
      for (auto& [mode, on] : Impl.Connected)
        if (on) Impl.Queue.Push({mode, TOfficeEventKind::ekDisconnected, {}});
      Impl.Connected.clear();
      throw OfficeError(late.empty() ? "Lost connection to LibreOffice" : late);
    }
    throw;
  }
}

TWriterObjects WriterObjects(TLibreOfficeAutomation::TImpl& Impl,
                             const Reference<css::lang::XComponent>& Document) {
  TRemote remote = [&Impl](const char* What, const std::function<void()>& Call) {
    Remote(Impl, What, Call);
  };
  std::shared_ptr<TWriterModel>& model =
      Impl.Writers[Reference<css::uno::XInterface>(Document, UNO_QUERY).get()];
  if (!model) remote("The document cannot be read", [&] { model = NewWriterModel(Document); });
  return TWriterObjects(remote, model);
}

Reference<css::lang::XComponent> TLibreOfficeAutomation::TImpl::Active(TDocumentMode Mode) {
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
  if (opened != Opened.end())
    for (const auto& d : open)
      if (d == opened->second) return d;
  for (const auto& d : open)
    if (IsOfMode(d, Mode)) return d;
  throw OfficeError("No document is open in " + ModeName(Mode));
}

std::string TLibreOfficeAutomation::TImpl::Version() {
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

namespace {

// ------------------------------------------------------------------ events

class TEventListener : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  explicit TEventListener(TOfficeEventQueue& Queue) : queue_(&Queue) {}

  // The suite may still be calling in on its thread when the automation object
  // goes: from here on those calls find no queue.
  void Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_ = nullptr;
  }

  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& Event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_) return;
    Reference<css::lang::XComponent> doc(Event.Source, UNO_QUERY);
    Reference<css::frame::XModel> model(Event.Source, UNO_QUERY);
    const std::string name = S(Event.EventName);
    std::string file = model.is() ? PathFromUrl(model->getURL()) : std::string();
    const bool focus = name == "OnFocus" || name == "OnLoadFinished" || name == "OnNew";
    if (IsOfMode(doc, TDocumentMode::dmWord) && (focus || name == "OnUnload"))
      queue_->Push({TDocumentMode::dmWord, TOfficeEventKind::ekDocumentChange, file});
    else if (IsOfMode(doc, TDocumentMode::dmExcel) && (focus || name == "OnModifyChanged"))
      queue_->Push({TDocumentMode::dmExcel, TOfficeEventKind::ekSheetChange, file});
    else if (IsOfMode(doc, TDocumentMode::dmPowerPoint) && name == "OnFocus")
      queue_->Push({TDocumentMode::dmPowerPoint, TOfficeEventKind::ekWindowActivate, file});
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

 private:
  std::mutex mutex_;
  TOfficeEventQueue* queue_;
};

// No more events from the suite. Ending the suite while it still sends some
// leaves calls pending in the UNO bridge, whose disposal at exit then waits
// for them forever.
void StopListening(TLibreOfficeAutomation::TImpl& Impl) {
  if (!Impl.Listener.is()) return;
  static_cast<TEventListener*>(Impl.Listener.get())->Detach();
  TCallBound bound;
  try {
    if (Impl.Session.Alive()) {
      Reference<css::document::XDocumentEventBroadcaster> b(
          css::frame::theGlobalEventBroadcaster::get(Impl.Session.Context()), UNO_QUERY);
      if (b.is()) b->removeDocumentEventListener(Impl.Listener);
    }
  } catch (const css::uno::Exception&) {
  }
  Impl.Listener.clear();
}

// ------------------------------------------------------------------ documents

class TLoDocument {
 public:
  TLoDocument(TLibreOfficeAutomation::TImpl& Impl, Reference<css::lang::XComponent> Doc)
      : impl_(Impl), doc_(std::move(Doc)) {}

  std::string PropertyText(std::int32_t Index) {
    return Remote(impl_, "The document property cannot be read", [&]() -> std::string {
      Reference<css::document::XDocumentProperties> p = Properties();
      switch (Index) {
        case 1:
          return S(p->getTitle());
        case 2:
          return S(p->getSubject());
        case 3:
          return S(p->getAuthor());
        case 4: {
          std::string all;
          for (const OUString& k : p->getKeywords()) all += (all.empty() ? "" : ", ") + S(k);
          return all;
        }
        case 5:
          return S(p->getDescription());
        case 6:
          return S(p->getTemplateName());
        case 7:
          return S(p->getModifiedBy());
        case 9:
          return ModeName(Mode());
        case 10:
        case 11:
        case 12: {
          TOfficeDateTime d = PropertyDate(Index);
          char buf[64];
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                        d.Hour, d.Minute, d.Second);
          return buf;
        }
        default:
          throw OfficeError("Invalid index");
      }
    });
  }

  TOfficeDateTime PropertyDate(std::int32_t Index) {
    return Remote(impl_, "The document property cannot be read", [&]() {
      Reference<css::document::XDocumentProperties> p = Properties();
      css::util::DateTime d;
      switch (Index) {
        case 10:
          d = p->getPrintDate();
          break;
        case 11:
          d = p->getCreationDate();
          break;
        case 12:
          d = p->getModificationDate();
          break;
        default:
          throw OfficeError("Could not convert variant to date");
      }
      if (d.Year == 0) throw OfficeError("The property has no value");
      return TOfficeDateTime{d.Year, d.Month, d.Day, d.Hours, d.Minutes, d.Seconds};
    });
  }

  std::string Name() {
    return Remote(impl_, "The document's name cannot be read", [&] {
      Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
      return PathFromUrl(model->getURL());
    });
  }

  bool IsSaved() {
    return Remote(impl_, "The document cannot be read", [&] {
      Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
      return !m.is() || !m->isModified();
    });
  }
  void MarkSaved(bool Value) {
    Remote(impl_, "The document cannot be changed", [&] {
      Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
      if (m.is()) m->setModified(!Value);
    });
  }

  virtual TDocumentMode Mode() const = 0;
  virtual ~TLoDocument() = default;

 protected:
  Reference<css::document::XDocumentProperties> Properties() {
    Reference<css::document::XDocumentPropertiesSupplier> s(doc_, UNO_QUERY_THROW);
    return s->getDocumentProperties();
  }
  TLibreOfficeAutomation::TImpl& impl_;
  Reference<css::lang::XComponent> doc_;
};

#define PQ_DOCUMENT_BASICS                                                   \
  std::string BuiltInDocumentPropertyText(std::int32_t Index) override {     \
    return PropertyText(Index);                                              \
  }                                                                          \
  TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t Index) override { \
    return PropertyDate(Index);                                              \
  }                                                                          \
  std::string FullName() override { return Name(); }                         \
  bool Saved() override { return IsSaved(); }                                \
  void SetSaved(bool Value) override { MarkSaved(Value); }

class TWriterDocument : public IWordDocument, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmWord; }
  PQ_DOCUMENT_BASICS

  void PrintOut(const TWordPrintOut& A) override {
    static const char* const kItems[] = {"Document", "Document Properties", "Comments",
                                         "Styles",   "AutoText entries",    "Key Assignments"};
    const std::int32_t item = A.Item.value_or(0);
    if (item != 0) {
      std::string name = item > 0 && item < 6 ? kItems[item] : std::to_string(item);
      throw OfficeError("LibreOffice Writer cannot print \"" + name + "\"");
    }
    const std::int32_t range = A.Range.value_or(wdPrintAllDocument);
    Remote(impl_, "LibreOffice Writer could not print", [&] {
      std::vector<css::beans::PropertyValue> o;
      const std::int32_t pageType = A.PageType.value_or(0);
      std::string pages;
      if (range == wdPrintRangeOfPages) {
        pages = A.Pages.value_or("");
        // Page 0 does not exist: nothing to print (Word's print reset).
        if (pages == "0" || pages.empty()) return;
      } else if (range == wdPrintCurrentPage) {
        pages = std::to_string(CurrentPage());
      } else if (range == wdPrintSelection) {
        // The print job always gets the whole document (the suite resets
        // its content choice); the PDF export takes the selection.
        if (!A.PrintToFile.value_or(false) || !A.OutputFileName)
          throw OfficeError("LibreOffice Writer prints a selection only to a file");
        Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
        Reference<css::view::XSelectionSupplier> selection(model->getCurrentController(),
                                                           UNO_QUERY_THROW);
        ExportToPostScript(
            doc_, "writer_pdf_Export",
            {Prop("Selection", selection->getSelection()), Prop("ExportBookmarks", Any(false))},
            *A.OutputFileName, A.Copies.value_or(1), A.Collate.value_or(true));
        return;
      }
      // Odd or even pages: the print job's own choice is reset by the suite,
      // so the pages are named one by one.
      if (pageType == 1 || pageType == 2) pages = OddOrEven(pages, pageType == 1);
      if (!pages.empty()) o.push_back(Prop("Pages", Any(U(pages))));
      if (A.PrintToFile.value_or(false) && A.OutputFileName) {
        // All pages printed: each gets its own size back where the suite
        // printed it on turned paper.
        PrintToPostScript(doc_, o, *A.OutputFileName, A.Copies.value_or(1),
                          A.Collate.value_or(true),
                          pages.empty() ? WriterPageSizes(doc_) : std::vector<TPageSize>());
      } else {
        o.push_back(Prop("CopyCount", Any(sal_Int16(A.Copies.value_or(1)))));
        o.push_back(Prop("Collate", Any(A.Collate.value_or(true))));
        o.push_back(Prop("Wait", Any(true)));
        Reference<css::view::XPrintable> printable(doc_, UNO_QUERY_THROW);
        printable->print(Sequence<css::beans::PropertyValue>(o.data(), o.size()));
      }
    });
  }

  TWordPageSetup FirstSectionPageSetup() override {
    return Remote(impl_, "The page setup cannot be read", [&] {
      Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
      Reference<css::container::XEnumerationAccess> paragraphs(text->getText(), UNO_QUERY_THROW);
      OUString styleName = "Standard";
      Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
      if (e->hasMoreElements()) {
        Reference<css::beans::XPropertySet> first(e->nextElement(), UNO_QUERY);
        OUString name;
        if (first.is() && (first->getPropertyValue("PageStyleName") >>= name) && !name.isEmpty())
          styleName = name;
      }
      Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
      Reference<css::container::XNameAccess> pages(
          families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
      Reference<css::beans::XPropertySet> style(pages->getByName(styleName), UNO_QUERY_THROW);
      sal_Int32 w = 0, h = 0, left = 0;
      bool landscape = false;
      style->getPropertyValue("Width") >>= w;
      style->getPropertyValue("Height") >>= h;
      style->getPropertyValue("LeftMargin") >>= left;
      style->getPropertyValue("IsLandscape") >>= landscape;
      TWordPageSetup s;
      s.Orientation = landscape ? 1 : 0;
      s.PageWidth = w * kPointsPerHmm;
      s.PageHeight = h * kPointsPerHmm;
      s.LeftMargin = left * kPointsPerHmm;
      s.PaperSize = WordPaperSize(s.PageWidth, s.PageHeight);
      return s;
    });
  }

  std::int32_t StylesCount() override {
    return Remote(impl_, "The styles cannot be read",
                  [&] { return static_cast<std::int32_t>(ParagraphStyles()->getCount()); });
  }

  std::string StyleNameLocal(std::int32_t Index) override {
    return Remote(impl_, "The style cannot be read", [&] {
      Reference<css::beans::XPropertySet> style;
      if (Index <= -2 && Index >= -10) {
        Reference<css::container::XNameAccess> byName(ParagraphStyles(), UNO_QUERY_THROW);
        style.set(byName->getByName(U("Heading " + std::to_string(-Index - 1))), UNO_QUERY_THROW);
      } else {
        Reference<css::container::XIndexAccess> styles = ParagraphStyles();
        if (Index < 1 || Index > styles->getCount())
          throw OfficeError("The requested member of the collection does not exist");
        style.set(styles->getByIndex(Index - 1), UNO_QUERY_THROW);
      }
      OUString name;
      style->getPropertyValue("DisplayName") >>= name;
      return S(name);
    });
  }

  std::vector<std::pair<std::string, std::int32_t>> OutlineStyles() override {
    return Remote(impl_, "The styles cannot be read", [&] {
      std::vector<std::pair<std::string, std::int32_t>> out;
      Reference<css::container::XIndexAccess> styles = ParagraphStyles();
      for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::beans::XPropertySet> style(styles->getByIndex(i), UNO_QUERY_THROW);
        sal_Int16 level = 0;
        style->getPropertyValue("OutlineLevel") >>= level;
        if (level < 1 || level > 9) continue;
        OUString name;
        style->getPropertyValue("DisplayName") >>= name;
        out.emplace_back(S(name), level);
      }
      return out;
    });
  }

  bool BookmarksShowHidden() override { return WriterObjects(impl_, doc_).BookmarksShowHidden(); }
  void SetBookmarksShowHidden(bool Value) override {
    WriterObjects(impl_, doc_).SetBookmarksShowHidden(Value);
  }
  bool ScreenUpdating() override { return WriterObjects(impl_, doc_).ScreenUpdating(); }
  void SetScreenUpdating(bool Value) override {
    WriterObjects(impl_, doc_).SetScreenUpdating(Value);
  }
  bool BookmarkExists(const std::string& Name) override {
    return WriterObjects(impl_, doc_).BookmarkExists(Name);
  }

  std::int32_t TablesOfContentsCount() override {
    return Remote(impl_, "The tables of contents cannot be read",
                  [&] { return static_cast<std::int32_t>(Contents().size()); });
  }

  void UpdateTableOfContents(std::int32_t Index) override {
    WriterObjects(impl_, doc_).UpdateTableOfContents(Index);
  }

  std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End) override {
    return WriterObjects(impl_, doc_).Range(Start, End);
  }
  std::unique_ptr<IWordRange> Content() override { return WriterObjects(impl_, doc_).Content(); }
  std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name) override {
    return WriterObjects(impl_, doc_).BookmarkRange(Name);
  }
  std::int32_t FieldsCount() override { return WriterObjects(impl_, doc_).FieldsCount(); }
  std::unique_ptr<IWordField> Field(std::int32_t Index) override {
    return WriterObjects(impl_, doc_).Field(Index);
  }
  std::int32_t HyperlinksCount() override { return WriterObjects(impl_, doc_).HyperlinksCount(); }
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) override {
    return WriterObjects(impl_, doc_).Hyperlink(Index);
  }
  std::int32_t ShapesCount() override { return WriterObjects(impl_, doc_).ShapesCount(); }
  std::unique_ptr<IWordShape> Shape(std::int32_t Index) override {
    return WriterObjects(impl_, doc_).Shape(Index);
  }
  std::int32_t InlineShapesCount() override {
    return WriterObjects(impl_, doc_).InlineShapesCount();
  }
  std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t Index) override {
    return WriterObjects(impl_, doc_).InlineShapeRange(Index);
  }

 private:
  Reference<css::container::XIndexAccess> ParagraphStyles() {
    Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(
        families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
  }

  std::vector<Reference<css::text::XDocumentIndex>> Contents() { return TablesOfContents(doc_); }

  // The pages of Pages (all pages when empty) with the wanted parity, as a
  // list; "0" when none is left, which prints nothing.
  std::string OddOrEven(const std::string& Pages, bool Odd) {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY_THROW);
    sal_Int32 count = 0;
    view->getPropertyValue("PageCount") >>= count;
    std::vector<bool> wanted(static_cast<std::size_t>(count) + 1, Pages.empty());
    std::string part;
    std::istringstream in(Pages);
    while (std::getline(in, part, ',')) {
      int from = 0, to = 0;
      const char* text = part.c_str();
      if (std::sscanf(text, " %d - %d", &from, &to) == 2 || std::sscanf(text, " %d", &from) == 1) {
        if (to < from) to = from;
        for (int p = std::max(from, 1); p <= std::min<int>(to, count); ++p) wanted[p] = true;
      }
    }
    std::string list;
    for (int p = Odd ? 1 : 2; p <= count; p += 2)
      if (wanted[p]) {
        if (!list.empty()) list += ',';
        list += std::to_string(p);
      }
    return list.empty() ? "0" : list;
  }

  std::int32_t CurrentPage() {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY);
    sal_Int32 page = 1;
    if (view.is()) view->getPropertyValue("PageCount");  // the view is laid out
    Reference<css::text::XTextViewCursorSupplier> s(model->getCurrentController(), UNO_QUERY);
    if (s.is()) {
      Reference<css::text::XPageCursor> cursor(s->getViewCursor(), UNO_QUERY);
      if (cursor.is()) page = cursor->getPage();
    }
    return page;
  }
};

class TCalcDocument : public IExcelWorkbook, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmExcel; }
  PQ_DOCUMENT_BASICS

  void PrintOut(const TExcelPrintOut& A) override { Print(A, 0); }
  void PrintOutActiveSheet(const TExcelPrintOut& A) override { Print(A, 1); }

 private:
  // Content 0: every sheet; 1: the selected (active) sheet.
  void Print(const TExcelPrintOut& A, sal_Int32 Content) {
    Remote(impl_, "LibreOffice Calc could not print", [&] {
      // The workbook's own printer comes back after the job.
      struct TPrinterBack {
        const Reference<css::lang::XComponent>& Doc;
        std::string Name;
        bool Changed = false;
        ~TPrinterBack() {
          try {
            if (Changed) SetPrinterName(Doc, Name);
          } catch (const css::uno::Exception&) {
          }
        }
      } back{doc_, PrinterName(doc_)};
      if (A.ActivePrinter && *A.ActivePrinter != back.Name) {
        back.Changed = true;
        SetPrinterName(doc_, *A.ActivePrinter);
      }
      std::vector<css::beans::PropertyValue> o{Prop("PrintContent", Any(Content)),
                                               Prop("IsOnlySelectedSheets", Any(Content != 0))};
      // Which sheets print comes from Calc's print settings; set it for this
      // job and put the user's choice back afterwards.
      TPrintSettings settings(impl_.Session.Context(), "/org.openoffice.Office.Calc/Print/Other",
                              {Prop("AllSheets", Any(Content == 0))});
      if (A.From || A.To) {
        const std::string from = std::to_string(A.From.value_or(1));
        const std::string to = A.To ? std::to_string(*A.To) : std::string();
        o.push_back(Prop("Pages", Any(U(from + "-" + to))));
      }
      if (A.PrintToFile.value_or(false) && A.PrToFileName)
        PrintToPostScript(doc_, o, *A.PrToFileName, A.Copies.value_or(1), A.Collate.value_or(true));
      else
        throw OfficeError("LibreOffice Calc prints only to a file here");
    });
  }
};

class TImpressDocument : public IPowerPointPresentation, public TLoDocument {
 public:
  using TLoDocument::TLoDocument;
  TDocumentMode Mode() const override { return TDocumentMode::dmPowerPoint; }
  PQ_DOCUMENT_BASICS

  std::int32_t SlidesCount() override {
    return Remote(impl_, "The slides cannot be read",
                  [&] { return static_cast<std::int32_t>(Slides()->getCount()); });
  }

  bool SlideHasTitle(std::int32_t Index) override {
    return Remote(impl_, "The slide cannot be read", [&] { return TitleShape(Index).is(); });
  }

  std::string SlideTitle(std::int32_t Index) override {
    return Remote(impl_, "The slide cannot be read", [&] {
      Reference<css::text::XTextRange> title(TitleShape(Index), UNO_QUERY);
      if (!title.is()) throw OfficeError("This slide has no title");
      return S(title->getString());
    });
  }

  TPowerPointPrintOptions PrintOptions() override {
    for (auto& [doc, options] : impl_.PrintOptions)
      if (doc == doc_) return options;
    TPowerPointPrintOptions fresh;
    fresh.ActivePrinter =
        Remote(impl_, "The printer cannot be read", [&] { return PrinterName(doc_); });
    return fresh;
  }

  void SetPrintOptions(const TPowerPointPrintOptions& Options) override {
    TPowerPointPrintOptions before = PrintOptions();
    if (Options.ActivePrinter != before.ActivePrinter)
      Remote(impl_, "The printer cannot be set",
             [&] { SetPrinterName(doc_, Options.ActivePrinter); });
    for (auto& [doc, options] : impl_.PrintOptions)
      if (doc == doc_) {
        options = Options;
        return;
      }
    impl_.PrintOptions.emplace_back(doc_, Options);
  }

  void PrintOut(std::int32_t From, std::int32_t To, const std::string& File, std::int32_t Copies,
                bool Collate) override {
    const TPowerPointPrintOptions p = PrintOptions();
    Remote(impl_, "LibreOffice Impress could not print", [&] {
      std::string range;
      if (p.RangeType == 4 && From > 0)
        range = std::to_string(From) + "-" + (To > 0 ? std::to_string(To) : "");
      // A print job through the API gets every slide whatever is asked: the
      // suite resets its content and range choices to the print dialog's
      // defaults. Its PDF export takes both, so slides and notes pages come
      // from there, handouts from notes pages laid out as handouts; the
      // outline it cannot make.
      if (p.OutputType == 6)
        throw OfficeError("LibreOffice Impress cannot print \"Outline View\" to a file");
      if (const std::int32_t perPage = HandoutSlides(p.OutputType); perPage > 0) {
        PrintHandoutsToPostScript(impl_.Session.Desktop(), doc_, perPage,
                                  PrintedSlides(p, From, To), File, Copies, Collate);
        return;
      }
      std::vector<css::beans::PropertyValue> filter{
          Prop("ExportBookmarks", Any(false)),
          Prop("ExportHiddenSlides", Any(p.PrintHiddenSlides != 0))};
      if (p.OutputType == 5) {
        filter.push_back(Prop("ExportNotesPages", Any(true)));
        filter.push_back(Prop("ExportOnlyNotesPages", Any(true)));
      }
      if (!range.empty()) filter.push_back(Prop("PageRange", Any(U(range))));
      // Links to slides by the name their files give them ("page2"): the
      // suite's export finds only the names it shows ("Slide 2").
      std::vector<std::string> names;
      for (std::int32_t slide : PrintedSlides(p, From, To))
        names.push_back("page" + std::to_string(slide));
      ExportToPostScript(doc_, "impress_pdf_Export", filter, File, Copies, Collate, names);
    });
  }

 private:
  // Slides per handout page by PrintOptions.OutputType; 0 for no handouts.
  static std::int32_t HandoutSlides(std::int32_t OutputType) {
    switch (OutputType) {
      case 2:
        return 2;
      case 3:
        return 3;
      case 4:
        return 6;
      case 8:
        return 4;
      case 9:
        return 9;
      default:
        return 0;
    }
  }

  // The 1-based slides a print takes: the range or all, hidden ones only when asked.
  std::vector<std::int32_t> PrintedSlides(const TPowerPointPrintOptions& P, std::int32_t From,
                                          std::int32_t To) {
    Reference<css::container::XIndexAccess> slides = Slides();
    const std::int32_t count = slides->getCount();
    std::int32_t first = 1, last = count;
    if (P.RangeType == 4 && From > 0) {
      first = From;
      if (To > 0) last = std::min(To, count);
    }
    std::vector<std::int32_t> printed;
    for (std::int32_t i = first; i <= last; ++i) {
      Reference<css::beans::XPropertySet> slide(slides->getByIndex(i - 1), UNO_QUERY_THROW);
      bool visible = true;
      slide->getPropertyValue("Visible") >>= visible;
      if (visible || P.PrintHiddenSlides != 0) printed.push_back(i);
    }
    return printed;
  }

  Reference<css::container::XIndexAccess> Slides() {
    Reference<css::drawing::XDrawPagesSupplier> s(doc_, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(s->getDrawPages(), UNO_QUERY_THROW);
  }

  Reference<css::drawing::XShape> TitleShape(std::int32_t Index) {
    Reference<css::container::XIndexAccess> slides = Slides();
    if (Index < 1 || Index > slides->getCount())
      throw OfficeError("The requested member of the collection does not exist");
    Reference<css::container::XIndexAccess> shapes(slides->getByIndex(Index - 1), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
      Reference<css::lang::XServiceInfo> shape(shapes->getByIndex(i), UNO_QUERY);
      if (shape.is() && shape->supportsService("com.sun.star.presentation.TitleTextShape"))
        return Reference<css::drawing::XShape>(shape, UNO_QUERY);
    }
    return {};
  }
};

class TGenericDocument : public IOfficeDocument, public TLoDocument {
 public:
  TGenericDocument(TLibreOfficeAutomation::TImpl& Impl, Reference<css::lang::XComponent> Doc,
                   TDocumentMode Mode)
      : TLoDocument(Impl, std::move(Doc)), mode_(Mode) {}
  TDocumentMode Mode() const override { return mode_; }
  PQ_DOCUMENT_BASICS

 private:
  TDocumentMode mode_;
};

// ------------------------------------------------------------------ applications

// The frames of the documents our programs load are named after the process.
constexpr char kFramePrefix[] = "pelquin-job-";

// A document one of our programs loaded and left open when it died.
bool Leftover(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XFrame> frame = FrameOf(Document);
  if (!frame.is()) return false;
  const std::string name = S(frame->getName());
  if (name.rfind(kFramePrefix, 0) != 0) return false;
  char* end = nullptr;
  const long pid = std::strtol(name.c_str() + sizeof kFramePrefix - 1, &end, 10);
  if (*end != '\0' || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void Close(const Reference<css::lang::XComponent>& Document) {
  Reference<css::util::XCloseable> closeable(Document, UNO_QUERY);
  try {
    if (closeable.is())
      closeable->close(true);
    else
      Document->dispose();
  } catch (const css::uno::Exception&) {
    // Already closed by the user.
  }
}

// Text files, which LibreOffice reads as text by right.
bool PlainTextKind(const std::string& Path) {
  std::string ext = std::filesystem::path(Path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt" || ext == ".csv";
}

// LibreOffice falls back to its plain-text import for a file it cannot detect
// (a damaged .docx, say), which would print the file's bytes as text.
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

// An open document without changes of its own whose file was written after
// it was loaded (LibreOffice's lock file beside it tells when).
bool Stale(const Reference<css::lang::XComponent>& Document, const std::string& Path) {
  Reference<css::util::XModifiable> modifiable(Document, UNO_QUERY);
  if (!modifiable.is() || modifiable->isModified()) return false;
  const std::filesystem::path file(Path);
  const std::filesystem::path lock =
      file.parent_path() / (".~lock." + file.filename().string() + "#");
  std::error_code ec, lockEc;
  const auto written = std::filesystem::last_write_time(file, ec);
  const auto loaded = std::filesystem::last_write_time(lock, lockEc);
  return !ec && !lockEc && written > loaded;
}

// Reads the document's file again in its own window, as File > Reload does;
// the new model takes the old one's place.
Reference<css::lang::XComponent> Reload(const Reference<css::uno::XComponentContext>& Context,
                                        const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XFrame> frame = FrameOf(Document);
  if (!frame.is()) return Document;
  Reference<css::frame::XDispatchProvider> provider(frame, UNO_QUERY_THROW);
  css::frame::DispatchHelper::create(Context)->executeDispatch(provider, ".uno:Reload", "", 0, {});
  Reference<css::frame::XController> controller = frame->getController();
  Reference<css::lang::XComponent> fresh(
      controller.is() ? controller->getModel() : Reference<css::frame::XModel>(), UNO_QUERY);
  return fresh.is() ? fresh : Document;
}

// Answers every question of a load with "cancel", noting whether a password
// was asked for.
class TPasswordProbe : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
 public:
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& Request) override {
    if (S(Request->getRequest().getValueTypeName()).find("PasswordRequest") != std::string::npos)
      asked_ = true;
    for (const auto& c : Request->getContinuations()) {
      Reference<css::task::XInteractionAbort> abort(c, UNO_QUERY);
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

// Only after a load that failed: loading again with questions answered tells
// a document protected by a password from one that cannot be read at all.
bool AsksForPassword(const Reference<css::frame::XComponentLoader>& Loader, const OUString& Url) {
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

class TSuiteApplication : public IOfficeApplication {
 public:
  TSuiteApplication(TLibreOfficeAutomation::TImpl& Impl, TDocumentMode Mode)
      : impl_(Impl), mode_(Mode) {}

  std::string Name() override { return ModeName(mode_); }
  std::string Version() override {
    return Remote(impl_, "The version cannot be read", [&] { return impl_.Version(); });
  }

  std::int32_t DocumentsCount() override {
    return Remote(impl_, "The documents cannot be counted", [&] {
      std::int32_t n = 0;
      for (const auto& d : impl_.Session.OpenDocuments())
        if (IsOfMode(d, mode_)) ++n;
      return n;
    });
  }

  void Open(const std::string& FileName) override {
    const std::string path = std::filesystem::absolute(FileName).lexically_normal().string();
    const std::string what = "LibreOffice could not open " + path;
    try {
      Remote(impl_, what.c_str(), [&] {
        const OUString url = U(FileUrl(path));
        for (const auto& d : impl_.Session.OpenDocuments()) {
          Reference<css::frame::XModel> model(d, UNO_QUERY);
          if (!model.is() || model->getURL() != url) continue;
          // A killed run's copy may be older than the file: read the file anew.
          if (Leftover(d)) {
            Close(d);
            continue;
          }
          // Already open (perhaps by the user): use it, and never close it. A
          // copy without changes that the file has overtaken is read anew.
          impl_.Opened[mode_] = Stale(d, path) ? Reload(impl_.Session.Context(), d) : d;
          return;
        }
        if (::access(path.c_str(), R_OK) != 0) throw OfficeError("the file cannot be read");
        // LibreOffice opens an empty file as a new, blank document of its kind.
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) == 0 && !ec && !PlainTextKind(path))
          throw OfficeError("the file is empty, it holds no document");
        Reference<css::frame::XComponentLoader> loader(impl_.Session.Desktop(), UNO_QUERY_THROW);
        // Documents opened for a conversion stay out of the user's recent
        // documents (LibreOffice's and the desktop's).
        Sequence<css::beans::PropertyValue> args =
            Seq({Prop("Hidden", Any(false)), Prop("PickListEntry", Any(false))});
        Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(url, "_blank", 0, args);
        if (!doc.is()) {
          if (AsksForPassword(loader, url))
            throw OfficeError("the file is protected by a password");
          throw OfficeError("the file is not a document LibreOffice can read");
        }
        if (ReadAsPlainTextOnly(doc, path)) {
          Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
          if (closeable.is()) closeable->close(true);
          throw OfficeError(
              "the file is damaged or not in the format its name says "
              "(LibreOffice could read it only as plain text)");
        }
        impl_.Session.NoteLoaded(doc);
        impl_.Opened[mode_] = doc;
        // Tells a later run whose document this is, should this process die.
        if (Reference<css::frame::XFrame> frame = FrameOf(doc); frame.is())
          frame->setName(U(kFramePrefix + std::to_string(::getpid())));
      });
    } catch (const OfficeError& e) {
      const std::string text = e.what();
      if (text.rfind(what, 0) == 0 || text == "Lost connection to LibreOffice" ||
          !TCallBound::TimedOut().empty())
        throw;
      throw OfficeError(what + ": " + text);
    }
  }

  std::string ActivePrinter() override {
    return Remote(impl_, "The printer cannot be read",
                  [&] { return PrinterName(impl_.Active(mode_)); });
  }
  void SetActivePrinter(const std::string& Name) override {
    Remote(impl_, "The printer cannot be set", [&] { SetPrinterName(impl_.Active(mode_), Name); });
  }

  std::string StartupPath() override {
    return Remote(impl_, "The startup folder cannot be read", [&] {
      Reference<css::beans::XPropertySet> paths(
          css::util::thePathSettings::get(impl_.Session.Context()), UNO_QUERY_THROW);
      OUString url;
      paths->getPropertyValue("Basic_writable") >>= url;
      return PathFromUrl(url);
    });
  }

  std::int32_t WindowState() override {
    return Remote(impl_, "The window state cannot be read", [&]() -> std::int32_t {
      Reference<css::awt::XTopWindow2> w = Window();
      if (!w.is()) return 0;
      if (w->getIsMinimized()) return 2;
      return w->getIsMaximized() ? 1 : 0;
    });
  }

  void SetWindowState(std::int32_t State) override {
    Remote(impl_, "The window state cannot be set", [&] {
      Reference<css::awt::XTopWindow2> w = Window();
      if (!w.is()) return;
      w->setIsMinimized(State == 2);
      w->setIsMaximized(State == 1);
    });
  }

  void Quit() override {
    Remote(impl_, "LibreOffice cannot be quit", [&] {
      // When the suite is going to end, its closing events must not reach us.
      const bool ours = impl_.Session.StartedProcess() != 0 || impl_.Session.Unattended();
      bool ends = ours;
      for (const auto& d : impl_.Session.OpenDocuments())
        ends = ends && ((IsOfMode(d, mode_) && impl_.Session.Loaded(d)) || Leftover(d));
      if (ends) StopListening(impl_);
      for (const auto& d : impl_.Session.LoadedDocuments()) {
        if (!IsOfMode(d, mode_)) continue;
        impl_.Session.ForgetLoaded(d);
        Close(d);
      }
      // Documents a run that was killed left behind belong to nobody.
      for (const auto& d : impl_.Session.OpenDocuments())
        if (Leftover(d)) Close(d);
      // A suite somebody may be working in is never ended here.
      if (ours && impl_.Session.OpenDocuments().empty()) {
        StopListening(impl_);
        impl_.Session.Terminate();
        impl_.Connected.clear();
      }
    });
  }

 private:
  Reference<css::awt::XTopWindow2> Window() {
    Reference<css::frame::XFrame> frame = FrameOf(impl_.Active(mode_));
    return frame.is() ? Reference<css::awt::XTopWindow2>(frame->getContainerWindow(), UNO_QUERY)
                      : Reference<css::awt::XTopWindow2>();
  }

  TLibreOfficeAutomation::TImpl& impl_;
  TDocumentMode mode_;
};

class TLateBoundSuite : public ILateBoundApplication {
 public:
  explicit TLateBoundSuite(TLibreOfficeAutomation::TImpl& Impl) : impl_(Impl) {}
  std::string Name() override { return ModeName(TDocumentMode::dmExcel); }
  std::string Version() override {
    return Remote(impl_, "The version cannot be read", [&] { return impl_.Version(); });
  }
  std::string StartupPath() override {
    return TSuiteApplication(impl_, TDocumentMode::dmExcel).StartupPath();
  }
  // Nothing was opened through this object, so there is nothing to close.
  void Quit() override {}

 private:
  TLibreOfficeAutomation::TImpl& impl_;
};

}  // namespace

// ------------------------------------------------------------------ the automation object

TLibreOfficeAutomation::TLibreOfficeAutomation(TOfficeStartOptions Options)
    : impl_(std::make_unique<TImpl>(std::move(Options))) {}

TLibreOfficeAutomation::~TLibreOfficeAutomation() { StopListening(*impl_); }

void TLibreOfficeAutomation::Connect(TDocumentMode Mode) {
  if (Mode == TDocumentMode::dmPostScript) return;
  const bool was = impl_->Session.Alive();
  impl_->Session.Connect();
  if (!was) impl_->Scans.Drop();
  if (!was || !impl_->Listener.is()) {
    Guard("LibreOffice's events cannot be received", [&] {
      impl_->Listener = new TEventListener(impl_->Queue);
      Reference<css::document::XDocumentEventBroadcaster> b(
          css::frame::theGlobalEventBroadcaster::get(impl_->Session.Context()), UNO_QUERY_THROW);
      b->addDocumentEventListener(impl_->Listener);
    });
  }
  impl_->Connected[Mode] = true;
}

void TLibreOfficeAutomation::Disconnect(TDocumentMode Mode, bool Quit) {
  if (!Connected(Mode)) return;
  if (Quit) Application(Mode).Quit();
  impl_->Connected.erase(Mode);
}

bool TLibreOfficeAutomation::Connected(TDocumentMode Mode) {
  auto it = impl_->Connected.find(Mode);
  return it != impl_->Connected.end() && it->second;
}

IOfficeApplication& TLibreOfficeAutomation::Application(TDocumentMode Mode) {
  if (!Connected(Mode)) throw OfficeError(ModeName(Mode) + " is not connected");
  auto& app = impl_->Apps[Mode];
  if (!app) app = std::make_unique<TSuiteApplication>(*impl_, Mode);
  return *app;
}

std::unique_ptr<IWordDocument> TLibreOfficeAutomation::ActiveWordDocument() {
  Application(TDocumentMode::dmWord);
  return std::make_unique<TWriterDocument>(
      *impl_, Remote(*impl_, "No document", [&] { return impl_->Active(TDocumentMode::dmWord); }));
}

std::unique_ptr<IWordRange> TLibreOfficeAutomation::WordSelection() {
  Application(TDocumentMode::dmWord);
  return WriterObjects(*impl_, Remote(*impl_, "No document",
                                      [&] { return impl_->Active(TDocumentMode::dmWord); }))
      .Selection();
}

std::unique_ptr<IExcelWorkbook> TLibreOfficeAutomation::ActiveWorkbook() {
  Application(TDocumentMode::dmExcel);
  return std::make_unique<TCalcDocument>(
      *impl_, Remote(*impl_, "No workbook", [&] { return impl_->Active(TDocumentMode::dmExcel); }));
}

std::unique_ptr<IPowerPointPresentation> TLibreOfficeAutomation::ActivePresentation() {
  Application(TDocumentMode::dmPowerPoint);
  return std::make_unique<TImpressDocument>(*impl_, Remote(*impl_, "No presentation", [&] {
    return impl_->Active(TDocumentMode::dmPowerPoint);
  }));
}

TOfficeEventQueue& TLibreOfficeAutomation::Events() { return impl_->Queue; }

std::string TLibreOfficeAutomation::Version(TDocumentMode Mode) {
  return Application(Mode).Version();
}

std::unique_ptr<IOfficeDocument> TLibreOfficeAutomation::ActiveDocument(TDocumentMode Mode) {
  Application(Mode);
  return std::make_unique<TGenericDocument>(
      *impl_, Remote(*impl_, "No document", [&] { return impl_->Active(Mode); }), Mode);
}

std::unique_ptr<ILateBoundApplication> TLibreOfficeAutomation::CreateOleObject(
    const std::string& ProgId) {
  if (ProgId != "Excel.Application") throw OfficeError("Invalid class string");
  Connect(TDocumentMode::dmExcel);
  return std::make_unique<TLateBoundSuite>(*impl_);
}

std::unique_ptr<ICommandBars> TLibreOfficeAutomation::CommandBars(TDocumentMode Mode) {
  Application(Mode);
  return MakeCommandBars(impl_->Session, Mode);
}

std::unique_ptr<IOfficeAddIns> TLibreOfficeAutomation::AddIns(TDocumentMode Mode) {
  Application(Mode);
  return MakeAddIns(impl_->Session);
}

void TLibreOfficeAutomation::ExportPdf(TDocumentMode Mode, const std::string& PdfFile) {
  Application(Mode);
  Remote(*impl_, "LibreOffice could not export the PDF", [&] {
    const char* filter = Mode == TDocumentMode::dmWord    ? "writer_pdf_Export"
                         : Mode == TDocumentMode::dmExcel ? "calc_pdf_Export"
                                                          : "impress_pdf_Export";
    Reference<css::frame::XStorable> storable(impl_->Active(Mode), UNO_QUERY_THROW);
    storable->storeToURL(U(FileUrl(PdfFile)),
                         Seq({Prop("FilterName", Any(OUString::createFromAscii(filter)))}));
  });
}

std::optional<std::vector<std::string>> TLibreOfficeAutomation::ScanInSuite(
    const TScanRequest& Request, const TProgressEvents& Progress) {
  if (impl_->InsideSuite) return std::nullopt;
  const TDocumentMode mode = ScanMode(Request.Kind);
  Application(mode);
  Reference<css::lang::XComponent> document =
      Remote(*impl_, "No document", [&] { return impl_->Active(mode); });
  auto lines = Remote(*impl_, "The scan cannot be run", [&] {
    return impl_->Scans.Run(impl_->Session.Context(), document, Request, Progress);
  });
  // The scan moved the view cursor inside the suite.
  auto model = impl_->Writers.find(Reference<css::uno::XInterface>(document, UNO_QUERY).get());
  if (lines && model != impl_->Writers.end()) ForgetView(*model->second);
  return lines;
}

std::unique_ptr<TLibreOfficeAutomation> InSuiteAutomation(
    const Reference<css::uno::XComponentContext>& Context) {
  auto office = std::make_unique<TLibreOfficeAutomation>();
  TLibreOfficeAutomation::TImpl& impl = office->Impl();
  Guard("LibreOffice cannot be reached", [&] { impl.Session.AttachInside(Context); });
  impl.InsideSuite = true;
  for (TDocumentMode mode :
       {TDocumentMode::dmWord, TDocumentMode::dmExcel, TDocumentMode::dmPowerPoint})
    impl.Connected[mode] = true;
  return office;
}

void SetActiveDocument(TLibreOfficeAutomation& Office, TDocumentMode Mode,
                       const Reference<css::lang::XComponent>& Document) {
  TLibreOfficeAutomation::TImpl& impl = Office.Impl();
  impl.Pinned[Mode] = Document;
  // The suite lives on: what was read of other Writer documents (closed ones
  // among them) is not kept.
  css::uno::XInterface* const key = Reference<css::uno::XInterface>(Document, UNO_QUERY).get();
  if (Mode == TDocumentMode::dmWord)
    std::erase_if(impl.Writers, [&](const auto& w) { return w.first != key; });
  auto model = impl.Writers.find(key);
  if (model != impl.Writers.end()) ForgetView(*model->second);
}

void TLibreOfficeAutomation::SetTimeLimit(int Seconds) { impl_->Session.SetTimeLimit(Seconds); }

namespace {

class TSuiteTurn final : public IOfficeTurn {
 public:
  TSuiteTurn(const std::string& Name, int Seconds) : lock_(Name, Seconds) {}

 private:
  platform::TUserLock lock_;
};

}  // namespace

// The window's end waits no longer on a turn, nor on the suite.
constexpr int kReleaseTurnSeconds = 5;
constexpr int kReleaseSeconds = 30;

// One conversion at a time on a suite: several at once made LibreOffice hang
// or fail, one starting the suite while another ends it.
std::unique_ptr<IOfficeTurn> TLibreOfficeAutomation::TakeTurn(int Seconds) {
  try {
    return std::make_unique<TSuiteTurn>("office-" + impl_->Session.PipeName(), Seconds);
  } catch (const std::runtime_error& e) {
    throw OfficeError("LibreOffice is " + std::string(e.what()));
  }
}

void TLibreOfficeAutomation::Abandon() { impl_->Session.Abandon(); }

void TLibreOfficeAutomation::Release() {
  TImpl& impl = *impl_;
  // A suite we only attached to may be the user's, or another run's.
  if (!impl.InsideSuite && impl.Session.StartedProcess() != 0) {
    try {
      impl.Session.SetTimeLimit(kReleaseSeconds);
      // A run converting on this suite holds the turn: the suite stays for it.
      std::unique_ptr<IOfficeTurn> turn = TakeTurn(kReleaseTurnSeconds);
      Guard("LibreOffice cannot be ended", [&] {
        if (!impl.Session.Alive()) return;
        StopListening(impl);
        // A document of ours with changes is the user's work now; it stays, as
        // does what the user opened, and the suite with them.
        for (const auto& d : impl.Session.OpenDocuments()) {
          Reference<css::util::XModifiable> modifiable(d, UNO_QUERY);
          const bool changed = modifiable.is() && modifiable->isModified();
          if ((impl.Session.Loaded(d) && !changed) || Leftover(d)) {
            impl.Session.ForgetLoaded(d);
            Close(d);
          }
        }
        if (impl.Session.OpenDocuments().empty()) impl.Session.Terminate();
      });
    } catch (const std::exception&) {
      // Busy or not answering: the suite is left running.
    }
  }
  StopListening(impl);
  impl.Connected.clear();
}

int TLibreOfficeAutomation::StartedProcess() const { return impl_->Session.StartedProcess(); }

void TLibreOfficeAutomation::StopStartedProcess() {
  StopListening(*impl_);
  impl_->Session.StopStartedProcess();
  impl_->Connected.clear();
}

}  // namespace pq::lo
