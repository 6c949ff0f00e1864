// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/OfficeConversion.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

namespace pq {

namespace {

constexpr std::array<const char*, 5> kSlidesPerPage{"2", "3", "4", "6", "9"};

}  // namespace

TDocumentMode DocumentModeForFile(const std::string& FileName) {
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const TDocumentKind& Kind : kDocumentKinds)
    if (Kind.Mode != TDocumentMode::dmPostScript)
      for (std::string_view Known : Kind.Extensions)
        if (!Known.empty() && ext == Known) return Kind.Mode;
  return TDocumentMode::dmPostScript;
}

TDocumentMode DocumentModeForKind(std::uint8_t Kind) {
  // The kinds' numbers are the modes' ordinals.
  return Kind < kDocumentKinds.size() ? kDocumentKinds[Kind].Mode : TDocumentMode::dmPostScript;
}

TDocumentMode ModeForNamedFile(std::uint8_t CommandLineMode, const std::string& FileName) {
  return CommandLineMode != 0 ? DocumentModeForKind(CommandLineMode)
                              : DocumentModeForFile(FileName);
}

TPrintOptions PrintOptionsFromSettings(const TSettings& S, TDocumentMode Mode,
                                       const std::string& DocumentFile, bool CommandLineRun,
                                       std::int32_t WindowsVersionCode) {
  TPrintOptions o;
  o.Mode = Mode;
  o.DocumentFile = DocumentFile;
  if (S.PSPrinter >= 0 && S.PSPrinter < static_cast<int>(S.PrinterNames.size())) {
    o.PrinterIndex = S.PSPrinter;
    o.PrinterName = S.PrinterNames[static_cast<std::size_t>(S.PSPrinter)];
  }
  o.WindowsVersionCode = WindowsVersionCode;
  o.Copies = S.Copies;
  o.Collate = S.Collate;
  switch (S.PageRange) {
    case 0:
      o.Range = TPrintRange::rbAll;
      break;
    case 1:
      o.Range = TPrintRange::rbCurrent;
      break;
    case 2:
      o.Range = TPrintRange::rbSelection;
      break;
    case 3:
      o.Range = TPrintRange::rbPages;
      break;
    default:
      o.Range = TPrintRange::rbNone;
      break;
  }
  o.Pages = S.Pages;
  o.From = S.From;
  o.To = S.To;
  if (S.PrintWhat >= 0)
    o.PrintWhat = S.PrintWhat;
  else
    o.PrintWhat.reset();
  o.PageType = S.Print;
  o.Grayscale = S.PPGrayscale;
  o.PureBlackAndWhite = S.PPPureBlackAndWhite;
  o.ScaleToFit = S.PPScaleToFit;
  o.FrameSlides = S.PPFrameSlides;
  o.PrintHidden = S.PPPrintHidden;
  if (S.SlidesPerPage >= 0 && S.SlidesPerPage < static_cast<int>(kSlidesPerPage.size()))
    o.SlidesPerPage = kSlidesPerPage[static_cast<std::size_t>(S.SlidesPerPage)];
  o.ProcessLinks = S.ProcessLinks;
  o.CreateBookmarks = S.BookmarksFromHeadings;
  o.CommandLineRun = CommandLineRun;
  o.DocView.Panel = S.FullScreen  ? TOpenPanel::opFullScreen
                    : S.Bookmarks ? TOpenPanel::opBookmarksAndPage
                                  : TOpenPanel::opPageOnly;
  o.DocView.Page = S.DisplayPage;
  if (S.Magnification >= 0) o.DocView.Magnification = S.Magnification;
  o.IncludeDocInfo = S.IncludeDocInfo;
  o.LinkAppearance =
      GetLinkAppearance(S.ThickRect  ? TLinkRectangle::lrThick
                        : S.ThinRect ? TLinkRectangle::lrThin
                                     : TLinkRectangle::lrInvisible,
                        S.Dashed ? TLinkLineStyle::lsDashed : TLinkLineStyle::lsSolid,
                        S.LineColor >= 0 ? std::optional<int>(S.LineColor) : std::nullopt);
  return o;
}

}  // namespace pq
