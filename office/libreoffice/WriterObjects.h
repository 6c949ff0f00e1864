// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Word's ranges, fields, hyperlinks and shapes on a Writer document.
//
// Positions count the characters of one text (the body, or a frame's text) as
// the suite's strings give them, a paragraph end counting one, as Word counts.
// A pass over the text's paragraphs and their portions, kept until the
// document changes, gives every paragraph's place, style and text, the
// hyperlinks, fields and pictures; what needs the layout (pages, positions,
// lines) is read from the view cursor, in points on the printed page.
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/OfficeObjects.h"
#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// Runs one call into the suite, turning its failures into OfficeError.
using TRemote = std::function<void(const char* What, const std::function<void()>& Call)>;

class TWriterModel;

// The cached view of one Writer document; rebuilt after the document changes.
std::shared_ptr<TWriterModel> NewWriterModel(const Reference<css::lang::XComponent>& Document);

// Where the view cursor stands is read again before it is next used.
void ForgetView(TWriterModel& Model);

// The document's tables of contents, in the suite's order.
std::vector<Reference<css::text::XDocumentIndex>> TablesOfContents(
    const Reference<css::lang::XComponent>& Document);

// What the Word document and selection answer beyond printing and styles.
class TWriterObjects {
 public:
  TWriterObjects(TRemote Remote, std::shared_ptr<TWriterModel> Model);

  std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End);
  std::unique_ptr<IWordRange> Content();
  std::unique_ptr<IWordRange> Selection();
  bool BookmarksShowHidden();
  void SetBookmarksShowHidden(bool Value);
  bool ScreenUpdating();
  void SetScreenUpdating(bool Value);
  bool BookmarkExists(const std::string& Name);
  std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name);
  std::int32_t FieldsCount();
  std::unique_ptr<IWordField> Field(std::int32_t Index);
  void UpdateTableOfContents(std::int32_t Index);
  std::int32_t HyperlinksCount();
  std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index);
  std::int32_t ShapesCount();
  std::unique_ptr<IWordShape> Shape(std::int32_t Index);
  std::int32_t InlineShapesCount();
  std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t Index);

 private:
  TRemote remote_;
  std::shared_ptr<TWriterModel> model_;
};

}  // namespace pq::lo
