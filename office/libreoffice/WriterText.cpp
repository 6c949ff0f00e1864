// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterModel.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XModifyBroadcaster.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include <algorithm>
#include <atomic>
#include <optional>

#include "office/libreoffice/WriterContents.h"

namespace pq::lo {

namespace {

// Turns a Writer document into stories of numbered character positions, with the paragraphs,
// fields, links and objects found in them. The listener only raises a flag it shares with the
// model; Fresh() sees the flag, drops the cached state and reads the body again, while other texts
// are built when StoryOf() first meets them. Walk() goes through a text and its table cells,
// ReadPara() and Portions() measure the paragraphs, and AddDocumentObjects() then adds the indexes
// and floating shapes. Two counts run side by side, the model's positions and the lengths of the
// suite's own strings, and At() and PositionOf() translate between them.
class TModifyListener : public cppu::WeakImplHelper1<css::util::XModifyListener> {
 public:
  explicit TModifyListener(std::shared_ptr<std::atomic<bool>> Dirty) : dirty_(std::move(Dirty)) {}
  void SAL_CALL modified(const css::lang::EventObject&) override { *dirty_ = true; }
  void SAL_CALL disposing(const css::lang::EventObject&) override { *dirty_ = true; }

 private:
  // Shared with the model instead of pointing into it, so a late notice still writes to live
  // memory if the document keeps the listener longer than the model exists.
  std::shared_ptr<std::atomic<bool>> dirty_;
};

}  // namespace

// The flag starts raised, so the constructor reads no text and the first Fresh() does the
// building.
TWriterModel::TWriterModel(Reference<css::lang::XComponent> Doc)
    : doc_(std::move(Doc)), dirty_(std::make_shared<std::atomic<bool>>(true)) {
  listener_ = new TModifyListener(dirty_);
  Reference<css::util::XModifyBroadcaster> b(doc_, UNO_QUERY);
  if (b.is()) b->addModifyListener(listener_);
}

TWriterModel::~TWriterModel() {
  try {
    // Never left locked: the user's later edits must be undoable.
    LockUndo(false);
  } catch (...) {
  }
  // A block of its own, so that a failure to unlock undo does not leave the listener registered.
  // Nothing may be thrown out of a destructor.
  try {
    Reference<css::util::XModifyBroadcaster> b(doc_, UNO_QUERY);
    if (b.is()) b->removeModifyListener(listener_);
  } catch (...) {
  }
}

// Rebuilds as a whole, never in part. It destroys the stories, so a TStory reference or pointer
// taken before the document changed must not be used after a call that may come through here.
void TWriterModel::Fresh() {
  if (!*dirty_) return;
  // The view cursor back on the selection before the places are counted anew.
  if (selection_.Valid && !viewAtSelection_)
    Show(*selection_.Story, selection_.Start, selection_.End);
  stories_.clear();
  pageTops_.clear();
  pageStyleNames_.clear();
  pageCount_ = 0;
  lineEnds_.clear();
  bookmarks_.clear();
  folder_.reset();
  pageStyles_.clear();
  // selection_ and shown_ hold pointers to the stories just destroyed, so neither may be followed
  // again until it is set anew.
  selection_.Valid = false;
  shown_.Valid = false;
  viewAtSelection_ = true;
  snapshot_.Valid = false;
  *dirty_ = false;
  Reference<css::text::XTextDocument> text(doc_, UNO_QUERY_THROW);
  // The body has to be built first: AddDocumentObjects() takes the front of stories_ as the body.
  Build(text->getText());
  AddDocumentObjects();
}

// A story has several owners, since the body's story also holds the texts of its table cells;
// asking for a cell's text therefore finds the body's story. A text no story owns gets a story of
// its own, kept until the next rebuild.
TStory& TWriterModel::StoryOf(const Reference<css::text::XText>& Text) {
  Fresh();
  for (auto& s : stories_)
    for (const auto& owner : s->Owners)
      if (Same(owner, Text)) return *s;
  return Build(Text);
}

// Positions outside the story are clamped to its first place or its last paragraph mark. The
// cursor is made by the paragraph's own Owner, because a cursor of the body cannot walk inside a
// table cell.
Reference<css::text::XTextRange> TWriterModel::At(TStory& S, std::int32_t Pos) {
  Pos = std::clamp(Pos, 0, std::max(S.Length - 1, 0));
  TPara& p = S.Paras[ParaAt(S, Pos)];
  Reference<css::text::XTextCursor> c = p.Owner->createTextCursorByRange(StartOf(p));
  std::int32_t steps = Steps(p, std::min(Pos - p.Start, p.Length));
  while (steps > 0) {
    // goRight takes a 16-bit count, so a long way is cut up: 70000 steps go as 32000, 32000 and
    // 6000.
    const sal_Int16 step = static_cast<sal_Int16>(std::min(steps, 32000));
    c->goRight(step, false);
    steps -= step;
  }
  return Reference<css::text::XTextRange>(c, UNO_QUERY_THROW);
}

// Measures the suite's string from the start of Owner to the start of Place, then has PositionIn()
// turn that length into a position within the matching part of the story. Only the start of Place
// counts, so a caller who wants the end passes getEnd(). An Owner that is no part of S ends in an
// OfficeError.
std::int32_t TWriterModel::PositionOf(TStory& S, const Reference<css::text::XTextRange>& Place,
                                      const Reference<css::text::XText>& Owner) {
  Reference<css::text::XTextCursor> c = Owner->createTextCursor();
  c->gotoStart(false);
  c->gotoRange(Place->getStart(), true);
  const std::int32_t suite = c->getString().getLength();
  std::optional<std::int32_t> at;
  for (std::size_t part = 0; part < S.Owners.size() && !at; ++part)
    if (Same(S.Owners[part], Owner)) at = PositionIn(S.Paras, part, suite);
  if (!at) throw OfficeError("The range lies outside the document's text");
  return *at;
}

const Reference<css::container::XNameAccess>& TWriterModel::Bookmarks() {
  Fresh();
  if (!bookmarks_.is()) {
    Reference<css::text::XBookmarksSupplier> s(doc_, UNO_QUERY_THROW);
    bookmarks_ = s->getBookmarks();
  }
  return bookmarks_;
}

const std::string& TWriterModel::Folder() {
  Fresh();
  if (!folder_) {
    // Set before the address is looked at, so that a document never saved is remembered as having
    // an empty folder and is not asked again until the next rebuild.
    folder_ = std::string();
    Reference<css::frame::XModel> model(doc_, UNO_QUERY);
    if (model.is() && !model->getURL().isEmpty()) {
      const std::string path = PathFromUrl(model->getURL());
      const std::size_t slash = path.rfind('/');
      // The slash is kept, so a file name can be appended directly: "/home/docs/a.odt" gives
      // "/home/docs/".
      if (slash != std::string::npos) folder_ = path.substr(0, slash + 1);
    }
  }
  return *folder_;
}

// An unknown name is no error here: it gives a TParaStyle with its default values, and that answer
// is cached as well. The hasByName test is needed because getByName throws for a missing name.
const TWriterModel::TParaStyle& TWriterModel::ParaStyle(const OUString& Name) {
  auto it = paraStyles_.find(Name);
  if (it != paraStyles_.end()) return it->second;
  Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> styles(
      families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
  TParaStyle style;
  if (styles->hasByName(Name)) {
    Reference<css::beans::XPropertySet> props(styles->getByName(Name), UNO_QUERY_THROW);
    OUString shown;
    props->getPropertyValue("DisplayName") >>= shown;
    props->getPropertyValue("OutlineLevel") >>= style.OutlineLevel;
    style.DisplayName = S(shown);
  }
  return paraStyles_.emplace(Name, style).first->second;
}

// Turns the name a caller uses into the name the style gives for itself. Unlike ParaStyle(), a
// missing style throws, and nothing is cached for it, so a style added later is found.
OUString TWriterModel::StyleName(const std::string& Local) {
  auto it = styleNames_.find(Local);
  if (it != styleNames_.end()) return it->second;
  Reference<css::style::XStyleFamiliesSupplier> families(doc_, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> styles(
      families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
  OUString name;
  if (!styles->hasByName(U(Local))) throw OfficeError("The style \"" + Local + "\" does not exist");
  name = Reference<css::container::XNamed>(styles->getByName(U(Local)), UNO_QUERY_THROW)->getName();
  return styleNames_.emplace(Local, name).first->second;
}

TStory& TWriterModel::Build(const Reference<css::text::XText>& Text) {
  auto story = std::make_unique<TStory>();
  story->Text = Text;
  std::int32_t pos = 0;
  Walk(*story, Text, pos);
  // Each paragraph takes its length plus one for its mark: "ab" followed by "c" gives 3 + 2, so
  // Length is 5.
  story->Length = pos;
  CountSteps(story->Paras);
  // A story always has at least one paragraph and a Length of at least 1; lookups such as At()
  // index Paras without testing for an empty list.
  if (story->Paras.empty()) {
    TPara empty;
    empty.Range.set(Text->getStart());
    empty.Owner = Text;
    story->Paras.push_back(empty);
    story->Length = 1;
  }
  // Stories are held by pointer, so their addresses stay the same when the vector grows;
  // selection_ and shown_ rely on that.
  stories_.push_back(std::move(story));
  return *stories_.back();
}

// Pos runs on through the whole story, cells included, while suite starts at 0 for each Owner,
// because the suite counts every text separately. The index in Owners ties each paragraph to its
// text: the body is 0 and the cells of its first table follow from 1.
void TWriterModel::Walk(TStory& S, const Reference<css::text::XText>& Owner, std::int32_t& Pos) {
  const std::size_t part = S.Owners.size();
  S.Owners.push_back(Owner);
  std::int32_t suite = 0;
  Reference<css::container::XEnumerationAccess> access(Owner, UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> e = access->createEnumeration();
  Any element;
  while (NextElement(e, element)) {
    Reference<css::text::XTextTable> table(element, UNO_QUERY);
    if (table.is()) {
      Reference<css::container::XNameAccess> cells;
      for (const OUString& name : table->getCellNames()) {
        Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY);
        if (cell.is()) Walk(S, cell, Pos);
      }
      // The table itself takes no position and adds nothing to suite; only the paragraphs in its
      // cells are counted.
      continue;
    }
    ReadPara(S, element, Owner, part, Pos, suite);
  }
}

void TWriterModel::ReadPara(TStory& S, const Any& Element, const Reference<css::text::XText>& Owner,
                            std::size_t TextIndex, std::int32_t& Pos, std::int32_t& Suite) {
  Reference<css::container::XEnumerationAccess> para(Element, UNO_QUERY);
  // An element that is neither a table nor made of portions is passed over without taking a
  // position.
  if (!para.is()) return;
  TPara p;
  p.Range.set(para, UNO_QUERY_THROW);
  p.Owner = Owner;
  p.TextIndex = TextIndex;
  p.Start = Pos;
  p.SuiteStart = Suite;
  p.InTable = !Same(Owner, S.Text);
  // One call fetches all the values, which saves a trip to the suite for each. XMultiPropertySet
  // wants the names in ascending order, and the values come back in that order, so a new name
  // shifts the indexes of v below.
  Sequence<Any> v = Reference<css::beans::XMultiPropertySet>(para, UNO_QUERY_THROW)
                        ->getPropertyValues(Seq<OUString>(
                            {"BottomBorderDistance", "LeftBorderDistance", "OutlineLevel",
                             "ParaStyleName", "RightBorderDistance", "TopBorderDistance"}));
  sal_Int32 d[4] = {0, 0, 0, 0};
  v[0] >>= d[0];
  v[1] >>= d[1];
  v[2] >>= p.OutlineLevel;
  v[3] >>= p.Style;
  v[4] >>= d[2];
  v[5] >>= d[3];
  // d was filled as bottom, left, right, top, in the order of the names; Borders takes top, left,
  // bottom, right.
  p.Borders = {HmmToPt(d[3]), HmmToPt(d[1]), HmmToPt(d[0]), HmmToPt(d[2])};
  Portions(S, p, para);
  // Portions() runs first because both lengths come from the paragraph's portions. The 1 added to
  // each is the paragraph's mark.
  Pos += p.Length + 1;
  Suite += p.SuiteLength + 1;
  S.Paras.push_back(std::move(p));
}

// text grows along with the portions, so its length is the offset of the next one within the
// paragraph, and P.Start plus that length is its position in the story.
void TWriterModel::Portions(TStory& S, TPara& P,
                            const Reference<css::container::XEnumerationAccess>& Para) {
  Reference<css::container::XEnumeration> e = Para->createEnumeration();
  OUString text;
  OUString link;
  std::int32_t linkStart = 0;
  // The suite splits a link wherever the formatting changes, and this joins the pieces while the
  // address stays the same. In a paragraph starting at 10, "see " followed by a linked "he" and a
  // linked bold "re" gives one link from 14 to 18.
  auto closeLink = [&](std::int32_t End) {
    if (!link.isEmpty() && End > linkStart) S.Links.push_back({0, link, linkStart, End, {}});
    link.clear();
  };
  Any element;
  while (NextElement(e, element)) {
    Reference<css::text::XTextRange> portion(element, UNO_QUERY);
    Reference<css::beans::XMultiPropertySet> props(element, UNO_QUERY);
    if (!portion.is() || !props.is()) continue;
    Sequence<Any> v =
        props->getPropertyValues(Seq<OUString>({"CharHeight", "HyperLinkURL", "TextPortionType"}));
    OUString type, url;
    float height = 0;
    v[0] >>= height;
    v[1] >>= url;
    v[2] >>= type;
    // An entry is added only where the size differs from the one before, so each entry holds from
    // its offset up to the next entry's.
    if (P.FontSizes.empty() || P.FontSizes.back().second != height)
      P.FontSizes.emplace_back(text.getLength(), height);
    OUString piece = portion->getString();
    const std::int32_t at = P.Start + text.getLength();
    if (type == "Frame") {
      // Objects in the line: one character each, as Word counts a picture.
      Reference<css::container::XContentEnumerationAccess> contents(element, UNO_QUERY);
      std::int32_t n = 0;
      if (contents.is()) {
        Reference<css::container::XEnumeration> objects =
            contents->createContentEnumeration("com.sun.star.text.TextContent");
        while (objects->hasMoreElements()) {
          Reference<css::beans::XPropertySet> object(objects->nextElement(), UNO_QUERY);
          const std::int32_t where = at + n;
          S.Inline.emplace_back(where, where + 1);
          OUString target;
          if (object.is() && object->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
            object->getPropertyValue("HyperLinkURL") >>= target;
          // The first value tells where a link was found: 0 in running text, 1 on a floating
          // shape, 2 on an object in the line.
          if (!target.isEmpty()) S.Links.push_back({2, target, where, where + 1, {}});
          ++n;
        }
      }
      // Both counts are handed over, since the suite's string for the portion may differ in length
      // from the one character per object used here.
      AddPortion(P, TPortionKind::pkObjects, piece.getLength(), n);
      for (std::int32_t k = 0; k < std::max<std::int32_t>(n, 1); ++k) text += OUString(u'\xFFFC');
      continue;
    }
    if (piece.isEmpty()) continue;  // marks of a place: bookmarks, page breaks
    if (url != link) {
      closeLink(at);
      if (!url.isEmpty()) {
        link = url;
        linkStart = at;
      }
    }
    TPortionKind kind = TPortionKind::pkText;
    if (type == "TextField") {
      kind = TPortionKind::pkField;
      Reference<css::beans::XPropertySet> fieldProps(element, UNO_QUERY_THROW);
      Reference<css::text::XTextField> field;
      fieldProps->getPropertyValue("TextField") >>= field;
      AddField(S, field, at, at + piece.getLength());
    } else if (type == "Footnote" || type == "Annotation") {
      kind = TPortionKind::pkNote;
    }
    AddPortion(P, kind, piece.getLength());
    text += piece;
  }
  closeLink(P.Start + text.getLength());
  P.Text = text;
}

// Every field is recorded with its range, but only cross-references get a type and a code. The
// source is tested before the part, so a reference to a note stays NOTEREF even when it shows a
// page. Part 0 with the name "Fig1" and another source gives " PAGEREF Fig1 \h " and type 37.
void TWriterModel::AddField(TStory& S, const Reference<css::text::XTextField>& Field,
                            std::int32_t Start, std::int32_t End) {
  TFieldInfo f;
  f.Start = Start;
  f.End = End;
  Reference<css::lang::XServiceInfo> info(Field, UNO_QUERY);
  if (info.is() && info->supportsService("com.sun.star.text.TextField.GetReference")) {
    Reference<css::beans::XPropertySet> p(Field, UNO_QUERY_THROW);
    sal_Int16 part = 0, source = 0;
    OUString name;
    p->getPropertyValue("ReferenceFieldPart") >>= part;
    p->getPropertyValue("ReferenceFieldSource") >>= source;
    p->getPropertyValue("SourceName") >>= name;
    // ReferenceFieldPart PAGE 0 and PAGE_DESC 4 show a page; sources 3 and
    // 4 are foot- and endnotes.
    const char* word = "REF";
    f.Type = 3;
    if (source == 3 || source == 4) {
      word = "NOTEREF";
      f.Type = 72;
    } else if (part == 0 || part == 4) {
      word = "PAGEREF";
      f.Type = 37;
    }
    f.Code = std::string(" ") + word + " " + S_(name) + " \\h ";
  }
  S.Fields.push_back(f);
}

void TWriterModel::AddDocumentObjects() {
  TStory& body = *stories_.front();
  Reference<css::text::XText> text = body.Text;
  for (const auto& index : Contents()) {
    Reference<css::text::XTextRange> anchor = index->getAnchor();
    TFieldInfo f;
    f.Type = 13;
    f.Index = index;
    f.Start = PositionOf(body, anchor->getStart(), anchor->getText());
    f.End = PositionOf(body, anchor->getEnd(), anchor->getText());
    body.Fields.push_back(f);
  }
  // The indexes were appended behind the fields found while reading the text, so the list is put
  // back in order of position. The stable sort keeps the order of fields that start at the same
  // place.
  std::stable_sort(body.Fields.begin(), body.Fields.end(),
                   [](const TFieldInfo& a, const TFieldInfo& b) { return a.Start < b.Start; });
  Floating.clear();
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
    css::text::TextContentAnchorType anchorType = css::text::TextContentAnchorType_AT_PARAGRAPH;
    props->getPropertyValue("AnchorType") >>= anchorType;
    // Objects anchored as characters were already recorded by Portions() as part of their line;
    // taking them here would list their links twice.
    if (anchorType == css::text::TextContentAnchorType_AS_CHARACTER) continue;
    Floating.push_back(shape);
    OUString target;
    if (props->getPropertySetInfo()->hasPropertyByName("HyperLinkURL"))
      props->getPropertyValue("HyperLinkURL") >>= target;
    if (target.isEmpty()) continue;
    Reference<css::text::XTextContent> content(shape, UNO_QUERY);
    // A shape whose anchor does not lie directly in the body's text, such as one anchored in a
    // cell, has its link listed at 0 to 1. The shape stored with the link still tells which object
    // is meant.
    std::int32_t at = 0;
    if (content.is()) {
      Reference<css::text::XTextRange> anchor = content->getAnchor();
      if (anchor.is() && Same(anchor->getText(), text)) at = PositionOf(body, anchor, text);
    }
    body.Links.push_back({1, target, at, at + 1, shape});
  }
  // Needed again for the links, since those of floating shapes come in the draw page's order,
  // behind the ones from the text.
  std::stable_sort(body.Links.begin(), body.Links.end(),
                   [](const TLinkInfo& a, const TLinkInfo& b) { return a.Start < b.Start; });
}

void ForgetView(TWriterModel& Model) { Model.ForgetView(); }

std::shared_ptr<TWriterModel> NewWriterModel(const Reference<css::lang::XComponent>& Document) {
  return std::make_shared<TWriterModel>(Document);
}

}  // namespace pq::lo
