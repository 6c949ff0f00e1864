// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite writes links to places in the printed document itself as file
// addresses of the document ("file:///home/ann/talks/deck.pptx#_ftn1"), and
// relative file links as absolute ones. In a PDF those reveal the user's
// folders and break once the PDF moves, so the printed PDF's links are put
// right before it becomes a PostScript job.
#include <string>
#include <vector>

namespace pq {

struct TPrintedLink {
  enum class TKind : unsigned char {
    lkKeep,        // any other address: left as the suite wrote it
    lkInDocument,  // a place in the document: Target is the decoded fragment
    lkRelative,    // a file beside the document: Target is the relative address
  };
  TKind Kind = TKind::lkKeep;
  std::string Target;
};

// What the link address Uri of the document DocumentFile (an absolute path,
// empty for a document without a file) becomes; CopyFile is a copy of it
// that the suite printed instead, whose own address means the document too.
TPrintedLink ClassifyPrintedLink(const std::string& Uri, const std::string& DocumentFile,
                                 const std::string& CopyFile = "");

// Rewrites the link annotations of the printed PdfFile: a place in the
// document becomes a link to its page when a named destination of the PDF or
// PageNames (the name of each printed page in turn, "" for none) names one,
// else the link goes; a file beside the document gets its relative address.
// The file is replaced through a new file beside it, and only when a link
// changed. Raises std::runtime_error when the PDF cannot be read or written.
void KeepPrintedLinksInDocument(const std::string& PdfFile, const std::string& DocumentFile,
                                const std::vector<std::string>& PageNames = {},
                                const std::string& CopyFile = "");

}  // namespace pq
