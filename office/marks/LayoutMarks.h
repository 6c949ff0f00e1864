// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A document's layout to mark blocks: its headings to an outline, its links to
// link annotations, a presentation's slides to outline entries. Pure
// functions of the layout and the user's choices.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "core/OfficeDocument.h"
#include "core/ProgressEvents.h"
#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/MarkBlock.h"

namespace pq {

// What a conversion asks of the layout pass for its marks.
struct TMarkChoices {
  bool Bookmarks = false;  // headings (text) or slide titles (presentations)
  bool Links = false;
  std::vector<THeadingStyle> Styles;
  bool OutlineLevels = false;  // paragraphs with an outline level are headings too
  TLinkAppearance Appearance;
  std::string DocumentFile;  // for file links relative to the document's folder
};

// File without Folder in front (compared without regard to case), with
// forward slashes: how a link names a file beside the document.
std::string RelativeFilePath(const std::string& File, const std::string& Folder);

// The layout request these choices need for a document of Kind; nothing
// asked for when no marks come from the layout.
TLayoutRequest LayoutRequestFor(TDocumentMode Kind, const TMarkChoices& Choices);

// The outline of the headings: the checked styles' paragraphs (and, with
// OutlineLevels, those with an outline level no listed style accounts for) in
// document order, level gaps filled with untitled entries, each entry with
// its count of direct children (entries with children start closed).
// Adjacent paragraphs of one style are one entry, titled by the first.
TMarkBlock HeadingMarks(const TLayout& Layout, const TMarkChoices& Choices,
                        const TProgressEvents& Progress = {});

// One link annotation for each rectangle of each link whose target can be
// found (a bookmark or reference mark by its name, a page, a web address, a
// file), in whole PDF points of its page (halves to even); a rectangle that
// leaves the page at the bottom gives none. A file link whose file is there
// (a relative name from the document's folder) opens it, named from that
// folder; any other stays an address. The only look outside the layout is
// whether that file exists.
TMarkBlock LinkMarks(const TLayout& Layout, const TMarkChoices& Choices,
                     const TProgressEvents& Progress = {});

// One outline entry per slide; an untitled slide gives an empty title.
TMarkBlock SlideMarks(const TLayout& Layout);

// All marks of Choices for Layout in the order they go in front of the document.
TMarkBlock LayoutMarks(TDocumentMode Kind, const TLayout& Layout, const TMarkChoices& Choices,
                       const TProgressEvents& Progress = {});

}  // namespace pq
