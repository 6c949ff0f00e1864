// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterObjects.h"

#include <com/sun/star/text/XTextContent.hpp>

#include <vector>

#include "office/libreoffice/WriterItems.h"
#include "office/libreoffice/WriterModel.h"
#include "office/libreoffice/WriterRange.h"

namespace pq::lo {

namespace {

// Answers requests about a document as a whole: ranges, bookmarks, fields, links, shapes and
// tables of contents, the collections by index from 1. Fields, links and shapes come from the
// model's Body(), which brings the reading of the text up to date first, so an index refers to the
// text as it stands at that call. Bookmarks and tables of contents are asked of the model
// separately. The ranges, links and other objects handed out are given the same shared model, and
// calls that may reach the suite go through remote_ with a message for their failure.
template <class T>
const T& Member(const std::vector<T>& V, std::int32_t Index) {
  // With three elements, 1 to 3 pass and 3 reads V[2], while 0 and 4 throw. The signed test comes
  // before the cast, so a negative index never turns into a huge unsigned one. The result refers
  // into V and lasts only as long as V is unchanged.
  if (Index < 1 || Index > static_cast<std::int32_t>(V.size()))
    throw OfficeError("The requested member of the collection does not exist");
  return V[static_cast<std::size_t>(Index - 1)];
}

}  // namespace

TWriterObjects::TWriterObjects(TRemote Remote, std::shared_ptr<TWriterModel> Model)
    : remote_(std::move(Remote)), model_(std::move(Model)) {}

std::unique_ptr<IWordRange> TWriterObjects::Range(std::int32_t Start, std::int32_t End) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The range cannot be made", [&] {
    TStory& body = model_->Body();
    // The three tests together keep both ends within 0 to Length. Start equal to End is allowed,
    // even at Length, and gives a collapsed range.
    if (Start < 0 || End < Start || End > body.Length)
      throw OfficeError("The value is out of range");
    std::unique_ptr<IWordRange> r = TextRange(remote_, model_, body.Text, Start, End);
    return r;
  });
}

std::unique_ptr<IWordRange> TWriterObjects::Content() {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The text cannot be read", [&] {
    TStory& body = model_->Body();
    // Length is the body's length at this call; an empty body gives the range 0 to 0.
    std::unique_ptr<IWordRange> r = TextRange(remote_, model_, body.Text, 0, body.Length);
    return r;
  });
}

std::unique_ptr<IWordRange> TWriterObjects::Selection() { return SelectionRange(remote_, model_); }

bool TWriterObjects::ScreenUpdating() { return model_->ScreenUpdating(); }
void TWriterObjects::SetScreenUpdating(bool Value) {
  // Goes through remote_ because the switch acts on the document's window and undo history, while
  // reading the state only looks at the model's flag.
  remote_("The window cannot be changed", [&] { model_->SetScreenUpdating(Value); });
}

bool TWriterObjects::BookmarksShowHidden() { return model_->ShowHidden; }
// The flag lives in the shared model, so it holds for everything using that model; the document
// itself is not changed.
void TWriterObjects::SetBookmarksShowHidden(bool Value) { model_->ShowHidden = Value; }

// Hidden bookmarks are those whose names begin with "_", as in Word: the
// marks Writer's tables of contents link to ("__RefHeading__...") among them.
bool TWriterObjects::BookmarkExists(const std::string& Name) {
  // While hidden bookmarks are off, "_Toc1" is reported as missing even if the document has it,
  // and the suite is not asked.
  if (!model_->ShowHidden && !Name.empty() && Name[0] == '_') return false;
  return Call<bool>(remote_, "The bookmarks cannot be read",
                    [&] { return static_cast<bool>(model_->Bookmarks()->hasByName(U(Name))); });
}

std::unique_ptr<IWordRange> TWriterObjects::BookmarkRange(const std::string& Name) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The bookmark cannot be read", [&] {
    // The same test as in BookmarkExists, so a name denied there cannot be fetched here either.
    if (!model_->ShowHidden && !Name.empty() && Name[0] == '_')
      throw OfficeError("The requested member of the collection does not exist");
    Reference<css::text::XTextContent> mark(model_->Bookmarks()->getByName(U(Name)),
                                            UNO_QUERY_THROW);
    // The anchor is a range of the suite, not a pair of counted positions, hence SuiteRange rather
    // than TextRange.
    std::unique_ptr<IWordRange> r = SuiteRange(remote_, model_, mark->getAnchor());
    return r;
  });
}

std::int32_t TWriterObjects::FieldsCount() {
  return Call<std::int32_t>(remote_, "The fields cannot be read", [&] {
    // Counts the fields of the body's story, which also lists tables of contents as fields.
    return static_cast<std::int32_t>(model_->Body().Fields.size());
  });
}

std::unique_ptr<IWordField> TWriterObjects::Field(std::int32_t Index) {
  return Call<std::unique_ptr<IWordField>>(remote_, "The field cannot be read", [&] {
    std::unique_ptr<IWordField> f = NewField(remote_, model_, Member(model_->Body().Fields, Index));
    return f;
  });
}

void TWriterObjects::UpdateTableOfContents(std::int32_t Index) {
  remote_("The table of contents cannot be updated", [&] {
    // The list is asked of the document and holds tables of contents only, so Index is not an
    // index for Field(): a table that comes second among the fields can be number 1 here.
    auto all = model_->Contents();
    if (Index < 1 || Index > static_cast<std::int32_t>(all.size()))
      throw OfficeError("The requested member of the collection does not exist");
    model_->RefreshContents(all[static_cast<std::size_t>(Index - 1)]);
  });
}

std::int32_t TWriterObjects::HyperlinksCount() {
  return Call<std::int32_t>(remote_, "The hyperlinks cannot be read",
                            [&] { return static_cast<std::int32_t>(model_->Body().Links.size()); });
}

std::unique_ptr<IWordHyperlink> TWriterObjects::Hyperlink(std::int32_t Index) {
  return Call<std::unique_ptr<IWordHyperlink>>(remote_, "The hyperlink cannot be read", [&] {
    TStory& body = model_->Body();
    // NewLink takes the link's details by value, so the new object keeps its own copy when the
    // model later reads the text again.
    std::unique_ptr<IWordHyperlink> l =
        NewLink(remote_, model_, body.Text, Member(body.Links, Index));
    return l;
  });
}

std::int32_t TWriterObjects::ShapesCount() {
  return Call<std::int32_t>(remote_, "The shapes cannot be read", [&] {
    // Called for its effect: it brings the model's reading up to date before Floating, which is a
    // plain member and does not refresh itself, is counted.
    model_->Body();
    return static_cast<std::int32_t>(model_->Floating.size());
  });
}

std::unique_ptr<IWordShape> TWriterObjects::Shape(std::int32_t Index) {
  return Call<std::unique_ptr<IWordShape>>(remote_, "The shape cannot be read", [&] {
    // Must come before Floating is indexed, for the same reason as in ShapesCount.
    model_->Body();
    std::unique_ptr<IWordShape> s = NewShape(remote_, model_, Member(model_->Floating, Index));
    return s;
  });
}

std::int32_t TWriterObjects::InlineShapesCount() {
  return Call<std::int32_t>(remote_, "The inline shapes cannot be read", [&] {
    return static_cast<std::int32_t>(model_->Body().Inline.size());
  });
}

std::unique_ptr<IWordRange> TWriterObjects::InlineShapeRange(std::int32_t Index) {
  return Call<std::unique_ptr<IWordRange>>(remote_, "The inline shape cannot be read", [&] {
    TStory& body = model_->Body();
    // An inline shape is stored as its start and end in the body: a pair (12, 13) gives the range
    // from 12 to 13.
    const auto& at = Member(body.Inline, Index);
    std::unique_ptr<IWordRange> r = TextRange(remote_, model_, body.Text, at.first, at.second);
    return r;
  });
}

}  // namespace pq::lo
