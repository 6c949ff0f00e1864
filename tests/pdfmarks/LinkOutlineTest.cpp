// SPDX-License-Identifier: AGPL-3.0-or-later
// Link and outline marks, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/OutlineMarks.h"

namespace pq {
namespace {

using Lines = std::vector<std::string>;

TEST(LinkMark, WebAddressGivesEightExactLines) {
  TMarkBlock block;
  // An invisible rectangle has border width 0 but keeps its colour: index 1 gives [ 0 0 1 ], and
  // the /Color line is still written.
  TLinkAppearance look = GetLinkAppearance(TLinkRectangle::lrInvisible, TLinkLineStyle::lsSolid, 1);
  WriteLinkMark(block, 72, 700, 144, 712, 1, look.Border, look.Color, TLinkKind::lkWebAddress,
                "http://example.org/a");
  // Text() ends every line with CR LF, the last one included, while Lines() used elsewhere gives
  // the lines without their ends.
  EXPECT_EQ(block.Text(),
            "[ /Rect [ 72 700 144 712 ]\r\n"
            "  /Border [ 0 0 0 ]\r\n"
            "  /Color [ 0 0 1 ]\r\n"
            "  /H /I\r\n"
            "  /SrcPg 1\r\n"
            "  /Action << /Subtype /URI /URI (http://example.org/a) >>\r\n"
            "  /Subtype /Link\r\n"
            "/ANN pdfmark\r\n");
}

TEST(LinkMark, PageLink) {
  TMarkBlock block;
  // For a page link the target is a page number in text form: "7" goes to /Page, while the 2
  // before the border is the page the link sits on. This kind closes with /LNK instead of /ANN.
  WriteLinkMark(block, 10, 20, 30, 40, 2, "[ 0 0 1 ]", "[ 1 0 0 ]", TLinkKind::lkPage, "7");
  EXPECT_EQ(block.Lines(),
            (Lines{"[ /Rect [ 10 20 30 40 ]", "  /Border [ 0 0 1 ]", "  /Color [ 1 0 0 ]",
                   "  /H /I", "  /SrcPg 2", "  /Page 7", "  /View [ /Fit  ]", "  /LNK pdfmark"}));
}

TEST(LinkMark, LaunchLinkEscapesThePathAndKeepsItsUtf8Bytes) {
  TMarkBlock block;
  WriteLinkMark(block, 0, 0, 5, 5, 3, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkFile,
                "[/home/a (b)\\c/Grüße.doc]");
  // The outer brackets are gone and the inner parentheses and backslash are escaped, but ü stays
  // as the raw bytes C3 BC, unlike in a web address. The literal is split before "e.doc" because e
  // is a hex digit and would be read as part of the \x9F escape.
  EXPECT_EQ(block.Lines(),
            (Lines{"[ /Rect [ 0 0 5 5 ]", "  /Border [ 0 0 0 ]", "  /Color [ 0 0 0 ]", "  /H /I",
                   "  /SrcPg 3", "  /Action /Launch",
                   "  /File (/home/a \\(b\\)\\\\c/Gr\xC3\xBC\xC3\x9F"
                   "e.doc)",
                   "  /Subtype /Link", "/ANN pdfmark"}));
}

TEST(LinkMark, NegativeCoordinateWritesNothingButZeroIsWritten) {
  // Each row makes just one of the four coordinates negative, so a check missing for a single
  // coordinate shows up.
  const int cases[][4] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, -1, 1}, {0, 0, 1, -1}};
  for (const auto& c : cases) {
    TMarkBlock block;
    WriteLinkMark(block, c[0], c[1], c[2], c[3], 1, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkPage,
                  "1");
    EXPECT_TRUE(block.Empty()) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  }
  // Zero is the lowest coordinate accepted, so even a rectangle of four zeros produces a mark.
  TMarkBlock block;
  WriteLinkMark(block, 0, 0, 0, 0, 1, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkPage, "1");
  ASSERT_FALSE(block.Empty());
  EXPECT_EQ(block.Lines()[0], "[ /Rect [ 0 0 0 0 ]");
}

TEST(LinkMark, NoColourLeavesOutTheColourLine) {
  TMarkBlock block;
  // An empty colour string removes the whole /Color line, leaving seven lines where a coloured
  // page link has eight.
  WriteLinkMark(block, 1, 2, 3, 4, 1, "[ 0 0 1 ]", "", TLinkKind::lkPage, "2");
  EXPECT_EQ(block.Lines(),
            (Lines{"[ /Rect [ 1 2 3 4 ]", "  /Border [ 0 0 1 ]", "  /H /I", "  /SrcPg 1",
                   "  /Page 2", "  /View [ /Fit  ]", "  /LNK pdfmark"}));
}

// The URI line of a web link, for the action's string.
std::string UriLine(const std::string& target) {
  TMarkBlock block;
  WriteLinkMark(block, 1, 1, 2, 2, 1, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkWebAddress, target);
  // The action is the sixth line, after Rect, Border, Color, H and SrcPg. The colour passed above
  // must not be empty, or the index would be off by one; at() throws if the block is too short.
  return block.Lines().at(5);
}

std::string FileLine(const std::string& target) {
  TMarkBlock block;
  WriteLinkMark(block, 1, 1, 2, 2, 1, "[ 0 0 0 ]", "[ 0 0 0 ]", TLinkKind::lkFile, target);
  // A file link has its path one line later than a web link has its address, because /Action
  // /Launch takes index 5.
  return block.Lines().at(6);
}

TEST(LinkMark, AtMostOneBracketComesOffEachEnd) {
  struct Case {
    const char* target;
    const char* inString;
  } cases[] = {
      {"(http://a.org/)", "http://a.org/"},
      {"[http://a.org/]", "http://a.org/"},
      {"((http://a.org/", "\\(http://a.org/"},
      {"http://a.org/]]", "http://a.org/]"},
      {"]http://a.org/[", "http://a.org/"},
      {"http://a.org/(x)", "http://a.org/\\(x"},
      {"(", ""},
      {"()", ""},
      {"", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    // Both link kinds share the bracket rule, so each target is run through the web and the file
    // form.
    EXPECT_EQ(UriLine(c.target),
              std::string("  /Action << /Subtype /URI /URI (") + c.inString + ") >>")
        << c.target;
    EXPECT_EQ(FileLine(c.target), std::string("  /File (") + c.inString + ")") << c.target;
  }
}

TEST(LinkMark, WebAddressPercentEncodesNonAscii) {
  // Percent-encoding works on the UTF-8 bytes: ß is C3 9F and becomes %C3%9F. ASCII characters
  // such as / ? and = pass through unchanged.
  EXPECT_EQ(UriLine("http://example.org/stra\xC3\x9F"
                    "e?q=\xE6\x97\xA5"),
            "  /Action << /Subtype /URI /URI (http://example.org/stra%C3%9Fe?q=%E6%97%A5) >>");
  // What is already percent-encoded stays as it is.
  EXPECT_EQ(UriLine("http://a.org/%20x"), "  /Action << /Subtype /URI /URI (http://a.org/%20x) >>");
}

TEST(LinkAppearance, BorderByRectangleAndLineStyle) {
  using R = TLinkRectangle;
  using S = TLinkLineStyle;
  // Thin and thick set the width to 1 and 2, and dashed adds the [ 3 2 ] array. For an invisible
  // rectangle the line style makes no difference.
  struct Case {
    R rect;
    S style;
    const char* border;
  } cases[] = {
      {R::lrInvisible, S::lsSolid, "[ 0 0 0 ]"}, {R::lrInvisible, S::lsDashed, "[ 0 0 0 ]"},
      {R::lrThin, S::lsSolid, "[ 0 0 1 ]"},      {R::lrThin, S::lsDashed, "[ 0 0 1[ 3 2 ] ]"},
      {R::lrThick, S::lsSolid, "[ 0 0 2 ]"},     {R::lrThick, S::lsDashed, "[ 0 0 2[ 3 2 ] ]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetLinkAppearance(c.rect, c.style, 0).Border, c.border)
        << static_cast<int>(c.rect) << "/" << static_cast<int>(c.style);
}

TEST(LinkAppearance, ColourByListIndexAndNoneOutsideIt) {
  // The position in this table is the colour index, so the order of the rows matters.
  const char* colours[] = {"[ 0 0 0 ]", "[ 0 0 1 ]", "[ 0 1 1 ]", "[ 0 1 0 ]",
                           "[ 1 0 1 ]", "[ 1 0 0 ]", "[ 1 1 0 ]", "[ 1 1 1 ]"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(GetLinkAppearance(TLinkRectangle::lrThin, TLinkLineStyle::lsSolid, i).Color,
              colours[i]);
  for (std::optional<int> none :
       {std::optional<int>(), std::optional<int>(-1), std::optional<int>(8)}) {
    // A missing colour index leaves the border as it is; only Color becomes empty, which is the
    // value that makes WriteLinkMark skip its /Color line.
    TLinkAppearance a = GetLinkAppearance(TLinkRectangle::lrThick, TLinkLineStyle::lsDashed, none);
    EXPECT_EQ(a.Color, "");
    EXPECT_EQ(a.Border, "[ 0 0 2[ 3 2 ] ]");
  }
}

TEST(OutlineMark, WordHeadingsWithAndWithoutChildren) {
  TMarkBlock block;
  // The child count is written negated, so 2 becomes /Count -2, which makes the entry start
  // closed. A count of 0 leaves /Count out.
  WriteWordOutlineMark(block, "Chapter 1", 3, 2);
  WriteWordOutlineMark(block, "Section 1.1", 4, 0);
  // An empty heading still gets its mark, with () as the title.
  WriteWordOutlineMark(block, "", 5, 0);
  EXPECT_EQ(block.Text(),
            "[ /Count -2 /Title (Chapter 1) /Page 3 /View [ /Fit ] /OUT pdfmark\r\n"
            "[ /Title (Section 1.1) /Page 4 /View [ /Fit ] /OUT pdfmark\r\n"
            "[ /Title () /Page 5 /View [ /Fit ] /OUT pdfmark\r\n");
}

TEST(OutlineMark, PowerPointFormHasTwoSpacesAndTakesUntitledSlides) {
  TMarkBlock block;
  // Slide marks take no child count, so they never carry /Count; the two blanks after the bracket
  // are part of the expected form.
  WriteSlideOutlineMark(block, "Agenda", 1);
  WriteSlideOutlineMark(block, "", 2);
  EXPECT_EQ(block.Lines(), (Lines{"[  /Title (Agenda) /Page 1 /View [ /Fit ] /OUT pdfmark",
                                  "[  /Title () /Page 2 /View [ /Fit ] /OUT pdfmark"}));
}

TEST(OutlineMark, UnbalancedParenthesisAndBackslashAreEscaped) {
  TMarkBlock block;
  // Unescaped, the first parenthesis would end the PostScript string after "a", so each one is
  // escaped whether it is balanced or not.
  WriteWordOutlineMark(block, "a) b\\c (d", 1, 0);
  EXPECT_EQ(block.Lines()[0], "[ /Title (a\\) b\\\\c \\(d) /Page 1 /View [ /Fit ] /OUT pdfmark");
}

TEST(OutlineMark, NonAsciiTitleBecomesUtf16HexString) {
  TMarkBlock block;
  // The hex string replaces the parentheses and covers the ASCII blanks too, as 0020. The last
  // character, U+1F600, takes two units, D83D and DE00.
  WriteWordOutlineMark(block, "\xC3\x84 \xCE\xB1 \xE6\x97\xA5 \xF0\x9F\x98\x80", 2, 1);
  // Ä, α, 日 and a character outside the basic plane (a surrogate pair).
  EXPECT_EQ(block.Lines()[0],
            "[ /Count -1 /Title <FEFF00C4002003B1002065E50020D83DDE00> /Page 2 /View [ /Fit ] "
            "/OUT pdfmark");
  TMarkBlock slide;
  WriteSlideOutlineMark(slide, "\xC3\xA9", 4);
  EXPECT_EQ(slide.Lines()[0], "[  /Title <FEFF00E9> /Page 4 /View [ /Fit ] /OUT pdfmark");
}

TEST(OneLineText, TitlesAreOneLineWithoutSymbolFontCharacters) {
  // Runs of blanks, line breaks and control characters shrink to one blank, and none remain at
  // either end. Private-use characters such as U+F04A vanish without leaving a blank, so "x",
  // U+F0000, "y" gives "xy".
  struct Case {
    const char* Name;
    std::string In, Out;
  } cases[] = {
      {"a manual line break", "\xD0\x9F\xD1\x80.\nP1. Text", "\xD0\x9F\xD1\x80. P1. Text"},
      {"a private-use glyph and a paragraph break in front", "\xEF\x81\x8A\n\nAvance  ao",
       "Avance ao"},
      {"tabs, vertical tab, a line separator and blanks run together",
       " \tA\x0B\r\n B\xE2\x80\xA8"
       "C\x7F ",
       "A B C"},
      {"a private-use character of a supplementary plane", "x\xF3\xB0\x80\x80y", "xy"},
      {"only blanks and controls", "\r\n\t ", ""},
      {"a stray byte is kept for the string's own replacement",
       "a\x85"
       "b",
       "a\x85"
       "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(OneLineText(c.In), c.Out) << c.Name;

  TMarkBlock block;
  // Both outline writers clean the title themselves, so callers may pass raw text with breaks in
  // it.
  WriteWordOutlineMark(block, " First\nline\r", 1, 0);
  WriteSlideOutlineMark(block, "\tSlide\vtitle", 2);
  EXPECT_EQ(block.Lines()[0], "[ /Title (First line) /Page 1 /View [ /Fit ] /OUT pdfmark");
  EXPECT_EQ(block.Lines()[1], "[  /Title (Slide title) /Page 2 /View [ /Fit ] /OUT pdfmark");
}

// Each bad byte gives its own FFFD: the truncated E6 97 yields two, and so does the overlong C0
// AF. A broken byte also forces the hex form, even when the rest is ASCII.
TEST(PdfTextString, BrokenUtf8BecomesReplacementCharacters) {
  // A stray continuation byte and a truncated sequence at the end.
  EXPECT_EQ(PdfTextString("a\x80"
                          "b\xE6\x97"),
            "<FEFF0061FFFD0062FFFDFFFD>");
  // An overlong encoding of "/" is not taken as "/".
  EXPECT_EQ(PdfTextString("\xC0\xAF"), "<FEFFFFFDFFFD>");
}

TEST(EscapePSString, OnlyBackslashAndParenthesesChange) {
  // Characters are escaped one at a time, so a backslash followed by a parenthesis becomes two
  // backslashes and then an escaped parenthesis. The last row gives its length explicitly because
  // the string contains a NUL, which must not cut the text short.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"(a)", "\\(a\\)"},
      {"\\", "\\\\"},
      {"a\\(b", "a\\\\\\(b"},
      {"<>[]{}%/", "<>[]{}%/"},
      {std::string("x\0y\xFF", 4), std::string("x\0y\xFF", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapePSString(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pq
