// SPDX-License-Identifier: AGPL-3.0-or-later
#include "pdfmarks/LinkMarks.h"

#include <string_view>

namespace pq {

// Builds link annotations in two stages. GetLinkAppearance turns the display choices into
// PostScript arrays, and WriteLinkMark takes such border and colour texts as they are and adds the
// lines of one mark to the block. The lines after the common part depend on the kind of link: a
// URI action, a page of this PDF or a file to launch.
TLinkAppearance GetLinkAppearance(TLinkRectangle Rectangle, TLinkLineStyle LineStyle,
                                  std::optional<int> ColorIndex) {
  static const char* const kColors[] = {"[ 0 0 0 ]", "[ 0 0 1 ]", "[ 0 1 1 ]", "[ 0 1 0 ]",
                                        "[ 1 0 1 ]", "[ 1 0 0 ]", "[ 1 1 0 ]", "[ 1 1 1 ]"};
  TLinkAppearance result;
  if (Rectangle == TLinkRectangle::lrInvisible) {
    result.Border = "[ 0 0 0 ]";
  } else {
    // A thin dashed border comes out as "[ 0 0 1[ 3 2 ] ]".
    result.Border = Rectangle == TLinkRectangle::lrThin ? "[ 0 0 1" : "[ 0 0 2";
    // The dash array follows the width without a space; PostScript still reads
    // it as its own token.
    result.Border += LineStyle == TLinkLineStyle::lsSolid ? " ]" : "[ 3 2 ] ]";
  }
  if (ColorIndex && *ColorIndex >= 0 && *ColorIndex <= 7) result.Color = kColors[*ColorIndex];
  return result;
}

namespace {

bool IsBracket(char c) { return c == '(' || c == ')' || c == '[' || c == ']'; }

// At most one bracket comes off each end (Word wraps some addresses in one).
std::string_view StripBrackets(std::string_view target) {
  // The ends are tested separately and need not match, so "a)" becomes "a". The second test sees
  // what the first left: a lone "(" is already empty there.
  if (!target.empty() && IsBracket(target.front())) target.remove_prefix(1);
  if (!target.empty() && IsBracket(target.back())) target.remove_suffix(1);
  return target;
}

}  // namespace

void WriteLinkMark(TMarkBlock& Block, std::int32_t llx, std::int32_t lly, std::int32_t urx,
                   std::int32_t ury, std::int32_t SourcePage, const std::string& Border,
                   const std::string& Color, TLinkKind Kind, const std::string& Target) {
  // Left before the first Add, so a refused link never leaves half a mark in the block.
  if (llx < 0 || lly < 0 || urx < 0 || ury < 0) return;
  Block.Add("[ /Rect [ " + std::to_string(llx) + " " + std::to_string(lly) + " " +
            std::to_string(urx) + " " + std::to_string(ury) + " ]");
  Block.Add("  /Border " + Border);
  if (!Color.empty()) Block.Add("  /Color " + Color);
  Block.Add("  /H /I");
  Block.Add("  /SrcPg " + std::to_string(SourcePage));
  switch (Kind) {
    case TLinkKind::lkWebAddress:
      // Brackets must come off before escaping. Escaped first, "(a)" would lose only its last
      // parenthesis and end in a backslash, which would then escape the string's closing one.
      Block.Add("  /Action << /Subtype /URI /URI (" + EscapeUriString(StripBrackets(Target)) +
                ") >>");
      Block.Add("  /Subtype /Link");
      Block.Add("/ANN pdfmark");
      break;
    case TLinkKind::lkPage:
      // Target goes in unescaped here, so it must already be a plain page number.
      Block.Add("  /Page " + Target);
      Block.Add("  /View [ /Fit  ]");
      Block.Add("  /LNK pdfmark");
      break;
    case TLinkKind::lkFile:
      Block.Add("  /Action /Launch");
      Block.Add("  /File (" + EscapePSString(StripBrackets(Target)) + ")");
      Block.Add("  /Subtype /Link");
      Block.Add("/ANN pdfmark");
      break;
  }
}

}  // namespace pq
