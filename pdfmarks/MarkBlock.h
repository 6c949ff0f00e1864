// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A mark block: pdfmark text lines built in memory and written into a PostScript
// file in one step. Every line goes to the file followed by CR LF.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pq {

// Raised when a PostScript file cannot be read or written; the file is left as it was.
class PdfMarkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMarkBlock {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Empty() const { return lines_.empty(); }
  // The lines as they go into the file, each followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// Writes the block's lines in front of the file's content. Streams through a
// temporary file in the same folder that is renamed over the original, so every
// original byte is kept and a failure leaves the file untouched.
void PrependMarks(const std::string& fileName, const TMarkBlock& block);

// Writes the block's lines after the file's last byte, starting on a line of its
// own. Same safety as PrependMarks.
void AppendMarks(const std::string& fileName, const TMarkBlock& block);

// PostScript literal-string body: backslash and both parentheses get a backslash.
std::string EscapePSString(std::string_view text);

// Text placed in a PDF text string (outline titles, document information),
// string delimiters included. ASCII text becomes "(" EscapePSString ")"; text with
// any other character becomes a UTF-16BE hex string with byte-order mark,
// "<FEFF...>", because PDF strings otherwise read as PDFDocEncoding.
std::string PdfTextString(std::string_view utf8);

// Text as one line for a title or an information entry: each run of line
// breaks, tabs, other control characters and blanks becomes one blank,
// private-use characters (symbol fonts' glyphs) are dropped, and blanks at
// both ends are trimmed. Bytes that are not UTF-8 are kept as they are.
std::string OneLineText(std::string_view utf8);

// A web address for a URI action, without delimiters: bytes outside ASCII are
// percent-encoded (URIs are ASCII), then EscapePSString.
std::string EscapeUriString(std::string_view utf8);

}  // namespace pq
