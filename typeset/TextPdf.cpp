// SPDX-License-Identifier: AGPL-3.0-or-later
#include "typeset/TextPdf.h"

#include <cairo-pdf.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <memory>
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

}  // namespace

void WriteTextAsPdf(const std::string& Text, const std::string& PdfFile, const TTextPage& Page) {
  const TSurface surface(cairo_pdf_surface_create(PdfFile.c_str(), Page.Width, Page.Height));
  Check(cairo_surface_status(surface.get()), PdfFile);
  const TContext cr(cairo_create(surface.get()));
  const TLayout layout(pango_cairo_create_layout(cr.get()));
  // The surface's unit is the point: sizes in points, not at a screen's 96 dpi.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
  pango_layout_context_changed(layout.get());
  const TFont font(pango_font_description_from_string("Monospace"));
  pango_font_description_set_size(font.get(), static_cast<gint>(Page.FontSize * PANGO_SCALE));
  pango_layout_set_font_description(layout.get(), font.get());
  const double width = Page.Width - 2 * Page.Margin, height = Page.Height - 2 * Page.Margin;
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  // A word cut at the margin gets no hyphen that the text does not have.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);

  // One layout per line of the text, so that the work grows with the text.
  const std::string text = CleanText(Text);
  double y = 0;       // below the top margin
  bool open = false;  // something is drawn on the current page
  int shown = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A form feed at a line's start only turns the page.
    if (start < text.size() && text[start] == '\f') {
      cairo_show_page(cr.get());
      ++shown;
      y = 0;
      open = false;
      ++start;
      continue;
    }
    std::size_t end = text.find_first_of("\n\f", start);
    if (end == std::string::npos) end = text.size();
    if (start == text.size() && (start > 0 || shown > 0)) break;  // no line after the last
    // A line longer than a few pages is set in pieces, each starting a line,
    // so that one layout never holds more than that.
    std::size_t cut = end;
    if (cut - start > kPieceBytes) {
      cut = start + kPieceBytes;
      while ((static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    }
    const std::string line = text.substr(start, cut - start);
    pango_layout_set_text(layout.get(), line.empty() ? " " : line.c_str(), -1);
    PangoLayoutIter* it = pango_layout_get_iter(layout.get());
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
      if (open && y + lineHeight > height) {
        cairo_show_page(cr.get());
        ++shown;
        y = 0;
      }
      const double baseline =
          static_cast<double>(pango_layout_iter_get_baseline(it) - logical.y) / PANGO_SCALE;
      cairo_move_to(cr.get(), Page.Margin + static_cast<double>(logical.x) / PANGO_SCALE,
                    Page.Margin + y + baseline);
      pango_cairo_show_layout_line(cr.get(), pango_layout_iter_get_line_readonly(it));
      y += lineHeight;
      open = true;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (cut < end) {
      start = cut;
      continue;
    }
    if (end < text.size() && text[end] == '\f') {
      cairo_show_page(cr.get());
      ++shown;
      y = 0;
      open = false;
    }
    start = end + 1;
  }
  if (open || shown == 0) cairo_show_page(cr.get());
  cairo_surface_finish(surface.get());
  Check(cairo_surface_status(surface.get()), PdfFile);
}

}  // namespace pq
