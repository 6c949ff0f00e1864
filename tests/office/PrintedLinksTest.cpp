// SPDX-License-Identifier: AGPL-3.0-or-later
// The printed PDF's links: places in the document stay in it, files beside it
// get relative addresses, nothing names the document's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "PdfOutline.h"
#include "office/PrintedLinks.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

using TKind = TPrintedLink::TKind;
// An ordinary path, not a URI; the cases below spell it as a file address, so matching has to
// strip the scheme, decode percent escapes and resolve "." and ".." first.
constexpr char kDocument[] = "/home/ann/talks/deck.pptx";

TEST(PrintedLinks, AddressesOfTheDocumentAndItsFolder) {
  const struct {
    const char* Uri;
    TKind Kind;
    // For a place in the document this is the decoded fragment, so "#Slide%202" gives "Slide 2";
    // it is empty when the address has no fragment. A relative address stays encoded, and its
    // colon becomes %3A, because URI syntax allows no bare colon in the first segment of a
    // relative reference. It is empty for lkKeep.
    const char* Target;
  } Cases[] = {
      {"#_ftn1", TKind::lkInDocument, "_ftn1"},
      {"#Slide%202", TKind::lkInDocument, "Slide 2"},
      {"file:///home/ann/talks/deck.pptx#_ftn1", TKind::lkInDocument, "_ftn1"},
      {"file://localhost/home/ann/talks/deck.pptx", TKind::lkInDocument, ""},
      {"FILE:///home/ann/talks/./deck.pptx#Slide%203", TKind::lkInDocument, "Slide 3"},
      {"file:///home/ann/talks/sub/a.pdf", TKind::lkRelative, "sub/a.pdf"},
      {"file:///home/ann/talks/sub/a%20b.pdf#p2", TKind::lkRelative, "sub/a%20b.pdf#p2"},
      {"file:///home/ann/talks/caf%C3%A9:1.pdf", TKind::lkRelative, "caf%C3%A9%3A1.pdf"},
      {"file:///home/ann/talks/", TKind::lkRelative, "./"},
      {"file:///home/ann/talks/other.pptx#_ftn1", TKind::lkRelative, "other.pptx#_ftn1"},
      // Outside the folder, on another host, or not a file: as written.
      {"file:///home/ann/talks/../other.pdf", TKind::lkKeep, ""},
      {"file:///home/ann/talksmore/x.pdf", TKind::lkKeep, ""},
      {"file://server/home/ann/talks/deck.pptx#_ftn1", TKind::lkKeep, ""},
      {"https://example.com/deck.pptx#_ftn1", TKind::lkKeep, ""},
      {"mailto:ann@example.com", TKind::lkKeep, ""},
      {"sub/a.pdf", TKind::lkKeep, ""},
  };
  for (const auto& C : Cases) {
    const TPrintedLink l = ClassifyPrintedLink(C.Uri, kDocument);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the address
    // printed with it tells which row failed.
    EXPECT_EQ(l.Kind, C.Kind) << C.Uri;
    EXPECT_EQ(l.Target, C.Target) << C.Uri;
  }
  // A document without a file knows only bare fragments.
  EXPECT_EQ(ClassifyPrintedLink("file:///home/ann/talks/deck.pptx#a", "").Kind, TKind::lkKeep);
  EXPECT_EQ(ClassifyPrintedLink("#a", "").Kind, TKind::lkInDocument);
  // Printed from a copy elsewhere: the copy's address is the document's too.
  for (const char* document : {kDocument, ""}) {
    // The empty document path in the second round shows that the copy's path is enough by itself
    // to recognize the address.
    const TPrintedLink l = ClassifyPrintedLink("file:///tmp/pqjob1/x.handouts.odp#page2", document,
                                               "/tmp/pqjob1/x.handouts.odp");
    EXPECT_EQ(l.Kind, TKind::lkInDocument) << document;
    EXPECT_EQ(l.Target, "page2") << document;
  }
}

// A PDF of three pages made of the objects given (numbered from 1; 1 is the
// catalog, 2 the page tree, 3 to 5 the pages).
std::string PdfOf(const std::vector<std::string>& Objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < Objects.size(); ++i) {
    // Taken before the object is appended, so the offset points at the object's number. The header
    // is 9 bytes long, so object 1 starts at 9.
    at.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // One more than the objects, because entry 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : at) {
    const std::string n = std::to_string(offset);
    // A cross-reference entry is exactly 20 bytes, with the offset padded to ten digits: 9 becomes
    // "0000000009 00000 n " and the newline.
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Uri goes into a PDF literal string unescaped, so it must hold no backslash and no unbalanced
// parenthesis.
std::string UriLink(const std::string& Uri) {
  return "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (" + Uri + ") >> >>";
}

TEST(PrintedLinks, RewritesTheLinksOfAPrintedPdf) {
  test::TTempFolder dir("pqlinks");
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100]";
  const std::vector<std::string> links = {
      UriLink("file:///home/ann/talks/deck.pptx#_ftn1"),
      UriLink("file:///home/ann/talks/deck.pptx#page3"),
      UriLink("#Target"),
      UriLink("file:///home/ann/talks/deck.pptx"),
      UriLink("file:///home/ann/talks/sub/a%20b.pdf"),
      UriLink("https://example.com/web"),
      UriLink("file:///srv/share/x.pdf"),
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /Fit] >>",
      "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (a note) >>",
  };
  std::string annots;
  // Five objects come before the annotations, so the nine of them are numbered 6 to 14.
  for (std::size_t i = 0; i < links.size(); ++i) annots += std::to_string(6 + i) + " 0 R ";
  // The order sets the object numbers: 4 0 R is the second page, so both Target and the /Dest link
  // lead to page 2.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(Target) [4 0 R /Fit]] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      page + " /Annots [" + annots + "] >>",
      page + " >>",
      page + " >>",
  };
  objects.insert(objects.end(), links.begin(), links.end());
  const std::string pdf = dir.File("a.print.pdf");
  test::WriteAll(pdf, PdfOf(objects));

  // The PDF's own names hold only Target; page3 is found as the third name given here and leads to
  // page 3.
  KeepPrintedLinksInDocument(pdf, kDocument, {"page1", "page2", "page3"});
  const test::TPdfContent c = test::ReadPdfContent(pdf, dir.Path());
  // Eight of the nine annotations are links. The one to _ftn1, a name found nowhere, and the one
  // to the document without a fragment are dropped, which leaves six. ASSERT keeps the loop below
  // within the rows of Expected.
  ASSERT_EQ(c.Links.size(), 6u) << "links to no page go";
  const struct {
    test::TPdfLinkKind Kind;
    const char* Target;
    // Counted from 1; 0 for a link that leads to an address.
    int TargetPage;
  } Expected[] = {
      {test::TPdfLinkKind::Page, "", 3},
      {test::TPdfLinkKind::Page, "", 2},
      {test::TPdfLinkKind::URI, "sub/a%20b.pdf", 0},
      {test::TPdfLinkKind::URI, "https://example.com/web", 0},
      {test::TPdfLinkKind::URI, "file:///srv/share/x.pdf", 0},
      {test::TPdfLinkKind::Page, "", 2},
  };
  for (std::size_t i = 0; i < c.Links.size(); ++i) {
    EXPECT_EQ(c.Links[i].Kind, Expected[i].Kind) << i;
    EXPECT_EQ(c.Links[i].Target, Expected[i].Target) << i;
    EXPECT_EQ(c.Links[i].TargetPage, Expected[i].TargetPage) << i;
  }
  const std::string bytes = test::ReadAll(pdf);
  EXPECT_EQ(bytes.find("/home/ann"), std::string::npos);
  EXPECT_NE(bytes.find("(a note)"), std::string::npos) << "other annotations stay";
  // The PDF must be the only entry in the folder, so no working file may stay beside it.
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.Path()),
                                               std::filesystem::directory_iterator()),
            std::vector<std::filesystem::path>{pdf});
}

TEST(PrintedLinks, UnchangedPdfIsNotRewrittenAndABrokenOneRaises) {
  test::TTempFolder dir("pqlinks");
  const std::string pdf = dir.File("a.print.pdf");
  // Its only link is a web address, which is kept as written, so there is nothing to change.
  const std::string plain =
      PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>",
             UriLink("https://example.com/web")});
  test::WriteAll(pdf, plain);
  KeepPrintedLinksInDocument(pdf, kDocument);
  // Comparing bytes is stricter than comparing links: a PDF saved again with the same links could
  // still differ.
  EXPECT_EQ(test::ReadAll(pdf), plain);

  test::WriteAll(pdf, "not a PDF at all");
  EXPECT_THROW(KeepPrintedLinksInDocument(pdf, kDocument), std::runtime_error);
  EXPECT_THROW(KeepPrintedLinksInDocument(dir.File("none.pdf"), kDocument), std::runtime_error);
  // Neither failed call may leave a file behind: only the broken input remains, and none.pdf is
  // not created.
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.Path()),
                                               std::filesystem::directory_iterator()),
            std::vector<std::filesystem::path>{pdf});
}

}  // namespace
}  // namespace pq
