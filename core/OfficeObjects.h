// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The Office object model as the program drives it: Word, Excel and PowerPoint
// applications, their documents, and what the scanners read from a Word
// document. Lengths and positions are in points, page, item and slide numbers
// are 1-based, and true is -1 where a value is an Office number. Arguments
// held in std::optional are passed as omitted when empty. Every failed call
// raises OfficeError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/OfficeDocument.h"
#include "core/OfficeError.h"

namespace pq {

// A Word document, Excel workbook or PowerPoint presentation.
class IAutomationDocument {
 public:
  virtual ~IAutomationDocument() = default;
  // BuiltInDocumentProperties(Index), its value converted to text.
  virtual std::string BuiltInDocumentPropertyText(std::int32_t Index) = 0;
  // BuiltInDocumentProperties(Index), its value converted to a date and time.
  virtual TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t Index) = 0;
  // The document's full path.
  virtual std::string FullName() = 0;
  // Saved: false when the document has changes not saved. Setting it true
  // marks the document unchanged again. A stand-in without the notion answers
  // true and ignores it.
  virtual bool Saved() { return true; }
  virtual void SetSaved(bool Value) { (void)Value; }
};

// ---------------------------------------------------------------- Word

// Word's Information() codes the program reads.
inline constexpr std::int32_t wdActiveEndPageNumber = 3;
inline constexpr std::int32_t wdHorizontalPositionRelativeToPage = 5;
inline constexpr std::int32_t wdVerticalPositionRelativeToPage = 6;
inline constexpr std::int32_t wdFirstCharacterLineNumber = 10;
inline constexpr std::int32_t wdWithInTable = 12;

// PrintOut's Range values.
inline constexpr std::int32_t wdPrintAllDocument = 0;
inline constexpr std::int32_t wdPrintSelection = 1;
inline constexpr std::int32_t wdPrintCurrentPage = 2;
inline constexpr std::int32_t wdPrintRangeOfPages = 4;

// The arguments of a Word document's PrintOut, in their order (the 13th,
// ActivePrinterMacGX, is always omitted).
struct TWordPrintOut {
  std::optional<bool> Background;
  std::optional<bool> Append;
  std::optional<std::int32_t> Range;
  std::optional<std::string> OutputFileName;
  std::optional<std::string> From;
  std::optional<std::string> To;
  std::optional<std::int32_t> Item;
  std::optional<std::int32_t> Copies;
  std::optional<std::string> Pages;
  std::optional<std::int32_t> PageType;
  std::optional<bool> PrintToFile;
  std::optional<bool> Collate;
  std::optional<bool> ManualDuplexPrint;
  bool operator==(const TWordPrintOut&) const = default;
};

struct TWordPageSetup {
  std::int32_t Orientation = 0;  // 0 portrait, 1 landscape
  double PageWidth = 0;
  double PageHeight = 0;
  double LeftMargin = 0;
  std::int32_t PaperSize = 0;  // Word's paper value 0 to 41
};

struct TBorderDistances {
  double Top = 0;
  double Left = 0;
  double Bottom = 0;
  double Right = 0;
};

class IWordHyperlink;

// A Word range or the selection (which is a range too).
class IWordRange {
 public:
  virtual ~IWordRange() = default;
  virtual std::int32_t Start() = 0;
  virtual void SetStart(std::int32_t Value) = 0;
  virtual std::int32_t End() = 0;
  virtual void SetEnd(std::int32_t Value) = 0;
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& Value) = 0;
  virtual void Select() = 0;
  // Find.Style = Style, then Find.Execute: moves the range onto the next text
  // of that style; false when there is none.
  virtual bool FindStyle(const std::string& Style) = 0;
  // Find.ParagraphFormat.OutlineLevel = Level (1 to 9), then Find.Execute:
  // moves the range onto the next paragraph of the main text at that outline
  // level, one paragraph at a time; false when there is none. An adapter
  // without outline levels finds none.
  virtual bool FindOutlineLevel(std::int32_t) { return false; }
  // Of the range's first paragraph: its style's NameLocal, and the outline
  // level that style gives its paragraphs (0 for body text).
  virtual std::string ParagraphStyleName() { return {}; }
  virtual std::int32_t StyleOutlineLevel() { return 0; }
  // Paragraphs(1).Range
  virtual std::unique_ptr<IWordRange> FirstParagraph() = 0;
  // Information(Type): the page (3), the position from the page's top-left
  // corner (5, 6), the line number of the first character (10), in a table
  // (12, -1 or 0).
  virtual double Information(std::int32_t Type) = 0;
  virtual TBorderDistances BorderDistances() = 0;
  virtual double FontSize() = 0;
  // Moves by Count characters; returns how far it moved.
  virtual std::int32_t MoveLeft(std::int32_t Count) = 0;
  virtual std::int32_t MoveRight(std::int32_t Count) = 0;
  // ComputeStatistics(1): the number of lines.
  virtual std::int32_t ComputeStatistics(std::int32_t Statistic) = 0;
  // Puts the insertion point on the last character of its printed line: right
  // one character at a time while the line number stays and End still changes,
  // then one back. An adapter that knows where lines end answers in one call.
  virtual void MoveToLineEnd() {
    const double line = Information(wdFirstCharacterLineNumber);
    std::int32_t last = End();
    while (true) {
      MoveRight(1);
      const std::int32_t now = End();
      if (now == last || Information(wdFirstCharacterLineNumber) != line) break;
      last = now;
    }
    MoveLeft(1);
  }
  virtual bool InRange(IWordRange& Other) = 0;
  // Sections(1).PageSetup of the range.
  virtual TWordPageSetup SectionPageSetup() = 0;
  virtual std::int32_t HyperlinksCount() = 0;
  virtual std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) = 0;
};

class IWordShape {
 public:
  virtual ~IWordShape() = default;
  virtual double Left() = 0;
  virtual double Top() = 0;
  virtual double Width() = 0;
  virtual double Height() = 0;
  virtual std::unique_ptr<IWordRange> Anchor() = 0;
  virtual bool TextFrameHasText() = 0;
  virtual std::unique_ptr<IWordRange> TextFrameTextRange() = 0;
  virtual double TextFrameMarginLeft() = 0;
  virtual double TextFrameMarginTop() = 0;
};

class IWordHyperlink {
 public:
  virtual ~IWordHyperlink() = default;
  virtual std::int32_t Type() = 0;  // 0 range, 1 shape, 2 inline shape
  virtual std::string Address() = 0;
  virtual std::string SubAddress() = 0;
  virtual std::unique_ptr<IWordRange> Range() = 0;
  virtual std::unique_ptr<IWordShape> Shape() = 0;
};

class IWordField {
 public:
  virtual ~IWordField() = default;
  virtual std::int32_t Type() = 0;
  virtual std::unique_ptr<IWordRange> Code() = 0;
  virtual std::unique_ptr<IWordRange> Result() = 0;
};

class IWordDocument : public IAutomationDocument {
 public:
  virtual void PrintOut(const TWordPrintOut& Arguments) = 0;
  virtual std::unique_ptr<IWordRange> Range(std::int32_t Start, std::int32_t End) = 0;
  virtual std::unique_ptr<IWordRange> Content() = 0;
  // Sections(1).PageSetup; PaperSize is PageSetup.PaperSize of the document.
  virtual TWordPageSetup FirstSectionPageSetup() = 0;
  virtual std::int32_t StylesCount() = 0;
  // Styles(Index).NameLocal: an index 1 to StylesCount, or -2 to -10 for the
  // built-in headings 1 to 9.
  virtual std::string StyleNameLocal(std::int32_t Index) = 0;
  // The paragraph styles that give their paragraphs an outline level 1 to 9
  // (Styles(i).ParagraphFormat.OutlineLevel), with it, in collection order.
  virtual std::vector<std::pair<std::string, std::int32_t>> OutlineStyles() { return {}; }
  // Bookmarks.ShowHidden. An adapter whose documents have no such setting
  // answers false and ignores the change.
  virtual bool BookmarksShowHidden() { return false; }
  virtual void SetBookmarksShowHidden(bool Value) = 0;
  // Application.ScreenUpdating for this document's window: off while a scan
  // walks the document, so that no step repaints it. An adapter without such
  // a setting answers true and ignores the change.
  virtual bool ScreenUpdating() { return true; }
  virtual void SetScreenUpdating(bool) {}
  virtual bool BookmarkExists(const std::string& Name) = 0;
  virtual std::unique_ptr<IWordRange> BookmarkRange(const std::string& Name) = 0;
  virtual std::int32_t FieldsCount() = 0;
  virtual std::unique_ptr<IWordField> Field(std::int32_t Index) = 0;
  virtual std::int32_t TablesOfContentsCount() = 0;
  virtual void UpdateTableOfContents(std::int32_t Index) = 0;
  virtual std::int32_t HyperlinksCount() = 0;
  virtual std::unique_ptr<IWordHyperlink> Hyperlink(std::int32_t Index) = 0;
  virtual std::int32_t ShapesCount() = 0;
  virtual std::unique_ptr<IWordShape> Shape(std::int32_t Index) = 0;
  virtual std::int32_t InlineShapesCount() = 0;
  virtual std::unique_ptr<IWordRange> InlineShapeRange(std::int32_t Index) = 0;
};

// ---------------------------------------------------------------- Excel

// The arguments of PrintOut of a workbook or a sheet, in their order.
struct TExcelPrintOut {
  std::optional<std::int32_t> From;
  std::optional<std::int32_t> To;
  std::optional<std::int32_t> Copies;
  std::optional<bool> Preview;
  std::optional<std::string> ActivePrinter;
  std::optional<bool> PrintToFile;
  std::optional<bool> Collate;
  std::optional<std::string> PrToFileName;
  bool operator==(const TExcelPrintOut&) const = default;
};

class IExcelWorkbook : public IAutomationDocument {
 public:
  virtual void PrintOut(const TExcelPrintOut& Arguments) = 0;
  // ActiveSheet.PrintOut
  virtual void PrintOutActiveSheet(const TExcelPrintOut& Arguments) = 0;
};

// ---------------------------------------------------------------- PowerPoint

// PrintOptions values (Office numbers: -1 true, 0 false).
struct TPowerPointPrintOptions {
  std::int32_t PrintColorType = 1;  // 1 colour, 2 black and white, 3 pure black and white
  std::int32_t Collate = -1;
  std::int32_t FitToPage = 0;
  std::int32_t FrameSlides = 0;
  std::int32_t NumberOfCopies = 1;
  // 1 slides, 2/3/4 handouts of 2/3/6 slides, 5 notes pages, 6 outline,
  // 8/9 handouts of 4/9 slides.
  std::int32_t OutputType = 1;
  std::int32_t PrintHiddenSlides = 0;
  std::int32_t PrintInBackground = -1;
  std::int32_t RangeType = 1;  // 1 all, 2 selection, 3 current, 4 slide range
  std::string ActivePrinter;
  bool operator==(const TPowerPointPrintOptions&) const = default;
};

class IPowerPointPresentation : public IAutomationDocument {
 public:
  virtual std::int32_t SlidesCount() = 0;
  // Slides(Index).Shapes.HasTitle, and the title's text.
  virtual bool SlideHasTitle(std::int32_t Index) = 0;
  virtual std::string SlideTitle(std::int32_t Index) = 0;
  // The presentation's PrintOptions: read them, change what is wanted, write
  // them back; each changed value is set in the order of the struct.
  virtual TPowerPointPrintOptions PrintOptions() = 0;
  virtual void SetPrintOptions(const TPowerPointPrintOptions& Options) = 0;
  virtual void PrintOut(std::int32_t From, std::int32_t To, const std::string& PrintToFile,
                        std::int32_t Copies, bool Collate) = 0;
};

}  // namespace pq

// ---------------------------------------------------------------- Command bars

// CommandBars.Add's Position for a toolbar at the top of the window.
inline constexpr std::int32_t msoBarTop = 1;
// Controls.Add's Type for a button.
inline constexpr std::int32_t msoControlButton = 1;

// A button of a toolbar.
class ICommandBarButton {
 public:
  virtual ~ICommandBarButton() = default;
  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& Value) = 0;
  virtual std::int32_t FaceId() = 0;
  virtual void SetFaceId(std::int32_t Value) = 0;
  // The macro the button runs.
  virtual std::string OnAction() = 0;
  virtual void SetOnAction(const std::string& Value) = 0;
  // Gives the button Picture (a PNG file's bytes) as its face. Office pastes
  // the face from the clipboard; here the picture is handed over directly, so
  // the clipboard stays as the user left it.
  virtual void PasteFace(const std::string& Picture) = 0;
  // Whether the button shows a face of its own.
  virtual bool HasFace() = 0;
  // Runs the button's action as a click would, on the program's active document.
  virtual void Execute() = 0;
  // Removes the button from its toolbar, with its face; the buttons after it
  // move up one place.
  virtual void Delete() = 0;
};

class ICommandBarControls {
 public:
  virtual ~ICommandBarControls() = default;
  virtual std::int32_t Count() = 0;
  // Controls(Index), 1-based, as a button.
  virtual std::unique_ptr<ICommandBarButton> Item(std::int32_t Index) = 0;
  // Controls.Add(Type, Id): a new control at the end, as a button.
  virtual std::unique_ptr<ICommandBarButton> Add(std::optional<std::int32_t> Type,
                                                 std::optional<std::int32_t> Id) = 0;
};

class ICommandBar {
 public:
  virtual ~ICommandBar() = default;
  virtual std::string Name() = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual std::unique_ptr<ICommandBarControls> Controls() = 0;
  // Removes the bar for good.
  virtual void Delete() = 0;
};

// The arguments of CommandBars.Add, in their order.
struct TCommandBarAdd {
  std::optional<std::string> Name;
  std::optional<std::int32_t> Position;
  std::optional<bool> MenuBar;
  std::optional<bool> Temporary;
  bool operator==(const TCommandBarAdd&) const = default;
};

// The toolbars of a program; those not Temporary stay from one start to the next.
class ICommandBars {
 public:
  virtual ~ICommandBars() = default;
  virtual std::int32_t Count() = 0;
  // CommandBars(Index), 1-based.
  virtual std::unique_ptr<ICommandBar> Item(std::int32_t Index) = 0;
  // CommandBars(Name); raises when no bar has that name.
  virtual std::unique_ptr<ICommandBar> Item(const std::string& Name) = 0;
  virtual std::unique_ptr<ICommandBar> Add(const TCommandBarAdd& Arguments) = 0;
};

// The macro libraries a program loads at every start (AddIns). Office loads
// what lies in its startup folder by itself; LibreOffice loads only the
// libraries registered with it.
class IOfficeAddIns {
 public:
  virtual ~IOfficeAddIns() = default;
  // Registers the macro library in Folder, where it stays; a registration of a
  // library of the same name is replaced. Returns the library's name.
  virtual std::string Add(const std::string& Folder) = 0;
  // Drops the registration of the library Name; false when there was none.
  virtual bool Remove(const std::string& Name) = 0;
  virtual bool Exists(const std::string& Name) = 0;
};
