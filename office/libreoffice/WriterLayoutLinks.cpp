// SPDX-License-Identifier: AGPL-3.0-or-later
// The links of a text document's layout pass: hyperlinks (in the text, on
// pictures in a line, in the texts of frames), cross-references, the entries
// of tables of contents and floating objects with a link; each printed line
// of a link gets its rectangle from where the view cursor stands at its ends.
#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "office/libreoffice/WriterLayoutPass.h"

namespace pq::lo {

namespace {

using TTokens = Sequence<Sequence<css::beans::PropertyValue>>;

// A table's own lines are never this many; a walk that does not end is.
constexpr int kMostLines = 100000;

bool IsLinkToken(const Sequence<css::beans::PropertyValue>& Token) {
  for (const auto& v : Token)
    if (v.Name == "TokenType") {
      OUString t;
      v.Value >>= t;
      return t == "TokenHyperlinkStart" || t == "TokenHyperlinkEnd";
    }
  return false;
}

// Whether the entries of the levels the table lists are links already.
bool ListsLinks(const Reference<css::container::XIndexReplace>& Levels, sal_Int16 Listed) {
  for (sal_Int32 l = 1; l < Levels->getCount() && l <= Listed; ++l) {
    TTokens tokens;
    Levels->getByIndex(l) >>= tokens;
    if (std::any_of(tokens.begin(), tokens.end(), IsLinkToken)) return true;
  }
  return false;
}

TTokens Linked(const TTokens& Tokens) {
  auto token = [](const char* Type) {
    return Seq<css::beans::PropertyValue>(
        {Prop("TokenType", Any(OUString::createFromAscii(Type)))});
  };
  std::vector<Sequence<css::beans::PropertyValue>> kept{token("TokenHyperlinkStart")};
  for (const auto& t : Tokens)
    if (!IsLinkToken(t)) kept.push_back(t);
  kept.push_back(token("TokenHyperlinkEnd"));
  return TTokens(kept.data(), static_cast<sal_Int32>(kept.size()));
}

// Whether the first entries of a table of contents hold a link.
bool EntriesLinked(const Reference<css::text::XDocumentIndex>& Index) {
  Reference<css::container::XEnumerationAccess> paragraphs(Index->getAnchor(), UNO_QUERY);
  if (!paragraphs.is()) return false;
  Reference<css::container::XEnumeration> e = paragraphs->createEnumeration();
  Any para;
  for (int seen = 0; seen < 3 && NextOf(e, para); ++seen) {
    Reference<css::container::XEnumerationAccess> portions(para, UNO_QUERY);
    if (!portions.is()) continue;
    Reference<css::container::XEnumeration> p = portions->createEnumeration();
    Any portion;
    while (NextOf(p, portion)) {
      Reference<css::beans::XPropertySet> props(portion, UNO_QUERY);
      OUString url;
      if (props.is()) props->getPropertyValue("HyperLinkURL") >>= url;
      if (!url.isEmpty()) return true;
    }
  }
  return false;
}

Reference<css::document::XUndoManager> UndoOf(const Reference<css::lang::XComponent>& Document) {
  Reference<css::document::XUndoManagerSupplier> s(Document, UNO_QUERY);
  return s.is() ? s->getUndoManager() : Reference<css::document::XUndoManager>();
}

bool IsFile(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Path, ec);
}

bool Blank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace

TContentsLinked::TContentsLinked(const Reference<css::lang::XComponent>& Document)
    : doc_(Document) {
  Reference<css::util::XModifiable> modifiable(doc_, UNO_QUERY);
  wasModified_ = modifiable.is() && modifiable->isModified();
  Reference<css::text::XDocumentIndexesSupplier> s(doc_, UNO_QUERY);
  if (!s.is()) return;
  Reference<css::container::XIndexAccess> all = s->getDocumentIndexes();
  try {
    for (sal_Int32 i = 0; i < all->getCount(); ++i) {
      Reference<css::lang::XServiceInfo> info(all->getByIndex(i), UNO_QUERY);
      if (!info.is() || !info->supportsService("com.sun.star.text.ContentIndex")) continue;
      Reference<css::beans::XPropertySet> index(info, UNO_QUERY_THROW);
      Reference<css::container::XIndexReplace> levels;
      sal_Int16 listed = 10;
      index->getPropertyValue("LevelFormat") >>= levels;
      index->getPropertyValue("Level") >>= listed;
      if (!undoLocked_) {
        // What the pass changes and puts back is none of the user's to undo.
        if (auto undo = UndoOf(doc_); undo.is() && !undo->isLocked()) {
          undo->lock();
          undoLocked_ = true;
        }
      }
      if (!levels.is() || ListsLinks(levels, listed)) {
        // A table whose entries should be links but are not (one never
        // brought up to date) gets them as an update of it would give them.
        if (!EntriesLinked(Reference<css::text::XDocumentIndex>(index, UNO_QUERY_THROW))) {
          Reference<css::util::XRefreshable>(index, UNO_QUERY_THROW)->refresh();
          refreshed_ = true;
        }
        continue;
      }
      changed_.push_back({index, {}});
      for (sal_Int32 l = 0; l < levels->getCount(); ++l) {
        TTokens tokens;
        levels->getByIndex(l) >>= tokens;
        changed_.back().Levels.push_back(tokens);
        if (l > 0) levels->replaceByIndex(l, Any(Linked(tokens)));
      }
      index->setPropertyValue("LevelFormat", Any(levels));
      Reference<css::util::XRefreshable>(index, UNO_QUERY_THROW)->refresh();
    }
  } catch (...) {
    Restore();
    throw;
  }
}

TContentsLinked::~TContentsLinked() {
  try {
    Restore();
  } catch (const css::uno::Exception&) {
    // The document went away meanwhile: nothing is left to put back.
  }
}

void TContentsLinked::Restore() {
  for (const TChanged& c : changed_) {
    Reference<css::container::XIndexReplace> levels;
    c.Index->getPropertyValue("LevelFormat") >>= levels;
    if (!levels.is()) continue;
    const auto count = static_cast<sal_Int32>(c.Levels.size());
    for (sal_Int32 l = 1; l < levels->getCount() && l < count; ++l)
      levels->replaceByIndex(l, Any(c.Levels[static_cast<std::size_t>(l)]));
    c.Index->setPropertyValue("LevelFormat", Any(levels));
    Reference<css::util::XRefreshable>(c.Index, UNO_QUERY_THROW)->refresh();
  }
  const bool changed = refreshed_ || !changed_.empty();
  changed_.clear();
  refreshed_ = false;
  Reference<css::util::XModifiable> modifiable(doc_, UNO_QUERY);
  if (changed && !wasModified_ && modifiable.is()) modifiable->setModified(false);
  if (undoLocked_)
    if (auto undo = UndoOf(doc_); undo.is()) undo->unlock();
  undoLocked_ = false;
}

bool TWriterPass::Resolve(const OUString& Url, TLayoutTarget& Target, std::string& Address) const {
  // A place in this document: its bookmark's name after '#'.
  std::string address = S(Url), sub;
  if (Url.startsWith("#")) {
    address.clear();
    sub = S(Url.copy(1));
  } else if (Url.startsWithIgnoreAsciiCase("file:")) {
    OUString file = Url;
    if (const sal_Int32 hash = file.indexOf('#'); hash >= 0) {
      sub = S(file.copy(hash + 1));
      file = file.copy(0, hash);
    }
    address = PathFromUrl(file);
    if (!folder_.empty() && address.rfind(folder_, 0) == 0) address.erase(0, folder_.size());
  }
  // A file is one that is there; any other address is followed as it stands.
  const bool relative = !address.empty() && address.front() != '/';
  if (!address.empty() && IsFile(relative ? folder_ + address : address)) {
    Target = TLayoutTarget::ltFile;
    Address = address;
  } else if (!Blank(address)) {
    Target = TLayoutTarget::ltWebAddress;
    Address = address;
  } else {
    Target = TLayoutTarget::ltBookmark;
    Address = sub;
  }
  return !Address.empty();
}

void TWriterPass::Portions(const Reference<css::container::XEnumerationAccess>& Para,
                           const TBorderSpace& Borders, bool Body) {
  const Reference<css::text::XText> text =
      Reference<css::text::XTextRange>(Para, UNO_QUERY_THROW)->getText();
  Reference<css::container::XEnumeration> e = Para->createEnumeration();
  TTextLink run;
  OUString url;  // of the run
  auto close = [&] {
    if (!url.isEmpty() && Resolve(url, run.Target, run.Address)) Place(run);
    url.clear();
  };
  Any element;
  while (NextOf(e, element)) {
    Reference<css::text::XTextRange> portion(element, UNO_QUERY);
    Reference<css::beans::XMultiPropertySet> props(element, UNO_QUERY);
    if (!portion.is() || !props.is()) continue;
    const Sequence<Any> v =
        props->getPropertyValues(Seq<OUString>({"CharHeight", "HyperLinkURL", "TextPortionType"}));
    float height = 0;
    OUString link, type;
    v[0] >>= height;
    v[1] >>= link;
    v[2] >>= type;
    if (type == "Bookmark" || type == "ReferenceMark") {
      // Hidden bookmarks too (those of headings that tables of contents
      // link to), which the document's list of bookmarks leaves out.
      Reference<css::beans::XPropertySet> p(element, UNO_QUERY_THROW);
      Reference<css::container::XNamed> mark(p->getPropertyValue(type), UNO_QUERY);
      if (mark.is()) Anchor(S(mark->getName()), portion, type == "Bookmark");
      continue;
    }
    if (type == "Frame") {
      // Pictures in the line with a link of their own, one character each.
      Reference<css::container::XContentEnumerationAccess> contents(element, UNO_QUERY);
      if (!contents.is()) continue;
      Reference<css::container::XEnumeration> objects =
          contents->createContentEnumeration("com.sun.star.text.TextContent");
      while (objects->hasMoreElements()) {
        Reference<css::beans::XPropertySet> object(objects->nextElement(), UNO_QUERY);
        OUString target;
        auto anchorType = css::text::TextContentAnchorType_AS_CHARACTER;
        if (object.is()) object->getPropertyValue("AnchorType") >>= anchorType;
        // One that floats is read with the floating objects.
        if (anchorType != css::text::TextContentAnchorType_AS_CHARACTER) continue;
        if (object->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
          object->getPropertyValue("HyperLinkURL") >>= target;
        TTextLink picture{text, {}, {}, {}, {}, height, Borders, true};
        if (target.isEmpty() || !Resolve(target, picture.Target, picture.Address)) continue;
        Reference<css::text::XTextCursor> c = text->createTextCursorByRange(
            Reference<css::text::XTextContent>(object, UNO_QUERY_THROW)->getAnchor());
        c->goRight(1, true);
        picture.Start = picture.End = Reference<css::text::XTextRange>(c, UNO_QUERY_THROW);
        Place(picture);
      }
      continue;
    }
    if (portion->getString().isEmpty()) continue;  // a place's mark: a bookmark, a break
    if (link != url) {
      close();
      url = link;
      run = {text, portion, portion, {}, {}, height, Borders, type == "TextField"};
    } else {
      run.End = portion;
    }
    if (Body && type == "TextField") {
      // A cross-reference leads to the reference mark or bookmark it names;
      // one to a note leads nowhere.
      Reference<css::beans::XPropertySet> p(element, UNO_QUERY_THROW);
      Reference<css::lang::XServiceInfo> field(p->getPropertyValue("TextField"), UNO_QUERY);
      if (!field.is() || !field->supportsService("com.sun.star.text.TextField.GetReference"))
        continue;
      Reference<css::beans::XPropertySet> f(field, UNO_QUERY_THROW);
      sal_Int16 source = 0;
      OUString name;
      f->getPropertyValue("ReferenceFieldSource") >>= source;
      f->getPropertyValue("SourceName") >>= name;
      if (source == css::text::ReferenceFieldSource::FOOTNOTE ||
          source == css::text::ReferenceFieldSource::ENDNOTE || name.isEmpty())
        continue;
      const TLayoutTarget target = source == css::text::ReferenceFieldSource::REFERENCE_MARK
                                       ? TLayoutTarget::ltReferenceMark
                                       : TLayoutTarget::ltBookmark;
      Place({text, portion, portion, target, S(name), height, Borders, true});
    }
  }
  close();
}

void TWriterPass::Shapes() {
  Reference<css::drawing::XDrawPageSupplier> page(doc_, UNO_QUERY);
  if (!page.is()) return;
    // Writer's only way to its floating objects.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Reference<css::container::XIndexAccess> shapes(page->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
  for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
    Reference<css::drawing::XShape> shape(shapes->getByIndex(i), UNO_QUERY);
    Reference<css::beans::XPropertySet> props(shape, UNO_QUERY);
    if (!props.is()) continue;
    auto anchorType = css::text::TextContentAnchorType_AT_PARAGRAPH;
    props->getPropertyValue("AnchorType") >>= anchorType;
    if (anchorType == css::text::TextContentAnchorType_AS_CHARACTER) continue;
    OUString url;
    if (props->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
      props->getPropertyValue("HyperLinkURL") >>= url;
    TLayoutLink link;
    Reference<css::text::XTextContent> content(shape, UNO_QUERY);
    if (!url.isEmpty() && content.is() && Resolve(url, link.Target, link.Address)) {
      try {
        // The object's own place on the page its anchor is on.
        const css::awt::Point at = shape->getPosition();
        const css::awt::Size size = shape->getSize();
        link.Page = view_.At(content->getAnchor()->getEnd()).Page;
        link.Rects.push_back({PointsOfHmm(at.X), PointsOfHmm(at.Y), PointsOfHmm(size.Width),
                              PointsOfHmm(size.Height)});
        layout_.Links.push_back(std::move(link));
      } catch (const css::uno::RuntimeException&) {
        // A frame (a picture, an object) tells no place of its own here.
      }
    }
    // A frame's text and its links; a drawing's own text lies outside
    // Writer's text, where the view cannot go.
    Reference<css::text::XTextFrame> frame(shape, UNO_QUERY);
    Reference<css::text::XText> text(shape, UNO_QUERY);
    if (frame.is() && text.is() && !text->getString().isEmpty()) Walk(text, false);
  }
}

void TWriterPass::Anchor(const std::string& Name, const Reference<css::text::XTextRange>& Place,
                         bool Bookmark) {
  // Where it ends, as a link to it leads there (most are a place, not a
  // stretch of text): its end, when it has one, comes after its start.
  std::vector<TLayoutAnchor>& all = Bookmark ? layout_.Bookmarks : layout_.ReferenceMarks;
  const TPagePlace at = view_.At(Place);
  auto [it, fresh] = (Bookmark ? bookmarkAt_ : markAt_).emplace(Name, all.size());
  if (fresh)
    all.push_back({Name, at.Page, at.Y});
  else
    all[it->second] = {Name, at.Page, at.Y};
}

void TWriterPass::Place(const TTextLink& Link) {
  const Reference<css::text::XTextViewCursor>& cursor = view_.Cursor();
  const Reference<css::text::XTextRange> here(cursor, UNO_QUERY_THROW);
  const TBorderSpace& b = Link.Borders;
  auto rect = [&](const TPagePlace& From, const TPagePlace& To) {
    const double x = std::max(0.0, From.X - b.Left);
    return TLayoutRect{x, From.Y - b.Top, std::max(0.0, To.X + b.Right - x),
                       b.Top + Link.FontSize + b.Bottom};
  };
  // Most links lie on one line: their two ends tell it.
  cursor->gotoRange(Link.End, false);
  cursor->collapseToEnd();
  const TPagePlace end = view_.Here();
  cursor->gotoRange(Link.Start, false);
  cursor->collapseToStart();
  const TPagePlace start = view_.Here();
  if (start.Page == end.Page && start.Y == end.Y) {
    layout_.Links.push_back({end.Page, {rect(start, end)}, Link.Target, Link.Address, 0});
    Reached(end.Page);
    return;
  }
  Reference<css::text::XTextRangeCompare> compare(Link.Text, UNO_QUERY_THROW);
  // Before a field or an object that begins a line the view cursor stands
  // at the end of the line before; coming back from the right puts it on
  // the object's line.
  if (Link.OnObject && cursor->goRight(1, false)) cursor->goLeft(1, false);
  const std::size_t first = layout_.Links.size();
  for (int line = 0; line < kMostLines; ++line) {
    const TPagePlace from = view_.Here();
    view_.Lines()->gotoEndOfLine(false);
    const bool wrapped = compare->compareRegionEnds(here, Link.End) > 0;
    if (wrapped) {
      // The line's end is the next line's first place: its last character
      // is where it ends, unless the line is broken by hand.
      Reference<css::text::XTextCursor> next = Link.Text->createTextCursorByRange(here);
      next->goRight(1, true);
      if (next->getString() != "\n") cursor->goLeft(1, false);
    } else {
      cursor->gotoRange(Link.End, false);
      cursor->collapseToEnd();
    }
    const TPagePlace to = view_.Here();
    // A link's lines on another page are a link of their own there.
    if (layout_.Links.size() == first || layout_.Links.back().Page != to.Page)
      layout_.Links.push_back({to.Page, {}, Link.Target, Link.Address, 0});
    layout_.Links.back().Rects.push_back(rect(from, to));
    if (!wrapped || !cursor->goRight(1, false)) break;
  }
  Reached(layout_.Links.back().Page);
}

}  // namespace pq::lo
