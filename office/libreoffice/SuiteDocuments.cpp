// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteDocuments.h"

#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/util/DateTime.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <cmath>
#include <filesystem>

#include "office/PrintedPages.h"
#include "office/libreoffice/DocumentFiles.h"
#include "office/libreoffice/PrintJobs.h"

namespace pq::lo {

namespace {

// Answers the questions that a document of each kind answers alike, and runs the print job around
// the kind's own part. NewOfficeDocument picks the class for a kind; its methods then do their
// suite work inside Call, with the shared state and a message that names what failed. Print wraps
// PrintOnce in two guards, which put the printer and the saved mark back, and multiplies the
// copies afterwards in the finished PDF. Layout first asks the component inside the suite and runs
// the pass from here only when that gives nothing.
std::optional<TOfficeDateTime> DateOf(const css::util::DateTime& D) {
  if (D.Year == 0) return std::nullopt;
  return TOfficeDateTime{D.Year, D.Month, D.Day, D.Hours, D.Minutes, D.Seconds};
}

// Empty when the document has no frame, or when its container window is no top window; callers
// test the result before using it.
Reference<css::awt::XTopWindow2> WindowOf(const Reference<css::lang::XComponent>& Document) {
  Reference<css::frame::XFrame> frame = FrameOfDocument(Document);
  return frame.is() ? Reference<css::awt::XTopWindow2>(frame->getContainerWindow(), UNO_QUERY)
                    : Reference<css::awt::XTopWindow2>();
}

// The document's own printer comes back after the job.
class TPrinterSetAside {
 public:
  // With no printer asked for, or the one already set, nothing is changed and the destructor has
  // nothing to undo. The guard keeps only a reference to the caller's Document, which must
  // therefore outlive it.
  TPrinterSetAside(const Reference<css::lang::XComponent>& Document, const std::string& Printer)
      : doc_(Document) {
    if (Printer.empty()) return;
    before_ = PrinterName(doc_);
    if (before_ == Printer) return;
    changed_ = true;
    SetPrinterName(doc_, Printer);
  }
  // Runs also while an exception from the print job is passing through, so a UNO error must not
  // leave it: a second exception would end the program.
  ~TPrinterSetAside() {
    try {
      if (changed_) SetPrinterName(doc_, before_);
    } catch (const css::uno::Exception&) {
    }
  }
  TPrinterSetAside(const TPrinterSetAside&) = delete;
  TPrinterSetAside& operator=(const TPrinterSetAside&) = delete;

 private:
  const Reference<css::lang::XComponent>& doc_;
  std::string before_;
  bool changed_ = false;
};

// A document that was saved before the job is marked saved after it: it may
// be the user's own, and printing must not leave it changed.
class TSavedKept {
 public:
  explicit TSavedKept(const Reference<css::lang::XComponent>& Document)
      : modifiable_(Document, UNO_QUERY) {
    // False for a document that already had changes and for one without XModifiable; in both cases
    // the destructor leaves the mark alone.
    saved_ = modifiable_.is() && !modifiable_->isModified();
  }
  ~TSavedKept() {
    try {
      if (saved_ && modifiable_->isModified()) modifiable_->setModified(false);
    } catch (const css::uno::Exception&) {
    }
  }
  TSavedKept(const TSavedKept&) = delete;
  TSavedKept& operator=(const TSavedKept&) = delete;

 private:
  Reference<css::util::XModifiable> modifiable_;
  bool saved_ = false;
};

}  // namespace

// The new document keeps State by reference, so State must outlive it.
std::unique_ptr<IOfficeDocument> NewOfficeDocument(TSuiteState& State, TDocumentMode Kind,
                                                   Reference<css::lang::XComponent> Document) {
  switch (Kind) {
    case TDocumentMode::dmWord:
      return NewWriter(State, std::move(Document));
    case TDocumentMode::dmExcel:
      return NewCalc(State, std::move(Document));
    case TDocumentMode::dmPowerPoint:
      return NewImpress(State, std::move(Document));
    default:
      throw OfficeError("LibreOffice opens no PostScript files");
  }
}

std::string TSuiteDocument::FileName() {
  return Call(state_, "The document's name cannot be read", [&] {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    return PathFromUrl(model->getURL());
  });
}

TDocumentInfo TSuiteDocument::Info() {
  return Call(state_, "The document information cannot be read", [&] {
    Reference<css::document::XDocumentProperties> p =
        Reference<css::document::XDocumentPropertiesSupplier>(doc_, UNO_QUERY_THROW)
            ->getDocumentProperties();
    TDocumentInfo info;
    info.Title = S(p->getTitle());
    info.Author = S(p->getAuthor());
    info.Subject = S(p->getSubject());
    // Joined with a separator before each keyword but the first: "tax" and "2020" become "tax,
    // 2020".
    for (const OUString& k : p->getKeywords())
      info.Keywords += (info.Keywords.empty() ? "" : ", ") + S(k);
    // A date whose year is 0 counts as not set and gives an empty optional.
    info.Created = DateOf(p->getCreationDate());
    info.Modified = DateOf(p->getModificationDate());
    // Built from the document's kind and the running suite's version, not read from the document's
    // properties.
    info.Creator = KindName(Kind()) + " " + state_.Version();
    return info;
  });
}

std::string TSuiteDocument::Printer() {
  return Call(state_, "The printer cannot be read", [&] { return PrinterName(doc_); });
}

void TSuiteDocument::Print(const TPrintRequest& Request) {
  // Checked before the document or its printer is touched.
  if (Request.Copies < 1) throw OfficeError("There is nothing to print: no copies were asked for");
  // Kept in a variable because Call gets only a pointer to its characters, which must stay valid
  // for the whole call.
  const std::string what = KindName(Kind()) + " could not print";
  Call(state_, what.c_str(), [&] {
    // The order of the two guards matters: they end in reverse, so the printer is put back first
    // and the saved mark last. That way a change flagged by putting the printer back is cleared
    // too.
    const TSavedKept saved(doc_);
    const TPrinterSetAside printer(doc_, Request.Printer);
    PrintOnce(Request);
  });
  try {
    // PrintOnce has written a single copy, so further copies are made by repeating its pages in
    // the file.
    RepeatPrintedPages(Request.PdfFile, Request.Copies, Request.Collate);
  } catch (const std::runtime_error& e) {
    // The error code overload keeps a failed removal from throwing in place of the error being
    // reported.
    std::error_code ec;
    std::filesystem::remove(Request.PdfFile, ec);
    throw OfficeError(e.what());
  }
}

TLayout TSuiteDocument::Layout(const TLayoutRequest& Request, const TProgressEvents& Progress) {
  // The progress field stays empty here, as Run fills in its own indicator and RunLayout gets
  // Progress directly.
  const TLayoutCall call{Kind(), Request, doc_, {}};
  return Call(state_, "The document's layout cannot be read", [&] {
    // Only an empty result leads on to the local pass. An error from the pass inside the suite is
    // thrown, so a failed pass is not repeated.
    if (std::optional<TLayout> inside =
            state_.Layouts.Run(state_.Session.Context(), call, Progress))
      return std::move(*inside);
    return RunLayout(call, Progress);
  });
}

TViewState TSuiteDocument::ViewState() {
  return Call(state_, "The window state cannot be read", [&] {
    TViewState view;
    // 2 is minimized, 1 maximized, 0 neither; a window reporting both counts as minimized. Without
    // a top window the field keeps its default.
    if (Reference<css::awt::XTopWindow2> w = WindowOf(doc_); w.is())
      view.WindowState = w->getIsMinimized() ? 2 : w->getIsMaximized() ? 1 : 0;
    ReadSelection(view);
    return view;
  });
}

void TSuiteDocument::RestoreViewState(const TViewState& State) {
  Call(state_, "The window state cannot be set", [&] {
    SelectAgain(State);
    if (Reference<css::awt::XTopWindow2> w = WindowOf(doc_); w.is()) {
      // Both flags are set every time, so state 0 clears both and state 1 lifts a minimized window
      // before maximizing it.
      w->setIsMinimized(State.WindowState == 2);
      w->setIsMaximized(State.WindowState == 1);
    }
  });
}

bool TSuiteDocument::Saved() {
  return Call(state_, "The document cannot be read", [&] {
    Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
    // A document that cannot report changes counts as saved.
    return !m.is() || !m->isModified();
  });
}

void TSuiteDocument::SetSaved(bool Value) {
  Call(state_, "The document cannot be changed", [&] {
    Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
    if (m.is()) m->setModified(!Value);
  });
}

void TSuiteDocument::Close() {
  Call(state_, "The document cannot be closed", [&] {
    // The user's own document stays open.
    if (!state_.Session.Loaded(doc_)) return;
    state_.Session.ForgetLoaded(doc_);
    // Removes each entry that holds this document, not just the first. Erasing invalidates the
    // iterator, so the loop goes on from the one erase returns.
    for (auto it = state_.Opened.begin(); it != state_.Opened.end();)
      it = it->second == doc_ ? state_.Opened.erase(it) : std::next(it);
    // Qualified, because the plain name would find this member function.
    lo::Close(doc_);
  });
}

TDocumentPaper TSuiteDocument::PaperOf(double Width, double Height, bool Landscape) {
  struct TPaper {
    const char* Name;
    double W, H;
  };
  static const TPaper kPapers[] = {
      {"Letter", 612, 792},    {"Legal", 612, 1008},   {"Executive", 522, 756},
      {"A3", 841.89, 1190.55}, {"A4", 595.28, 841.89}, {"A5", 419.53, 595.28},
      {"B4", 708.66, 1000.63}, {"B5", 515.91, 728.5},  {"Tabloid", 792, 1224},
  };
  TDocumentPaper paper{Width, Height, Landscape, "Custom"};
  // Papers are listed upright, so the sides are sorted before comparing, with a tolerance of under
  // 2 points each. A page of 841.89 by 595.28 is compared as 595.28 by 841.89 and named A4, while
  // the result keeps the width and height as given. Without a match the name stays "Custom".
  const double w = std::min(Width, Height), h = std::max(Width, Height);
  for (const TPaper& p : kPapers)
    if (std::fabs(p.W - w) < 2 && std::fabs(p.H - h) < 2) paper.Name = p.Name;
  return paper;
}

OfficeError TSuiteDocument::Refused(const TPrintRequest& Request) const {
  // Indexed by the numeric value of the content, so the order here must follow that of
  // TPrintContent.
  static const char* const kContents[] = {
      "Document",        "Document Properties", "Comments", "Styles", "AutoText entries",
      "Key Assignments", "Active Sheet",        "Workbook", "Slides", "Handouts",
      "Notes Pages",     "Outline View"};
  return OfficeError(KindName(Kind()) + " cannot print \"" +
                     kContents[static_cast<std::size_t>(Request.Content)] + "\"");
}

}  // namespace pq::lo
