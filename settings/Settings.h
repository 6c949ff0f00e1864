// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Every setting of the window's pages as a plain value: what the settings files
// hold, what a conversion reads, and what the window shows. Lists are item
// positions (-1 for none), thresholds the text of their fields in the user's
// number format.
#include <string>
#include <vector>

#include "settings/StyleList.h"

namespace pq {

class IniFile;

struct TSettings {
  // "Document"
  std::vector<std::string> PrinterNames;  // the PostScript printers offered
  int PSPrinter = -1;                     // position in PrinterNames
  bool BookmarksFromHeadings = false;
  bool ProcessLinks = false;
  bool IncludeDocInfo = false;
  bool CloseWhenDone = true;
  int Configuration = 0;  // preset: 0 Custom, 1 All-round, 2 Screen, 3 Printer, 4 Press

  // "Display PDF"
  bool NoRect = false, ThinRect = false, ThickRect = false;
  bool Solid = false, Dashed = false;
  int LineColor = 0;
  bool Page = false, Bookmarks = false, FullScreen = false;
  int DisplayPage = 1;
  int Magnification = 0;

  // "Bookmarks"
  bool BuiltInHeadings = true;
  bool OtherStyles = false;
  TStyleList Styles;

  // "Printing" (not stored in settings files)
  int PageRange = 0;  // All, Current Page, Selection, Pages; -1 none
  std::string Pages;
  int From = 1, To = 1, Copies = 1;
  bool Collate = true;
  int PrintWhat = -1, Print = 0;
  bool PPGrayscale = false, PPPureBlackAndWhite = false, PPIncAnimations = false,
       PPScaleToFit = false, PPFrameSlides = false, PPPrintHidden = false;
  int SlidesPerPage = 0;
  bool PPHorizontal = false, PPVertical = true;

  // "Settings": General
  int Resolution = 0;
  bool ASCII85Encode = false;
  int AutoRotation = 0, Compatibility = 0, Binding = 0, RenderingIntent = 0;
  int StartPage = 0, EndPage = 0;
  int OPM = 0;
  bool DetectBlends = false, DoThumbNails = false, CompressPages = false,
       UseFlateCompression = false, Optimize = false;
  // Image compression. A quality is a JPEG quality (5 items) unless its filter is
  // ZIP (index 2), when it is a ZIP depth (2 items).
  bool ConvertImagesToIndexed = false;
  bool EncodeColor = false;
  int ColorImageFilter = 0, JPEGQualityColor = 0;
  bool DownsampleColor = false;
  int ColorImageDownsampleType = 0, ResolutionColor = 0;
  std::string ColorImageDownsampleTreshold;
  bool EncodeGray = false;
  int GrayImageFilter = 0, JPEGQualityGray = 0;
  bool DownsampleGray = false;
  int GrayImageDownsampleType = 0, ResolutionGray = 0;
  std::string GrayImageDownsampleTreshold;
  bool EncodeMono = false;
  int MonoImageFilter = 0;
  bool DownsampleMono = false;
  int MonoImageDownsampleType = 0, ResolutionMono = 0;
  std::string MonoImageDownsampleTreshold;
  // Fonts
  bool EmbedAll = false, Subset = false;
  int MaxSubset = 0;
  int EmbedFail = 0;
  std::string AlwaysEmbed, NeverEmbed;
  // Color
  int ColorModel = 0;
  bool CMYKToRGB = false;
  bool Unchanged = false, DIB = false, ImageDIB = false, RGB = false;
  bool Overprint = false, RandBG = false, TransferFunc = false, HalfTone = false;
  // Advanced
  bool AllowOverride = false, CopyPage = false, JobTicket = false;
  bool DSCComments = false, LogDSCComments = false, AutoEPS = false, EPSInfo = false,
       OPIInfo = false, DocInfo = false;
  // Archive and protection
  int PdfA = 0;  // none, PDF/A-1b, -2b, -3b
  bool Encrypt = false;
  bool AllowPrint = true, AllowCopy = true, AllowChange = true, AllowComments = true,
       AllowForms = true;
  std::string UserPasswordFile, OwnerPasswordFile;

  // "Options"
  std::string ConverterPath;  // the System Folder field
  bool Execute = false;
  bool DeletePS = false;
  // Where the "Pelquin Writer" printer puts its PDFs; empty: ~/PDF.
  std::string PrintFolder;

  // Not on a page: what the last load read, and the folder the run uses.
  std::string Version;
  std::string GhostDir;

  bool operator==(const TSettings&) const = default;
};

// What an empty settings file loads (with no printer offered).
TSettings DefaultSettings();

// Number of items of a quality list for its filter.
int QualityItemCount(int Filter);
// A filter list's choice changes, and its quality list follows: moving to or from
// ZIP gives the other list with its default item.
void SetImageFilter(int& Filter, int& Quality, int Value);

// Applies every key of the file, in the table's order, with the effects at fixed
// points: the line style after the rectangle keys, the display page after the
// opening view, the preset after Configuration (replacing what came before it),
// the DSC rule after DSCComments. Spin values are clamped to their fields' ranges
// and list positions outside the list give none. Style entries are added to
// Styles. When TrackChanges is set, a job option that changes after the preset was
// applied puts Configuration back to Custom, as a user's change would.
// Returns a message for each value refused (a threshold that is no number, not
// finite or beyond what Ghostscript takes); such a key keeps its default.
std::vector<std::string> LoadSettings(const IniFile& Ini, TSettings& Settings,
                                      char DecimalSeparator, bool TrackChanges);
std::vector<std::string> LoadSettings(const std::string& FileName, TSettings& Settings,
                                      bool TrackChanges);

// True when Value can be given to Ghostscript as a threshold (a finite number a
// single-precision float holds).
bool ThresholdInRange(double Value);

// Why the settings file cannot be written (the system's reason), or empty when it
// can: a folder in its place, no write permission on it or on its folder.
std::string SettingsFileUnwritable(const std::string& FileName);

// Throws SettingsError when a threshold is no number in the user's format.
void CheckThresholds(const TSettings& Settings, char DecimalSeparator);
// Writes every key; the thresholds are checked first, so a bad one writes nothing.
void SaveSettings(IniFile& Ini, const TSettings& Settings, char DecimalSeparator);
// The file is only replaced when everything could be written (SettingsError).
void SaveSettings(const std::string& FileName, const TSettings& Settings);

// The "Default values" of each sub-page for the chosen preset (a preset-free
// column only sets the values every preset shares), and all five in order.
void ApplyGeneralDefaults(TSettings& Settings);
void ApplyCompressionDefaults(TSettings& Settings);
void ApplyFontsDefaults(TSettings& Settings);
void ApplyColorDefaults(TSettings& Settings);
void ApplyAdvancedDefaults(TSettings& Settings);
void ApplyDefaults(TSettings& Settings);

// True when a setting that marks the preset "Custom" differs: the check boxes,
// spin fields and colour conversion buttons of the "Settings" page (not the
// lists, threshold and font fields, nor the resolution).
bool PresetFreeChange(const TSettings& Before, const TSettings& After);

}  // namespace pq
