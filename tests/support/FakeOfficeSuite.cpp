// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/FakeOfficeSuite.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pq::test {

namespace {

// Open looks for a file among the open documents, then in Files, whose entry it copies into
// OpenDocuments; the caller gets a TFakeOpenDocument sharing that copy. A test holding the same
// pointer therefore sees the prints, layout requests and closing. Suite, document handles and
// turns append to the one Calls list. Connect must come before Open for a kind. Errors a test asks
// for are raised after the call is recorded, so failed attempts show in the list too.
std::string KindName(TDocumentMode Kind) { return OfficeProgramName(Kind); }

// The turn lasts as long as this object, and its destructor records the release. It refers to the
// suite's Calls, so the suite must outlive it.
class TFakeTurn final : public IOfficeTurn {
 public:
  explicit TFakeTurn(std::vector<std::string>& Calls) : calls_(Calls) {}
  ~TFakeTurn() override { calls_.push_back("ReleaseTurn"); }

 private:
  std::vector<std::string>& calls_;
};

// A handle on a shared document. Several can exist for one document, and closing through one makes
// Live throw in the others. The shared pointer keeps the data alive after Close; the suite is a
// plain reference and must outlive the handle.
class TFakeOpenDocument final : public IOfficeDocument {
 public:
  TFakeOpenDocument(std::shared_ptr<TFakeDocument> Document, TFakeOfficeSuite& Suite)
      : doc_(std::move(Document)), suite_(Suite) {}

  // Kind and FileName do not go through Live, so they still answer after Close; the getters below
  // throw then.
  TDocumentMode Kind() const override { return doc_->Kind; }
  std::string FileName() override { return doc_->FileName; }
  TDocumentInfo Info() override { return Live().Info; }
  std::vector<TParagraphStyle> ParagraphStyles() override { return Live().Styles; }
  TDocumentPaper Paper() override { return Live().Paper; }
  std::string Printer() override { return Live().Printer; }

  // The request is stored before PrintError is raised, so a failed print still counts in Prints
  // but writes no PDF. Saved turns false only after the file is written.
  void Print(const TPrintRequest& Request) override {
    TFakeDocument& d = Live();
    suite_.Calls.push_back("Print");
    d.Prints.push_back(Request);
    if (d.PrintError) throw OfficeError(*d.PrintError);
    WriteFakePdf(Request.PdfFile, PagesOf(d), Request.Copies, Request.Collate);
    if (d.PrintModifies) d.Saved = false;
  }

  TLayout Layout(const TLayoutRequest& Request, const TProgressEvents& Progress) override {
    TFakeDocument& d = Live();
    suite_.Calls.push_back("Layout");
    d.LayoutRequests.push_back(Request);
    if (d.LayoutError) throw OfficeError(*d.LayoutError);
    Progress.DoStart("Reading the layout...", 1);
    Progress.DoStep();
    // Trimming a copy leaves the test's layout whole, so a later request can still ask for the
    // parts left out here.
    TLayout l = d.Layout;
    l.Pages = PagesOf(d);
    if (!Request.Headings) l.Headings.clear();
    // Links also governs bookmarks and reference marks.
    if (!Request.Links) {
      l.Links.clear();
      l.Bookmarks.clear();
      l.ReferenceMarks.clear();
    }
    if (!Request.Slides) l.Slides.clear();
    return l;
  }

  TViewState ViewState() override { return Live().View; }
  void RestoreViewState(const TViewState& State) override {
    // Recorded before Live is called, so on a closed document the call is listed although it
    // throws.
    suite_.Calls.push_back("RestoreViewState");
    Live().View = State;
  }
  bool Saved() override { return Live().Saved; }
  void SetSaved(bool Value) override {
    suite_.Calls.push_back(std::string("SetSaved ") + (Value ? "true" : "false"));
    Live().Saved = Value;
  }
  void Close() override {
    TFakeDocument& d = Live();
    // A user's document stays open and no Close is recorded, so a test can tell the two cases
    // apart by Calls.
    if (d.OwnedByUser) return;
    suite_.Calls.push_back("Close " + d.FileName);
    d.Closed = true;
    auto& open = suite_.OpenDocuments[d.Kind];
    // Compares pointers, not names, so another open document with the same file name stays.
    open.erase(std::remove(open.begin(), open.end(), doc_), open.end());
  }

 private:
  // Print and Layout both take their pages from here, so the PDF and the reported layout agree.
  // With the default paper the fallback is one page of 595 by 842.
  static std::vector<TLayoutPage> PagesOf(const TFakeDocument& d) {
    if (!d.Layout.Pages.empty()) return d.Layout.Pages;
    return {{d.Paper.Width, d.Paper.Height}};
  }
  TFakeDocument& Live() {
    if (doc_->Closed) throw OfficeError("The document " + doc_->FileName + " is closed");
    return *doc_;
  }

  std::shared_ptr<TFakeDocument> doc_;
  TFakeOfficeSuite& suite_;
};

}  // namespace

void TFakeOfficeSuite::Connect(TDocumentMode Kind) {
  Calls.push_back("Connect " + KindName(Kind));
  if (!Installed) throw OfficeError("The program is not installed");
  Connections[Kind] = true;
}

// Open documents stay in their lists, and existing handles go on working, since they do not look
// at Connections.
void TFakeOfficeSuite::Disconnect(TDocumentMode Kind, bool Quit) {
  Calls.push_back("Disconnect " + KindName(Kind) + (Quit ? " quit" : ""));
  Connections[Kind] = false;
}

bool TFakeOfficeSuite::Connected(TDocumentMode Kind) { return Connections[Kind]; }

std::string TFakeOfficeSuite::ProgramName(TDocumentMode Kind) {
  return std::string(DocumentKind(Kind).SuiteName);
}

std::string TFakeOfficeSuite::Version(TDocumentMode) { return VersionText; }

std::unique_ptr<IOfficeDocument> TFakeOfficeSuite::Open(TDocumentMode Kind,
                                                        const std::string& File) {
  Calls.push_back("Open " + File);
  if (!Connections[Kind]) throw OfficeError(KindName(Kind) + " is not connected");
  if (OpenError) throw OfficeError(*OpenError);
  // The search covers all kinds, and the document found keeps its own kind. It is not added to
  // Opened again, nor moved to the end of its list, so the active document does not change.
  if (auto open = OpenDocument(File)) return std::make_unique<TFakeOpenDocument>(open, *this);
  const auto it = Files.find(File);
  if (it == Files.end()) throw OfficeError("This file could not be found: " + File);
  // A copy, so changes made while open do not reach Files, and opening again after Close starts
  // afresh.
  TFakeDocument d = it->second;
  d.Kind = Kind;
  d.FileName = File;
  Opened.push_back(AddOpen(std::move(d)));
  return std::make_unique<TFakeOpenDocument>(Opened.back(), *this);
}

std::unique_ptr<IOfficeDocument> TFakeOfficeSuite::ActiveDocument(TDocumentMode Kind) {
  auto& open = OpenDocuments[Kind];
  if (open.empty()) return nullptr;
  return std::make_unique<TFakeOpenDocument>(open.back(), *this);
}

std::int32_t TFakeOfficeSuite::DocumentCount(TDocumentMode Kind) {
  return static_cast<std::int32_t>(OpenDocuments[Kind].size());
}

std::unique_ptr<IOfficeToolbars> TFakeOfficeSuite::Toolbars(TDocumentMode) {
  throw OfficeError("The fake suite has no toolbars");
}

void TFakeOfficeSuite::SetTimeLimit(int Seconds) {
  Calls.push_back("TimeLimit " + std::to_string(Seconds));
}

std::unique_ptr<IOfficeTurn> TFakeOfficeSuite::TakeTurn(int Seconds) {
  Calls.push_back("TakeTurn " + std::to_string(Seconds));
  if (TurnFails)
    throw OfficeError("LibreOffice did not answer within " + std::to_string(Seconds) + " seconds");
  return std::make_unique<TFakeTurn>(Calls);
}

void TFakeOfficeSuite::Abandon() { Calls.push_back("Abandon"); }
void TFakeOfficeSuite::Release() { Calls.push_back("Release"); }

std::shared_ptr<TFakeDocument> TFakeOfficeSuite::OpenDocument(const std::string& File) {
  for (auto& [kind, open] : OpenDocuments)
    for (auto& d : open)
      if (d->FileName == File) return d;
  return nullptr;
}

std::shared_ptr<TFakeDocument> TFakeOfficeSuite::AddOpen(TFakeDocument Document) {
  auto d = std::make_shared<TFakeDocument>(std::move(Document));
  OpenDocuments[d->Kind].push_back(d);
  return d;
}

// Builds the page order first, then the objects, then the cross-reference table. Copies below 1
// count as 1. Two pages in two copies give 0, 1, 0, 1 collated and 0, 0, 1, 1 otherwise.
void WriteFakePdf(const std::string& File, const std::vector<TLayoutPage>& Pages,
                  std::int32_t Copies, bool Collate) {
  std::vector<std::size_t> order;
  const std::size_t copies = Copies < 1 ? 1 : static_cast<std::size_t>(Copies);
  for (std::size_t c = 0; Collate && c < copies; ++c)
    for (std::size_t p = 0; p < Pages.size(); ++p) order.push_back(p);
  for (std::size_t p = 0; !Collate && p < Pages.size(); ++p)
    for (std::size_t c = 0; c < copies; ++c) order.push_back(p);

  // Objects: 1 catalog, 2 page tree, 3 font, 4 information, then a page and
  // its content each.
  std::vector<std::string> objects(4);
  std::string kids;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TLayoutPage& page = Pages[order[i]];
    // Object k + 1 is written from objects[k], and four slots are reserved, so page i gets 5 + 2i
    // and its content the next number: the second page is 7 and its content 8. The two push_back
    // calls below must keep this order.
    const std::size_t number = 5 + 2 * i;
    kids += std::to_string(number) + " 0 R ";
    std::ostringstream text;
    // PDF measures from the bottom edge, so the text sits 72 points below the top: at 770 on a
    // page 842 high. The number is that of the source page, so copies repeat it.
    text << "BT /F1 12 Tf 72 " << page.Height - 72 << " Td (Page " << order[i] + 1 << ") Tj ET";
    std::ostringstream pageObject;
    pageObject << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.Width << ' ' << page.Height
               << "] /Resources << /Font << /F1 3 0 R >> >> /Contents " << number + 1 << " 0 R >>";
    objects.push_back(pageObject.str());
    objects.push_back("<< /Length " + std::to_string(text.str().size()) + " >>\nstream\n" +
                      text.str() + "\nendstream");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] =
      "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(order.size()) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // The suite's own information, which the document's must replace.
  objects[3] = "<< /Title (" + std::string(kFakePrintedTitle) + ") /Producer (LibreOffice 7.4) >>";

  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, as the table needs the byte where it begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, hence the zero padding and the space
    // before the newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out << pdf;
  // Closing before the check flushes the buffer, so a late write error is noticed as well.
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + File);
}

}  // namespace pq::test
