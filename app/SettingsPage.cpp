// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/SettingsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "settings/SettingKeys.h"

namespace pq {

using namespace ui;

namespace {

// Builds the window's Settings tab: a nested tab widget whose sub-pages are each filled by a
// static builder function. The controls are stored in fields of TFMain, which is how
// TSettingsRules reaches them later; no signal is connected here. BuildSettingsPage has to create
// PageControlConverter before it calls the builders, because each of them ends by adding its page
// there. Within a builder, controls come first, then the labels that refer to them, then the
// layout. Start values given here are design values, and the enabling rules in TSettingsRules
// assume the same grouping of boxes and fields.
const QStringList& JPEGItems() {
  // Built once, on the first call, so the returned reference stays valid for the rest of the run.
  // TSettingsRules compares a quality list with its own copy of these texts, in this order: if the
  // two differ in more than letter case, a change of filter refills the list and the user's choice
  // falls back to Medium.
  static const QStringList Items{QStringLiteral("Minimum"), QStringLiteral("Low"),
                                 QStringLiteral("Medium"), QStringLiteral("High"),
                                 QStringLiteral("Maximum")};
  return Items;
}

// Shared by the color, gray and monochrome groups, which start at index 0, Average. The width
// measurement in BuildCompressionPage relies on this sharing: it measures only the color list for
// the three groups.
const QStringList& DownsampleItems() {
  static const QStringList Items{QStringLiteral("Average"), QStringLiteral("Bicubic"),
                                 QStringLiteral("Subsample")};
  return Items;
}

// Shared by the color and gray filter lists. TSettingsRules::MatchQualityList compares the current
// text with "ZIP" exactly, so renaming or translating that entry here would stop the quality list
// from switching to bit depths.
const QStringList& FilterItems() {
  static const QStringList Items{QStringLiteral("Automatic"), QStringLiteral("JPEG"),
                                 QStringLiteral("ZIP")};
  return Items;
}

// A spin field of a settings key: its range and design value are the key's.
QSpinBox* NewKeySpin(const char* Control) {
  // The control's name serves twice, as the lookup in the key table and as the name given to the
  // spin field. A renamed field must therefore be renamed in the key table as well.
  const TSettingKey& Key = SettingKeyOfControl(Control);
  return NewSpin(Control, Key.Low, Key.High, static_cast<int>(Key.Default));
}

// The page is made without a parent. It gets one when the builder passes it to addTab at its end,
// and from then on the tab widget owns it and the controls laid out on it.
QWidget* NewSubPage(const char* Name) {
  auto* Page = new QWidget;
  Page->setObjectName(QLatin1String(Name));
  return Page;
}

}  // namespace

// Declared ahead because BuildSettingsPage calls the builders before their definitions. A new
// sub-page needs a declaration here, a definition, and a call at the place where its tab should
// appear.
static void BuildGeneralPage(TFMain& F);
static void BuildCompressionPage(TFMain& F);
static void BuildFontsPage(TFMain& F);
static void BuildColorPage(TFMain& F);
static void BuildAdvancedPage(TFMain& F);
static void BuildArchivePage(TFMain& F);

// Controls start with the form's design values: compression and downsampling boxes
// unticked and the controls they govern disabled; the start-up's settings load
// then sets everything.
void BuildSettingsPage(TFMain& F) {
  // Made without a parent; the addTab call at the end of this function gives it one.
  F.TSSettings = new QWidget;
  F.TSSettings->setObjectName(QStringLiteral("TSSettings"));
  auto* Page = NewColumn(F.TSSettings);
  // Must exist before the first builder runs, since each builder dereferences
  // F.PageControlConverter to add its tab.
  F.PageControlConverter = new QTabWidget;
  F.PageControlConverter->setObjectName(QStringLiteral("PageControlConverter"));
  Page->addWidget(F.PageControlConverter);

  // The order of these calls is the order of the tabs, because each builder appends its own page:
  // General comes first, Archive and protection last.
  BuildGeneralPage(F);
  BuildCompressionPage(F);
  BuildFontsPage(F);
  BuildColorPage(F);
  BuildAdvancedPage(F);
  BuildArchivePage(F);

  // F.PageControl must already exist when this function is called. Adding the page hands it, with
  // everything built on it, to the main tab widget.
  F.PageControl->addTab(F.TSSettings, QStringLiteral("Settings"));
}

// Fills the General page in two blocks: a grid of lists and spin fields, and below it a grid of
// check boxes. Options whose hint says they are not yet implemented are still created and placed,
// then marked together near the end.
static void BuildGeneralPage(TFMain& F) {
  F.TSGeneral = NewSubPage("TSGeneral");
  auto* Page = NewColumn(F.TSGeneral);
  // This grid has no parent yet. The widgets put in it become children of the page only when
  // Page->addLayout takes the grid over below.
  auto* Grid = NewGrid();

  // The last argument is the index of the start entry, counted from 0, so 2 stands for "Convert to
  // PDF 1.4". Inserting an entry ahead of it shifts the design value.
  F.CBCompatibility =
      NewList("CBCompatibility",
              {QStringLiteral("Convert to PDF 1.2"), QStringLiteral("Convert to PDF 1.3"),
               QStringLiteral("Convert to PDF 1.4")},
              2);
  SetHint(F.CBCompatibility,
          {"Select compatibility mode - i.e.", "which PDF version to convert to"});
  F.CBAutoRotation = NewList("CBAutoRotation",
                             {QStringLiteral("Page by Page"),
                              QStringLiteral("All in same direction"), QStringLiteral("None")},
                             0);
  SetHint(F.CBAutoRotation,
          {"Auto rotation orient pages", "according to the predominant", "text orientation"});
  F.CBRenderingIntent = NewList(
      "CBRenderingIntent",
      {QStringLiteral("Default"), QStringLiteral("Perceptual"), QStringLiteral("Saturation"),
       QStringLiteral("Relative colorimetric"), QStringLiteral("Absolute colorimetric")},
      0);
  SetHint(F.CBRenderingIntent, {"Select rendering intent ", "for current job"});
  F.CBOPM =
      NewList("CBOPM", {QStringLiteral("Full overprint"), QStringLiteral("Non-zero overprint")}, 1);
  SetHint(F.CBOPM, {"Select overprint mode strategy", "for the current job"});
  F.CBBinding = NewList("CBBinding", {QStringLiteral("Left"), QStringLiteral("Right")}, 0);
  SetHint(F.CBBinding, {"Determine how printed pages", "would be bound.",
                        "Not yet implemented in GhrostScript"});

  // The three spin fields take no range here; NewKeySpin reads the limits and the start value from
  // the settings key of the same name.
  F.EditResolution = NewKeySpin("EditResolution");
  SetHint(F.EditResolution,
          {"Resolution for pattern fills and for", "fonts that must be converted to gitmaps"});
  F.EditStartPage = NewKeySpin("EditStartPage");
  SetHint(F.EditStartPage, {"Start page to convert.", "Not yet implemented in GhrostScript"});
  F.EditEndPage = NewKeySpin("EditEndPage");
  SetHint(F.EditEndPage, {"End page to convert.", "Not yet implemented in GhrostScript"});

  // These three labels are kept in fields because they are marked as ignored along with their
  // controls. The other labels of the grid are made in place, as nothing refers to them again. The
  // controls must exist first, since NewLabel takes them as an argument.
  F.LblBinding = NewLabel(QStringLiteral("Binding:"), F.CBBinding, "LblBinding");
  F.LblStartPage = NewLabel(QStringLiteral("Start page:"), F.EditStartPage, "LblStartPage");
  F.LblEndPage = NewLabel(QStringLiteral("End page:"), F.EditEndPage, "LblEndPage");

  // Row moves on only in the last widget of a line, through Row++. Compatibility lands in row 0,
  // auto rotation in 1, rendering intent in 2, overprint mode in 3, resolution with binding in 4,
  // start and end page in 5.
  int Row = 0;
  Grid->addWidget(NewLabel(QStringLiteral("Compatibility:"), F.CBCompatibility), Row, 0);
  // Starts in column 1 and spans three columns, so the wide lists reach as far as the rows below
  // that hold two label and field pairs.
  Grid->addWidget(F.CBCompatibility, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Auto rotation:"), F.CBAutoRotation), Row, 0);
  Grid->addWidget(F.CBAutoRotation, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Default rendering intent:"), F.CBRenderingIntent), Row,
                  0);
  Grid->addWidget(F.CBRenderingIntent, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Overprint mode:"), F.CBOPM), Row, 0);
  Grid->addWidget(F.CBOPM, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Resolution:"), F.EditResolution), Row, 0);
  // Row is not raised here, because the binding label and list share this line in columns 2 and 3.
  Grid->addLayout(RowOf({F.EditResolution, NewLabel(QStringLiteral("dpi")), nullptr}), Row, 1);
  Grid->addWidget(F.LblBinding, Row, 2);
  Grid->addWidget(F.CBBinding, Row++, 3);
  Grid->addWidget(F.LblStartPage, Row, 0);
  Grid->addLayout(RowOf({F.EditStartPage, nullptr}), Row, 1);
  Grid->addWidget(F.LblEndPage, Row, 2);
  Grid->addWidget(F.EditEndPage, Row++, 3);
  // Column 1 takes the spare width; the other columns have no stretch of their own and keep close
  // to the size their contents ask for.
  Grid->setColumnStretch(1, 1);
  Page->addLayout(Grid);

  F.CBASCII85Encode =
      NewCheck("CBASCII85Encode", QStringLiteral("Encode binary streams to ASCII85"));
  SetHint(F.CBASCII85Encode, {"If true binary streams are", "ASCII85 encoded"});
  F.CBCompressPages =
      NewCheck("CBCompressPages", QStringLiteral("Compress text and line art"), true);
  SetHint(F.CBCompressPages, {"Compress text and line art", "Flate compression is default."});
  F.CBUseFlateCompression =
      NewCheck("CBUseFlateCompression", QStringLiteral("Flate compression"), true);
  SetHint(F.CBUseFlateCompression,
          {"If compression is true then:", "If flate compression then ZIP is used",
           "If not flate compression then LZW is used"});
  F.CBDetectBlends = NewCheck("CBDetectBlends", QStringLiteral("Detect blends"), true);
  SetHint(F.CBDetectBlends, {"Enable/disable blend detection.", "Only usefull for PDF 1.3.",
                             "Not yet implemented in GhostScript"});
  F.CBDoThumbNails = NewCheck("CBDoThumbNails", QStringLiteral("Create thumbnails"));
  SetHint(F.CBDoThumbNails, {"If true thumbnails are created for", "the pages in the PDF file.",
                             "Not yet implemented in GhrostScript"});
  F.CBOptimize = NewCheck("CBOptimize", QStringLiteral("Optimize"));
  SetHint(F.CBOptimize, {"Optimize for fast web view: the PDF is linearized,",
                         "so that its first page shows before the rest has arrived."});

  // A separate grid, so that the width of the check box texts does not influence the label and
  // field columns above. The ASCII85 box spans both columns.
  auto* Boxes = NewGrid();
  Boxes->addWidget(F.CBASCII85Encode, 0, 0, 1, 2);
  Boxes->addWidget(F.CBCompressPages, 1, 0);
  Boxes->addWidget(F.CBUseFlateCompression, 1, 1);
  Boxes->addWidget(F.CBDetectBlends, 2, 0);
  Boxes->addWidget(F.CBDoThumbNails, 2, 1);
  Boxes->addWidget(F.CBOptimize, 3, 0);
  Page->addSpacing(4);
  Page->addLayout(Boxes);

  // The list type is spelled out because the elements are labels, lists, spin fields and check
  // boxes; a bare braced list of mixed pointer types has no type the compiler could deduce.
  for (QWidget* Ignored : std::initializer_list<QWidget*>{
           F.LblBinding, F.LblStartPage, F.LblEndPage, F.CBBinding, F.EditStartPage, F.EditEndPage,
           F.CBDetectBlends, F.CBDoThumbNails})
    ShowAsIgnored(Ignored);

  // The button only gets its place here. Its click is connected in TSettingsRules::Connect, which
  // reaches it through this field.
  F.DefaultGeneralBtn = NewButton("DefaultGeneralBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, F.DefaultGeneralBtn);
  F.PageControlConverter->addTab(F.TSGeneral, QStringLiteral("General"));
}

// Builds three groups of the same shape with the local Fill function, evens out their column
// widths, and then disables what the unticked boxes govern. That last list has to agree with
// ApplyCompressionRules and ApplyDownsampleRules: a control added to a group and governed by its
// box belongs in both places, or its state at start differs from its state after the first click.
static void BuildCompressionPage(TFMain& F) {
  F.TSCompression = NewSubPage("TSCompression");
  auto* Page = NewColumn(F.TSCompression);
  Page->setSpacing(2);

  // One group: "Compression:" and "Downsample using:" rows on a shared grid.
  struct TGroupControls {
    // The struct is filled by position in the three Fill calls, so the order of the fields
    // matters. Swapping two neighbours of the same type, such as Using and QualityLabel, would
    // compile and only show as labels in the wrong place.
    QCheckBox* Encode;
    QComboBox* Filter;
    QLabel* Using;
    // Null for the monochrome group, whose filters have no quality setting. Using and QualityLabel
    // are null there too, and Fill touches the three only after checking this one.
    QComboBox* Quality;
    QLabel* QualityLabel;
    QCheckBox* Downsample;
    QComboBox* DownType;
    QLabel* At;
    QSpinBox* Resolution;
    QLabel* Threshold;
    // A text field, not a spin field like Resolution, since the threshold is a fraction such as
    // 1.5.
    QLineEdit* ThresholdEdit;
  };
  // Lays out one group. Extra is an optional further check box and may be null; where it goes
  // depends on whether the quality list already takes up the right part of the first row.
  auto Fill = [](QGroupBox* Group, const TGroupControls& C, QCheckBox* Extra) {
    // The grid becomes the group's own layout. The width code further down fetches it again
    // through Group->layout() and relies on it being a grid.
    auto* Grid = NewGrid(Group);
    Grid->setContentsMargins(6, 2, 6, 4);
    Grid->setVerticalSpacing(2);
    int Row = 0;
    Grid->addWidget(C.Encode, Row, 0);
    Grid->addWidget(C.Filter, Row, 1);
    if (C.Quality != nullptr) {
      // Spans columns 2 to 4, as the downsampling row below does, so both rows use the same five
      // columns.
      Grid->addLayout(RowOf({C.Using, C.Quality, C.QualityLabel, nullptr}), Row, 2, 1, 3);
    } else if (Extra != nullptr) {
      Grid->addWidget(Extra, Row, 2, 1, 3);
    }
    ++Row;
    Grid->addWidget(C.Downsample, Row, 0);
    Grid->addWidget(C.DownType, Row, 1);
    Grid->addLayout(RowOf({C.At, C.Resolution, C.Threshold, C.ThresholdEdit, nullptr}), Row, 2, 1,
                    3);
    ++Row;
    // With a quality list there is no room for Extra in the first row, so it gets a line of its
    // own. Row is 2 by now, and the box spans all five columns. Of the three groups only the color
    // images take this path, for "Convert to indexed".
    if (C.Quality != nullptr && Extra != nullptr) Grid->addWidget(Extra, Row, 0, 1, 5);
    // The last column absorbs the spare width, which leaves the first two at the minimum widths
    // set later and keeps the groups in line.
    Grid->setColumnStretch(4, 1);
  };
  // Makes a threshold field that starts at "1.5". The width limit of 46 pixels keeps the short
  // number from stretching across the row.
  auto NewThreshold = [](const char* Name) {
    QLineEdit* Edit = NewEdit(Name, QStringLiteral("1.5"));
    Edit->setMaximumWidth(46);
    return Edit;
  };

  F.GBColorImages = NewGroup("GBColorImages", QStringLiteral("Color images"));
  F.CBConvertToIndexed = NewCheck("CBConvertToIndexed", QStringLiteral("Convert to indexed"));
  F.CBEncodeColor = NewCheck("CBEncodeColor", QStringLiteral("Compression:"));
  F.CBColorImageFilter = NewList("CBColorImageFilter", FilterItems(), 0);
  // Index 2 is Medium, the same entry that MatchQualityList selects when it puts the JPEG texts
  // back after ZIP.
  F.CBJPEGQualityColor = NewList("CBJPEGQualityColor", JPEGItems(), 2);
  F.LblUsingColor = NewLabel(QStringLiteral("using"), F.CBJPEGQualityColor, "LblUsingColor");
  // No control is passed for this label: it only ends the phrase "using ... quality", and the
  // label before the list already refers to it.
  F.LblQualityColor = NewLabel(QStringLiteral("quality"), nullptr, "LblQualityColor");
  F.CBDownsampleColor = NewCheck("CBDownsampleColor", QStringLiteral("Downsample using:"));
  F.CBColorDownType = NewList("CBColorDownType", DownsampleItems(), 0);
  F.EditResolutionColor = NewKeySpin("EditResolutionColor");
  F.LblAtColor = NewLabel(QStringLiteral("at"), F.EditResolutionColor, "LblAtColor");
  F.EditColorImageDT = NewThreshold("EditColorImageDT");
  F.LblThresholdColor =
      NewLabel(QStringLiteral("dpi and threshold of:"), F.EditColorImageDT, "LblThresholdColor");
  // The values follow the field order of TGroupControls. The check box passed last becomes the
  // third row of the group.
  Fill(F.GBColorImages,
       {F.CBEncodeColor, F.CBColorImageFilter, F.LblUsingColor, F.CBJPEGQualityColor,
        F.LblQualityColor, F.CBDownsampleColor, F.CBColorDownType, F.LblAtColor,
        F.EditResolutionColor, F.LblThresholdColor, F.EditColorImageDT},
       F.CBConvertToIndexed);
  Page->addWidget(F.GBColorImages);

  F.GBGrayImages = NewGroup("GBGrayImages", QStringLiteral("Gray-scale images"));
  F.CBEncodeGray = NewCheck("CBEncodeGray", QStringLiteral("Compression:"));
  F.CBGrayImageFilter = NewList("CBGrayImageFilter", FilterItems(), 0);
  F.CBJPEGQualityGray = NewList("CBJPEGQualityGray", JPEGItems(), 2);
  F.LblUsingGray = NewLabel(QStringLiteral("using"), F.CBJPEGQualityGray, "LblUsingGray");
  F.LblQualityGray = NewLabel(QStringLiteral("quality"), nullptr, "LblQualityGray");
  F.CBDownsampleGray = NewCheck("CBDownsampleGray", QStringLiteral("Downsample using:"));
  F.CBGrayDownType = NewList("CBGrayDownType", DownsampleItems(), 0);
  F.EditResolutionGray = NewKeySpin("EditResolutionGray");
  F.LblAtGray = NewLabel(QStringLiteral("at"), F.EditResolutionGray, "LblAtGray");
  F.EditGrayImageDT = NewThreshold("EditGrayImageDT");
  F.LblThresholdGray =
      NewLabel(QStringLiteral("dpi and threshold of:"), F.EditGrayImageDT, "LblThresholdGray");
  // Without an extra check box this group has two rows, one for compression and one for
  // downsampling.
  Fill(F.GBGrayImages,
       {F.CBEncodeGray, F.CBGrayImageFilter, F.LblUsingGray, F.CBJPEGQualityGray, F.LblQualityGray,
        F.CBDownsampleGray, F.CBGrayDownType, F.LblAtGray, F.EditResolutionGray, F.LblThresholdGray,
        F.EditGrayImageDT},
       nullptr);
  Page->addWidget(F.GBGrayImages);

  F.GBMonoImages = NewGroup("GBMonoImages", QStringLiteral("Monochrome images"));
  F.CBEncodeMono = NewCheck("CBEncodeMono", QStringLiteral("Compression:"));
  // Has its own entries instead of FilterItems, and starts at index 1, CCITT Group 4. It contains
  // "ZIP" as well, but no quality list hangs on it, so MatchQualityList is not used for it.
  F.CBMonoImageFilter = NewList("CBMonoImageFilter",
                                {QStringLiteral("CCITT Group 3"), QStringLiteral("CCITT Group 4"),
                                 QStringLiteral("ZIP"), QStringLiteral("Run Length")},
                                1);
  F.CBDownsampleMono = NewCheck("CBDownsampleMono", QStringLiteral("Downsample using:"));
  F.CBMonoDownType = NewList("CBMonoDownType", DownsampleItems(), 0);
  F.EditResolutionMono = NewKeySpin("EditResolutionMono");
  F.LblAtMono = NewLabel(QStringLiteral("at"), F.EditResolutionMono, "LblAtMono");
  F.EditMonoImageDT = NewThreshold("EditMonoImageDT");
  F.LblThresholdMono =
      NewLabel(QStringLiteral("dpi and threshold of:"), F.EditMonoImageDT, "LblThresholdMono");
  // The three nulls stand for Using, Quality and QualityLabel, in that order.
  Fill(F.GBMonoImages,
       {F.CBEncodeMono, F.CBMonoImageFilter, nullptr, nullptr, nullptr, F.CBDownsampleMono,
        F.CBMonoDownType, F.LblAtMono, F.EditResolutionMono, F.LblThresholdMono, F.EditMonoImageDT},
       nullptr);
  Page->addWidget(F.GBMonoImages);

  // The three groups line up: their first two columns share their widths.
  int BoxWidth = 0;
  int ListWidth = 0;
  // Only the color group's boxes are measured, because the gray and monochrome groups repeat the
  // texts "Compression:" and "Downsample using:". If the hints were 90, 130 and 120 pixels, the
  // column would become 130 wide in the three groups.
  for (QWidget* Box :
       std::initializer_list<QWidget*>{F.CBEncodeColor, F.CBDownsampleColor, F.CBConvertToIndexed})
    BoxWidth = std::max(BoxWidth, Box->sizeHint().width());
  // The monochrome filter is measured separately since its texts differ. The gray filter has the
  // same entries as the color one, and the three downsampling lists are alike. If one of those
  // gets entries of its own, it must be added here.
  for (QWidget* List : std::initializer_list<QWidget*>{F.CBColorImageFilter, F.CBMonoImageFilter,
                                                       F.CBColorDownType})
    ListWidth = std::max(ListWidth, List->sizeHint().width());
  for (QGroupBox* Group : {F.GBColorImages, F.GBGrayImages, F.GBMonoImages}) {
    // The cast is unchecked and holds because Fill gave each of these groups a grid as its layout.
    // A group laid out another way must not be added to this loop.
    auto* Grid = static_cast<QGridLayout*>(Group->layout());
    Grid->setColumnMinimumWidth(0, BoxWidth);
    Grid->setColumnMinimumWidth(1, ListWidth);
  }

  // Design state: nothing ticked, everything the boxes govern disabled.
  for (QWidget* Governed : std::initializer_list<QWidget*>{
           F.CBColorImageFilter, F.LblUsingColor,      F.CBJPEGQualityColor,  F.LblQualityColor,
           F.CBColorDownType,    F.LblAtColor,         F.EditResolutionColor, F.LblThresholdColor,
           F.EditColorImageDT,   F.CBGrayImageFilter,  F.LblUsingGray,        F.CBJPEGQualityGray,
           F.LblQualityGray,     F.CBGrayDownType,     F.LblAtGray,           F.EditResolutionGray,
           F.LblThresholdGray,   F.EditGrayImageDT,    F.CBMonoImageFilter,   F.CBMonoDownType,
           F.LblAtMono,          F.EditResolutionMono, F.LblThresholdMono,    F.EditMonoImageDT})
    Governed->setEnabled(false);

  // CBConvertToIndexed and the compression and downsampling boxes themselves stay enabled, since
  // no rule governs them.
  F.DefaultCompressionBtn = NewButton("DefaultCompressionBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, F.DefaultCompressionBtn);
  F.PageControlConverter->addTab(F.TSCompression, QStringLiteral("Image compression"));
}

// Fills the Fonts page: embedding options on top, then the two font name lists with their browse
// buttons, then a note on the format of the names.
static void BuildFontsPage(TFMain& F) {
  F.TSFonts = NewSubPage("TSFonts");
  auto* Page = NewColumn(F.TSFonts);

  F.CBEmbedAll = NewCheck("CBEmbedAll", QStringLiteral("Embed all fonts"), true);
  // Starts ticked, so the percentage field and its sign stay enabled from the start, which is what
  // ApplySubsetRule would give.
  F.CBSubset = NewCheck("CBSubset", QStringLiteral("Subset all fonts with usage below:"), true);
  F.EditMaxSubset = NewKeySpin("EditMaxSubset");
  F.LblMaxSubset = NewLabel(QStringLiteral("%"), F.EditMaxSubset, "LblMaxSubset");
  // The start index 1 is "Warn and continue".
  F.CBEmbedFail = NewList(
      "CBEmbedFail",
      {QStringLiteral("Ignore"), QStringLiteral("Warn and continue"), QStringLiteral("Cancel job")},
      1);
  SetHint(F.CBEmbedFail, {"Not yet implemented in GhostScript"});
  F.LblEmbedFail = NewLabel(QStringLiteral("When embedding fails:"), F.CBEmbedFail, "LblEmbedFail");
  ShowAsIgnored(F.LblEmbedFail);
  ShowAsIgnored(F.CBEmbedFail);

  Page->addWidget(F.CBEmbedAll);
  Page->addLayout(RowOf({F.CBSubset, F.EditMaxSubset, F.LblMaxSubset, nullptr}));
  Page->addLayout(RowOf({F.LblEmbedFail, F.CBEmbedFail, nullptr}));

  // Both fields hold font names separated by commas. They can be typed in or picked with the
  // browse button, whose handler appends the name through AddFontName.
  F.EditAlwaysEmbed = NewEdit("EditAlwaysEmbed");
  F.BrowseAlwaysBtn = NewBrowseButton("BrowseAlwaysBtn");
  F.EditNeverEmbed = NewEdit("EditNeverEmbed");
  F.BrowseNeverBtn = NewBrowseButton("BrowseNeverBtn");
  auto* Names = NewGrid();
  Names->addWidget(NewLabel(QStringLiteral("Always embed:"), F.EditAlwaysEmbed), 0, 0);
  Names->addWidget(F.EditAlwaysEmbed, 0, 1);
  Names->addWidget(F.BrowseAlwaysBtn, 0, 2);
  Names->addWidget(NewLabel(QStringLiteral("Never embed:"), F.EditNeverEmbed), 1, 0);
  Names->addWidget(F.EditNeverEmbed, 1, 1);
  Names->addWidget(F.BrowseNeverBtn, 1, 2);
  Page->addSpacing(6);
  Page->addLayout(Names);

  // Pickers follow the same format: FontNameForList takes the spaces out, so "Times New Roman" is
  // entered as "TimesNewRoman". Changing the format means changing this text and that function
  // together.
  auto* Note = NewLabel(QStringLiteral(
      "Manually enter font names - WITHOUT spaces - separated by commas, for example:"));
  // Without wrapping, this long sentence would set the minimum width of the page.
  Note->setWordWrap(true);
  auto* Example = NewLabel(QStringLiteral("Tahoma,Tahoma-Bold,TimesNewRoman,TimesNewRoman-Italic"));
  // Lets the user select the example with the mouse and copy it into one of the fields above.
  Example->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Page->addSpacing(4);
  Page->addWidget(Note);
  Page->addWidget(Example);

  F.DefaultFontsBtn = NewButton("DefaultFontsBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, F.DefaultFontsBtn);
  F.PageControlConverter->addTab(F.TSFonts, QStringLiteral("Fonts"));
}

// Fills the Color page with the color model, the conversion choices and the options to preserve.
// The conversion choices are shown but marked as ignored.
static void BuildColorPage(TFMain& F) {
  F.TSColor = NewSubPage("TSColor");
  auto* Page = NewColumn(F.TSColor);

  // Index 1 is RGB.
  F.CBColorModel = NewList(
      "CBColorModel", {QStringLiteral("Gray"), QStringLiteral("RGB"), QStringLiteral("CMYK")}, 1);
  Page->addLayout(RowOf(
      {NewLabel(QStringLiteral("Process color model:"), F.CBColorModel), F.CBColorModel, nullptr}));
  F.CBCMYKToRGB = NewCheck("CBCMYKToRGB", QStringLiteral("Convert CMYK images to RGB"), true);
  Page->addWidget(F.CBCMYKToRGB);

  F.GBConversion = NewGroup("GBConversion", QStringLiteral("Conversion"));
  // The radio buttons become children of this group box through its layout. Qt makes radio buttons
  // with the same parent exclude one another, so exactly these four form one choice, apart from
  // radio buttons elsewhere in the window.
  auto* Conversion = NewColumn(F.GBConversion);
  Conversion->setSpacing(2);
  F.RBUnchanged = NewRadio("RBUnchanged", QStringLiteral("Leave color unchanged"), true);
  F.RBDIB = NewRadio("RBDIB", QStringLiteral("Convert everything for color management"));
  F.RBImageDIB = NewRadio("RBImageDIB", QStringLiteral("Convert only images for color management"));
  F.RBRGB = NewRadio("RBRGB", QStringLiteral("Convert all colors to CalRGB/sRGB"));
  // The loop hints, marks and places the buttons in the order listed, so this list also sets their
  // order on the page.
  for (QRadioButton* Button : {F.RBUnchanged, F.RBDIB, F.RBImageDIB, F.RBRGB}) {
    SetHint(Button, {"Not yet implemented in GhostScript"});
    ShowAsIgnored(Button);
    Conversion->addWidget(Button);
  }
  Page->addWidget(F.GBConversion);

  F.GBColorOptions = NewGroup("GBColorOptions", QStringLiteral("Options"));
  auto* Options = NewColumn(F.GBColorOptions);
  Options->setSpacing(2);
  F.CBOverprint = NewCheck("CBOverprint", QStringLiteral("Preserve overprint settings"));
  F.CBRandBG = NewCheck(
      "CBRandBG", QStringLiteral("Preserve under color removal and black generation settings"));
  F.CBTransferFunc =
      NewCheck("CBTransferFunc", QStringLiteral("Preserve transfer functions"), true);
  F.CBHalfTone = NewCheck("CBHalfTone", QStringLiteral("Preserve halftone information"));
  for (QCheckBox* Box : {F.CBOverprint, F.CBRandBG, F.CBTransferFunc, F.CBHalfTone})
    Options->addWidget(Box);
  Page->addWidget(F.GBColorOptions);

  F.DefaultColorBtn = NewButton("DefaultColorBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, F.DefaultColorBtn);
  F.PageControlConverter->addTab(F.TSColor, QStringLiteral("Color"));
}

// Fills the Advanced page with two groups: general job options, and the DSC options that depend on
// one leading check box.
static void BuildAdvancedPage(TFMain& F) {
  F.TSAdvanced = NewSubPage("TSAdvanced");
  auto* Page = NewColumn(F.TSAdvanced);

  F.GBAdvancedOptions = NewGroup("GBAdvancedOptions", QStringLiteral("Options"));
  auto* Options = NewColumn(F.GBAdvancedOptions);
  Options->setSpacing(2);
  F.CBAllowOverride = NewCheck(
      "CBAllowOverride", QStringLiteral("Allow postscript file to override job options"), true);
  F.CBCopyPage =
      NewCheck("CBCopyPage", QStringLiteral("Preserve level 2 copypage semantics"), true);
  F.CBJobTicket =
      NewCheck("CBJobTicket", QStringLiteral("Save portable job ticket inside PDF file"));
  Options->addWidget(F.CBAllowOverride);
  Options->addWidget(F.CBCopyPage);
  Options->addWidget(F.CBJobTicket);
  Page->addWidget(F.GBAdvancedOptions);

  F.GBDSC = NewGroup("GBDSC", QStringLiteral("Document structuring conventions (DSC)"));
  auto* DSC = NewColumn(F.GBDSC);
  DSC->setSpacing(2);
  // Starts ticked, so its five dependent boxes below may stay enabled; unticking it disables them
  // through ApplyDSCRule.
  F.CBDSCComments = NewCheck("CBDSCComments", QStringLiteral("Process DSC comments"), true);
  F.CBLogDSCComments = NewCheck("CBLogDSCComments", QStringLiteral("Log DSC warnings"));
  F.CBAutoEPS =
      NewCheck("CBAutoEPS", QStringLiteral("Resize page and center artwork for EPS files"), true);
  F.CBEPSInfo = NewCheck("CBEPSInfo", QStringLiteral("Preserve EPS information from DSC"), true);
  F.CBOPIInfo = NewCheck("CBOPIInfo", QStringLiteral("Preserve OPI comments"));
  F.CBDocInfo =
      NewCheck("CBDocInfo", QStringLiteral("Preserve document information from DSC"), true);
  DSC->addWidget(F.CBDSCComments);
  // The indent of 18 pixels shows that these boxes depend on "Process DSC comments". They are the
  // same five that ApplyDSCRule enables and disables, so a box added here belongs there too.
  for (QCheckBox* Box : {F.CBLogDSCComments, F.CBAutoEPS, F.CBEPSInfo, F.CBOPIInfo, F.CBDocInfo}) {
    auto* Indented = NewRow();
    Indented->addSpacing(18);
    Indented->addWidget(Box);
    DSC->addLayout(Indented);
  }
  Page->addWidget(F.GBDSC);

  // Marks boxes from both groups, once they are placed. CBAllowOverride, CBDSCComments and
  // CBDocInfo are left out on purpose of this list and keep their normal look.
  for (QCheckBox* Box :
       {F.CBCopyPage, F.CBJobTicket, F.CBLogDSCComments, F.CBAutoEPS, F.CBEPSInfo, F.CBOPIInfo}) {
    SetHint(Box, {"Not yet implemented in GhostScript"});
    ShowAsIgnored(Box);
  }

  F.DefaultAdvancedBtn = NewButton("DefaultAdvancedBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, F.DefaultAdvancedBtn);
  F.PageControlConverter->addTab(F.TSAdvanced, QStringLiteral("Advanced"));
}

// Fills the page for the archive standard and for encryption. Unlike the other sub-pages it has no
// "Default values" button, so it closes with a stretch instead.
static void BuildArchivePage(TFMain& F) {
  F.TSArchive = NewSubPage("TSArchive");
  auto* Page = NewColumn(F.TSArchive);

  // No start index is passed, so NewList's own default applies.
  F.CBPdfA = NewList("CBPdfA", {QStringLiteral("None"), QStringLiteral("PDF/A-1b"),
                                QStringLiteral("PDF/A-2b"), QStringLiteral("PDF/A-3b")});
  SetHint(F.CBPdfA, {"A PDF for records that must stay readable for decades:",
                     "fonts embedded, colours with a profile, no encryption.",
                     "A PDF that fails one of the standard's rules is not made."});
  Page->addLayout(
      RowOf({NewLabel(QStringLiteral("Archive standard:"), F.CBPdfA), F.CBPdfA, nullptr}));

  F.GBProtection = NewGroup("GBProtection", QStringLiteral("Protection"));
  auto* Protection = NewColumn(F.GBProtection);
  Protection->setSpacing(2);
  // Leads the five permission boxes below. Their enabled state is not set here;
  // ApplyProtectionRule derives it from this box.
  F.CBEncrypt = NewCheck("CBEncrypt", QStringLiteral("Encrypt with AES-256"));
  SetHint(F.CBEncrypt, {"The passwords are asked for when a conversion starts",
                        "and kept only while the window is open."});
  Protection->addWidget(F.CBEncrypt);
  // The permissions start ticked, so encrypting alone takes nothing away from the reader until a
  // box is cleared.
  F.CBAllowPrint = NewCheck("CBAllowPrint", QStringLiteral("Allow printing"), true);
  F.CBAllowCopy = NewCheck("CBAllowCopy", QStringLiteral("Allow copying text and images"), true);
  F.CBAllowChange = NewCheck("CBAllowChange", QStringLiteral("Allow changes"), true);
  F.CBAllowComments = NewCheck("CBAllowComments", QStringLiteral("Allow comments"), true);
  F.CBAllowForms = NewCheck("CBAllowForms", QStringLiteral("Allow filling in forms"), true);
  // Indented like the DSC options to show the dependence on CBEncrypt. ApplyProtectionRule names
  // the same five boxes.
  for (QCheckBox* Box :
       {F.CBAllowPrint, F.CBAllowCopy, F.CBAllowChange, F.CBAllowComments, F.CBAllowForms}) {
    auto* Indented = NewRow();
    Indented->addSpacing(18);
    Indented->addWidget(Box);
    Protection->addLayout(Indented);
  }
  Page->addWidget(F.GBProtection);
  // Takes up the remaining height, so the controls stay at the top of the page.
  Page->addStretch(1);
  F.PageControlConverter->addTab(F.TSArchive, QStringLiteral("Archive and protection"));
}

}  // namespace pq
