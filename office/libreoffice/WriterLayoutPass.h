// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The layout pass of a text document, private to its sources: one walk over
// the paragraphs (and their tables' cells) gathers the headings and the
// stretches of text that link somewhere; the view then tells where each lies.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <utility>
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
  Reference<css::text::XTextRange> Start, End;
  TLayoutTarget Target = TLayoutTarget::ltWebAddress;
  std::string Address;
  double FontSize = 0;
  TBorderSpace Borders;
  // It begins on a field or an object: the view cursor stands before one
  // that begins a line at the end of the line before.
  bool OnObject = false;
};

// While it lives, the tables of contents are up to date and those whose
// entries are no links have links (to their headings' hidden bookmarks);
// then these get their own formats back, and the undo history and the
// modified flag are as they were.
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
  bool refreshed_ = false;  // a table with links of its own was brought up to date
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
  // floating objects and their texts, the bookmarks, and each link's lines.
  void Portions(const Reference<css::container::XEnumerationAccess>& Para,
                const TBorderSpace& Borders, bool Body);
  void Shapes();
  void Bookmarks();
  void Place(const TTextLink& Link);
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
  std::vector<TTextLink> fields_, links_;
  std::vector<TLayoutLink> shapeLinks_;
  std::vector<std::pair<std::string, Reference<css::text::XTextRange>>> marks_;  // reference marks
  std::int32_t shownPage_ = 1;
};

}  // namespace pq::lo
