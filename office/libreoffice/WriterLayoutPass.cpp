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

#include "office/libreoffice/LayoutPass.h"
#include "office/libreoffice/WriterLayoutView.h"

namespace pq::lo {

namespace {

// Without characters of code 32 or below at either end.
std::string Trimmed(const std::string& Text) {
  auto keep = [](char c) { return static_cast<unsigned char>(c) > 32; };
  const auto first = std::find_if(Text.begin(), Text.end(), keep);
  const auto last = std::find_if(Text.rbegin(), Text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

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

class TWriterPass {
 public:
  TWriterPass(const Reference<css::lang::XComponent>& Document, const TLayoutRequest& Request,
              const TProgressEvents& Progress)
      : doc_(Document), request_(Request), progress_(Progress), view_(Document) {}

  TLayout Run() {
    TLayout layout;
    layout.Pages = view_.Pages();
    if (request_.Headings) {
      progress_.DoStart("Scanning headings...", static_cast<std::int32_t>(layout.Pages.size()));
      TStyles styles(doc_, request_.HeadingStyles);
      Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
      Walk(text->getText(), styles, layout.Headings);
    }
    return layout;
  }

 private:
  // The paragraphs of Text in order, a table's cells row by row.
  void Walk(const Reference<css::text::XText>& Text, TStyles& Styles,
            std::vector<TLayoutHeading>& Headings) {
    Reference<css::container::XEnumerationAccess> access(Text, UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> e = access->createEnumeration();
    Any element;
    while (NextOf(e, element)) {
      if (Reference<css::text::XTextTable> table(element, UNO_QUERY); table.is()) {
        for (const OUString& name : table->getCellNames())
          if (Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY); cell.is())
            Walk(cell, Styles, Headings);
        continue;
      }
      Heading(element, Styles, Headings);
    }
  }

  void Heading(const Any& Element, TStyles& Styles, std::vector<TLayoutHeading>& Headings) {
    Reference<css::beans::XMultiPropertySet> props(Element, UNO_QUERY);
    Reference<css::text::XTextRange> para(Element, UNO_QUERY);
    if (!props.is() || !para.is()) return;
    const Sequence<Any> v = props->getPropertyValues(
        Seq<OUString>({"ListLabelString", "OutlineLevel", "ParaStyleName"}));
    OUString label, style;
    sal_Int16 level = 0;
    v[0] >>= label;
    v[1] >>= level;
    v[2] >>= style;
    const TStyles::TStyle& s = Styles.Of(style);
    if (!s.Listed && !(request_.OutlineLevels && level > 0)) return;
    TLayoutHeading h;
    h.Style = s.Shown;
    h.OutlineLevel = level;
    h.StyleOutlineLevel = s.OutlineLevel;
    h.Number = S(label);
    h.Text = Trimmed(S(para->getString()));
    // A heading is on the page of its end, where a page break within it
    // leaves its last line; its top is that of its first line there.
    const TPagePlace start = view_.At(para->getStart());
    const TPagePlace end = view_.At(para->getEnd());
    h.Page = end.Page;
    h.Top = start.Page == end.Page ? start.Y : 0;
    Headings.push_back(std::move(h));
    if (end.Page != shownPage_) {
      for (; shownPage_ < end.Page; ++shownPage_) progress_.DoStep();
    }
  }

  Reference<css::lang::XComponent> doc_;
  const TLayoutRequest& request_;
  const TProgressEvents& progress_;
  TLayoutView view_;
  std::int32_t shownPage_ = 1;
};

}  // namespace

TLayout WriterLayout(const Reference<css::lang::XComponent>& Document,
                     const TLayoutRequest& Request, const TProgressEvents& Progress) {
  return Guard("The document's layout cannot be read",
               [&] { return TWriterPass(Document, Request, Progress).Run(); });
}

}  // namespace pq::lo
