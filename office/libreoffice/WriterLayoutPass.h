// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The layout pass of a text document, private to its sources: one walk over
// the paragraphs (and their tables' cells) finds the headings and the
// stretches of text that link somewhere, and the view tells where each lies.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <map>
#include <string>
#include <vector>

#include "core/OfficeDocument.h"
#include "office/libreoffice/WriterLayoutView.h"

namespace pq::lo {

class TStyles;

// The space a paragraph's borders keep around its text (points).
struct TBorderSpace {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A stretch of text that links somewhere: a hyperlink, a cross-reference, an
// entry of a table of contents, a picture in a line.
struct TTextLink {
  Reference<css::text::XText> Text;
  // The text ranges it begins and ends with (its portions): no range of
  // its own is made for it.
  Reference<css::text::XTextRange> Start, End;
  TLayoutTarget Target = TLayoutTarget::ltWebAddress;
  std::string Address;
  double FontSize = 0;
  TBorderSpace Borders;
  // It begins on a field or an object: the view cursor stands before one
  // that begins a line at the end of the line before.
  bool OnObject = false;
};

// While it lives, the tables of contents whose entries are no links have
// links (to their headings' hidden bookmarks), and one whose entries lack
// the links its format gives them is brought up to date; then the tables
// get their own formats back, and the undo history and the modified flag
// are as they were.
class TContentsLinked {
 public:
  explicit TContentsLinked(const Reference<css::lang::XComponent>& Document);
  ~TContentsLinked();
  TContentsLinked(const TContentsLinked&) = delete;
  TContentsLinked& operator=(const TContentsLinked&) = delete;

 private:
  void Restore();
  struct TChanged {
    Reference<css::beans::XPropertySet> Index;
    // Its entries' formats as they were, level by level.
    std::vector<Sequence<Sequence<css::beans::PropertyValue>>> Levels;
  };
  Reference<css::lang::XComponent> doc_;
  std::vector<TChanged> changed_;
  bool refreshed_ = false;  // a table with a format of links was brought up to date
  bool wasModified_ = false;
  bool undoLocked_ = false;
};

class TWriterPass {
 public:
  TWriterPass(const Reference<css::lang::XComponent>& Document, const TLayoutRequest& Request,
              const TProgressEvents& Progress);
  TLayout Run();

 private:
  // The paragraphs of Text in order, a table's cells row by row; Body is set
  // for the document's own text (headings and cross-references are read
  // there only).
  void Walk(const Reference<css::text::XText>& Text, bool Body);
  void Paragraph(const Any& Element, bool Body);
  void Heading(const Reference<css::text::XTextRange>& Para, const Sequence<Any>& Values);

  // WriterLayoutLinks.cpp: the links in one paragraph's portions, those of
  // floating objects and their texts, and each link's lines.
  void Portions(const Reference<css::container::XEnumerationAccess>& Para,
                const TBorderSpace& Borders, bool Body);
  void Shapes();
  // A bookmark's or reference mark's place, read as the walk finds it.
  void Anchor(const std::string& Name, const Reference<css::text::XTextRange>& Place,
              bool Bookmark);
  // A link's rectangles, read as the walk finds it: the view cursor moves
  // little from one to the next, and no range of the text is kept meanwhile
  // (each would be a mark the document keeps up to date).
  void Place(const TTextLink& Link);
  // The progress bar counts the pages the walk has reached.
  void Reached(std::int32_t Page) {
    for (; shownPage_ < Page; ++shownPage_) progress_.DoStep();
  }
  // A link's target from its address, as a user's click would follow it.
  // False when it leads nowhere.
  bool Resolve(const OUString& Url, TLayoutTarget& Target, std::string& Address) const;

  Reference<css::lang::XComponent> doc_;
  const TLayoutRequest& request_;
  const TProgressEvents& progress_;
  TLayoutView view_;
  TStyles* styles_ = nullptr;
  std::string folder_;  // the document's folder with its final "/"
  TLayout layout_;
  std::map<std::string, std::size_t> bookmarkAt_, markAt_;  // in the layout's lists
  std::int32_t shownPage_ = 1;
};

}  // namespace pq::lo
