// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/scanning/WordLinks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "office/scanning/ScanMarks.h"
#include "office/scanning/ScreenUpdating.h"
#include "platform/CurrentFolder.h"

namespace pq {

namespace {

// Word's statistic and field numbers.
constexpr std::int32_t wdStatisticLines = 1;
// The field kinds Fields() acts on. wdFieldTOC has its code changed; the others are resolved
// through the bookmark named in their code.
constexpr std::int32_t wdFieldRef = 3;
constexpr std::int32_t wdFieldFootnoteRef = 5;
constexpr std::int32_t wdFieldTOC = 13;
constexpr std::int32_t wdFieldPageRef = 37;
constexpr std::int32_t wdFieldGoToButton = 50;
constexpr std::int32_t wdFieldNoteRef = 72;

// Control characters count as blank too. The cast keeps bytes above 127 from turning negative and
// being trimmed.
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(const std::string& Text) {
  const auto first = std::find_if_not(Text.begin(), Text.end(), Blank);
  const auto last = std::find_if_not(Text.rbegin(), Text.rend(), Blank).base();
  return first < last ? std::string(first, last) : std::string();
}

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t Round(double Value) { return static_cast<std::int32_t>(std::nearbyint(Value)); }

// The selection at Position, moved off and back by one character so that Word
// lays out and reports that place.
void PlaceInsertionPoint(IWordRange& Selection, std::int32_t Position) {
  Selection.SetStart(Position);
  Selection.SetEnd(Position);
  // At position 0 there is no character to the left, so the detour goes right first; otherwise the
  // way back would end one character too far.
  if (Position > 0) {
    Selection.MoveLeft(1);
    Selection.MoveRight(1);
  } else {
    Selection.MoveRight(1);
    Selection.MoveLeft(1);
  }
}

// The folder of a document's full name with its separator; empty when the
// name has no folder (a document never saved).
std::string FolderOf(const std::string& FullName) {
  const std::string folder = std::filesystem::path(FullName).parent_path().string();
  if (folder.empty()) return folder;
  // The closing separator matters to RelativeLaunchPath: "/docs/" is not a prefix of
  // "/docs2/a.pdf", while "/docs" would be. The root folder already ends in one.
  return folder.back() == '/' ? folder : folder + '/';
}

// With the error code, a name the file system rejects gives false instead of an exception, so any
// link address can be tested.
bool FileExists(const std::string& Name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Name, ec);
}

}  // namespace

// With H = 842, x = 72, y = 100, w = 50, h = 12 and no offsets, the upright row gives 72, 730,
// 122, 742: the top edge is measured up from the bottom of the page. The turned row gives 100, 72,
// 112, 122 and does not use H.
TLinkRect LinkRectangle(bool Landscape, double H, double x, double y, double w, double h, double A,
                        double B) {
  if (Landscape) return {Round(y + B), Round(x + A), Round(y + h + B), Round(x + w + A)};
  return {Round(x + B), Round(H - (y + A + h)), Round(x + w + B), Round(H - (y + A))};
}

std::string FieldBookmarkName(const std::string& Code) {
  std::string name = Trim(Code);
  const auto blank = name.find(' ');
  // Drops the field's keyword. A code of a single word has no blank and comes back whole.
  if (blank != std::string::npos) name.erase(0, blank + 1);
  name = Trim(name);
  const auto end = name.find(' ');
  if (end != std::string::npos) name.erase(end);
  return Trim(name);
}

// "/Docs/sub\a.pdf" with the folder "/docs/" gives "sub/a.pdf". An empty folder matches every name
// and removes nothing; a name outside the folder keeps its full path.
std::string RelativeLaunchPath(const std::string& FileName, const std::string& DocumentFolder) {
  std::string path = FileName;
  const bool inFolder =
      path.size() >= DocumentFolder.size() &&
      std::equal(DocumentFolder.begin(), DocumentFolder.end(), path.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
  if (inFolder) path.erase(0, DocumentFolder.size());
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Word and Progress are kept as references and must outlive the scan.
TWordLinkScan::TWordLinkScan(IOfficeAutomation& Word, const TProgressEvents& Progress,
                             std::int32_t PaperHeight, std::int32_t PaperWidth, std::string Color,
                             std::string Border, TLandscapePages Landscape)
    : word_(Word),
      progress_(Progress),
      paperHeight_(PaperHeight),
      paperWidth_(PaperWidth),
      color_(std::move(Color)),
      border_(std::move(Border)),
      landscape_(Landscape) {}

// The order of the passes matters. Fields() puts "\h" into the codes, TablesOfContents() rebuilds
// the tables from them, and only then does Hyperlinks() find their entries as links. The screen
// guard is declared first and so destroyed last, which keeps the screen still while the tables are
// restored.
void TWordLinkScan::Run() {
  TScreenUpdatingOff quiet(word_);
  document_ = word_.ActiveWordDocument();
  // The document may be the user's own: a table given links for the scan
  // loses them again, whatever happens.
  struct TRestoreTables {
    TWordLinkScan& Scan;
    // Runs during unwinding as well, where an exception leaving the destructor would end the
    // program.
    ~TRestoreTables() {
      try {
        Scan.RestoreTables();
      } catch (const OfficeError&) {
      }
    }
  } restore{*this};
  const bool shown = document_->BookmarksShowHidden();
  // Bookmarks of tables of contents are hidden ones.
  document_->SetBookmarksShowHidden(true);
  kind_ = TLinkKind::lkWebAddress;
  Fields();
  TablesOfContents();
  {
    // Relative file names in links are tested against the document's folder.
    // Whatever happens, nothing after the scan sees the folder moved.
    platform::TCurrentFolderGuard keep;
    // Sets folder_ and the current folder, which TextBoxes() uses too when it resolves its links,
    // so it has to come first and under the same guard.
    Hyperlinks();
    TextBoxes();
  }
  document_->SetBookmarksShowHidden(shown);
}

void TWordLinkScan::Fields() {
  const std::int32_t count = document_->FieldsCount();
  progress_.DoStart("Scanning fields...", count);
  for (std::int32_t i = 1; i <= count; ++i) {
    auto field = document_->Field(i);
    switch (field->Type()) {
      case wdFieldRef:
      case wdFieldFootnoteRef:
      case wdFieldPageRef:
      case wdFieldGoToButton:
      case wdFieldNoteRef:
        // The lookup leaves page and kind in target_ and kind_, where Write() picks them up. A
        // field whose bookmark does not exist gets no annotation.
        if (LookupBookmarkPage(FieldBookmarkName(field->Code()->Text())))
          AddRangeLinks(*field->Result(), 0, 0);
        break;
      case wdFieldTOC: {
        // With \h the table's entries become hyperlinks when it is updated.
        auto code = field->Code();
        const std::string text = code->Text();
        if (text.find("\\h") == std::string::npos) {
          code->SetText(text + " \\h");
          // Noted only after SetText succeeded, so RestoreTables() touches just the codes that
          // were really changed.
          changed_.emplace_back(i, text);
        }
        break;
      }
      default:
        break;
    }
    progress_.DoStep();
  }
}

void TWordLinkScan::RestoreTables() {
  // Without a changed code the tables are not updated a second time.
  if (changed_.empty()) return;
  for (const auto& [index, code] : changed_) document_->Field(index)->Code()->SetText(code);
  changed_.clear();
  const std::int32_t count = document_->TablesOfContentsCount();
  // A restored code alone leaves the old entries standing; the update builds them again without
  // the hyperlinks.
  for (std::int32_t i = 1; i <= count; ++i) document_->UpdateTableOfContents(i);
}

void TWordLinkScan::TablesOfContents() {
  const std::int32_t count = document_->TablesOfContentsCount();
  progress_.DoStart("Updating tables...", count);
  for (std::int32_t i = 1; i <= count; ++i) {
    document_->UpdateTableOfContents(i);
    progress_.DoStep();
  }
}

void TWordLinkScan::Hyperlinks() {
  const std::int32_t count = document_->HyperlinksCount();
  progress_.DoStart("Scanning hyperlinks...", count);
  folder_ = FolderOf(document_->FullName());
  // A document never saved has no folder. Relative names are then tested against the folder the
  // process is already in.
  if (!folder_.empty()) platform::SetCurrentFolder(folder_);
  for (std::int32_t i = 1; i <= count; ++i) {
    auto link = document_->Hyperlink(i);
    // The outcome is left in valid_, kind_ and target_; the annotations below are written from
    // these.
    ResolveLinkTarget(*link);
    if (valid_) {
      // Type 0 is a link on text, 1 one on a floating shape and 2 one on an inline picture.
      switch (link->Type()) {
        case 0:
          AddRangeLinks(*link->Range(), 0, 0);
          break;
        case 1:
          AddShapeLink(*link->Shape());
          break;
        case 2:
          // Each inline picture inside the link repeats its annotations.
          try {
            // An error while the pictures are compared ends this link only; the loop goes on with
            // the next.
            auto range = link->Range();
            const std::int32_t pictures = document_->InlineShapesCount();
            for (std::int32_t k = 1; k <= pictures; ++k)
              if (document_->InlineShapeRange(k)->InRange(*range)) AddRangeLinks(*range, 0, 0);
          } catch (const OfficeError&) {
          }
          break;
        default:
          break;
      }
    }
    progress_.DoStep();
  }
}

void TWordLinkScan::TextBoxes() {
  const std::int32_t count = document_->ShapesCount();
  progress_.DoStart("Scanning shapes with text for hyperlinks...", count);
  for (std::int32_t i = 1; i <= count; ++i) {
    auto shape = document_->Shape(i);
    if (shape->TextFrameHasText()) {
      auto text = shape->TextFrameTextRange();
      text->Select();
      // Half the frame's inner margins serve as offsets for each line: a top margin of 8 gives a =
      // 4.
      const double a = shape->TextFrameMarginTop() / 2;
      const double b = shape->TextFrameMarginLeft() / 2;
      const std::int32_t links = text->HyperlinksCount();
      for (std::int32_t k = 1; k <= links; ++k) {
        auto link = text->Hyperlink(k);
        ResolveLinkTarget(*link);
        if (valid_) AddRangeLinks(*link->Range(), a, b);
      }
      // Takes the selection out of the text box, back to the start of the main text, before the
      // next shape.
      document_->Range(0, 0)->Select();
    }
    progress_.DoStep();
  }
}

// The first match decides: an existing file, then any address that is not blank, then a bookmark
// of this document. A sub-address beside a usable address is not looked at.
void TWordLinkScan::ResolveLinkTarget(IWordHyperlink& Link) {
  valid_ = true;
  const std::string address = Link.Address();
  // A relative address is tested against the current folder, so the result depends on Hyperlinks()
  // having set it.
  if (!address.empty() && FileExists(address)) {
    target_ = RelativeLaunchPath(address, folder_);
    kind_ = TLinkKind::lkFile;
  } else if (!Trim(address).empty()) {
    // A file name that does not exist ends up here too and is written as a web address.
    target_ = address;
    kind_ = TLinkKind::lkWebAddress;
  } else {
    // A blank address means a place in this document; if its bookmark is missing the link is
    // skipped.
    valid_ = LookupBookmarkPage(Link.SubAddress());
  }
}

// On false, target_ and kind_ still hold the previous link's values, so the result must be checked
// before anything is written.
bool TWordLinkScan::LookupBookmarkPage(const std::string& Name) {
  if (!document_->BookmarkExists(Name)) return false;
  // The page on which the bookmark ends, as text because target_ also holds file names and
  // addresses.
  target_ =
      std::to_string(Round(document_->BookmarkRange(Name)->Information(wdActiveEndPageNumber)));
  kind_ = TLinkKind::lkPage;
  return true;
}

void TWordLinkScan::Write(const TWordPageSetup& Setup, std::int32_t Page, double x, double y,
                          double w, double h, double A, double B) {
  const bool landscape = Setup.Orientation != 0;
  if (landscape_ == TLandscapePages::lpTurned) {
    // The page is turned onto the printer's paper: its measures are the paper's.
    const TLinkRect r = LinkRectangle(landscape, paperHeight_, x, y, w, h, A, B);
    WriteLinkMark(block_, r.llx, r.lly, r.urx, r.ury, Page, border_, color_, kind_, target_);
    return;
  }
  // Where the page keeps its own size and stands upright, the rectangle is
  // measured on that page, whatever paper the printer has (or none at all).
  const double height = Setup.PageHeight > 0 ? Setup.PageHeight
                        : landscape          ? paperWidth_
                                             : paperHeight_;
  // The turned row is not used here, even for a landscape page. With a page height of 595, a line
  // at y = 100 with h = 12 and no offsets lies between 483 and 495.
  const TLinkRect r = LinkRectangle(false, height, x, y, w, h, A, B);
  WriteLinkMark(block_, r.llx, r.lly, r.urx, r.ury, Page, border_, color_, kind_, target_);
}

// Walks the range with Word's selection, since position, font size and line end are asked of it.
// Each round measures the left edge, goes to the line's end, measures the right edge and steps on.
// The kind and target must have been set before.
void TWordLinkScan::AddRangeLinks(IWordRange& Range, double A, double B) {
  try {
    std::int32_t lines = Range.ComputeStatistics(wdStatisticLines);
    std::int32_t end = Range.End();
    auto selection = word_.WordSelection();
    PlaceInsertionPoint(*selection, Range.Start());
    if (lines == 0) {
      // An empty range: the character before the insertion point stands for it.
      selection->MoveLeft(1);
      selection->MoveRight(1);
      // At position 40 the moves lead to 39, back to 40, which becomes the end, and to 39 again.
      // The single round then measures the character from 39 to 40.
      end = selection->Start();
      selection->MoveLeft(1);
      lines = 1;
    }
    for (std::int32_t line = 0; line < lines; ++line) {
      const TBorderDistances d = selection->BorderDistances();
      // Must be read before the selection moves to the line's end. The border distance widens the
      // box to the left, but not past the page's edge.
      const double x =
          std::max(0.0, selection->Information(wdHorizontalPositionRelativeToPage) - d.Left);
      const double y = selection->Information(wdVerticalPositionRelativeToPage) - d.Top;
      // y already lies d.Top higher, so the height includes it again: 1 above, a 12 point font and
      // 1 below give 14.
      const double h = d.Top + selection->FontSize() + d.Bottom;
      selection->MoveToLineEnd();
      // On the last line the link may end before the line does; without the cut the rectangle
      // would cover the text behind it.
      if (selection->End() > end) selection->SetEnd(end);
      // Measured from the widened left edge: with x = 68, a line end at 200 and d.Right = 4, the
      // width is 136.
      const double w =
          std::max(0.0, selection->Information(wdHorizontalPositionRelativeToPage) + d.Right - x);
      const std::int32_t page = Round(selection->Information(wdActiveEndPageNumber));
      Write(selection->SectionPageSetup(), page, x, y, w, h, A, B);
      // Steps over the line's end, so that the next round starts on the following line.
      selection->MoveRight(1);
    }
  } catch (const OfficeError&) {
    // The rest of this range's lines get no annotation; the scan goes on.
  }
}

void TWordLinkScan::AddShapeLink(IWordShape& Shape) {
  try {
    auto anchor = Shape.Anchor();
    // Has Word lay out the anchor's place before positions are asked of the anchor.
    PlaceInsertionPoint(*word_.WordSelection(), anchor->Start());
    const double left = anchor->Information(wdHorizontalPositionRelativeToPage);
    const TWordPageSetup setup = anchor->SectionPageSetup();
    // A negative position is not usable, so the left margin takes its place: Left 10 with a margin
    // of 72 gives 82.
    const double x = left >= 0 ? Shape.Left() + left : Shape.Left() + setup.LeftMargin;
    const double y = Shape.Top() + anchor->Information(wdVerticalPositionRelativeToPage);
    const std::int32_t page = Round(anchor->Information(wdActiveEndPageNumber));
    // The shape's own box is the link area, so there are no text box offsets to add.
    Write(setup, page, x, y, Shape.Width(), Shape.Height(), 0, 0);
  } catch (const OfficeError&) {
  }
}

void ScanWordLinks(IOfficeAutomation& Word, const TProgressEvents& Progress,
                   const std::string& PostScriptFile, std::int32_t PaperHeight,
                   std::int32_t PaperWidth, const std::string& Color, const std::string& Border,
                   TLandscapePages Landscape) {
  TScanRequest request;
  request.Kind = TScanKind::skWordLinks;
  request.PaperHeight = PaperHeight;
  request.PaperWidth = PaperWidth;
  request.Color = Color;
  request.Border = Border;
  request.Landscape = Landscape;
  // RunScan finishes before PrependMarks is entered, so an exception that ends the scan leaves the
  // file as it was.
  PrependMarks(PostScriptFile, RunScan(Word, request, Progress));
}

}  // namespace pq
