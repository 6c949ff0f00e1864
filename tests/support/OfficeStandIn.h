// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A small Office in memory: programs with versions, printers and documents;
// documents with built-in properties, page setup, styles, slides, and a Word
// text made of paragraphs with styles, printed lines and positions, fields,
// hyperlinks, shapes with text frames, inline pictures and bookmarks. Tests fill it with data; code
// drives it through IOfficeAutomation as it would drive Office, and the stand-in records what was
// printed. PrintOut to a file writes a one-page PostScript file there.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/OfficeAutomation.h"

namespace pq {

class TOfficeStandIn : public IOfficeAutomation {
 public:
  // A property without value (monostate) raises when read, as Office does.
  using TPropertyValue = std::variant<std::monostate, std::string, TOfficeDateTime>;

  struct TParagraph {
    std::string Text;  // without the paragraph mark
    std::string Style = "Normal";
    std::int32_t Page = 1;
    double Left = 72;  // position of the first character on its page
    double Top = 72;
    double FontSize = 10;  // a character is half as wide
    bool InTable = false;
    // Characters per printed line, the mark included; 0: one line.
    std::int32_t CharsPerLine = 0;
    double LineHeight = 12;
    TBorderDistances Borders = {};
    bool Landscape = false;         // in a landscape section
    std::int32_t OutlineLevel = 0;  // 0 body text; else its style's or its own
  };
  struct TField {
    std::int32_t Type = 0;
    std::string Code;
    std::int32_t Start = 0;  // the result's place in the main text
    std::int32_t End = 0;
  };
  struct THyperlink {
    std::int32_t Type = 0;  // 0 range, 1 shape, 2 inline shape
    std::string Address;
    std::string SubAddress;
    std::int32_t Start = 0;  // in the text that holds the link
    std::int32_t End = 0;
    std::int32_t ShapeIndex = 0;  // 1-based, for Type 1
  };
  struct TShape {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    std::int32_t AnchorPosition = 0;
    // The text frame's own text and links; no paragraphs: the frame is empty.
    std::vector<TParagraph> Paragraphs = {};
    std::vector<THyperlink> Hyperlinks = {};
    double MarginLeft = 7.2, MarginTop = 3.6;
    bool CanHoldText = true;  // false: reading its text frame raises
  };
  struct TBookmark {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    bool Hidden = false;
  };
  struct TExcelPrint {
    bool ActiveSheet = false;  // ActiveSheet.PrintOut rather than the workbook's
    TExcelPrintOut Arguments;
    bool operator==(const TExcelPrint&) const = default;
  };
  struct TPowerPointPrint {
    std::int32_t From = 0, To = 0;
    std::string File;
    std::int32_t Copies = 0;
    bool Collate = false;
    TPowerPointPrintOptions Options;  // as set when PrintOut ran
    std::string Printer;
  };

  struct TDocument {
    std::map<std::int32_t, TPropertyValue> Properties;
    std::string FullName;
    TWordPageSetup PageSetup{0, 595.3, 841.9, 72, 7};
    std::vector<std::string> Styles = {"Normal", "Heading 1", "Heading 2", "Heading 3"};
    // The outline level a style gives its paragraphs; a style not named has none.
    std::map<std::string, std::int32_t> StyleOutlineLevels;
    std::vector<TParagraph> Paragraphs;
    std::vector<TField> Fields;
    std::vector<THyperlink> Hyperlinks;
    std::vector<TShape> Shapes;
    std::vector<std::pair<std::int32_t, std::int32_t>> InlineShapes;  // start, end
    std::map<std::string, TBookmark> Bookmarks;
    bool ShowHiddenBookmarks = false;
    bool ScreenUpdating = true;
    std::int32_t ScreenUpdatingOffs = 0;  // how often it was turned off
    std::int32_t TablesOfContents = 0;
    std::vector<std::int32_t> TablesOfContentsUpdated;
    std::vector<std::optional<std::string>> Slides;  // titles; none: no title
    TPowerPointPrintOptions PrintOptions;
    // What was printed.
    std::vector<TWordPrintOut> WordPrints;
    std::vector<TExcelPrint> ExcelPrints;
    std::vector<TPowerPointPrint> PowerPointPrints;
    // The printer PrintOut found set, one entry per Word or PowerPoint print.
    std::vector<std::string> PrintedOn;
    // PrintOut raises with this text.
    std::optional<std::string> PrintError;
    // Calls that raise: operation ("Information(5)", "Field.Code", "Find",
    // "TextFrame", "SlideTitle", "InlineShapes") to the call that raises,
    // counted from 1; 0: every call. Calls counts the calls made.
    std::map<std::string, std::int32_t> FailAt;
    std::map<std::string, std::int32_t> CallsMade;
  };

  // A toolbar button and a toolbar, as the command bars keep them.
  struct TButton {
    std::int32_t Type = 1;
    std::optional<std::int32_t> Id;
    std::string Caption;
    std::int32_t FaceId = 0;
    std::string OnAction;
    std::string Face;  // the picture given by PasteFace
  };
  struct TCommandBar {
    TCommandBarAdd Added;  // how Add was called
    bool Visible = false;
    std::vector<TButton> Controls;
  };

  struct TProgram {
    std::optional<std::string> Version;       // none: reading it raises
    std::optional<TDocument> ActiveDocument;  // none: no document open
    std::string Name = {};                    // empty: the Office program's own name
    std::string ActivePrinter = "Office Default Printer";
    std::vector<TDocument> OtherDocuments = {};  // open, not active
    std::int32_t WindowState = 0;
    std::string StartupPath = {};
    bool Installed = true;  // false: connecting raises
    bool Connected = false;
    bool Quit = false;
    std::vector<TCommandBar> CommandBars = {};
    std::vector<std::string> AddIns = {};  // registered library folders
    // A command-bar or add-in operation of this name ("Add", "Item",
    // "Controls.Add", "Caption", "PasteFace", "AddIns.Add", ...) raises.
    std::string FailingOperation = {};
  };

  enum class TCreation : std::uint8_t { crCreated, crEmpty, crFails };

  // What CreateOleObject finds under a programmatic identifier.
  struct TRegisteredObject {
    TCreation Creation = TCreation::crCreated;
    std::optional<std::string> Version;
    std::string StartupPath = {};
  };

  TOfficeStandIn();

  std::map<TDocumentMode, TProgram> Programs;
  std::map<std::string, TRegisteredObject> Objects;
  // Documents that Open finds, by file name.
  std::map<std::string, TDocument> Files;

  // What happened to the late-bound objects.
  int ObjectsCreated = 0;
  int ObjectsQuit = 0;
  // Every changing call, in order ("ActivePrinter=Name", "PrintOut", ...).
  std::vector<std::string> Calls;
  // Connections, quits, late-bound objects, startup folders, command bars and
  // add-ins in order, each with its program ("Excel: Connect",
  // "Excel: CommandBars.Add Pelquin", "Excel.Application: Quit", ...).
  std::vector<std::string> Trace;

  void Connect(TDocumentMode Mode) override;
  void Disconnect(TDocumentMode Mode, bool Quit) override;
  bool Connected(TDocumentMode Mode) override;
  IOfficeApplication& Application(TDocumentMode Mode) override;

  std::unique_ptr<IWordDocument> ActiveWordDocument() override;
  std::unique_ptr<IWordRange> WordSelection() override;
  std::unique_ptr<IExcelWorkbook> ActiveWorkbook() override;
  std::unique_ptr<IPowerPointPresentation> ActivePresentation() override;
  TOfficeEventQueue& Events() override { return *events_; }

  std::string Version(TDocumentMode Mode) override;
  std::unique_ptr<IAutomationDocument> ActiveDocument(TDocumentMode Mode) override;
  std::unique_ptr<ILateBoundApplication> CreateOleObject(const std::string& ProgId) override;
  std::unique_ptr<ICommandBars> CommandBars(TDocumentMode Mode) override;
  std::unique_ptr<IOfficeAddIns> AddIns(TDocumentMode Mode) override;

  // The Word selection's place in the active document: in its main text
  // (story 0) or in the text frame of shape n (story n).
  std::int32_t SelectionStart = 0;
  std::int32_t SelectionEnd = 0;
  std::int32_t SelectionStory = 0;

  TProgram& ProgramOf(TDocumentMode Mode);
  TDocument& ActiveOf(TDocumentMode Mode);

 private:
  std::shared_ptr<TOfficeEventQueue> events_;
  // Application objects point back at their stand-in: a copy builds its own.
  struct TApps {
    TApps() = default;
    TApps(const TApps&) {}
    TApps& operator=(const TApps&) {
      Apps.clear();
      return *this;
    }
    std::map<TDocumentMode, std::unique_ptr<IOfficeApplication>> Apps;
  } apps_;
};

// The text of a stand-in Word document: each paragraph followed by "\r".
std::string StandInText(const TOfficeStandIn::TDocument& Document);

}  // namespace pq
