// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The marks about the PDF as a whole: the opening view (/DOCVIEW, put in front
// of the printed document) and the document information (/DOCINFO, after it).
#include <cstdint>
#include <optional>
#include <string>

#include "core/DocumentMode.h"
#include "core/OfficeDocument.h"
#include "core/OfficeDocument.h"
#include "core/ProgressEvents.h"
#include "pdfmarks/MarkBlock.h"

namespace pq {

// The maker's web address in the producer entry.
inline constexpr char kMakerWebAddress[] = "https://pelquin.example.org";

// "When PDF file opens then display:" panel choice.
enum class TOpenPanel : std::uint8_t { opPageOnly, opBookmarksAndPage, opFullScreen };

struct TDocViewSettings {
  TOpenPanel Panel = TOpenPanel::opPageOnly;
  std::int32_t Page = 1;
  // Magnification list index 0 to 13; none (or outside) gives no view line.
  std::optional<int> Magnification;
};

// The /DOCVIEW lines; PageHeight is the paper height in points, 0 when unknown.
TMarkBlock DocViewBlock(std::int32_t PageHeight, const TDocViewSettings& Settings);
void WriteDocView(const std::string& FileName, std::int32_t PageHeight,
                  const TDocViewSettings& Settings);

// The /DOCINFO lines of a document's information: its creator, this
// program as producer, then author, title, subject and keywords (each a line,
// empty or not) and the dates the document holds, each on one line.
TMarkBlock DocInfoBlock(const TDocumentInfo& Info, const TProgressEvents& Progress = {});

// "D:" and the date as YYYYMMDDHHmmSS, no time zone.
std::string FormatPdfDate(const TOfficeDateTime& DateTime);

}  // namespace pq
