// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass of a text document: its paragraphs read once (with their
// tables' cells), the headings among them and, through the view cursor, the
// pages LibreOffice lays them on.
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <algorithm>
#include <map>
#include <memory>

#include "office/libreoffice/LayoutPass.h"
#include "office/libreoffice/WriterLayoutPass.h"

namespace pq::lo {

namespace {

// Without characters of code 32 or below at either end.
std::string Trimmed(const std::string& Text) {
  auto keep = [](char c) { return static_cast<unsigned char>(c) > 32; };
  const auto first = std::find_if(Text.begin(), Text.end(), keep);
  const auto last = std::find_if(Text.rbegin(), Text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// The paragraph styles of a document: by their names inside the document, the
// name the user sees and the outline level they give.
class TStyles {
 public:
  struct TStyle {
    std::string Shown;
    std::int32_t OutlineLevel = 0;
    bool Listed = false;  // the request names it; Shown is then the request's name
  };

  TStyles(const Reference<css::lang::XComponent>& Document,
          const std::vector<std::string>& Listed) {
    Reference<css::style::XStyleFamiliesSupplier> families(Document, UNO_QUERY_THROW);
    all_.set(families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
    // The request may name a style as the user sees it; a style the
    // document does not have finds nothing.
    for (const std::string& name : Listed) {
      if (!all_->hasByName(U(name))) continue;
      Reference<css::container::XNamed> style(all_->getByName(U(name)), UNO_QUERY_THROW);
      TStyle& s = Read(style->getName());
      s.Listed = true;
      s.Shown = name;
    }
  }

  const TStyle& Of(const OUString& Name) {
    auto it = styles_.find(Name);
    return it != styles_.end() ? it->second : Read(Name);
  }

 private:
  TStyle& Read(const OUString& Name) {
    TStyle style;
    if (all_->hasByName(Name)) {
      Reference<css::beans::XPropertySet> p(all_->getByName(Name), UNO_QUERY_THROW);
      OUString shown;
      sal_Int16 level = 0;
      p->getPropertyValue("DisplayName") >>= shown;
      p->getPropertyValue("OutlineLevel") >>= level;
      style.Shown = S(shown);
      style.OutlineLevel = level;
    }
    return styles_.insert_or_assign(Name, style).first->second;
  }

  Reference<css::container::XNameAccess> all_;
  std::map<OUString, TStyle> styles_;
};

TWriterPass::TWriterPass(const Reference<css::lang::XComponent>& Document,
                         const TLayoutRequest& Request, const TProgressEvents& Progress)
    : doc_(Document), request_(Request), progress_(Progress), view_(Document) {
  const std::string file = DocumentFile(Document);
  if (const auto slash = file.rfind('/'); slash != std::string::npos)
    folder_ = file.substr(0, slash + 1);
}

TLayout TWriterPass::Run() {
  // Tables of contents without links get them while the pass reads them,
  // and the pages are read as they lay out then.
  std::unique_ptr<TContentsLinked> linked;
  if (request_.Links) linked = std::make_unique<TContentsLinked>(doc_);
  layout_.Pages = view_.Pages();
  if (!request_.Headings && !request_.Links) return layout_;
  TStyles styles(doc_, request_.Headings ? request_.HeadingStyles : std::vector<std::string>());
  styles_ = &styles;
  progress_.DoStart(request_.Links ? "Scanning hyperlinks..." : "Scanning headings...",
                    static_cast<std::int32_t>(layout_.Pages.size()));
  Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
  Walk(text->getText(), true);
  styles_ = nullptr;
  // Floating objects and their texts after the text they stand in.
  if (request_.Links) Shapes();
  return std::move(layout_);
}

void TWriterPass::Walk(const Reference<css::text::XText>& Text, bool Body) {
  Reference<css::container::XEnumerationAccess> access(Text, UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> e = access->createEnumeration();
  Any element;
  while (NextOf(e, element)) {
    if (Reference<css::text::XTextTable> table(element, UNO_QUERY); table.is()) {
      for (const OUString& name : table->getCellNames())
        if (Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY); cell.is())
          Walk(cell, Body);
      continue;
    }
    Paragraph(element, Body);
  }
}

void TWriterPass::Paragraph(const Any& Element, bool Body) {
  Reference<css::beans::XMultiPropertySet> props(Element, UNO_QUERY);
  Reference<css::text::XTextRange> para(Element, UNO_QUERY);
  if (!props.is() || !para.is()) return;
  const Sequence<Any> v = props->getPropertyValues(
      Seq<OUString>({"BottomBorderDistance", "LeftBorderDistance", "ListLabelString",
                     "OutlineLevel", "ParaStyleName", "RightBorderDistance", "TopBorderDistance"}));
  if (Body && request_.Headings) Heading(para, v);
  if (!request_.Links) return;
  sal_Int32 d[4] = {0, 0, 0, 0};
  v[0] >>= d[0];
  v[1] >>= d[1];
  v[5] >>= d[2];
  v[6] >>= d[3];
  const TBorderSpace borders{PointsOfHmm(d[1]), PointsOfHmm(d[3]), PointsOfHmm(d[2]),
                             PointsOfHmm(d[0])};
  Portions(Reference<css::container::XEnumerationAccess>(Element, UNO_QUERY_THROW), borders, Body);
}

void TWriterPass::Heading(const Reference<css::text::XTextRange>& Para,
                          const Sequence<Any>& Values) {
  OUString label, style;
  sal_Int16 level = 0;
  Values[2] >>= label;
  Values[3] >>= level;
  Values[4] >>= style;
  const TStyles::TStyle& s = styles_->Of(style);
  if (!s.Listed && !(request_.OutlineLevels && level > 0)) return;
  TLayoutHeading h;
  h.Style = s.Shown;
  h.OutlineLevel = level;
  h.StyleOutlineLevel = s.OutlineLevel;
  h.Number = S(label);
  h.Text = Trimmed(S(Para->getString()));
  // A heading is on the page of its end, where a page break within it
  // leaves its last line; its top is that of its first line there.
  const TPagePlace start = view_.At(Para->getStart());
  const TPagePlace end = view_.At(Para->getEnd());
  h.Page = end.Page;
  h.Top = start.Page == end.Page ? start.Y : 0;
  layout_.Headings.push_back(std::move(h));
  Reached(end.Page);
}

TLayout WriterLayout(const Reference<css::lang::XComponent>& Document,
                     const TLayoutRequest& Request, const TProgressEvents& Progress) {
  return Guard("The document's layout cannot be read",
               [&] { return TWriterPass(Document, Request, Progress).Run(); });
}

}  // namespace pq::lo
