// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterContents.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>

#include <algorithm>
#include <vector>

#include "office/libreoffice/WriterModel.h"

namespace pq::lo {

// Updates a table of contents in the document and splices its new paragraphs into the cached
// model, so that the rest of the body is shifted by arithmetic and not read again. When the splice
// cannot be shown to fit, the refresh still happens and Touched() is called in its place. The
// functions below work on the index's own properties: TablesOfContents finds the indexes, TocCode
// builds a field code from level and hyperlink tokens, and SetLinks rewrites those tokens.
void TWriterModel::RefreshContents(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::util::XRefreshable> refreshable(Index, UNO_QUERY_THROW);
  // A dirty or empty model has no current paragraphs to splice into.
  if (*dirty_ || stories_.empty()) {
    refreshable->refresh();
    Touched();
    return;
  }
  TStory& body = *stories_.front();
  TFieldInfo* field = nullptr;
  for (TFieldInfo& f : body.Fields)
    if (f.Index.is() && f.Index == Index) field = &f;
  // The zeros used without a field are never read: partial is then false, and each later use
  // depends on it.
  std::size_t first = field ? ParaAt(body, field->Start) : 0;
  std::size_t last = field ? ParaAt(body, field->End) : 0;
  // A splice replaces whole paragraphs, so the table must begin exactly where one starts, and each
  // of its paragraphs must belong to the body text itself.
  bool partial = field && body.Paras[first].Start == field->Start;
  for (std::size_t i = first; partial && i <= last; ++i)
    partial = Same(body.Paras[i].Owner, body.Text);
  if (!partial) {
    refreshable->refresh();
    Touched();
    return;
  }
  // The view back on the selection: its place is read anew afterwards.
  if (selection_.Valid && !viewAtSelection_)
    Show(*selection_.Story, selection_.Start, selection_.End);
  // Both lengths are taken before the refresh, to prove afterwards that nothing outside the table
  // changed size.
  const sal_Int32 bodyBefore = body.Text->getString().getLength();
  const sal_Int32 tableBefore = Index->getAnchor()->getString().getLength();
  refreshable->refresh();
  // The anchor is fetched again so that length and paragraphs come from the refreshed table.
  Reference<css::text::XTextRange> anchor = Index->getAnchor();
  const sal_Int32 tableAfter = anchor->getString().getLength();
  const sal_Int32 bodyAfter = body.Text->getString().getLength();
  Reference<css::container::XEnumerationAccess> paragraphs(anchor, UNO_QUERY);
  // Body and table must grow by the same amount. A table going from 120 to 150 characters fits a
  // body going from 1000 to 1030; at 1040 something else moved too and the shifts below would be
  // wrong.
  if (bodyAfter - bodyBefore != tableAfter - tableBefore || !paragraphs.is() ||
      !Same(anchor->getText(), body.Text)) {
    Touched();
    return;
  }

  // Reading starts at the table's own position, so the fresh entries carry final positions and
  // need no shift when they are merged.
  TStory fresh;
  fresh.Text = body.Text;
  std::int32_t pos = field->Start, suite = body.Paras[first].SuiteStart;
  Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
  Any element;
  while (NextElement(e, element)) {
    if (Reference<css::text::XTextTable>(element, UNO_QUERY).is()) {
      Touched();
      return;
    }
    ReadPara(fresh, element, body.Text, 0, pos, suite);
  }
  // Without a paragraph there is no new end for the field, and back() below needs one.
  if (fresh.Paras.empty()) {
    Touched();
    return;
  }
  // oldEnd is one past the last old paragraph's end. If that end is 199, oldEnd is 200; when
  // reading stops at pos 230, delta is 30 and a paragraph at 200 moves to 230.
  const std::int32_t oldEnd = body.Paras[last].End() + 1;
  const std::int32_t delta = pos - oldEnd;
  // The suite's own character count can differ from the model's positions, so it gets a separate
  // shift.
  const std::int32_t suiteDelta =
      suite - (body.Paras[last].SuiteStart + body.Paras[last].SuiteLength + 1);
  const std::int32_t from = field->Start;
  field->End = fresh.Paras.back().End();
  auto inOld = [&](std::int32_t At) { return At >= from && At < oldEnd; };
  auto moved = [&](std::int32_t At) { return At >= oldEnd ? At + delta : At; };

  // Links, fields and inline positions go through the same order: drop the old ones inside the
  // table, shift those behind it, add the fresh ones, sort. Shifting after the insert would move
  // the fresh ones twice.
  std::erase_if(body.Links, [&](const TLinkInfo& l) { return inOld(l.Start); });
  for (TLinkInfo& l : body.Links) {
    l.Start = moved(l.Start);
    l.End = moved(l.End);
  }
  body.Links.insert(body.Links.end(), fresh.Links.begin(), fresh.Links.end());
  std::stable_sort(body.Links.begin(), body.Links.end(),
                   [](const TLinkInfo& a, const TLinkInfo& b) { return a.Start < b.Start; });
  // Entries with an Index survive, which keeps the table's own field; its End is already set.
  std::erase_if(body.Fields, [&](const TFieldInfo& f) { return !f.Index.is() && inOld(f.Start); });
  // field points into this vector, so its last use must come before the insert below, which may
  // reallocate.
  for (TFieldInfo& f : body.Fields)
    if (&f != field) {
      f.Start = moved(f.Start);
      f.End = moved(f.End);
    }
  body.Fields.insert(body.Fields.end(), fresh.Fields.begin(), fresh.Fields.end());
  std::stable_sort(body.Fields.begin(), body.Fields.end(),
                   [](const TFieldInfo& a, const TFieldInfo& b) { return a.Start < b.Start; });
  std::erase_if(body.Inline, [&](const auto& i) { return inOld(i.first); });
  for (auto& i : body.Inline) i = {moved(i.first), moved(i.second)};
  body.Inline.insert(body.Inline.end(), fresh.Inline.begin(), fresh.Inline.end());
  std::sort(body.Inline.begin(), body.Inline.end());

  // Runs before the erase, while last still counts the old paragraphs.
  for (std::size_t i = last + 1; i < body.Paras.size(); ++i) {
    TPara& p = body.Paras[i];
    p.Start += delta;
    // A table cell counts the suite's characters in its own text.
    if (Same(p.Owner, body.Text)) p.SuiteStart += suiteDelta;
  }
  body.Paras.erase(body.Paras.begin() + static_cast<std::ptrdiff_t>(first),
                   body.Paras.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  body.Paras.insert(body.Paras.begin() + static_cast<std::ptrdiff_t>(first),
                    std::make_move_iterator(fresh.Paras.begin()),
                    std::make_move_iterator(fresh.Paras.end()));
  body.Length += delta;
  CountSteps(body.Paras);

  // The layout changed: pages, places and lines are read anew.
  pageTops_.clear();
  pageStyleNames_.clear();
  // Zero makes WalkPages jump to the last page and count again.
  pageCount_ = 0;
  lineEnds_.clear();
  selection_.Valid = false;
  shown_.Valid = false;
  viewAtSelection_ = true;
  snapshot_.Valid = false;
  // Our own change: the text read above is what the document holds.
  *dirty_ = false;
}

namespace {

// Whether the entries of the levels the table lists are hyperlinks.
bool HasLinks(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> levels;
  p->getPropertyValue("LevelFormat") >>= levels;
  // Stands when the property gives no number, so that up to ten levels are looked at.
  sal_Int16 listed = 10;
  p->getPropertyValue("Level") >>= listed;
  if (!levels.is()) return false;
  // Entry levels begin at 1, so index 0 is passed over. With Level 3, formats 1 to 3 are checked
  // and deeper ones are ignored even if they hold links.
  for (sal_Int32 l = 1; l < levels->getCount() && l <= listed; ++l) {
    Sequence<Sequence<css::beans::PropertyValue>> tokens;
    levels->getByIndex(l) >>= tokens;
    for (const auto& token : tokens)
      for (const auto& v : token)
        if (v.Name == "TokenType" && v.Value == Any(OUString("TokenHyperlinkStart"))) return true;
  }
  return false;
}

// Word's "\h" switch of a table of contents is Writer's hyperlink tokens

}  // namespace

void SetLinks(const Reference<css::text::XDocumentIndex>& Index, bool On) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  Reference<css::container::XIndexReplace> levels;
  p->getPropertyValue("LevelFormat") >>= levels;
  // HasLinks answers false in this case, but a change that cannot be made has to be reported.
  if (!levels.is()) throw OfficeError("The table of contents has no entry formats");
  auto isLink = [](const Sequence<css::beans::PropertyValue>& Token) {
    for (const auto& v : Token)
      if (v.Name == "TokenType") {
        OUString t;
        v.Value >>= t;
        return t == "TokenHyperlinkStart" || t == "TokenHyperlinkEnd";
      }
    return false;
  };
  auto token = [](const char* Type) {
    return Seq<css::beans::PropertyValue>(
        {Prop("TokenType", Any(OUString::createFromAscii(Type)))});
  };
  // All levels are rewritten, not just the listed ones, so raising Level later shows entries with
  // the same link setting.
  for (sal_Int32 l = 1; l < levels->getCount(); ++l) {
    Sequence<Sequence<css::beans::PropertyValue>> tokens;
    levels->getByIndex(l) >>= tokens;
    std::vector<Sequence<css::beans::PropertyValue>> kept;
    // Old link tokens are removed first, so switching on twice still leaves one start and one end
    // around the entry. The other tokens keep their order.
    for (const auto& t : tokens)
      if (!isLink(t)) kept.push_back(t);
    if (On) {
      kept.insert(kept.begin(), token("TokenHyperlinkStart"));
      kept.push_back(token("TokenHyperlinkEnd"));
    }
    levels->replaceByIndex(l, Any(Sequence<Sequence<css::beans::PropertyValue>>(
                                  kept.data(), static_cast<sal_Int32>(kept.size()))));
  }
  p->setPropertyValue("LevelFormat", Any(levels));
}

// The range starts at 1 whatever the table holds: level 2 without links gives " TOC \o "1-2" ",
// and 10 is used when Level cannot be read.
std::string TocCode(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::beans::XPropertySet> p(Index, UNO_QUERY_THROW);
  sal_Int16 level = 10;
  p->getPropertyValue("Level") >>= level;
  return " TOC \\o \"1-" + std::to_string(level) + "\" " + (HasLinks(Index) ? "\\h " : "");
}

std::vector<Reference<css::text::XDocumentIndex>> TablesOfContents(
    const Reference<css::lang::XComponent>& Document) {
  std::vector<Reference<css::text::XDocumentIndex>> found;
  Reference<css::text::XDocumentIndexesSupplier> s(Document, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> all = s->getDocumentIndexes();
  for (sal_Int32 i = 0; i < all->getCount(); ++i) {
    Reference<css::text::XDocumentIndex> index(all->getByIndex(i), UNO_QUERY);
    // A null index gives a null info here, so an element of another kind is skipped without an
    // error, as are indexes that are not tables of contents.
    Reference<css::lang::XServiceInfo> info(index, UNO_QUERY);
    if (info.is() && info->supportsService("com.sun.star.text.ContentIndex"))
      found.push_back(index);
  }
  return found;
}

}  // namespace pq::lo
