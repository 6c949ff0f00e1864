// SPDX-License-Identifier: AGPL-3.0-or-later
// The settings file: its keys in the order they are written, with their
// encodings, defaults and the setting each one holds. Plain data, no Qt, so the
// fuzz target reads and writes files exactly as the program does.
#pragma once

#include "engine/JobOptions.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "settings/StyleList.h"
#include "Product.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace pq {

// Describes at compile time how a key of the settings file is stored, shown and passed on: its
// section and name, the control on the window, the TSettings member that holds it and the job
// option it sets. Templates over member pointers generate plain function pairs (TJobLink), so code
// that walks kSettingKeys can move a value either way without knowing the key. The order of the
// table is part of its meaning: Configuration stands before the job option keys that refine it,
// and an image filter before its quality. Two static_asserts check the table during the build, and
// the last functions look up keys and fields and carry the style list to and from an IniFile.
enum class TSettingKind : std::uint8_t {
  // The first enumerator is also what Kind{} gives, so a table entry that leaves out .Kind would
  // turn into a version key. State the kind in each new entry.
  skVersion,   // Initialize/Version, always written as the program's version
  // The GhostDir entry has neither Field nor Default, so code that handles this kind cannot go
  // through FieldOf and has to know where the value lives.
  skGhostDir,  // the Ghostscript folder
  // Like the folder, the printer entry has a control but no Field; its value is not reached
  // through the table.
  skPrinter,   // the chosen PostScript printer's name
  // One table entry stands for a whole group of keys: Count is named in the table, while Name_n,
  // Checked_n and Level_n are built in ReadStoredStyles and WriteStoredStyles.
  skStyles,    // the Styles section: Count and the entries
  // Default is 1 or 0. In a radio group one entry has Default 1 and the others leave it at 0, so
  // the defaults alone already give a valid choice, such as NoRect in group 1.
  skBool,      // check box, or radio button when Group is set
  // Both ends belong to the range: Resolution takes 72 as well as 4000. EditMaxSubset spans
  // INT_MIN to INT_MAX, so no integer falls outside it.
  skInteger,   // spin field, kept within Low to High
  // High is a count here, not a greatest value: Magnification has High 14, so positions run from 0
  // to 13 and its default 13 is the last item.
  skIndex,     // list: item position below High (0: the quality list's own count), -1 for none
  // TSettingField has no floating-point alternative, so the setting holds the text as typed, while
  // the job option takes the parsed number as a float.
  skReal,      // threshold field text, regional format
  // Default is a number and cannot hold text, so the entries of this kind leave it out.
  skText,      // text field
};

using TSettingField =
    std::variant<std::monostate, bool TSettings::*, int TSettings::*, std::string TSettings::*>;

// Where a key's value goes in the job options. The value is the key's own: a
// check box's state (skBool), a spin value or list position (skInteger,
// skIndex), a threshold's number (skReal), a field's text (skText).
using TJobPut =
    std::variant<std::monostate, void (*)(TJobOptions&, bool), void (*)(TJobOptions&, int),
                 void (*)(TJobOptions&, float), void (*)(TJobOptions&, const std::string&)>;

// The same value read back from a record (a preset's column), as the key holds it.
using TJobGet =
    std::variant<std::monostate, bool (*)(const TJobOptions&), int (*)(const TJobOptions&),
                 float (*)(const TJobOptions&), std::string (*)(const TJobOptions&)>;

// A key's way into the job options and back.
struct TJobLink {
  // Index 0 (std::monostate) means that the key sets no job option. JobPutsMatchKinds relies on
  // the order of the alternatives: 1 bool, 2 int, 3 float, 4 string. Reordering the variant means
  // changing the numbers there too.
  TJobPut Put{};
  // Has to hold the alternative with the same index as Put, so that a value read from a preset's
  // record has the type which Put and the key's kind use. JobPutsMatchKinds enforces this at build
  // time.
  TJobGet Get{};
};

// The sub-page whose "Default values" button sets the key from the preset.
enum class TDefaultsPage : std::uint8_t {
  // Stays first, because Page{} in TSettingKey yields the zero value and entries without .Page
  // must end up here. StartPage, EndPage and OPM do set job options but are left out of any page's
  // defaults this way.
  dpNone,
  // The page is not derived from the section: Execute, StartPage and OPM are in section General
  // too, yet carry no page.
  dpGeneral,
  // Shared by the three sections ColorImages, GrayImages and MonoImages, so one button covers all
  // their keys.
  dpCompression,
  dpFonts,
  dpColor,
  // Stands for the whole Advanced section; Standards and Security, which follow it in the table,
  // belong to no page and keep their values when a page's defaults are set.
  dpAdvanced
};

namespace job_put {

// Maps a member's type to the parameter type of its Put function. The primary template also
// catches int itself, so Resolution and an enumeration such as Compatibility both end up as the
// int alternative of TJobPut.
template <class M>
struct TValueOf {
  using type = int;  // enumerations take the list position
};
// Without this specialisation a bool member would get an int parameter, land in the wrong
// alternative of TJobPut and fail JobPutsMatchKinds, which wants index 1 for skBool.
template <>
struct TValueOf<bool> {
  using type = bool;
};
// Keeps the fraction of a threshold: through the primary template 1.5 would arrive as the int 1.
template <>
struct TValueOf<float> {
  using type = float;
};
// The type has to be exactly const std::string&, as in the last alternative of TJobPut; function
// pointers do not convert between parameter types, so passing by value would not compile.
template <>
struct TValueOf<std::string> {
  using type = const std::string&;
};

// A member of the record, or of one of its image groups.
template <auto... Path>
struct TMember;
// Path of one step, for a member that sits directly in the job options:
// Job<&TJobOptions::Resolution> reaches O.Resolution.
template <auto M>
struct TMember<M> {
  // Returns a reference, so Put can assign through it. It takes a non-const record because it
  // serves writing as well; Get has to cast for it.
  static auto& Of(TJobOptions& O) { return O.*M; }
};
// Path of two steps, through an image group: <&TJobOptions::Color, &TImageOptions::Encode> reaches
// O.Color.Encode. The colour, grey and monochrome keys thus share the same code. A path of three
// steps has no specialisation and does not compile.
template <auto Group, auto M>
struct TMember<Group, M> {
  // The parentheses are needed: the group is selected first, and the second member pointer is then
  // applied to that group, not to the record.
  static auto& Of(TJobOptions& O) { return (O.*Group).*M; }
};
// The member's bare type, found without running anything, since decltype and declval only look at
// types. It starts from a non-const record, so the result carries no const, and the comparisons
// with std::string and the enum test in Put and Get work on the plain type.
template <auto... Path>
using TMemberType =
    std::remove_reference_t<decltype(TMember<Path...>::Of(std::declval<TJobOptions&>()))>;

// Writes a key's value to the member the path names. The parameter type comes from TValueOf, which
// makes the address of each instance fit one alternative of TJobPut. Enumerations are set by list
// position, so the order of the window's list and the numbering of the enumeration have to agree.
// Only the lower end is caught: -1 becomes 0, while a position beyond the list is cast as it is,
// so callers keep it below High.
template <auto... Path>
void Put(TJobOptions& O, typename TValueOf<TMemberType<Path...>>::type Value) {
  // Bound as a reference; with plain auto the assignment below would change a copy and leave the
  // record as it was.
  auto& Member = TMember<Path...>::Of(O);
  using M = TMemberType<Path...>;
  // A list without a choice counts as its first item.
  if constexpr (std::is_enum_v<M>)
    Member = static_cast<M>(std::max(0, Value));
  else
    Member = Value;
}

// The reverse of Put. The return type is deduced from the member, and it must be bool, int, float
// or std::string to fit TJobGet. A member of another type, such as double or short, therefore
// stops the build at the Job template instead of being converted silently.
template <auto... Path>
auto Get(const TJobOptions& O) {
  // The const_cast is there only because TMember::Of takes a non-const record. The result is bound
  // to a const reference and merely read, so the record does not change; keep it that way if this
  // function grows.
  const auto& Member = TMember<Path...>::Of(const_cast<TJobOptions&>(O));
  using M = TMemberType<Path...>;
  // Put turned position -1 into 0, so a list without a choice does not come back as -1 but as its
  // first item.
  if constexpr (std::is_enum_v<M>)
    return static_cast<int>(Member);
  else if constexpr (std::is_same_v<M, std::string>)
    return std::string(Member);
  else
    return Member;
}

// For a check box whose caption says the opposite of the job option. AllowOverride is such a key:
// ticked means that LockDistillerParams is false.
template <auto M>
void PutInverse(TJobOptions& O, bool Value) {
  // Value 1 of AllowOverride stores false in LockDistillerParams, and 0 stores true. GetInverse
  // negates once more, so a value survives the way there and back.
  O.*M = !Value;
}

// Must stay the mirror of PutInverse. If only one of the two negated, a preset read back to the
// window would show the box the wrong way round.
template <auto M>
bool GetInverse(const TJobOptions& O) {
  // The parentheses matter, since a plain !O.*M would apply the negation to O before the member is
  // selected.
  return !(O.*M);
}

// A radio button: called only for the chosen button of its group.
template <auto M, auto Choice>
void PutChoice(TJobOptions& O, bool) {
  // The bool is ignored and the choice is stored in any case. That is why the caller has to skip
  // the buttons that are off: run over all of group 4 in table order, the last one, RGB, would
  // replace whatever was chosen before it.
  O.*M = Choice;
}

// Works out one button's state from the shared member, so the four keys of group 4 can all be
// asked in turn. A record with ccsSRGB answers true for the key RGB.
template <auto M, auto Choice>
bool GetChoice(const TJobOptions& O) {
  // If the member holds a value that none of the group's keys names, each of them reads false and
  // no button of the group is on. A new strategy therefore needs a table entry of its own.
  return O.*M == Choice;
}

// The quality list is a ZIP depth when the filter (the key before) is ZIP, else a
// JPEG quality; the other one stays as it was.
template <auto Group>
void PutQuality(TJobOptions& O, int Value) {
  // A reference to the group inside the record, needed because the lines below assign to it. The
  // filter tested next must already be the new one, which holds as long as ColorImageFilter and
  // GrayImageFilter stand before their quality keys in the table. With ZIP the value 1 goes to
  // ZIPQuality; with JPEG or the automatic filter the same 1 goes to JPEGQuality. A list without a
  // choice, -1, counts as 0 in both cases.
  TImageOptions& Image = O.*Group;
  if (Image.Filter == TImageFilter::ifZIP)
    Image.ZIPQuality = static_cast<TZIPQuality>(std::max(0, Value));
  else
    Image.JPEGQuality = static_cast<TJPEGQuality>(std::max(0, Value));
}

// Has to pick the member by the same test as PutQuality, or the list would show a position that
// belongs to the other filter.
template <auto Group>
int GetQuality(const TJobOptions& O) {
  // Read-only, so a const reference does here and no cast is needed.
  const TImageOptions& Image = O.*Group;
  // Everything that is not ifZIP, the automatic filter included, reads the JPEG quality. The two
  // enumerations have lists of different lengths, so a position means something only together with
  // the filter: 1 is 8-bit with ZIP but the second-lowest quality with JPEG.
  return Image.Filter == TImageFilter::ifZIP ? static_cast<int>(Image.ZIPQuality)
                                             : static_cast<int>(Image.JPEGQuality);
}

}  // namespace job_put

// Builds both directions from one path, so a key cannot write one member and read another. The
// address of each function is taken at compile time, and its exact type selects the alternative of
// TJobPut and TJobGet.
template <auto... Path>
inline constexpr TJobLink Job{&job_put::Put<Path...>, &job_put::Get<Path...>};
// Takes a single member pointer, so it serves members that sit directly in the record and not
// those of an image group. Put and Get negate as a pair.
template <auto M>
inline constexpr TJobLink JobInverse{&job_put::PutInverse<M>, &job_put::GetInverse<M>};
// The keys of a radio group name the same member and differ in Choice only; the four colour
// strategies are built this way. Both functions take or give a bool, which suits skBool.
template <auto M, auto Choice>
inline constexpr TJobLink JobChoice{&job_put::PutChoice<M, Choice>, &job_put::GetChoice<M, Choice>};
// Used for colour and grey images. Monochrome images have a filter list of their own (MonoFilter)
// and no quality key, so there is no such link for them.
template <auto Group>
inline constexpr TJobLink JobQuality{&job_put::PutQuality<Group>, &job_put::GetQuality<Group>};

// One key of the settings file, written with its members' names (members left
// out are empty or 0).
struct TSettingKey {
  // Names the bracketed section in the file. Entries of a section need not be next to each other:
  // General is interrupted by Styles and Display, because the table follows the order of writing
  // and applying.
  const char* Section;
  // The name in the file, which may differ from the member and the control: PDFA belongs to
  // TSettings::PdfA and CBPdfA, OutputFolder to PrintFolder. Renaming it would make the values in
  // users' existing files unfindable.
  const char* Key;
  // SettingKeyOfControl searches by this name, so it has to match the object name exactly and
  // belong to one key only. Keys without a control, such as GhostDir and UserPasswordFile, leave
  // it out.
  const char* Control = "";  // objectName of the control on the main window
  // Decides how Default, Field, Low and High are to be understood, and which type Job.Put must
  // take.
  TSettingKind Kind{};
  // One double serves all numeric kinds without loss, since it represents each int value exactly.
  double Default = 0;  // bool 1/0, integer, index or real; ignored for text
  // A pointer to the member, not to a value, so the constant table works with whichever TSettings
  // object is given to FieldOf. Entries such as Version and Count leave it at std::monostate.
  TSettingField Field{};
  // For skInteger both numbers are limits within the range; for skIndex only High counts, one
  // above the last position. AutoRotation with High 3 allows 0, 1 and 2. The JPEG quality keys
  // leave High at 0 because the length of their list changes with the filter.
  int Low = 0, High = 0;   // range of a spin field; item count of a list (High)
  // The numbers only need to differ between groups; 1 to 4 are taken. A button given the number of
  // another group would become part of that group's single choice.
  std::uint8_t Group = 0;  // radio buttons of one group share a number; 0 for none
  // Has an effect in ResetsPreset only together with a Job. Lists need no mark there, as their
  // kind is enough; Resolution has a job option but no mark, so changing it leaves the preset as
  // it is.
  bool Tracked = false;    // a change by the user puts the preset back to "Custom"
  // JobPutsMatchKinds compares its type with Kind, so a link to a member of the wrong type, say a
  // bool option under skInteger, stops the build.
  TJobLink Job{};          // the job option it sets; none for the other settings
  // Entries that leave it out get dpNone. A page can only be set from the preset for keys that
  // also have a Job, because the preset's value is read through Job.Get.
  TDefaultsPage Page{};    // the "Default values" button that sets it from the preset
  // Must not be left out, or the static_assert on EveryKeyDocumented fails. It is the last member,
  // and designated initialisers have to follow the order of declaration, so .Doc also comes last
  // in each entry.
  const char* Doc = "";    // its entry in pelquin.ini(5): the control's caption and what it sets
};

// Tied to the product's version, so the value written to Initialize/Version follows a new release
// without a change here.
inline constexpr const char* kSettingsVersion = kProductVersion;
// Shared by the colour, grey and monochrome thresholds. Being 1.5, it converts to the job option's
// float without rounding.
inline constexpr double kDefaultThreshold = 1.5;

// Every key in the order of writing. Reading looks keys up by name; loading
// applies them in this order, which matters: Configuration replaces what the
// keys before it set, and the keys after it overwrite the preset.
inline constexpr TSettingKey kSettingKeys[] = {
    {.Section = "Initialize",
     .Key = "Version",
     .Kind = TSettingKind::skVersion,
     .Doc = "The version of the program that wrote the file; written on every save."},
    {.Section = "General",
     .Key = "GhostDir",
     .Kind = TSettingKind::skGhostDir,
     .Doc = "The Ghostscript folder the conversion uses (kept as the first start found it)."},
    {.Section = "General",
     .Key = "PSPrinter",
     .Control = "CBPrinters",
     .Kind = TSettingKind::skPrinter,
     .Doc = "The PostScript printer an Office document is printed with (its name; one that is not "
            "installed counts as none)."},
    {.Section = "General",
     .Key = "Execute",
     .Control = "CBExecute",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::Execute,
     .Doc = "\"Execute pdf-viewer upon completion\": the window opens a new PDF with xdg-open."},
    {.Section = "General",
     .Key = "DeletePS",
     .Control = "CBDeletePS",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::DeletePS,
     .Doc = "\"Delete Postscript file upon completion\": an Office document's PostScript file is "
            "not kept beside it."},
    {.Section = "General",
     .Key = "BookmarksFromHeadings",
     .Control = "CBBookmarks",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::BookmarksFromHeadings,
     .Doc = "\"Create bookmarks from headings\": a Writer document gets an outline from the styles "
            "ticked on the Bookmarks page."},
    {.Section = "General",
     .Key = "ProcessLinks",
     .Control = "CBLinks",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::ProcessLinks,
     .Doc = "\"Process hyperlinks\": an Office document's links stay clickable in the PDF."},
    {.Section = "General",
     .Key = "IncludeDocInfo",
     .Control = "CBIncDocInfo",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::IncludeDocInfo,
     .Doc = "\"Include document info\": the document's title, author, subject and keywords go into "
            "the PDF."},
    {.Section = "Styles",
     .Key = "Count",
     .Kind = TSettingKind::skStyles,
     .Doc = "The number of entries of the Bookmarks page's style list; each entry n is Name_n (the "
            "style), Checked_n (0 or 1) and Level_n (its outline level)."},
    {.Section = "Display",
     .Key = "NoRect",
     .Control = "RBNoRect",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::NoRect,
     .Group = 1,
     .Doc = "\"Invisible rectangle\": links have no border (one of NoRect, ThinRect, ThickRect is "
            "1)."},
    {.Section = "Display",
     .Key = "ThinRect",
     .Control = "RBThinRect",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::ThinRect,
     .Group = 1,
     .Doc = "\"Thin rectangle\": links have a thin border."},
    {.Section = "Display",
     .Key = "ThickRect",
     .Control = "RBThickRect",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::ThickRect,
     .Group = 1,
     .Doc = "\"Thick rectangle\": links have a thick border."},
    {.Section = "Display",
     .Key = "Solid",
     .Control = "RBSolid",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::Solid,
     .Group = 2,
     .Doc = "\"Solid\": a link's border is a solid line (one of Solid, Dashed is 1)."},
    {.Section = "Display",
     .Key = "Dashed",
     .Control = "RBDashed",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::Dashed,
     .Group = 2,
     .Doc = "\"Dashed\": a link's border is dashed."},
    {.Section = "Display",
     .Key = "LineColor",
     .Control = "CBLineColor",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::LineColor,
     .High = 8,
     .Doc = "The colour of a link's border: its position in the window's list of 8 colours."},
    {.Section = "Display",
     .Key = "Page",
     .Control = "RBPage",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::Page,
     .Group = 3,
     .Doc = "\"Page only\": the PDF opens with the page alone (one of Page, Bookmarks, FullScreen "
            "is 1)."},
    {.Section = "Display",
     .Key = "Bookmarks",
     .Control = "RBBookmarks",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::Bookmarks,
     .Group = 3,
     .Doc = "\"Bookmarks and page\": the PDF opens with its outline shown."},
    {.Section = "Display",
     .Key = "FullScreen",
     .Control = "RBFullScreen",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::FullScreen,
     .Group = 3,
     .Doc = "\"Full screen\": the PDF opens in full-screen mode."},
    {.Section = "Display",
     .Key = "Magnification",
     .Control = "CBMagnification",
     .Kind = TSettingKind::skIndex,
     .Default = 13,
     .Field = &TSettings::Magnification,
     .High = 14,
     .Doc = "The opening magnification: its position in the window's list of 14 zoom values."},
    {.Section = "General",
     .Key = "Resolution",
     .Control = "EditResolution",
     .Kind = TSettingKind::skInteger,
     .Default = 1200,
     .Field = &TSettings::Resolution,
     .Low = 72,
     .High = 4000,
     .Job = Job<&TJobOptions::Resolution>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Resolution\" in dpi: pattern fills and fonts that must be made bitmaps (-r)."},
    {.Section = "General",
     .Key = "ASCII85Encode",
     .Control = "CBASCII85Encode",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::ASCII85Encode,
     .Tracked = true,
     .Job = Job<&TJobOptions::ASCII85Encode>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Encode binary streams to ASCII85\" (-dASCII85EncodePages)."},
    {.Section = "General",
     .Key = "Configuration",
     .Control = "CBConfiguration",
     .Kind = TSettingKind::skIndex,
     .Default = 1,
     .Field = &TSettings::Configuration,
     .High = 5,
     .Doc =
         "The preset: 0 Custom, 1 All-round, 2 Screen, 3 Printer, 4 Press. Reading a file applies "
         "the preset first; the job option keys that follow it in the file then overwrite it."},
    {.Section = "General",
     .Key = "AutoRotation",
     .Control = "CBAutoRotation",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::AutoRotation,
     .High = 3,
     .Job = Job<&TJobOptions::AutoRotation>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Auto rotation\": 0 page by page, 1 all in the same direction, 2 none "
            "(-dAutoRotatePages)."},
    {.Section = "General",
     .Key = "Compatibility",
     .Control = "CBCompatibility",
     .Kind = TSettingKind::skIndex,
     .Default = 2,
     .Field = &TSettings::Compatibility,
     .High = 3,
     .Job = Job<&TJobOptions::Compatibility>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Compatibility\": 0 PDF 1.2, 1 PDF 1.3, 2 PDF 1.4 (-dCompatibilityLevel)."},
    {.Section = "General",
     .Key = "Binding",
     .Control = "CBBinding",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::Binding,
     .High = 2,
     .Job = Job<&TJobOptions::Binding>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Binding\": 0 left, 1 right (-dBinding)."},
    {.Section = "General",
     .Key = "RenderingIntent",
     .Control = "CBRenderingIntent",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::RenderingIntent,
     .High = 5,
     .Job = Job<&TJobOptions::RenderingIntent>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Default rendering intent\": 0 default, 1 perceptual, 2 saturation, 3 relative "
            "colorimetric, 4 absolute colorimetric (-dDefaultRenderingIntent)."},
    {.Section = "General",
     .Key = "StartPage",
     .Control = "EditStartPage",
     .Kind = TSettingKind::skInteger,
     .Default = 1,
     .Field = &TSettings::StartPage,
     .Low = -1,
     .High = 16777215,
     .Tracked = true,
     .Job = Job<&TJobOptions::StartPage>,
     .Doc = "\"Start page\" (-dStartPage)."},
    {.Section = "General",
     .Key = "EndPage",
     .Control = "EditEndPage",
     .Kind = TSettingKind::skInteger,
     .Default = -1,
     .Field = &TSettings::EndPage,
     .Low = -1,
     .High = 16777215,
     .Tracked = true,
     .Job = Job<&TJobOptions::EndPage>,
     .Doc = "\"End page\"; -1 for the last page (-dEndPage)."},
    {.Section = "General",
     .Key = "OPM",
     .Control = "CBOPM",
     .Kind = TSettingKind::skIndex,
     .Default = 1,
     .Field = &TSettings::OPM,
     .High = 2,
     .Job = Job<&TJobOptions::OverPrintMode>,
     .Doc = "\"Overprint mode\": 0 full, 1 non-zero overprint (-dOPM)."},
    {.Section = "General",
     .Key = "DetectBlends",
     .Control = "CBDetectBlends",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::DetectBlends,
     .Tracked = true,
     .Job = Job<&TJobOptions::DetectBlends>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Detect blends\" (-dDetectBlends)."},
    {.Section = "General",
     .Key = "DoThumbNails",
     .Control = "CBDoThumbNails",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::DoThumbNails,
     .Tracked = true,
     .Job = Job<&TJobOptions::CreateThumbNails>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Create thumbnails\" (-dDoThumbNails)."},
    {.Section = "General",
     .Key = "CompressPages",
     .Control = "CBCompressPages",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::CompressPages,
     .Tracked = true,
     .Job = Job<&TJobOptions::CompressPages>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Compress text and line art\" (-dCompressPages)."},
    {.Section = "General",
     .Key = "UseFlateCompression",
     .Control = "CBUseFlateCompression",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::UseFlateCompression,
     .Tracked = true,
     .Job = Job<&TJobOptions::UseFlateCompression>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Flate compression\" (-dUseFlateCompression)."},
    {.Section = "General",
     .Key = "Optimize",
     .Control = "CBOptimize",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::Optimize,
     .Tracked = true,
     .Job = Job<&TJobOptions::Optimize>,
     .Page = TDefaultsPage::dpGeneral,
     .Doc = "\"Optimize\" (-dOptimize)."},
    {.Section = "ColorImages",
     .Key = "ConvertImagesToIndexed",
     .Control = "CBConvertToIndexed",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::ConvertImagesToIndexed,
     .Tracked = true,
     .Job = Job<&TJobOptions::ConvertToIndexed>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "\"Convert to indexed\" (-dConvertImagesToIndexed)."},
    {.Section = "ColorImages",
     .Key = "EncodeColor",
     .Control = "CBEncodeColor",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::EncodeColor,
     .Tracked = true,
     .Job = Job<&TJobOptions::Color, &TImageOptions::Encode>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' \"Compression\" (-dEncodeColorImages)."},
    {.Section = "ColorImages",
     .Key = "ColorImageFilter",
     .Control = "CBColorImageFilter",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::ColorImageFilter,
     .High = 3,
     .Job = Job<&TJobOptions::Color, &TImageOptions::Filter>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' filter: 0 automatic, 1 JPEG, 2 ZIP (-dAutoFilterColorImages, "
            "-dColorImageFilter)."},
    {.Section = "ColorImages",
     .Key = "JPEGQualityColor",
     .Control = "CBJPEGQualityColor",
     .Kind = TSettingKind::skIndex,
     .Default = 2,
     .Field = &TSettings::JPEGQualityColor,
     .Job = JobQuality<&TJobOptions::Color>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' quality: with the JPEG or automatic filter 0 minimum to 4 maximum (the "
            "prologue's /QFactor); with ZIP 0 4-bit, 1 8-bit (-dColorImageDepth)."},
    {.Section = "ColorImages",
     .Key = "DownsampleColor",
     .Control = "CBDownsampleColor",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::DownsampleColor,
     .Tracked = true,
     .Job = Job<&TJobOptions::Color, &TImageOptions::Downsample>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' \"Downsample using\" (-dDownsampleColorImages)."},
    {.Section = "ColorImages",
     .Key = "ColorImageDownsampleType",
     .Control = "CBColorDownType",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::ColorImageDownsampleType,
     .High = 3,
     .Job = Job<&TJobOptions::Color, &TImageOptions::DownsampleType>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' downsampling: 0 average, 1 bicubic, 2 subsample "
            "(-dColorImageDownsampleType)."},
    {.Section = "ColorImages",
     .Key = "ResolutionColor",
     .Control = "EditResolutionColor",
     .Kind = TSettingKind::skInteger,
     .Default = 72,
     .Field = &TSettings::ResolutionColor,
     .Low = 9,
     .High = 2400,
     .Tracked = true,
     .Job = Job<&TJobOptions::Color, &TImageOptions::Resolution>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' resolution in dpi (-dColorImageResolution)."},
    {.Section = "ColorImages",
     .Key = "ColorImageDownsampleTreshold",
     .Control = "EditColorImageDT",
     .Kind = TSettingKind::skReal,
     .Default = kDefaultThreshold,
     .Field = &TSettings::ColorImageDownsampleTreshold,
     .Job = Job<&TJobOptions::Color, &TImageOptions::DownsampleTreshold>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Colour images' threshold, written in the user's number format (1,5 where the decimal "
            "separator is a comma); a value that is no number is refused with a message and the "
            "default kept (-dColorImageDownsampleTreshold)."},
    {.Section = "GrayImages",
     .Key = "EncodeGray",
     .Control = "CBEncodeGray",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::EncodeGray,
     .Tracked = true,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::Encode>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' \"Compression\" (-dEncodeGrayImages)."},
    {.Section = "GrayImages",
     .Key = "GrayImageFilter",
     .Control = "CBGrayImageFilter",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::GrayImageFilter,
     .High = 3,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::Filter>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' filter: 0 automatic, 1 JPEG, 2 ZIP (-dAutoFilterGrayImages, "
            "-dGrayImageFilter)."},
    {.Section = "GrayImages",
     .Key = "JPEGQualityGray",
     .Control = "CBJPEGQualityGray",
     .Kind = TSettingKind::skIndex,
     .Default = 2,
     .Field = &TSettings::JPEGQualityGray,
     .Job = JobQuality<&TJobOptions::Gray>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' quality, as JPEGQualityColor (-dGrayImageDepth with ZIP)."},
    {.Section = "GrayImages",
     .Key = "DownsampleGray",
     .Control = "CBDownsampleGray",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::DownsampleGray,
     .Tracked = true,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::Downsample>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' \"Downsample using\" (-dDownsampleGrayImages)."},
    {.Section = "GrayImages",
     .Key = "GrayImageDownsampleType",
     .Control = "CBGrayDownType",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::GrayImageDownsampleType,
     .High = 3,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::DownsampleType>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' downsampling: 0 average, 1 bicubic, 2 subsample "
            "(-dGrayImageDownsampleType)."},
    {.Section = "GrayImages",
     .Key = "ResolutionGray",
     .Control = "EditResolutionGray",
     .Kind = TSettingKind::skInteger,
     .Default = 72,
     .Field = &TSettings::ResolutionGray,
     .Low = 9,
     .High = 2400,
     .Tracked = true,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::Resolution>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' resolution in dpi (-dGrayImageResolution)."},
    {.Section = "GrayImages",
     .Key = "GrayImageDownsampleTreshold",
     .Control = "EditGrayImageDT",
     .Kind = TSettingKind::skReal,
     .Default = kDefaultThreshold,
     .Field = &TSettings::GrayImageDownsampleTreshold,
     .Job = Job<&TJobOptions::Gray, &TImageOptions::DownsampleTreshold>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Grey images' threshold, as ColorImageDownsampleTreshold "
            "(-dGrayImageDownsampleTreshold)."},
    {.Section = "MonoImages",
     .Key = "EncodeMono",
     .Control = "CBEncodeMono",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::EncodeMono,
     .Tracked = true,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::Encode>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' \"Compression\" (-dEncodeMonoImages)."},
    {.Section = "MonoImages",
     .Key = "MonoImageFilter",
     .Control = "CBMonoImageFilter",
     .Kind = TSettingKind::skIndex,
     .Default = 1,
     .Field = &TSettings::MonoImageFilter,
     .High = 4,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::MonoFilter>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' filter: 0 CCITT Group 3, 1 CCITT Group 4, 2 ZIP, 3 run length "
            "(-dMonoImageFilter)."},
    {.Section = "MonoImages",
     .Key = "DownsampleMono",
     .Control = "CBDownsampleMono",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::DownsampleMono,
     .Tracked = true,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::Downsample>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' \"Downsample using\" (-dDownsampleMonoImages)."},
    {.Section = "MonoImages",
     .Key = "MonoImageDownsampleType",
     .Control = "CBMonoDownType",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::MonoImageDownsampleType,
     .High = 3,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::DownsampleType>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' downsampling: 0 average, 1 bicubic, 2 subsample "
            "(-dMonoImageDownsampleType)."},
    {.Section = "MonoImages",
     .Key = "ResolutionMono",
     .Control = "EditResolutionMono",
     .Kind = TSettingKind::skInteger,
     .Default = 300,
     .Field = &TSettings::ResolutionMono,
     .Low = 9,
     .High = 2400,
     .Tracked = true,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::Resolution>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' resolution in dpi (-dMonoImageResolution)."},
    {.Section = "MonoImages",
     .Key = "MonoImageDownsampleTreshold",
     .Control = "EditMonoImageDT",
     .Kind = TSettingKind::skReal,
     .Default = kDefaultThreshold,
     .Field = &TSettings::MonoImageDownsampleTreshold,
     .Job = Job<&TJobOptions::Mono, &TImageOptions::DownsampleTreshold>,
     .Page = TDefaultsPage::dpCompression,
     .Doc = "Monochrome images' threshold, as ColorImageDownsampleTreshold "
            "(-dMonoImageDownsampleTreshold)."},
    {.Section = "Fonts",
     .Key = "EmbedAll",
     .Control = "CBEmbedAll",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::EmbedAll,
     .Tracked = true,
     .Job = Job<&TJobOptions::EmbedAllFonts>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "\"Embed all fonts\" (-dEmbedAllFonts)."},
    {.Section = "Fonts",
     .Key = "Subset",
     .Control = "CBSubset",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::Subset,
     .Tracked = true,
     .Job = Job<&TJobOptions::SubsetFonts>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "\"Subset all fonts with usage below\" (-dSubsetFonts)."},
    {.Section = "Fonts",
     .Key = "EditMaxSubset",
     .Control = "EditMaxSubset",
     .Kind = TSettingKind::skInteger,
     .Default = 100,
     .Field = &TSettings::MaxSubset,
     .Low = INT_MIN,
     .High = INT_MAX,
     .Tracked = true,
     .Job = Job<&TJobOptions::MaxSubsetPct>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "The usage in percent below which fonts are subset (-dMaxSubsetPct)."},
    {.Section = "Fonts",
     .Key = "EmbedFail",
     .Control = "CBEmbedFail",
     .Kind = TSettingKind::skIndex,
     .Default = 1,
     .Field = &TSettings::EmbedFail,
     .High = 3,
     .Job = Job<&TJobOptions::EmbedFail>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "\"When embedding fails\": 0 ignore, 1 warn and continue, 2 cancel the job "
            "(-dCannotEmbedFontPolicy)."},
    {.Section = "Fonts",
     .Key = "AlwaysEmbed",
     .Control = "EditAlwaysEmbed",
     .Kind = TSettingKind::skText,
     .Field = &TSettings::AlwaysEmbed,
     .Job = Job<&TJobOptions::AlwaysEmbed>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "Fonts always embedded: names separated by commas, a name with blanks or commas in "
            "double quotes (the prologue's /AlwaysEmbed)."},
    {.Section = "Fonts",
     .Key = "NeverEmbed",
     .Control = "EditNeverEmbed",
     .Kind = TSettingKind::skText,
     .Field = &TSettings::NeverEmbed,
     .Job = Job<&TJobOptions::NeverEmbed>,
     .Page = TDefaultsPage::dpFonts,
     .Doc = "Fonts never embedded, as AlwaysEmbed (the prologue's /NeverEmbed)."},
    {.Section = "Color",
     .Key = "ColorModel",
     .Control = "CBColorModel",
     .Kind = TSettingKind::skIndex,
     .Default = 1,
     .Field = &TSettings::ColorModel,
     .High = 3,
     .Job = Job<&TJobOptions::ColorModel>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "The colour model: 0 grey, 1 RGB, 2 CMYK (-dProcessColorModel)."},
    {.Section = "Color",
     .Key = "CMYKToRGB",
     .Control = "CBCMYKToRGB",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::CMYKToRGB,
     .Tracked = true,
     .Job = Job<&TJobOptions::ConvertCMYKToRGB>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Convert CMYK images to RGB\" (-dConvertCMYKImagesToRGB)."},
    {.Section = "Color",
     .Key = "Unchanged",
     .Control = "RBUnchanged",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::Unchanged,
     .Group = 4,
     .Tracked = true,
     .Job = JobChoice<&TJobOptions::ColorConversionStrategy,
                      TColorConversionStrategy::ccsLeaveColorUnchanged>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Leave color unchanged\" (one of Unchanged, DIB, ImageDIB, RGB is 1; "
            "-dColorConversionStrategy)."},
    {.Section = "Color",
     .Key = "DIB",
     .Control = "RBDIB",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::DIB,
     .Group = 4,
     .Tracked = true,
     .Job = JobChoice<&TJobOptions::ColorConversionStrategy,
                      TColorConversionStrategy::ccsUseDeviceIndependentColor>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Convert everything for color management\"."},
    {.Section = "Color",
     .Key = "ImageDIB",
     .Control = "RBImageDIB",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::ImageDIB,
     .Group = 4,
     .Tracked = true,
     .Job = JobChoice<&TJobOptions::ColorConversionStrategy,
                      TColorConversionStrategy::ccsUseDeviceIndependentColorForImages>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Convert only images for color management\"."},
    {.Section = "Color",
     .Key = "RGB",
     .Control = "RBRGB",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::RGB,
     .Group = 4,
     .Tracked = true,
     .Job = JobChoice<&TJobOptions::ColorConversionStrategy, TColorConversionStrategy::ccsSRGB>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Convert all colors to CalRGB/sRGB\"."},
    {.Section = "Color",
     .Key = "Overprint",
     .Control = "CBOverprint",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::Overprint,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveOverprintSettings>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Preserve overprint settings\" (-dPreserveOverprintSettings)."},
    {.Section = "Color",
     .Key = "RandBG",
     .Control = "CBRandBG",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::RandBG,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveUCRandBGInfo>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Preserve under color removal and black generation\" (-dUCRandBGInfo)."},
    {.Section = "Color",
     .Key = "TransferFunc",
     .Control = "CBTransferFunc",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::TransferFunc,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveTransferFunc>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Preserve transfer functions\" (-dTransferFunctionInfo)."},
    {.Section = "Color",
     .Key = "HalfTone",
     .Control = "CBHalfTone",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::HalfTone,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveHalftoneInfo>,
     .Page = TDefaultsPage::dpColor,
     .Doc = "\"Preserve halftone information\" (-dPreserveHalftoneInfo)."},
    {.Section = "Advanced",
     .Key = "AllowOverride",
     .Control = "CBAllowOverride",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowOverride,
     .Tracked = true,
     .Job = JobInverse<&TJobOptions::LockDistillerParams>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc =
         "\"Allow PostScript file to override job options\"; 0 sends -dLockDistillerParams=true."},
    {.Section = "Advanced",
     .Key = "CopyPage",
     .Control = "CBCopyPage",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::CopyPage,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveCopyPage>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Preserve level 2 copypage semantics\" (-dPreserveCopyPage)."},
    {.Section = "Advanced",
     .Key = "JobTicket",
     .Control = "CBJobTicket",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::JobTicket,
     .Tracked = true,
     .Job = Job<&TJobOptions::CreateJobTicket>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Save portable job ticket inside PDF file\" (-dCreateJobTicket)."},
    {.Section = "Advanced",
     .Key = "DSCComments",
     .Control = "CBDSCComments",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::DSCComments,
     .Tracked = true,
     .Job = Job<&TJobOptions::ParseDSCComments>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc =
         "\"Process DSC comments\" (-dParseDSCComments); the four keys below count only with it."},
    {.Section = "Advanced",
     .Key = "LogDSCComments",
     .Control = "CBLogDSCComments",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::LogDSCComments,
     .Tracked = true,
     .Job = JobInverse<&TJobOptions::EmitDSCWarnings>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Log DSC warnings\"; 1 sends -dEmitDSCWarnings=false."},
    {.Section = "Advanced",
     .Key = "AutoEPS",
     .Control = "CBAutoEPS",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AutoEPS,
     .Tracked = true,
     .Job = Job<&TJobOptions::AutoPositionEPSFiles>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Resize page and center artwork for EPS files\" (-dAutoPositionEPSFiles)."},
    {.Section = "Advanced",
     .Key = "EPSInfo",
     .Control = "CBEPSInfo",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::EPSInfo,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveEPSInfo>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Preserve EPS information from DSC\" (-dPreserveEPSInfo)."},
    {.Section = "Advanced",
     .Key = "OPIInfo",
     .Control = "CBOPIInfo",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::OPIInfo,
     .Tracked = true,
     .Job = Job<&TJobOptions::PreserveOPIComments>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Preserve OPI comments\" (-dPreserveOPIComments)."},
    {.Section = "Advanced",
     .Key = "DocInfo",
     .Control = "CBDocInfo",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::DocInfo,
     .Tracked = true,
     .Job = Job<&TJobOptions::ParseDSCCommentsForDocInfo>,
     .Page = TDefaultsPage::dpAdvanced,
     .Doc = "\"Preserve document information from DSC\" (-dParseDSCCommentsForDocInfo)."},
    {.Section = "Standards",
     .Key = "PDFA",
     .Control = "CBPdfA",
     .Kind = TSettingKind::skIndex,
     .Field = &TSettings::PdfA,
     .High = 4,
     .Job = Job<&TJobOptions::PdfA>,
     .Doc = "\"Archive standard\": 0 none, 1 PDF/A-1b, 2 PDF/A-2b, 3 PDF/A-3b. The PDF carries the "
            "standard's identification, an output intent with Ghostscript's ICC profile for the "
            "colour model, every font embedded, and is checked rule by rule; a PDF that fails a "
            "rule is not made. Not together with Encrypt."},
    {.Section = "Security",
     .Key = "Encrypt",
     .Control = "CBEncrypt",
     .Kind = TSettingKind::skBool,
     .Field = &TSettings::Encrypt,
     .Job = Job<&TJobOptions::Encrypt>,
     .Doc = "\"Encrypt with AES-256\": the PDF is encrypted (revision 6) with the permissions "
            "below. The window asks for the passwords; elsewhere they come from "
            "UserPasswordFile and OwnerPasswordFile. Without an owner password one is made at "
            "random and said once."},
    {.Section = "Security",
     .Key = "AllowPrint",
     .Control = "CBAllowPrint",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowPrint,
     .Job = Job<&TJobOptions::AllowPrint>,
     .Doc = "\"Allow printing\" of an encrypted PDF without the owner password."},
    {.Section = "Security",
     .Key = "AllowCopy",
     .Control = "CBAllowCopy",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowCopy,
     .Job = Job<&TJobOptions::AllowCopy>,
     .Doc = "\"Allow copying text and images\" of an encrypted PDF."},
    {.Section = "Security",
     .Key = "AllowChange",
     .Control = "CBAllowChange",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowChange,
     .Job = Job<&TJobOptions::AllowChange>,
     .Doc = "\"Allow changes\" (pages inserted, removed, turned; other changes) of an encrypted "
            "PDF."},
    {.Section = "Security",
     .Key = "AllowComments",
     .Control = "CBAllowComments",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowComments,
     .Job = Job<&TJobOptions::AllowComments>,
     .Doc = "\"Allow comments\" on an encrypted PDF."},
    {.Section = "Security",
     .Key = "AllowForms",
     .Control = "CBAllowForms",
     .Kind = TSettingKind::skBool,
     .Default = 1,
     .Field = &TSettings::AllowForms,
     .Job = Job<&TJobOptions::AllowForms>,
     .Doc = "\"Allow filling in forms\" of an encrypted PDF."},
    {.Section = "Security",
     .Key = "UserPasswordFile",
     .Kind = TSettingKind::skText,
     .Field = &TSettings::UserPasswordFile,
     .Job = Job<&TJobOptions::UserPasswordFile>,
     .Doc = "A file whose first line is the password that opens an encrypted PDF; empty: it opens "
            "without one. The file must be this user's and readable by nobody else. For the "
            "command line, watched folders' folder.cfg and the printer; never the password "
            "itself."},
    {.Section = "Security",
     .Key = "OwnerPasswordFile",
     .Kind = TSettingKind::skText,
     .Field = &TSettings::OwnerPasswordFile,
     .Job = Job<&TJobOptions::OwnerPasswordFile>,
     .Doc = "A file whose first line is the owner password (the one that lifts the permissions), "
            "under the same rule as UserPasswordFile."},
    // Read by the printer's backend too; empty means ~/PDF.
    {.Section = "Printer",
     .Key = "OutputFolder",
     .Control = "EditPrintFolder",
     .Kind = TSettingKind::skText,
     .Field = &TSettings::PrintFolder,
     .Doc = "The folder the \"Pelquin Writer\" printer puts its PDFs in; empty: ~/PDF. The "
            "printer's backend reads it too."},
};

// Every key has its manual entry, so the build fails until a new one is described.
constexpr bool EveryKeyDocumented() {
  // Runs while compiling, over the finished table. The null test comes first because reading
  // through a null pointer is not allowed in a constant expression either.
  for (const TSettingKey& Key : kSettingKeys)
    if (Key.Doc == nullptr || *Key.Doc == '\0') return false;
  // Reached only when no entry was turned down; one missing text is enough to make the result
  // false.
  return true;
}
// The message does not name the key, so look among the entries added last.
static_assert(EveryKeyDocumented(), "a settings key has no Doc text for pelquin.ini(5)");

// The key whose control has that object name; a name no key has is a fault of the caller.
inline const TSettingKey& SettingKeyOfControl(std::string_view Control) {
  // Compares the whole name, with upper and lower case distinct, and returns the first match in
  // table order. The reference points into the constant table, so the caller may keep it for as
  // long as the program runs.
  for (const TSettingKey& Key : kSettingKeys)
    if (Control == Key.Control) return Key;
  // A logic_error rather than a SettingsError, because a user's file cannot cause it: the name
  // comes from the program, and a control was renamed or its table entry is absent.
  throw std::logic_error("no settings key has the control " + std::string(Control));
}

// The key's field of the settings value; T is the field's type.
template <class T>
T& FieldOf(TSettings& S, const TSettingKey& Key) {
  // T has to be the member's exact type. std::get throws std::bad_variant_access for another
  // alternative, so asking for a bool under an int key fails loudly instead of converting. A key
  // without a Field, such as Version, throws for each T, so sort out the kinds before calling.
  return S.*std::get<T TSettings::*>(Key.Field);
}
// The same access for a settings value that may only be read, for instance while saving.
template <class T>
const T& FieldOf(const TSettings& S, const TSettingKey& Key) {
  // Applied to a const object, the member pointer yields a const reference, so the result cannot
  // be used to change the settings.
  return S.*std::get<T TSettings::*>(Key.Field);
}

// A change of the key's control by the user puts the preset back to "Custom": the
// tracked keys and the lists of job options (which neither the load's tracking
// nor PresetFreeChange count).
constexpr bool ResetsPreset(const TSettingKey& Key) {
  // Configuration shows why the job option is tested first: it is a skIndex key, and without that
  // test choosing a preset would at once set the choice back to Custom. ColorImageFilter counts
  // through its kind, DetectBlends through Tracked. Encrypt has a job option but is neither a list
  // nor tracked, and LineColor is a list without a job option, so neither of them resets the
  // preset.
  return Key.Job.Put.index() != 0 && (Key.Tracked || Key.Kind == TSettingKind::skIndex);
}

// Each job option's put takes the value of its key's kind.
constexpr bool JobPutsMatchKinds() {
  // Goes through the whole table at compile time, so a mismatch is found before any code calls
  // std::get or a function pointer with the wrong type.
  for (const TSettingKey& Key : kSettingKeys) {
    // Index expected in TJobPut for this key. 0 stays in force for the kinds that cannot feed a
    // job option.
    std::size_t Want = 0;
    // The numbers below are positions in TJobPut and TJobGet, not values of TSettingKind; they
    // change only if the alternatives of those variants are moved.
    switch (Key.Kind) {
      // Radio buttons are included: PutChoice has a bool parameter, though it does not use the
      // value.
      case TSettingKind::skBool:
        Want = 1;
        break;
      // Falls through to the next case on purpose: a spin value and a list position are both
      // passed as int, and Put casts to the enumeration where there is one.
      case TSettingKind::skInteger:
      case TSettingKind::skIndex:
        Want = 2;
        break;
      // The job option receives the parsed number, not the text in the field, hence float and not
      // string.
      case TSettingKind::skReal:
        Want = 3;
        break;
      // Index 4 is the alternative that takes const std::string&.
      case TSettingKind::skText:
        Want = 4;
        break;
      // The version, folder, printer and style kinds have no value type of their own here, so Want
      // stays 0 and a Job on such a key makes the check below fail.
      default:
        break;
    }
    // Keys without a job option pass whatever their kind. For the others the type must fit:
    // Resolution is skInteger, so Want is 2, and its Put takes an int, index 2.
    if (Key.Job.Put.index() != 0 && Key.Job.Put.index() != Want) return false;
    // Also demands that both halves are present or both absent, so a key that can set a job option
    // can be filled from a preset as well.
    if (Key.Job.Get.index() != Key.Job.Put.index()) return false;
  }
  // Each entry has passed both tests.
  return true;
}
// A failure here means that an entry's Kind does not suit the type of the member its Job names, or
// that the alternatives of TJobPut and TJobGet no longer line up.
static_assert(JobPutsMatchKinds());

// The Styles entries of a file. Count is trusted only up to the number of lines
// in the file: a file we wrote never holds more entries than that, and a damaged
// Count must not build millions of empty entries.
inline TStyleList ReadStoredStyles(const IniFile& ini) {
  // Made signed before the comparison: against an unsigned number a negative Count such as -1
  // would turn into a huge one and pass for the larger value.
  const long long lines = static_cast<long long>(ini.LineCount());
  // A Count of 5000000 in a file of 40 lines gives 40. A negative Count stays negative and the
  // loop does not run; a missing or unreadable one is 0. The limit does not cut a list we saved,
  // since an entry takes three lines: 10 entries need 30 lines besides Count. The cast back to int
  // loses nothing, because the result is no greater than the int that was read.
  const int count =
      static_cast<int>(std::min<long long>(ini.ReadInteger("Styles", "Count", 0), lines));
  // Stays empty when the file has no usable Count, even if Name_0 and the rest are there.
  TStyleList styles;
  // Entries are numbered from 0, as WriteStoredStyles numbers them: with Count 3 the keys end in
  // _0, _1 and _2. The order of the list is that of the numbers, not of the lines in the file.
  for (int n = 0; n < count; ++n) {
    // The suffix is plain decimal without leading zeros, so Name_07 would not be found for entry
    // 7.
    const std::string i = std::to_string(n);
    TStyleInfo info;
    // An entry with missing keys is not skipped but filled with defaults, so a gap in the
    // numbering does not shift the entries after it.
    info.Checked = ini.ReadBool("Styles", "Checked_" + i, false);
    // The level is taken as the file gives it, with 1 for a missing or unreadable one. No range is
    // applied here, so code that uses the level must not assume one.
    info.Level = ini.ReadInteger("Styles", "Level_" + i, 1);
    // The name comes first in the pair and the details second, as WriteStoredStyles expects.
    // ReadString trims the name, takes off a pair of enclosing quotes and returns at most
    // kIniMaxTextChars characters.
    styles.emplace_back(ini.ReadString("Styles", "Name_" + i, ""), info);
  }
  // The list may be shorter than Count said, but duplicates and nameless entries in the file are
  // passed on as they are.
  return styles;
}

// Entries beyond the new Count that an earlier save left stay in the file.
inline void WriteStoredStyles(IniFile& ini, const TStyleList& styles) {
  // This number is what makes leftovers harmless: after a save of 5 entries and then one of 3,
  // Name_3 and Name_4 are still in the file, but ReadStoredStyles stops at Count. An empty list
  // writes Count as 0 and nothing else.
  ini.WriteInteger("Styles", "Count", static_cast<int>(styles.size()));
  // Changes only the IniFile in memory; the file on disk follows when the caller calls Save.
  for (std::size_t n = 0; n < styles.size(); ++n) {
    // Must build the same suffix as ReadStoredStyles, counted from 0.
    const std::string i = std::to_string(n);
    // An entry already in the file has its line replaced where it stands; a new one is added after
    // the last line of the section. The order of these three calls therefore shows only in the
    // lines of new entries.
    ini.WriteBool("Styles", "Checked_" + i, styles[n].second.Checked);
    // Written even when the level is 1, the reader's default, because an older line for this
    // number might hold another level.
    ini.WriteInteger("Styles", "Level_" + i, styles[n].second.Level);
    // The name belongs to the number, not the other way round: when the user reorders the list,
    // the names move to other numbers, so all three keys of an entry have to be written together.
    ini.WriteString("Styles", "Name_" + i, styles[n].first);
  }
}

}  // namespace pq
