// The "Settings" page: the five sub-pages that hold the converter's job options.
// Controls start with the form's design values: compression and downsampling boxes
// unticked and the controls they govern disabled; the start-up's settings load
// then sets everything.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "app/FMain.h"
#include "app/PageHelpers.h"

namespace pq {

using namespace ui;

namespace {

// Built on the first call and then shared by reference between the colour and grey lists. Position
// carries the meaning: the starting index 2 is "Medium", so reordering the names would change what
// an index stands for.
const QStringList& JPEGItems() {
  static const QStringList Items{QStringLiteral("Minimum"), QStringLiteral("Low"),
                                 QStringLiteral("Medium"), QStringLiteral("High"),
                                 QStringLiteral("Maximum")};
  return Items;
}

// Shared by all three image groups, so an index has the same meaning in each; index 0, "Average",
// is the starting choice.
const QStringList& DownsampleItems() {
  static const QStringList Items{QStringLiteral("Average"), QStringLiteral("Bicubic"),
                                 QStringLiteral("Subsample")};
  return Items;
}

// For colour and grey images only. Monochrome images have a list of their own, where index 1 is
// "CCITT Group 4" rather than "JPEG".
const QStringList& FilterItems() {
  static const QStringList Items{QStringLiteral("Automatic"), QStringLiteral("JPEG"),
                                 QStringLiteral("ZIP")};
  return Items;
}

// The page has no parent yet; the addTab call at the end of each sub-page method hands it to
// PageControlConverter.
QWidget* NewSubPage(const char* Name) {
  auto* Page = new QWidget;
  Page->setObjectName(QLatin1String(Name));
  return Page;
}

}  // namespace

// Makes the inner tab control, lets five methods fill it, and adds the result to the outer
// PageControl, which must exist already.
void TFMain::CreateSettingsPage() {
  TSSettings = new QWidget;
  TSSettings->setObjectName(QStringLiteral("TSSettings"));
  auto* Page = NewColumn(TSSettings);
  // Must be created before the five calls below, since each of them ends by adding a tab to it.
  PageControlConverter = new QTabWidget;
  PageControlConverter->setObjectName(QStringLiteral("PageControlConverter"));
  Page->addWidget(PageControlConverter);

  // The order of these calls is the order of the tabs, so anything that refers to a sub-page by
  // index depends on it.
  CreateGeneralPage();
  CreateCompressionPage();
  CreateFontsPage();
  CreateColorPage();
  CreateAdvancedPage();

  PageControl->addTab(TSSettings, QStringLiteral("Settings"));
}

// Creates the controls with their values and hints first, then places them in two grids: drop-down
// lists and numbers above, check boxes below. Finally it greys the options Ghostscript ignores and
// adds the default button.
void TFMain::CreateGeneralPage() {
  TSGeneral = NewSubPage("TSGeneral");
  auto* Page = NewColumn(TSGeneral);
  auto* Grid = NewGrid();

  // Index 2 starts the list at PDF 1.4; indexes 0 and 1 stand for 1.2 and 1.3.
  CBCompatibility = NewList("CBCompatibility",
                            {QStringLiteral("Convert to PDF 1.2"),
                             QStringLiteral("Convert to PDF 1.3"),
                             QStringLiteral("Convert to PDF 1.4")},
                            2);
  SetHint(CBCompatibility, {"Select compatibility mode - i.e.", "which PDF version to convert to"});
  CBAutoRotation = NewList("CBAutoRotation",
                           {QStringLiteral("Page by Page"), QStringLiteral("All in same direction"),
                            QStringLiteral("None")},
                           0);
  SetHint(CBAutoRotation,
          {"Auto rotation orient pages", "according to the predominant", "text orientation"});
  CBRenderingIntent = NewList("CBRenderingIntent",
                              {QStringLiteral("Default"), QStringLiteral("Perceptual"),
                               QStringLiteral("Saturation"), QStringLiteral("Relative colorimetric"),
                               QStringLiteral("Absolute colorimetric")},
                              0);
  SetHint(CBRenderingIntent, {"Select rendering intent ", "for current job"});
  CBOPM = NewList("CBOPM", {QStringLiteral("Full overprint"), QStringLiteral("Non-zero overprint")},
                  1);
  SetHint(CBOPM, {"Select overprint mode strategy", "for the current job"});
  CBBinding = NewList("CBBinding", {QStringLiteral("Left"), QStringLiteral("Right")}, 0);
  SetHint(CBBinding,
          {"Determine how printed pages", "would be bound.", "Not yet implemented in GhrostScript"});

  // The spin box holds the value between 72 and 4000, so a lower or higher number set from code is
  // clamped rather than refused.
  EditResolution = NewSpin("EditResolution", 72, 4000, 1200);
  SetHint(EditResolution,
          {"Resolution for pattern fills and for", "fonts that must be converted to gitmaps"});
  // The lower limit of -1 must stay for both page fields: EditEndPage starts at -1, and a limit of
  // 1 would turn that into page 1.
  EditStartPage = NewSpin("EditStartPage", -1, 16777215, 1);
  SetHint(EditStartPage, {"Start page to convert.", "Not yet implemented in GhrostScript"});
  EditEndPage = NewSpin("EditEndPage", -1, 16777215, -1);
  SetHint(EditEndPage, {"End page to convert.", "Not yet implemented in GhrostScript"});

  // These three captions are kept in members, unlike the others in the grid, because they are
  // greyed together with their controls below.
  LblBinding = NewLabel(QStringLiteral("Binding:"), CBBinding, "LblBinding");
  LblStartPage = NewLabel(QStringLiteral("Start page:"), EditStartPage, "LblStartPage");
  LblEndPage = NewLabel(QStringLiteral("End page:"), EditEndPage, "LblEndPage");

  // Row moves on in the call that places the last item of each line. The four lists take rows 0 to
  // 3, resolution and binding share row 4, and the start and end page share row 5.
  int Row = 0;
  Grid->addWidget(NewLabel(QStringLiteral("Compatibility:"), CBCompatibility), Row, 0);
  // The list spans columns 1 to 3, which the two lower rows divide into a field, a second caption
  // and a second field.
  Grid->addWidget(CBCompatibility, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Auto rotation:"), CBAutoRotation), Row, 0);
  Grid->addWidget(CBAutoRotation, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Default rendering intent:"), CBRenderingIntent), Row, 0);
  Grid->addWidget(CBRenderingIntent, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Overprint mode:"), CBOPM), Row, 0);
  Grid->addWidget(CBOPM, Row++, 1, 1, 3);
  Grid->addWidget(NewLabel(QStringLiteral("Resolution:"), EditResolution), Row, 0);
  // Row stays unchanged here because the binding caption and list still belong to this line. The
  // stretch at the end keeps the number and its unit together at the left.
  Grid->addLayout(RowOf({EditResolution, NewLabel(QStringLiteral("dpi")), nullptr}), Row, 1);
  Grid->addWidget(LblBinding, Row, 2);
  Grid->addWidget(CBBinding, Row++, 3);
  Grid->addWidget(LblStartPage, Row, 0);
  Grid->addLayout(RowOf({EditStartPage, nullptr}), Row, 1);
  Grid->addWidget(LblEndPage, Row, 2);
  Grid->addWidget(EditEndPage, Row++, 3);
  // Column 1 takes the spare width, which holds the second caption and field of the lower rows at
  // the right edge.
  Grid->setColumnStretch(1, 1);
  Page->addLayout(Grid);

  CBASCII85Encode = NewCheck("CBASCII85Encode", QStringLiteral("Encode binary streams to ASCII85"));
  SetHint(CBASCII85Encode, {"If true binary streams are", "ASCII85 encoded"});
  CBCompressPages = NewCheck("CBCompressPages", QStringLiteral("Compress text and line art"), true);
  SetHint(CBCompressPages, {"Compress text and line art", "Flate compression is default."});
  CBUseFlateCompression = NewCheck("CBUseFlateCompression", QStringLiteral("Flate compression"), true);
  SetHint(CBUseFlateCompression, {"If compression is true then:",
                                  "If flate compression then ZIP is used",
                                  "If not flate compression then LZW is used"});
  CBDetectBlends = NewCheck("CBDetectBlends", QStringLiteral("Detect blends"), true);
  SetHint(CBDetectBlends, {"Enable/disable blend detection.", "Only usefull for PDF 1.3.",
                           "Not yet implemented in GhostScript"});
  CBDoThumbNails = NewCheck("CBDoThumbNails", QStringLiteral("Create thumbnails"));
  SetHint(CBDoThumbNails, {"If true thumbnails are created for", "the pages in the PDF file.",
                           "Not yet implemented in GhrostScript"});
  CBOptimize = NewCheck("CBOptimize", QStringLiteral("Optimize"));
  SetHint(CBOptimize, {"Optimize the PDF file.", "Not yet implemented in GhostScript",
                       "(use the pdfopt program in GhostScript to optimize)"});

  // A separate grid keeps the column widths of the check boxes independent of those of the
  // captions above. The ASCII85 box spans both columns, so its long caption doesn't widen the
  // first.
  auto* Boxes = NewGrid();
  Boxes->addWidget(CBASCII85Encode, 0, 0, 1, 2);
  Boxes->addWidget(CBCompressPages, 1, 0);
  Boxes->addWidget(CBUseFlateCompression, 1, 1);
  Boxes->addWidget(CBDetectBlends, 2, 0);
  Boxes->addWidget(CBDoThumbNails, 2, 1);
  Boxes->addWidget(CBOptimize, 3, 0);
  Page->addSpacing(4);
  Page->addLayout(Boxes);

  for (QWidget* Ignored : std::initializer_list<QWidget*>{
           LblBinding, LblStartPage, LblEndPage, CBBinding, EditStartPage, EditEndPage,
           CBDetectBlends, CBDoThumbNails, CBOptimize})
    ShowAsIgnored(Ignored);

  DefaultGeneralBtn = NewButton("DefaultGeneralBtn", QStringLiteral("Default values"));
  // Must follow the other additions to Page, because it adds the stretch that pushes the button to
  // the bottom.
  AddDefaultButton(Page, DefaultGeneralBtn);
  PageControlConverter->addTab(TSGeneral, QStringLiteral("General"));
}

// Builds three groups of the same shape through the local Fill lambda, then evens out their column
// widths and disables the controls that depend on a check box. The widths are measured after all
// lists have their items, since the size hints depend on the contents.
void TFMain::CreateCompressionPage() {
  TSCompression = NewSubPage("TSCompression");
  auto* Page = NewColumn(TSCompression);
  // Tighter than NewColumn's usual 4 pixels, as three groups are stacked on this page.
  Page->setSpacing(2);

  // One group: "Compression:" and "Downsample using:" rows on a shared grid.
  struct TGroupControls {
    // The calls to Fill set these members by position. Several neighbours have the same type, so a
    // swapped pair would compile and merely put a control in the wrong cell.
    QCheckBox* Encode;
    QComboBox* Filter;
    // Null in the monochrome group, as are Quality and QualityLabel; the three are given together
    // or not at all.
    QLabel* Using;
    // Decides the layout in Fill: a null here means the group has no quality row.
    QComboBox* Quality;
    QLabel* QualityLabel;
    QCheckBox* Downsample;
    QComboBox* DownType;
    QLabel* At;
    QSpinBox* Resolution;
    QLabel* Threshold;
    QLineEdit* ThresholdEdit;
  };
  // Puts one group on a grid of five columns: check box, list, and three columns joined for the
  // rest of the row. Extra is an optional check box, and its place depends on whether the group
  // has a quality list. The lambda captures nothing, so it works just on what it is passed.
  auto Fill = [](QGroupBox* Group, const TGroupControls& C, QCheckBox* Extra) {
    auto* Grid = NewGrid(Group);
    // Replaces the margins and row spacing from NewGrid with tighter ones to save height.
    Grid->setContentsMargins(6, 2, 6, 4);
    Grid->setVerticalSpacing(2);
    int Row = 0;
    Grid->addWidget(C.Encode, Row, 0);
    Grid->addWidget(C.Filter, Row, 1);
    // The test is needed because RowOf turns a null widget into a stretch; passing the three null
    // members would add empty space instead of leaving the cell free.
    if (C.Quality != nullptr) {
      Grid->addLayout(RowOf({C.Using, C.Quality, C.QualityLabel, nullptr}), Row, 2, 1, 3);
    } else if (Extra != nullptr) {
      // Without a quality list the columns beside the filter are free, so the extra box can share
      // the first row.
      Grid->addWidget(Extra, Row, 2, 1, 3);
    }
    ++Row;
    Grid->addWidget(C.Downsample, Row, 0);
    Grid->addWidget(C.DownType, Row, 1);
    // The row starts in column 2 and spans 3, so it ends in column 4, the same as the quality row
    // above it.
    Grid->addLayout(RowOf({C.At, C.Resolution, C.Threshold, C.ThresholdEdit, nullptr}), Row, 2,
                    1, 3);
    ++Row;
    // When the quality controls occupy the first row, the extra box moves to a third row across
    // all five columns. This is the case for "Convert to indexed" in the colour group.
    if (C.Quality != nullptr && Extra != nullptr) Grid->addWidget(Extra, Row, 0, 1, 5);
    // The last column takes the spare width, so the check boxes and lists keep to the left.
    Grid->setColumnStretch(4, 1);
  };
  // The threshold is text rather than a number, so code that uses it has to parse the string. The
  // maximum width keeps the field small in a row that would otherwise let it grow.
  auto NewThreshold = [](const char* Name) {
    QLineEdit* Edit = NewEdit(Name, QStringLiteral("1.5"));
    Edit->setMaximumWidth(46);
    return Edit;
  };

  GBColorImages = NewGroup("GBColorImages", QStringLiteral("Color images"));
  // Like the compression and downsampling boxes, it isn't in the list of governed controls at the
  // end, so it starts enabled and unticked.
  CBConvertToIndexed = NewCheck("CBConvertToIndexed", QStringLiteral("Convert to indexed"));
  CBEncodeColor = NewCheck("CBEncodeColor", QStringLiteral("Compression:"));
  CBColorImageFilter = NewList("CBColorImageFilter", FilterItems(), 0);
  CBJPEGQualityColor = NewList("CBJPEGQualityColor", JPEGItems(), 2);
  // The caption reads on into the list and the label after it: "using", "Medium", "quality". The
  // list has to exist first because it is the buddy.
  LblUsingColor = NewLabel(QStringLiteral("using"), CBJPEGQualityColor, "LblUsingColor");
  LblQualityColor = NewLabel(QStringLiteral("quality"), nullptr, "LblQualityColor");
  CBDownsampleColor = NewCheck("CBDownsampleColor", QStringLiteral("Downsample using:"));
  CBColorDownType = NewList("CBColorDownType", DownsampleItems(), 0);
  // Colour and grey images start at 72 dpi, monochrome at 300; the limits of 9 and 2400 are the
  // same for the three.
  EditResolutionColor = NewSpin("EditResolutionColor", 9, 2400, 72);
  LblAtColor = NewLabel(QStringLiteral("at"), EditResolutionColor, "LblAtColor");
  EditColorImageDT = NewThreshold("EditColorImageDT");
  LblThresholdColor =
      NewLabel(QStringLiteral("dpi and threshold of:"), EditColorImageDT, "LblThresholdColor");
  // The members follow the order of TGroupControls. As both a quality list and an extra box are
  // passed, this group gets three rows and the other two groups get two.
  Fill(GBColorImages,
       {CBEncodeColor, CBColorImageFilter, LblUsingColor, CBJPEGQualityColor, LblQualityColor,
        CBDownsampleColor, CBColorDownType, LblAtColor, EditResolutionColor, LblThresholdColor,
        EditColorImageDT},
       CBConvertToIndexed);
  Page->addWidget(GBColorImages);

  GBGrayImages = NewGroup("GBGrayImages", QStringLiteral("Gray-scale images"));
  CBEncodeGray = NewCheck("CBEncodeGray", QStringLiteral("Compression:"));
  CBGrayImageFilter = NewList("CBGrayImageFilter", FilterItems(), 0);
  CBJPEGQualityGray = NewList("CBJPEGQualityGray", JPEGItems(), 2);
  LblUsingGray = NewLabel(QStringLiteral("using"), CBJPEGQualityGray, "LblUsingGray");
  LblQualityGray = NewLabel(QStringLiteral("quality"), nullptr, "LblQualityGray");
  CBDownsampleGray = NewCheck("CBDownsampleGray", QStringLiteral("Downsample using:"));
  CBGrayDownType = NewList("CBGrayDownType", DownsampleItems(), 0);
  EditResolutionGray = NewSpin("EditResolutionGray", 9, 2400, 72);
  LblAtGray = NewLabel(QStringLiteral("at"), EditResolutionGray, "LblAtGray");
  EditGrayImageDT = NewThreshold("EditGrayImageDT");
  LblThresholdGray =
      NewLabel(QStringLiteral("dpi and threshold of:"), EditGrayImageDT, "LblThresholdGray");
  // No extra box is passed, so the third row stays empty and takes no height.
  Fill(GBGrayImages,
       {CBEncodeGray, CBGrayImageFilter, LblUsingGray, CBJPEGQualityGray, LblQualityGray,
        CBDownsampleGray, CBGrayDownType, LblAtGray, EditResolutionGray, LblThresholdGray,
        EditGrayImageDT},
       nullptr);
  Page->addWidget(GBGrayImages);

  GBMonoImages = NewGroup("GBMonoImages", QStringLiteral("Monochrome images"));
  CBEncodeMono = NewCheck("CBEncodeMono", QStringLiteral("Compression:"));
  // Index 1 starts the list at "CCITT Group 4". The names differ from FilterItems, so an index
  // from the colour or grey list can't be carried over, even though "ZIP" is at 2 in both.
  CBMonoImageFilter = NewList("CBMonoImageFilter",
                              {QStringLiteral("CCITT Group 3"), QStringLiteral("CCITT Group 4"),
                               QStringLiteral("ZIP"), QStringLiteral("Run Length")},
                              1);
  CBDownsampleMono = NewCheck("CBDownsampleMono", QStringLiteral("Downsample using:"));
  CBMonoDownType = NewList("CBMonoDownType", DownsampleItems(), 0);
  EditResolutionMono = NewSpin("EditResolutionMono", 9, 2400, 300);
  LblAtMono = NewLabel(QStringLiteral("at"), EditResolutionMono, "LblAtMono");
  EditMonoImageDT = NewThreshold("EditMonoImageDT");
  LblThresholdMono =
      NewLabel(QStringLiteral("dpi and threshold of:"), EditMonoImageDT, "LblThresholdMono");
  // The three nulls stand for Using, Quality and QualityLabel. With no extra box either, the cell
  // beside the filter stays empty.
  Fill(GBMonoImages,
       {CBEncodeMono, CBMonoImageFilter, nullptr, nullptr, nullptr, CBDownsampleMono,
        CBMonoDownType, LblAtMono, EditResolutionMono, LblThresholdMono, EditMonoImageDT},
       nullptr);
  Page->addWidget(GBMonoImages);

  // The three groups line up: their first two columns share their widths.
  int BoxWidth = 0;
  // Both widths start at 0 and grow to the largest size hint found. Hints of 90, 130 and 115
  // pixels would give 130.
  int ListWidth = 0;
  // The colour group is enough to measure the check boxes, because the grey and monochrome groups
  // repeat the captions "Compression:" and "Downsample using:".
  for (QWidget* Box : std::initializer_list<QWidget*>{CBEncodeColor, CBDownsampleColor,
                                                      CBConvertToIndexed})
    BoxWidth = std::max(BoxWidth, Box->sizeHint().width());
  // These three cover each different set of entries: the grey filter has the same items as the
  // colour filter, and the downsampling lists are alike in all groups.
  for (QWidget* List : std::initializer_list<QWidget*>{CBColorImageFilter, CBMonoImageFilter,
                                                       CBColorDownType})
    ListWidth = std::max(ListWidth, List->sizeHint().width());
  for (QGroupBox* Group : {GBColorImages, GBGrayImages, GBMonoImages}) {
    // The cast relies on Fill having given each group a grid; a group with another kind of layout
    // would make it invalid.
    auto* Grid = static_cast<QGridLayout*>(Group->layout());
    // Each group has a grid of its own, and grids don't share widths, so the common minimum is
    // what lines up the columns from one group to the next.
    Grid->setColumnMinimumWidth(0, BoxWidth);
    Grid->setColumnMinimumWidth(1, ListWidth);
  }

  // Design state: nothing ticked, everything the boxes govern disabled.
  for (QWidget* Governed : std::initializer_list<QWidget*>{
           CBColorImageFilter, LblUsingColor, CBJPEGQualityColor, LblQualityColor,
           CBColorDownType, LblAtColor, EditResolutionColor, LblThresholdColor, EditColorImageDT,
           CBGrayImageFilter, LblUsingGray, CBJPEGQualityGray, LblQualityGray, CBGrayDownType,
           LblAtGray, EditResolutionGray, LblThresholdGray, EditGrayImageDT, CBMonoImageFilter,
           CBMonoDownType, LblAtMono, EditResolutionMono, LblThresholdMono, EditMonoImageDT})
    Governed->setEnabled(false);

  DefaultCompressionBtn = NewButton("DefaultCompressionBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, DefaultCompressionBtn);
  PageControlConverter->addTab(TSCompression, QStringLiteral("Image compression"));
}

// Stacks the embedding options, the two font name fields and a short instruction, and adds the
// page to PageControlConverter.
void TFMain::CreateFontsPage() {
  TSFonts = NewSubPage("TSFonts");
  auto* Page = NewColumn(TSFonts);

  CBEmbedAll = NewCheck("CBEmbedAll", QStringLiteral("Embed all fonts"), true);
  CBSubset = NewCheck("CBSubset", QStringLiteral("Subset all fonts with usage below:"), true);
  // The full int range keeps the box from altering a value that is loaded into it. With Qt's
  // standard limit of 99, the starting value of 100 would be cut to 99.
  EditMaxSubset = NewSpin("EditMaxSubset", std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max(), 100);
  LblMaxSubset = NewLabel(QStringLiteral("%"), EditMaxSubset, "LblMaxSubset");
  // Index 1 starts the list at "Warn and continue".
  CBEmbedFail = NewList("CBEmbedFail",
                        {QStringLiteral("Ignore"), QStringLiteral("Warn and continue"),
                         QStringLiteral("Cancel job")},
                        1);
  SetHint(CBEmbedFail, {"Not yet implemented in GhostScript"});
  LblEmbedFail = NewLabel(QStringLiteral("When embedding fails:"), CBEmbedFail, "LblEmbedFail");
  // Caption and list are greyed separately, since a palette set on one doesn't reach the other.
  ShowAsIgnored(LblEmbedFail);
  ShowAsIgnored(CBEmbedFail);

  Page->addWidget(CBEmbedAll);
  Page->addLayout(RowOf({CBSubset, EditMaxSubset, LblMaxSubset, nullptr}));
  Page->addLayout(RowOf({LblEmbedFail, CBEmbedFail, nullptr}));

  EditAlwaysEmbed = NewEdit("EditAlwaysEmbed");
  BrowseAlwaysBtn = NewBrowseButton("BrowseAlwaysBtn");
  EditNeverEmbed = NewEdit("EditNeverEmbed");
  BrowseNeverBtn = NewBrowseButton("BrowseNeverBtn");
  // Both names share one grid so that the two fields start at the same column, although their
  // captions differ in width.
  auto* Names = NewGrid();
  Names->addWidget(NewLabel(QStringLiteral("Always embed:"), EditAlwaysEmbed), 0, 0);
  Names->addWidget(EditAlwaysEmbed, 0, 1);
  Names->addWidget(BrowseAlwaysBtn, 0, 2);
  Names->addWidget(NewLabel(QStringLiteral("Never embed:"), EditNeverEmbed), 1, 0);
  Names->addWidget(EditNeverEmbed, 1, 1);
  Names->addWidget(BrowseNeverBtn, 1, 2);
  Page->addSpacing(6);
  Page->addLayout(Names);

  auto* Note = NewLabel(QStringLiteral(
      "Manually enter font names - WITHOUT spaces - separated by commas, for example:"));
  // Without wrapping, this sentence would set the minimum width of the whole page.
  Note->setWordWrap(true);
  auto* Example = NewLabel(QStringLiteral("Tahoma,Tahoma-Bold,TimesNewRoman,TimesNewRoman-Italic"));
  // Lets the user mark and copy the sample as a pattern for the fields above. It also shows the
  // expected form: commas without spaces, and style names joined by a hyphen.
  Example->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Page->addSpacing(4);
  Page->addWidget(Note);
  Page->addWidget(Example);

  DefaultFontsBtn = NewButton("DefaultFontsBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, DefaultFontsBtn);
  PageControlConverter->addTab(TSFonts, QStringLiteral("Fonts"));
}

// Places the colour model and the CMYK option directly on the page and the rest in two groups. Of
// these controls, just the four conversion buttons are shown as ignored.
void TFMain::CreateColorPage() {
  TSColor = NewSubPage("TSColor");
  auto* Page = NewColumn(TSColor);

  // Index 1 starts the model at "RGB", between "Gray" at 0 and "CMYK" at 2.
  CBColorModel = NewList("CBColorModel",
                         {QStringLiteral("Gray"), QStringLiteral("RGB"), QStringLiteral("CMYK")}, 1);
  Page->addLayout(
      RowOf({NewLabel(QStringLiteral("Process color model:"), CBColorModel), CBColorModel, nullptr}));
  CBCMYKToRGB = NewCheck("CBCMYKToRGB", QStringLiteral("Convert CMYK images to RGB"), true);
  Page->addWidget(CBCMYKToRGB);

  GBConversion = NewGroup("GBConversion", QStringLiteral("Conversion"));
  auto* Conversion = NewColumn(GBConversion);
  Conversion->setSpacing(2);
  RBUnchanged = NewRadio("RBUnchanged", QStringLiteral("Leave color unchanged"), true);
  RBDIB = NewRadio("RBDIB", QStringLiteral("Convert everything for color management"));
  RBImageDIB = NewRadio("RBImageDIB", QStringLiteral("Convert only images for color management"));
  RBRGB = NewRadio("RBRGB", QStringLiteral("Convert all colors to CalRGB/sRGB"));
  // The buttons become exclusive when the column places them in GBConversion, their common parent.
  // They stay enabled despite the grey text, so a choice can still be made and kept.
  for (QRadioButton* Button : {RBUnchanged, RBDIB, RBImageDIB, RBRGB}) {
    SetHint(Button, {"Not yet implemented in GhostScript"});
    ShowAsIgnored(Button);
    Conversion->addWidget(Button);
  }
  Page->addWidget(GBConversion);

  GBColorOptions = NewGroup("GBColorOptions", QStringLiteral("Options"));
  auto* Options = NewColumn(GBColorOptions);
  Options->setSpacing(2);
  CBOverprint = NewCheck("CBOverprint", QStringLiteral("Preserve overprint settings"));
  CBRandBG = NewCheck("CBRandBG",
                      QStringLiteral("Preserve under color removal and black generation settings"));
  CBTransferFunc = NewCheck("CBTransferFunc", QStringLiteral("Preserve transfer functions"), true);
  CBHalfTone = NewCheck("CBHalfTone", QStringLiteral("Preserve halftone information"));
  // The order in this list is the order on the page.
  for (QCheckBox* Box : {CBOverprint, CBRandBG, CBTransferFunc, CBHalfTone}) Options->addWidget(Box);
  Page->addWidget(GBColorOptions);

  DefaultColorBtn = NewButton("DefaultColorBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, DefaultColorBtn);
  PageControlConverter->addTab(TSColor, QStringLiteral("Color"));
}

// Splits the options into a general group and a DSC group, then marks the ignored ones in a single
// pass over both.
void TFMain::CreateAdvancedPage() {
  TSAdvanced = NewSubPage("TSAdvanced");
  auto* Page = NewColumn(TSAdvanced);

  GBAdvancedOptions = NewGroup("GBAdvancedOptions", QStringLiteral("Options"));
  auto* Options = NewColumn(GBAdvancedOptions);
  Options->setSpacing(2);
  CBAllowOverride = NewCheck("CBAllowOverride",
                             QStringLiteral("Allow postscript file to override job options"), true);
  CBCopyPage = NewCheck("CBCopyPage", QStringLiteral("Preserve level 2 copypage semantics"), true);
  CBJobTicket = NewCheck("CBJobTicket", QStringLiteral("Save portable job ticket inside PDF file"));
  Options->addWidget(CBAllowOverride);
  Options->addWidget(CBCopyPage);
  Options->addWidget(CBJobTicket);
  Page->addWidget(GBAdvancedOptions);

  GBDSC = NewGroup("GBDSC", QStringLiteral("Document structuring conventions (DSC)"));
  auto* DSC = NewColumn(GBDSC);
  DSC->setSpacing(2);
  CBDSCComments = NewCheck("CBDSCComments", QStringLiteral("Process DSC comments"), true);
  CBLogDSCComments = NewCheck("CBLogDSCComments", QStringLiteral("Log DSC warnings"));
  CBAutoEPS = NewCheck("CBAutoEPS", QStringLiteral("Resize page and center artwork for EPS files"),
                       true);
  CBEPSInfo = NewCheck("CBEPSInfo", QStringLiteral("Preserve EPS information from DSC"), true);
  CBOPIInfo = NewCheck("CBOPIInfo", QStringLiteral("Preserve OPI comments"));
  CBDocInfo = NewCheck("CBDocInfo", QStringLiteral("Preserve document information from DSC"), true);
  DSC->addWidget(CBDSCComments);
  // The indent shows these five as details of "Process DSC comments". It is purely visual: no link
  // between the boxes is made here, and they all start enabled.
  for (QCheckBox* Box : {CBLogDSCComments, CBAutoEPS, CBEPSInfo, CBOPIInfo, CBDocInfo}) {
    auto* Indented = NewRow();
    // A row made without a parent has no margins, so the 18 pixels are the whole indent relative
    // to CBDSCComments.
    Indented->addSpacing(18);
    Indented->addWidget(Box);
    DSC->addLayout(Indented);
  }
  Page->addWidget(GBDSC);

  // CBDocInfo is missing from this list although it is indented with the others, and so are
  // CBAllowOverride and CBDSCComments; these three keep their normal text colour and get no
  // tooltip. An option added to either group must be listed here too if it is to look ignored.
  for (QCheckBox* Box : {CBCopyPage, CBJobTicket, CBLogDSCComments, CBAutoEPS, CBEPSInfo, CBOPIInfo}) {
    SetHint(Box, {"Not yet implemented in GhostScript"});
    ShowAsIgnored(Box);
  }

  DefaultAdvancedBtn = NewButton("DefaultAdvancedBtn", QStringLiteral("Default values"));
  AddDefaultButton(Page, DefaultAdvancedBtn);
  PageControlConverter->addTab(TSAdvanced, QStringLiteral("Advanced"));
}

}  // namespace pq
