// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/marks/LayoutMarks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "pdfmarks/OutlineMarks.h"

namespace pq {

namespace {

// Builds the outline, link and slide marks of a document from its layout. For headings,
// StyleEntries collects the checked styles' paragraphs and notes them in a shared taken list,
// OutlineLevelEntries then adds from what is left, and Outline sorts both into document order,
// fills gaps and counts children before HeadingMarks writes them. For links, TLinkTargets turns
// each target into a kind and a text, and LinkMarks flips the rectangles into PDF coordinates.
// LayoutMarks joins the parts; LayoutRequestFor works out beforehand what the same choices need
// from the layout.
struct TEntry {
  std::size_t Heading = 0;  // index in the layout's headings: the document order
  std::int32_t Level = 1;
  std::int32_t Page = 0;
  std::string Title;  // empty for fillers
  std::int32_t ChildCount = 0;
};

// Folds case byte by byte. The casts are needed because tolower is undefined for a negative char,
// and the size check keeps b from being read past its end.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Checked plays no part here: a style the user switched off is still listed.
bool Listed(const std::vector<THeadingStyle>& Styles, const std::string& Name) {
  return std::any_of(Styles.begin(), Styles.end(),
                     [&](const THeadingStyle& s) { return EqualNoCase(s.Name, Name); });
}

// A heading's title: its list label, as the suite shows it, before its text.
std::string TitleOf(const TLayoutHeading& H) {
  // Number "2.1" and text "Scope" give "2.1 Scope"; without a number there is no leading space.
  if (H.Number.empty()) return H.Text;
  std::string title = H.Number;
  title += ' ';
  title += H.Text;
  return title;
}

// The checked styles' paragraphs, row by row; adjacent paragraphs of one style
// are one entry, on the page of the last of them.
void StyleEntries(const std::vector<TLayoutHeading>& Headings,
                  const std::vector<THeadingStyle>& Styles, std::vector<TEntry>& Entries,
                  std::vector<bool>& Taken) {
  for (const THeadingStyle& style : Styles) {
    if (!style.Checked) continue;
    // A settings file may hold any level; the outline knows nine.
    const std::int32_t level = std::clamp(style.Level, 1, 9);
    // The entry of the run the heading before this one belongs to.
    std::optional<std::size_t> run;
    for (std::size_t i = 0; i < Headings.size(); ++i) {
      const TLayoutHeading& h = Headings[i];
      if (h.Style != style.Name) {
        run.reset();
      } else if (run && h.AfterSameStyle) {
        Entries[*run].Page = h.Page;
      } else {
        // Taken before the push, the size is the new entry's index. An index stays valid when the
        // vector grows; a pointer would not.
        run = Entries.size();
        Entries.push_back({i, level, h.Page, TitleOf(h), 0});
        Taken[i] = true;
      }
    }
  }
}

// The paragraphs with an outline level that no style entry took, unless a
// listed style that gives outline levels itself says otherwise.
void OutlineLevelEntries(const std::vector<TLayoutHeading>& Headings,
                         const std::vector<THeadingStyle>& Styles, std::vector<TEntry>& Entries,
                         const std::vector<bool>& Taken) {
  for (std::size_t i = 0; i < Headings.size(); ++i) {
    const TLayoutHeading& h = Headings[i];
    // Levels outside 1 to 9 are skipped, not clamped as for styles. Outline indexes an array by
    // level and relies on this range.
    if (Taken[i] || h.OutlineLevel < 1 || h.OutlineLevel > 9) continue;
    // Switching off a listed style that has its own level thus drops its paragraphs, while a level
    // set on a paragraph of a style without one still counts.
    if (h.StyleOutlineLevel > 0 && Listed(Styles, h.Style)) continue;
    Entries.push_back({i, h.OutlineLevel, h.Page, TitleOf(h), 0});
  }
}

// Fillers for skipped levels and each entry's count of direct children.
std::vector<TEntry> Outline(std::vector<TEntry> Entries) {
  // Entries arrive grouped by style, with the outline-level ones last; the heading index restores
  // document order.
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Heading < b.Heading; });
  std::vector<TEntry> outline;
  outline.reserve(Entries.size());
  std::int32_t previous = 0;
  for (TEntry& entry : Entries) {
    // Level 3 right after level 1 gets one filler at level 2; a first heading at level 3 gets two,
    // as previous starts at 0. Going back up adds none.
    for (std::int32_t level = previous + 1; level < entry.Level; ++level)
      outline.push_back({entry.Heading, level, entry.Page, {}, 0});
    previous = entry.Level;
    outline.push_back(std::move(entry));
  }
  // The index of the latest entry at each level, -1 for none yet. Levels run from 1 to 9, so slot
  // 0 stays unused.
  std::array<std::ptrdiff_t, 10> last;
  last.fill(-1);
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const auto level = static_cast<std::size_t>(outline[i].Level);
    last[level] = static_cast<std::ptrdiff_t>(i);
    // With gaps filled, the latest entry one level up is the parent. Levels 1, 3, 3 become 1, 2,
    // 3, 3 with child counts 1, 2, 0, 0.
    if (level > 1 && last[level - 1] >= 0)
      ++outline[static_cast<std::size_t>(last[level - 1])].ChildCount;
  }
  return outline;
}

// Covers space, tab, line breaks and other control codes. Without the cast, UTF-8 bytes above 127
// could be negative and count as blank.
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Empty text counts as blank too.
bool IsBlank(const std::string& Text) { return std::all_of(Text.begin(), Text.end(), Blank); }

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The cast is undefined outside the
// 32-bit range, so callers check OnPaper first.
std::int32_t Round(double Value) { return static_cast<std::int32_t>(std::nearbyint(Value)); }

// Within any paper there is, so that its corners are whole numbers at all.
bool OnPaper(const TLayoutRect& R) {
  // Adding the magnitudes bounds the far edge too: left 600000 with width 500000 fails, though
  // each alone would pass.
  constexpr double kLimit = 1e6;
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Width) &&
         std::isfinite(R.Height) && std::abs(R.Left) + std::abs(R.Width) < kLimit &&
         std::abs(R.Top) + std::abs(R.Height) < kLimit;
}

// The folder of the document with its separator; empty for a document without one.
std::string FolderOf(const std::string& File) {
  const std::string folder = std::filesystem::path(File).parent_path().string();
  // A file directly under the root has "/" as its folder, which must not get a second slash.
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

struct TTarget {
  TLinkKind Kind = TLinkKind::lkWebAddress;
  std::string Text;
};

// Built once per LinkMarks run, so a link by name costs a hash lookup instead of a walk over all
// anchors.
class TLinkTargets {
 public:
  TLinkTargets(const TLayout& Layout, const std::string& DocumentFile)
      : folder_(FolderOf(DocumentFile)) {
    // emplace keeps the first page when a name occurs twice.
    for (const TLayoutAnchor& a : Layout.Bookmarks) bookmarks_.emplace(a.Name, a.Page);
    for (const TLayoutAnchor& a : Layout.ReferenceMarks) marks_.emplace(a.Name, a.Page);
  }

  // False when the link leads nowhere this document or the file system knows.
  bool Resolve(const TLayoutLink& Link, TTarget& Target) const {
    // Target counts only when the result is true: the web address and page cases fill it before
    // their check can fail.
    switch (Link.Target) {
      case TLayoutTarget::ltWebAddress:
        Target = {TLinkKind::lkWebAddress, Link.Address};
        return !IsBlank(Link.Address);
      case TLayoutTarget::ltFile:
        return FileTarget(Link.Address, Target);
      case TLayoutTarget::ltPage:
        Target = {TLinkKind::lkPage, std::to_string(Link.TargetPage)};
        return Link.TargetPage > 0;
      case TLayoutTarget::ltBookmark:
        return PageOf(bookmarks_, Link.Address, Target);
      case TLayoutTarget::ltReferenceMark:
        return PageOf(marks_, Link.Address, Target);
    }
    return false;
  }

 private:
  using TPages = std::unordered_map<std::string, std::int32_t>;

  static bool PageOf(const TPages& Anchors, const std::string& Name, TTarget& Target) {
    const auto it = Anchors.find(Name);
    if (it == Anchors.end()) return false;
    Target = {TLinkKind::lkPage, std::to_string(it->second)};
    return true;
  }

  // A file that is there opens, named from the document's folder; a name
  // without a file stays an address, as a viewer may still resolve it.
  bool FileTarget(const std::string& Path, TTarget& Target) const {
    if (IsBlank(Path)) return false;
    std::filesystem::path file(Path);
    // Without this a relative name would be looked up from the process's current directory. Only
    // the lookup uses the joined path; the mark gets its text from Path.
    if (file.is_relative() && !folder_.empty()) file = std::filesystem::path(folder_) / file;
    std::error_code ec;
    // With the error code a failed lookup does not throw but reads as no file, so the link becomes
    // an address.
    if (std::filesystem::is_regular_file(file, ec))
      Target = {TLinkKind::lkFile, RelativeFilePath(Path, folder_)};
    else
      Target = {TLinkKind::lkWebAddress, Path};
    return true;
  }

  std::string folder_;
  TPages bookmarks_, marks_;
};

}  // namespace

std::string RelativeFilePath(const std::string& File, const std::string& Folder) {
  std::string path = File;
  // The length check keeps std::equal inside path. Folder has to end in its separator: "/docs/"
  // turns "/Docs/sub/a.pdf" into "sub/a.pdf", while "/docs" would leave a leading slash.
  const bool inFolder = !Folder.empty() && path.size() >= Folder.size() &&
                        std::equal(Folder.begin(), Folder.end(), path.begin(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        });
  if (inFolder) path.erase(0, Folder.size());
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TLayoutRequest LayoutRequestFor(TDocumentMode Kind, const TMarkChoices& Choices) {
  TLayoutRequest request;
  if (Kind == TDocumentMode::dmPowerPoint) {
    request.Slides = Choices.Bookmarks;
  } else if (Kind == TDocumentMode::dmWord) {
    if (Choices.Bookmarks) {
      // A name listed twice is asked for once, at its first place.
      for (const THeadingStyle& s : Choices.Styles)
        if (s.Checked && std::find(request.HeadingStyles.begin(), request.HeadingStyles.end(),
                                   s.Name) == request.HeadingStyles.end())
          request.HeadingStyles.push_back(s.Name);
      request.OutlineLevels = Choices.OutlineLevels;
      // Bookmarks alone ask for no headings: without a checked style or outline levels there would
      // be nothing to build them from.
      request.Headings = !request.HeadingStyles.empty() || request.OutlineLevels;
    }
    request.Links = Choices.Links;
  }
  return request;
}

TMarkBlock HeadingMarks(const TLayout& Layout, const TMarkChoices& Choices,
                        const TProgressEvents& Progress) {
  std::vector<TEntry> entries;
  std::vector<bool> taken(Layout.Headings.size(), false);
  StyleEntries(Layout.Headings, Choices.Styles, entries, taken);
  if (Choices.OutlineLevels) OutlineLevelEntries(Layout.Headings, Choices.Styles, entries, taken);
  const std::vector<TEntry> outline = Outline(std::move(entries));
  // The total is taken after Outline, so it includes the fillers, which step the progress too.
  Progress.DoStart("Scanning headings...", static_cast<std::int32_t>(outline.size()));
  TMarkBlock block;
  for (const TEntry& entry : outline) {
    WriteWordOutlineMark(block, entry.Title, entry.Page, entry.ChildCount);
    Progress.DoStep();
  }
  return block;
}

TMarkBlock LinkMarks(const TLayout& Layout, const TMarkChoices& Choices,
                     const TProgressEvents& Progress) {
  Progress.DoStart("Scanning hyperlinks...", static_cast<std::int32_t>(Layout.Links.size()));
  const TLinkTargets targets(Layout, Choices.DocumentFile);
  const std::size_t pages = Layout.Pages.size();
  TMarkBlock block;
  TTarget target;
  for (const TLayoutLink& link : Layout.Links) {
    // Steps before the checks, so skipped links still bring the progress to its total.
    Progress.DoStep();
    // Pages count from 1; this guards the index into Layout.Pages below.
    if (link.Page < 1 || static_cast<std::size_t>(link.Page) > pages) continue;
    if (!targets.Resolve(link, target)) continue;
    // Pages measure from the top, PDF from the bottom.
    const double height = Layout.Pages[static_cast<std::size_t>(link.Page) - 1].Height;
    // On a page 842 high, a rectangle with top 100 and height 12 runs from 730 to 742 in PDF.
    // Edges are rounded after adding, not the width or height by itself.
    for (const TLayoutRect& r : link.Rects)
      if (OnPaper(r))
        WriteLinkMark(block, Round(r.Left), Round(height - (r.Top + r.Height)),
                      Round(r.Left + r.Width), Round(height - r.Top), link.Page,
                      Choices.Appearance.Border, Choices.Appearance.Color, target.Kind,
                      target.Text);
  }
  return block;
}

TMarkBlock SlideMarks(const TLayout& Layout) {
  TMarkBlock block;
  for (const TLayoutSlide& slide : Layout.Slides)
    WriteSlideOutlineMark(block, slide.Title, slide.Number);
  return block;
}

TMarkBlock LayoutMarks(TDocumentMode Kind, const TLayout& Layout, const TMarkChoices& Choices,
                       const TProgressEvents& Progress) {
  TMarkBlock block;
  // Parts are appended, so the order of the calls below is the order of the marks.
  auto add = [&block](const TMarkBlock& Part) {
    for (const std::string& line : Part.Lines()) block.Add(line);
  };
  if (Kind == TDocumentMode::dmPowerPoint) {
    if (Choices.Bookmarks) add(SlideMarks(Layout));
  } else if (Kind == TDocumentMode::dmWord) {
    if (Choices.Bookmarks) add(HeadingMarks(Layout, Choices, Progress));
    if (Choices.Links) add(LinkMarks(Layout, Choices, Progress));
  }
  return block;
}

}  // namespace pq
