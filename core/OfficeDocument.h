// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// An Office document as this program uses it, whichever suite opened it: its
// information, its paragraph styles, printing it to a PDF file, and its layout
// as one plain value the mark writers turn into bookmarks and links. A suite
// fills these values; nothing here imitates a suite's own API. Lengths are in
// points, page and slide numbers count from 1. Every failed call raises
// OfficeError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "core/OfficeError.h"
#include "core/OfficeEvents.h"
#include "core/ProgressEvents.h"

namespace pq {

class IOfficeToolbars;

// A date and time as the document stores it (local time).
struct TOfficeDateTime {
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;
  bool operator==(const TOfficeDateTime&) const = default;
};

// The document information; a value the document does not hold stays empty.
struct TDocumentInfo {
  std::string Title, Author, Subject, Keywords;
  std::optional<TOfficeDateTime> Created, Modified;
  // The program that prints the document, with its version
  // ("LibreOffice Writer 7.4.7.2").
  std::string Creator;
  bool operator==(const TDocumentInfo&) const = default;
};

// A paragraph style of a text document.
struct TParagraphStyle {
  std::string Name;  // as the suite shows it to the user
  // The outline level it gives its paragraphs, 1 to 9; 0 for body text.
  std::int32_t OutlineLevel = 0;
  // 1 to 9 for the suite's built-in "Heading N"; 0 for any other style.
  std::int32_t HeadingLevel = 0;
  bool operator==(const TParagraphStyle&) const = default;
};

// One row of the style list: paragraphs of Name are headings at Level
// (clamped to 1 to 9) when Checked.
struct THeadingStyle {
  std::string Name;
  std::int32_t Level = 1;
  bool Checked = false;
  bool operator==(const THeadingStyle&) const = default;
};

// The first page's paper, as the document sets it up (not turned).
struct TDocumentPaper {
  double Width = 0;
  double Height = 0;
  bool Landscape = false;
  std::string Name;  // the paper's name, "Unknown" when it has none
};

// ---------------------------------------------------------------- printing

// Which part of the document is printed.
enum class TPrintScope : std::uint8_t { psAll, psCurrentPage, psSelection, psPages };

// What is printed. A kind refuses what it cannot print with OfficeError.
enum class TPrintContent : std::uint8_t {
  pcDocument,    // a text document's pages
  pcProperties,  // a text document's other printouts, which the suite cannot print
  pcComments,
  pcStyles,
  pcAutoText,
  pcKeys,
  pcActiveSheet,  // a workbook's active sheet
  pcWorkbook,     // every sheet
  pcSlides,
  pcHandouts,
  pcNotes,
  pcOutline,
};

enum class TPageParity : std::uint8_t { ppAll, ppOdd, ppEven };

struct TPrintRequest {
  std::string PdfFile;  // where the printed PDF goes (a new file in a job folder)
  std::string Printer;  // the printer the document is printed for; empty: its own
  TPrintScope Range = TPrintScope::psAll;
  std::string Pages;      // psPages of a text document: "1-3,7"
  std::int32_t From = 1;  // psPages of a workbook (pages) or a presentation (slides)
  std::int32_t To = 1;
  TPrintContent Content = TPrintContent::pcDocument;
  TPageParity Parity = TPageParity::ppAll;
  std::int32_t Copies = 1;
  bool Collate = true;
  // Presentations.
  std::int32_t SlidesPerPage = 6;  // handouts: 2, 3, 4, 6 or 9
  bool Grayscale = false;
  bool PureBlackAndWhite = false;
  bool ScaleToFit = false;
  bool FrameSlides = false;
  bool PrintHidden = false;
  bool operator==(const TPrintRequest&) const = default;
};

// ---------------------------------------------------------------- layout

// What a layout pass reads; what is not asked for stays empty.
struct TLayoutRequest {
  bool Headings = false;
  // The paragraph styles whose paragraphs are headings (besides outline levels).
  std::vector<std::string> HeadingStyles;
  bool OutlineLevels = false;  // paragraphs with an outline level are headings too
  bool Links = false;
  bool Slides = false;
  bool operator==(const TLayoutRequest&) const = default;
};

// A rectangle on a printed page, from the page's top-left corner.
struct TLayoutRect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TLayoutRect&) const = default;
};

struct TLayoutPage {
  double Width = 0, Height = 0;  // as printed
  bool operator==(const TLayoutPage&) const = default;
};

// A paragraph that may become an outline entry, in document order.
struct TLayoutHeading {
  // Its paragraph style: the name the request listed it by, else the name the
  // suite shows.
  std::string Style;
  std::int32_t OutlineLevel = 0;  // the paragraph's own, 0 for none
  // The outline level its style gives (0 for none): a listed style that makes
  // outline levels decides for its paragraphs.
  std::int32_t StyleOutlineLevel = 0;
  std::string Number;  // its list label ("1.2"), empty for none
  std::string Text;
  std::int32_t Page = 0;
  double Top = 0;  // from the page's top
  // The paragraph before it in the same text (body, cell, frame) has the same
  // style: a heading of several paragraphs is one entry.
  bool AfterSameStyle = false;
  bool operator==(const TLayoutHeading&) const = default;
};

enum class TLayoutTarget : std::uint8_t {
  ltWebAddress,     // Address: a URI (web, mail, anything with a scheme)
  ltFile,           // Address: a file path, absolute or relative to the document
  ltPage,           // Page: a page of this document
  ltBookmark,       // Address: a bookmark's name
  ltReferenceMark,  // Address: a reference mark's name
};

// A link; one rectangle for each printed line of it, all on Page (a link
// printed on two pages is two links).
struct TLayoutLink {
  std::int32_t Page = 0;
  std::vector<TLayoutRect> Rects;
  TLayoutTarget Target = TLayoutTarget::ltWebAddress;
  std::string Address;
  std::int32_t TargetPage = 0;
  bool operator==(const TLayoutLink&) const = default;
};

// A bookmark or reference mark: where a link to its name leads.
struct TLayoutAnchor {
  std::string Name;
  std::int32_t Page = 0;
  double Top = 0;
  bool operator==(const TLayoutAnchor&) const = default;
};

struct TLayoutSlide {
  std::int32_t Number = 0;
  std::string Title;  // empty for a slide without a title
  bool Hidden = false;
  bool operator==(const TLayoutSlide&) const = default;
};

struct TLayout {
  std::vector<TLayoutPage> Pages;
  std::vector<TLayoutHeading> Headings;
  std::vector<TLayoutLink> Links;
  std::vector<TLayoutAnchor> Bookmarks;
  std::vector<TLayoutAnchor> ReferenceMarks;
  std::vector<TLayoutSlide> Slides;
  bool operator==(const TLayout&) const = default;
};

// ---------------------------------------------------------------- documents

// What the window's attach mode puts back after a run on the user's own
// document: its window and its selection.
struct TViewState {
  std::int32_t WindowState = 0;  // 0 normal, 1 maximised, 2 minimised
  std::int64_t SelectionStart = 0, SelectionEnd = 0;
  bool operator==(const TViewState&) const = default;
};

class IOfficeDocument {
 public:
  virtual ~IOfficeDocument() = default;
  virtual TDocumentMode Kind() const = 0;
  virtual std::string FileName() = 0;
  virtual TDocumentInfo Info() = 0;
  // Of a text document; others have none.
  virtual std::vector<TParagraphStyle> ParagraphStyles() { return {}; }
  virtual TDocumentPaper Paper() = 0;
  // The printer the document prints on.
  virtual std::string Printer() = 0;
  // Prints to Request.PdfFile: exact page sizes, the copies and order asked
  // for, and the document's own links kept. The document stays as it was,
  // unsaved changes and all.
  virtual void Print(const TPrintRequest& Request) = 0;
  // The layout as the suite lays out the pages it prints, whatever its view
  // shows. Progress counts the steps of a long pass.
  virtual TLayout Layout(const TLayoutRequest& Request, const TProgressEvents& Progress) = 0;
  virtual TViewState ViewState() = 0;
  virtual void RestoreViewState(const TViewState& State) = 0;
  // False when the document has changes not saved; marking it saved again
  // leaves its content as it is.
  virtual bool Saved() = 0;
  virtual void SetSaved(bool Value) = 0;
  // Closes the document, unsaved, when this program opened it; a document of
  // the user's stays open.
  virtual void Close() = 0;
};

// A turn at the office suite: while it lives, no other of this user's
// conversions works with the same suite.
class IOfficeTurn {
 public:
  virtual ~IOfficeTurn() = default;
};

// The office suite: its programs for the three kinds, their documents and
// toolbars, and the events they raise.
class IOfficeSuite {
 public:
  virtual ~IOfficeSuite() = default;
  // Attaches to the kind's program, starting the suite when none runs.
  virtual void Connect(TDocumentMode Kind) = 0;
  // Releases the program; quits it first when Quit is set.
  virtual void Disconnect(TDocumentMode Kind, bool Quit) = 0;
  virtual bool Connected(TDocumentMode Kind) = 0;
  // "LibreOffice Writer" and its version.
  virtual std::string ProgramName(TDocumentMode Kind) = 0;
  virtual std::string Version(TDocumentMode Kind) = 0;
  // Opens File as a document of Kind; it becomes the program's active one.
  virtual std::unique_ptr<IOfficeDocument> Open(TDocumentMode Kind, const std::string& File) = 0;
  // The program's active document; null when none is open.
  virtual std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Kind) = 0;
  virtual std::int32_t DocumentCount(TDocumentMode Kind) = 0;
  // The toolbars of the kind's program, for the installer.
  virtual std::unique_ptr<IOfficeToolbars> Toolbars(TDocumentMode Kind) = 0;
  // Where the programs' events wait for the window's thread.
  virtual TOfficeEventQueue& Events() = 0;

  // From now on no wait on the suite goes on past Seconds (0: each call only
  // has the suite's own limit); a wait that would raises OfficeError.
  virtual void SetTimeLimit(int Seconds) { (void)Seconds; }
  // Waits at most Seconds (0: as long as it takes) for a turn at the suite;
  // OfficeError when the time is up. Nothing when turns are not needed.
  virtual std::unique_ptr<IOfficeTurn> TakeTurn(int Seconds) {
    (void)Seconds;
    return nullptr;
  }
  // Another thread's last word before the process ends on a signal: close
  // what this object opened and end the suite it started, within seconds.
  virtual void Abandon() {}
  // The window's end: documents this object opened close (unless changed
  // since), and a suite it started ends when nothing else is open in it. A
  // suite it only attached to is left as it is. Never raises.
  virtual void Release() {}
};

}  // namespace pq
