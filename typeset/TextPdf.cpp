// SPDX-License-Identifier: AGPL-3.0-or-later
#include "typeset/TextPdf.h"

#include <cairo-pdf.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <istream>
#include <memory>
#include <sstream>
#include <vector>
#include <stdexcept>

namespace pq {

namespace {

template <typename T, void (*Free)(T*)>
struct TFree {
  void operator()(T* P) const { Free(P); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TFree<cairo_surface_t, cairo_surface_destroy>>;
using TContext = std::unique_ptr<cairo_t, TFree<cairo_t, cairo_destroy>>;
using TFont =
    std::unique_ptr<PangoFontDescription, TFree<PangoFontDescription, pango_font_description_free>>;

void ReleaseObject(PangoLayout* P) { g_object_unref(P); }
using TLayout = std::unique_ptr<PangoLayout, TFree<PangoLayout, ReleaseObject>>;

// Valid UTF-8 without the characters that only steer a terminal: carriage
// returns go, a backspace takes the character before it along, other controls
// but tabs and form feeds become blanks.
std::string CleanText(const std::string& Text) {
  gchar* valid = g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size()));
  std::string in(valid);
  g_free(valid);
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') continue;
    if (c == '\b') {
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80)
        out.pop_back();
      if (!out.empty() && out.back() != '\n') out.pop_back();
      continue;
    }
    out += (u < 0x20 && c != '\n' && c != '\t' && c != '\f') || u == 0x7f ? ' ' : c;
  }
  return out;
}

constexpr std::size_t kPieceBytes = 16 * 1024;

void Check(cairo_status_t Status, const std::string& PdfFile) {
  if (Status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("Cannot write " + PdfFile + ": " + cairo_status_to_string(Status));
}

// Each byte the character of its value.
std::string Latin1ToUtf8(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() * 2);
  for (char c : Text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xc0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3f));
    }
  }
  return out;
}

// UTF-8 unless the text's start says otherwise (a sequence cut by the end of
// the block counts as valid).
bool LooksLikeUtf8(const std::string& Start, bool Whole) {
  const gchar* end = nullptr;
  if (g_utf8_validate(Start.data(), static_cast<gssize>(Start.size()), &end)) return true;
  return !Whole && Start.size() - static_cast<std::size_t>(end - Start.data()) < 4;
}

// Puts lines on pages, one layout per line (or piece of a long line).
class TSetter {
 public:
  TSetter(const std::string& PdfFile, const TTextPage& Page)
      : FPdfFile(PdfFile),
        FPage(Page),
        FSurface(cairo_pdf_surface_create(PdfFile.c_str(), Page.Width, Page.Height)) {
    Check(cairo_surface_status(FSurface.get()), PdfFile);
    FContext.reset(cairo_create(FSurface.get()));
    FLayout.reset(pango_cairo_create_layout(FContext.get()));
    // The surface's unit is the point: sizes in points, not at a screen's 96 dpi.
    pango_cairo_context_set_resolution(pango_layout_get_context(FLayout.get()), 72);
    pango_layout_context_changed(FLayout.get());
    const TFont font(pango_font_description_from_string("Monospace"));
    pango_font_description_set_size(font.get(), static_cast<gint>(Page.FontSize * PANGO_SCALE));
    pango_layout_set_font_description(FLayout.get(), font.get());
    pango_layout_set_width(FLayout.get(),
                           static_cast<int>((Page.Width - 2 * Page.Margin) * PANGO_SCALE));
    pango_layout_set_wrap(FLayout.get(), PANGO_WRAP_WORD_CHAR);
    // A word cut at the margin gets no hyphen that the text does not have.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(FLayout.get(), attributes);
    pango_attr_list_unref(attributes);
  }

  // One line of the text as it came (without its line end); a form feed in it
  // turns the page.
  void Line(const std::string& Raw) {
    const std::string text = CleanText(FLatin1 ? Latin1ToUtf8(Raw) : Raw);
    std::size_t start = 0;
    for (;;) {
      const std::size_t feed = text.find('\f', start);
      const std::string part = text.substr(start, feed - start);
      if (feed == std::string::npos || !part.empty()) Set(part);
      if (feed == std::string::npos) return;
      TurnPage();
      start = feed + 1;
      if (start == text.size()) return;
    }
  }

  // The text is in ISO 8859-1, not UTF-8.
  void ReadAsLatin1() { FLatin1 = true; }

  void Finish() {
    if (FOpen || FShown == 0) cairo_show_page(FContext.get());
    FLayout.reset();
    FContext.reset();
    cairo_surface_finish(FSurface.get());
    Check(cairo_surface_status(FSurface.get()), FPdfFile);
  }

 private:
  void TurnPage() {
    cairo_show_page(FContext.get());
    ++FShown;
    FY = 0;
    FOpen = false;
  }

  void Set(const std::string& Line) {
    cairo_t* cr = FContext.get();
    pango_layout_set_text(FLayout.get(), Line.empty() ? " " : Line.c_str(), -1);
    PangoLayoutIter* it = pango_layout_get_iter(FLayout.get());
    const double height = FPage.Height - 2 * FPage.Margin;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
      if (FOpen && FY + lineHeight > height) TurnPage();
      const double baseline =
          static_cast<double>(pango_layout_iter_get_baseline(it) - logical.y) / PANGO_SCALE;
      cairo_move_to(cr, FPage.Margin + static_cast<double>(logical.x) / PANGO_SCALE,
                    FPage.Margin + FY + baseline);
      pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
      FY += lineHeight;
      FOpen = true;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }

  std::string FPdfFile;
  TTextPage FPage;
  TSurface FSurface;
  TContext FContext;
  TLayout FLayout;
  double FY = 0;       // below the top margin
  bool FOpen = false;  // something is drawn on the current page
  int FShown = 0;
  bool FLatin1 = false;
};

}  // namespace

void WriteTextAsPdf(std::istream& Text, const std::string& PdfFile, const TTextPage& Page) {
  TSetter setter(PdfFile, Page);
  // Read in blocks: a line longer than a few pages is set in pieces, each
  // starting a line, so that neither the text nor one layout is ever held whole.
  std::string pending;
  std::vector<char> block(1 << 16);
  bool first = true;
  for (;;) {
    Text.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(Text.gcount());
    if (got == 0) break;
    if (first && !LooksLikeUtf8(std::string(block.data(), got), got < block.size()))
      setter.ReadAsLatin1();
    first = false;
    pending.append(block.data(), got);
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      setter.Line(pending.substr(start, end - start));
    pending.erase(0, start);
    while (pending.size() > kPieceBytes) {
      std::size_t cut = kPieceBytes;
      while (cut > 0 && (static_cast<unsigned char>(pending[cut]) & 0xc0) == 0x80) --cut;
      if (cut == 0) cut = kPieceBytes;
      setter.Line(pending.substr(0, cut));
      pending.erase(0, cut);
    }
  }
  if (Text.bad()) throw std::runtime_error("Cannot read the text for " + PdfFile);
  if (!pending.empty()) setter.Line(pending);
  setter.Finish();
}

void WriteTextAsPdf(const std::string& Text, const std::string& PdfFile, const TTextPage& Page) {
  std::istringstream in(Text);
  WriteTextAsPdf(in, PdfFile, Page);
}

}  // namespace pq
