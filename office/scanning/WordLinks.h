// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Word hyperlinks, cross-references and tables of contents to link
// annotations: one annotation per printed line of each link.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OfficeAutomation.h"
#include "core/ProgressEvents.h"
#include "core/SuiteScan.h"
#include "pdfmarks/LinkMarks.h"

namespace pq {

// A link rectangle in PDF points from the page's lower-left corner.
struct TLinkRect {
  std::int32_t llx = 0, lly = 0, urx = 0, ury = 0;
  bool operator==(const TLinkRect&) const = default;
};

// Word's top-left line box (x, y, w, h; A and B: offsets inside text boxes) on
// a page of height H. Landscape uses the turned row: Word's distance from the
// top becomes the horizontal coordinate. Halves round to even.
TLinkRect LinkRectangle(bool Landscape, double H, double x, double y, double w, double h, double A,
                        double B);

// The bookmark named in a REF-like field code ("PAGEREF name \h" gives "name").
std::string FieldBookmarkName(const std::string& Code);

// FileName without the document folder in front (compared without regard to
// case), with forward slashes.
std::string RelativeLaunchPath(const std::string& FileName, const std::string& DocumentFolder);

// Scans fields, tables of contents, hyperlinks and text boxes of the active
// Word document and puts their annotations in front of the PostScript file.
// Tables of contents get "\h" and are updated. Errors inside one link's lines
// are absorbed; any other Word error ends the scan with nothing written. The
// process's current folder is set back on every path.
void ScanWordLinks(IOfficeAutomation& Word, const TProgressEvents& Progress,
                   const std::string& PostScriptFile, std::int32_t PaperHeight,
                   std::int32_t PaperWidth, const std::string& Color, const std::string& Border,
                   TLandscapePages Landscape = TLandscapePages::lpUpright);

// The state of one link scan and its steps.
class TWordLinkScan {
 public:
  TWordLinkScan(IOfficeAutomation& Word, const TProgressEvents& Progress, std::int32_t PaperHeight,
                std::int32_t PaperWidth, std::string Color, std::string Border,
                TLandscapePages Landscape);

  // The four passes; their marks are then in Block().
  void Run();

  // Sets kind, target and the valid flag from a hyperlink.
  void ResolveLinkTarget(IWordHyperlink& Link);
  // True when the bookmark exists; the target is then its page.
  bool LookupBookmarkPage(const std::string& Name);
  // One annotation per line of the range; Word's errors end only this range.
  void AddRangeLinks(IWordRange& Range, double A, double B);
  // The annotation of a floating shape; Word's errors end only this shape.
  void AddShapeLink(IWordShape& Shape);

  const TMarkBlock& Block() const { return block_; }
  TLinkKind Kind() const { return kind_; }
  const std::string& Target() const { return target_; }
  bool Valid() const { return valid_; }

 private:
  void Fields();
  void TablesOfContents();
  // Puts back the codes of the tables of contents given "\h" and updates them.
  void RestoreTables();
  void Hyperlinks();
  void TextBoxes();
  // One line's annotation on the page whose setup is given.
  void Write(const TWordPageSetup& Setup, std::int32_t Page, double x, double y, double w, double h,
             double A, double B);

  IOfficeAutomation& word_;
  const TProgressEvents& progress_;
  std::int32_t paperHeight_, paperWidth_;
  std::string color_, border_;
  TLandscapePages landscape_;
  std::unique_ptr<IWordDocument> document_;
  // Fields whose code the scan changed, with the code they had.
  std::vector<std::pair<std::int32_t, std::string>> changed_;
  TMarkBlock block_;
  TLinkKind kind_ = TLinkKind::lkWebAddress;
  std::string target_;
  bool valid_ = false;
  std::string folder_;  // the document's folder, ending in "/"
};

}  // namespace pq
