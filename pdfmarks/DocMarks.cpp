// SPDX-License-Identifier: AGPL-3.0-or-later
#include "pdfmarks/DocMarks.h"

#include <cstdio>

namespace pq {

// Turns the view settings and the document information into pdfmark lines held in a TMarkBlock.
// DocViewBlock leaves out what has no valid choice, and WriteDocView hands its lines to
// PrependMarks, which puts them before the file's content. DocInfoBlock returns its block for the
// caller to write; its texts pass through OneLineText and then PdfTextString, so neither a line
// break nor a parenthesis in them can break the mark.
TMarkBlock DocViewBlock(std::int32_t PageHeight, const TDocViewSettings& Settings) {
  static const char* const kZoom[] = {"0.25", "0.5", "0.75", "1", "1.25",
                                      "1.5",  "2",   "4",    "8", "16"};
  TMarkBlock block;
  switch (Settings.Panel) {
    case TOpenPanel::opBookmarksAndPage:
      block.Add("[ /PageMode /UseOutlines");
      break;
    case TOpenPanel::opFullScreen:
      block.Add("[ /PageMode /FullScreen");
      break;
    case TOpenPanel::opPageOnly:
      block.Add("[ /PageMode /UseNone");
      break;
  }
  block.Add("  /Page  " + std::to_string(Settings.Page));
  // Widened to 64 bits before the addition, so the largest page height cannot overflow. A height
  // of 842 gives "846".
  const std::string top = std::to_string(static_cast<std::int64_t>(PageHeight) + 4);
  if (Settings.Magnification) {
    int m = *Settings.Magnification;
    // The bounds match kZoom's ten entries: index 3 with top 846 gives "/XYZ null 846 1".
    if (m >= 0 && m <= 9) {
      block.Add("  /View [/XYZ null " + top + " " + kZoom[m] + "]");
    } else if (m == 10) {
      block.Add("  /View [/Fit]");
    } else if (m == 11) {
      block.Add("  /View [/FitH " + top + "]");
    } else if (m == 12) {
      block.Add("  /View [/FitBH " + top + "]");
    } else if (m == 13) {
      block.Add("  /View [/XYZ null null null]");
    }
  }
  block.Add("/DOCVIEW pdfmark");
  return block;
}

void WriteDocView(const std::string& FileName, std::int32_t PageHeight,
                  const TDocViewSettings& Settings) {
  PrependMarks(FileName, DocViewBlock(PageHeight, Settings));
}

std::string FormatPdfDate(const TOfficeDateTime& d) {
  // Six ints at 11 characters each, the prefix and the final 0 need 69 bytes, so nothing is cut. 5
  // March 2024, 09:07:00 gives "D:20240305090700".
  char buf[96];
  std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", d.Year, d.Month, d.Day, d.Hour,
                d.Minute, d.Second);
  return buf;
}

TMarkBlock DocInfoBlock(const TDocumentInfo& Info, const TProgressEvents& Progress) {
  Progress.DoStart("Creating document info...", 6);
  TMarkBlock block;
  block.Add("[ /Creator " + PdfTextString(OneLineText(Info.Creator)));
  block.Add("/Producer " + PdfTextString(std::string("Pelquin Writer - ") + kMakerWebAddress));
  auto text = [&](const char* Key, const std::string& Value) {
    block.Add(std::string("/") + Key + " " + PdfTextString(OneLineText(Value)));
    Progress.DoStep();
  };
  // A missing date adds no line but still counts as a step, so the four texts and two dates reach
  // the 6 announced to DoStart.
  auto date = [&](const char* Key, const std::optional<TOfficeDateTime>& Value) {
    if (Value) block.Add(std::string("/") + Key + " " + PdfTextString(FormatPdfDate(*Value)));
    Progress.DoStep();
  };
  text("Author", Info.Author);
  text("Title", Info.Title);
  text("Subject", Info.Subject);
  text("Keywords", Info.Keywords);
  date("CreationDate", Info.Created);
  date("ModDate", Info.Modified);
  block.Add("/DOCINFO pdfmark");
  return block;
}

}  // namespace pq
