/*
 * Moves the complete settings state between the main window's controls and a TSettings value, one
 * function for each direction. Reading copies check states, list positions, numbers and field
 * texts into a new value. Showing writes them back while the form's ApplyingDefaults flag is
 * raised, then lowers the flag and lets the form work out which controls are enabled. Small
 * helpers turn radio buttons into flags or an index and leave unchanged text fields alone. A
 * setting added to one direction has to be added to the other as well, or it gets lost on its way
 * through the window.
 */
#include "app/SettingsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "app/SettingsRules.h"

namespace pq {

namespace {

std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

int RadioIndex(std::initializer_list<const QRadioButton*> Buttons) {
  int I = 0;
  for (const QRadioButton* Button : Buttons) {
    if (Button->isChecked()) return I;
    ++I;
  }
  return -1;
}

// Skips a field that already shows the value, because QLineEdit::setText moves the cursor to the
// end and drops the undo history even when the text stays the same.
void SetText(QLineEdit* Edit, const std::string& Value) {
  const QString Text = QString::fromStdString(Value);
  if (Edit->text() != Text) Edit->setText(Text);
}

// The chosen buttons first, so that clearing the others leaves exactly them.
void SetRadios(std::initializer_list<std::pair<QRadioButton*, bool>> Buttons) {
  for (const auto& [Button, Value] : Buttons)
    if (Value) ui::SetRadioChecked(Button, true);
  // When no flag is true, the first pass has checked nothing and this pass asks for every button
  // to be cleared.
  for (const auto& [Button, Value] : Buttons)
    if (!Value) ui::SetRadioChecked(Button, false);
}

// Counterpart of RadioIndex, again with the chosen button first and the clearing in a second pass.
// With four buttons, Index 2 checks the third and then clears positions 0, 1 and 3. Index -1
// matches no position, so nothing is checked and all four are cleared.
void SetRadioIndex(std::initializer_list<QRadioButton*> Buttons, int Index) {
  int I = 0;
  // The increment sits in the condition so that the count moves on for each button, whether it
  // matches or not.
  for (QRadioButton* Button : Buttons)
    if (I++ == Index) ui::SetRadioChecked(Button, true);
  // The first pass left the count at the number of buttons, so it has to start over.
  I = 0;
  for (QRadioButton* Button : Buttons)
    if (I++ != Index) ui::SetRadioChecked(Button, false);
}

// Restores the flag on every way out.
class TFlagScope {
 public:
  // FPrevious copies the flag in the initializer list, before the body raises it; otherwise the
  // old value would be gone. This also makes nesting work: an inner scope that finds the flag true
  // puts true back, and only the outermost one lowers it.
  explicit TFlagScope(bool& Flag) : FFlag(Flag), FPrevious(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = FPrevious; }
  // A copy would write the flag back a second time when it ends, possibly while another scope
  // still needs it raised.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  // Held by reference, so the flag has to outlive the scope object.
  bool& FFlag;
  bool FPrevious;
};

}  // namespace

// Reads the form without changing it. Lists are stored as positions, spin fields as numbers and
// text fields as typed. The values are not checked here; the saving code runs CheckThresholds on
// the result before it writes anything.
TSettings SettingsFromWindow(const TFMain& F) {
  TSettings S;
  // "Document"
  for (int I = 0; I < F.CBPrinters->count(); ++I)
    S.PrinterNames.push_back(F.CBPrinters->itemText(I).toStdString());
  // QComboBox reports -1 when nothing is selected. Otherwise the index fits PrinterNames, because
  // the loop above collected the names in list order.
  S.PSPrinter = F.CBPrinters->currentIndex();
  S.BookmarksFromHeadings = F.CBBookmarks->isChecked();
  S.ProcessLinks = F.CBLinks->isChecked();
  S.IncludeDocInfo = F.CBIncDocInfo->isChecked();
  S.CloseWhenDone = F.CheckBox1->isChecked();
  S.Configuration = F.CBConfiguration->currentIndex();

  // "Display PDF"
  S.NoRect = F.RBNoRect->isChecked();
  S.ThinRect = F.RBThinRect->isChecked();
  S.ThickRect = F.RBThickRect->isChecked();
  S.Solid = F.RBSolid->isChecked();
  S.Dashed = F.RBDashed->isChecked();
  S.LineColor = F.CBLineColor->currentIndex();
  // These three become separate flags, unlike the page range below, which is kept as one index.
  // RBPage is not the RBPages button of that range.
  S.Page = F.RBPage->isChecked();
  S.Bookmarks = F.RBBookmarks->isChecked();
  S.FullScreen = F.RBFullScreen->isChecked();
  S.DisplayPage = F.EditDisplayPage->value();
  S.Magnification = F.CBMagnification->currentIndex();

  // "Bookmarks"
  S.BuiltInHeadings = F.CBBuiltInHeadings->isChecked();
  S.OtherStyles = F.CBOtherStyles->isChecked();
  // Taken from the form's own list as it stands, not from a control. That is why saving calls
  // SyncStyleList before it reads the window for writing.
  S.Styles = F.StyleList;

  // "Printing"
  S.PageRange = RadioIndex({F.RBAll, F.RBCurrent, F.RBSelection, F.RBPages});
  S.Pages = Text(F.EditPages);
  S.From = F.EditFrom->value();
  S.To = F.EditTo->value();
  S.Copies = F.EditCopies->value();
  S.Collate = F.CBCollate->isChecked();
  S.PrintWhat = F.CBPrintWhat->currentIndex();
  S.Print = F.CBPrint->currentIndex();
  S.PPGrayscale = F.CBPPGrayscale->isChecked();
  S.PPPureBlackAndWhite = F.CBPPPureblackandwhite->isChecked();
  S.PPIncAnimations = F.CBPPIncAnimations->isChecked();
  S.PPScaleToFit = F.CBPPScaleToFit->isChecked();
  S.PPFrameSlides = F.CBPPFrameSlides->isChecked();
  S.PPPrintHidden = F.CBPPPrintHidden->isChecked();
  S.SlidesPerPage = F.CBSlidesPerPage->currentIndex();
  S.PPHorizontal = F.RBPPHorizontal->isChecked();
  S.PPVertical = F.RBPPVertical->isChecked();

  // "Settings": General
  S.Resolution = F.EditResolution->value();
  S.ASCII85Encode = F.CBASCII85Encode->isChecked();
  S.AutoRotation = F.CBAutoRotation->currentIndex();
  S.Compatibility = F.CBCompatibility->currentIndex();
  S.Binding = F.CBBinding->currentIndex();
  S.RenderingIntent = F.CBRenderingIntent->currentIndex();
  S.StartPage = F.EditStartPage->value();
  S.EndPage = F.EditEndPage->value();
  S.OPM = F.CBOPM->currentIndex();
  S.DetectBlends = F.CBDetectBlends->isChecked();
  S.DoThumbNails = F.CBDoThumbNails->isChecked();
  S.CompressPages = F.CBCompressPages->isChecked();
  S.UseFlateCompression = F.CBUseFlateCompression->isChecked();
  S.Optimize = F.CBOptimize->isChecked();
  // Image compression
  S.ConvertImagesToIndexed = F.CBConvertToIndexed->isChecked();
  S.EncodeColor = F.CBEncodeColor->isChecked();
  S.ColorImageFilter = F.CBColorImageFilter->currentIndex();
  S.JPEGQualityColor = F.CBJPEGQualityColor->currentIndex();
  S.DownsampleColor = F.CBDownsampleColor->isChecked();
  S.ColorImageDownsampleType = F.CBColorDownType->currentIndex();
  S.ResolutionColor = F.EditResolutionColor->value();
  // Thresholds remain text, so the separator the user typed is still there when CheckThresholds
  // compares it with the regional one.
  S.ColorImageDownsampleTreshold = Text(F.EditColorImageDT);
  S.EncodeGray = F.CBEncodeGray->isChecked();
  S.GrayImageFilter = F.CBGrayImageFilter->currentIndex();
  S.JPEGQualityGray = F.CBJPEGQualityGray->currentIndex();
  S.DownsampleGray = F.CBDownsampleGray->isChecked();
  S.GrayImageDownsampleType = F.CBGrayDownType->currentIndex();
  S.ResolutionGray = F.EditResolutionGray->value();
  S.GrayImageDownsampleTreshold = Text(F.EditGrayImageDT);
  S.EncodeMono = F.CBEncodeMono->isChecked();
  // Monochrome images have no quality setting to go with the filter, as their filter list offers
  // no JPEG.
  S.MonoImageFilter = F.CBMonoImageFilter->currentIndex();
  S.DownsampleMono = F.CBDownsampleMono->isChecked();
  S.MonoImageDownsampleType = F.CBMonoDownType->currentIndex();
  S.ResolutionMono = F.EditResolutionMono->value();
  S.MonoImageDownsampleTreshold = Text(F.EditMonoImageDT);
  // Fonts
  S.EmbedAll = F.CBEmbedAll->isChecked();
  S.Subset = F.CBSubset->isChecked();
  S.MaxSubset = F.EditMaxSubset->value();
  S.EmbedFail = F.CBEmbedFail->currentIndex();
  S.AlwaysEmbed = Text(F.EditAlwaysEmbed);
  S.NeverEmbed = Text(F.EditNeverEmbed);
  // Color
  S.ColorModel = F.CBColorModel->currentIndex();
  S.CMYKToRGB = F.CBCMYKToRGB->isChecked();
  S.Unchanged = F.RBUnchanged->isChecked();
  S.DIB = F.RBDIB->isChecked();
  S.ImageDIB = F.RBImageDIB->isChecked();
  S.RGB = F.RBRGB->isChecked();
  S.Overprint = F.CBOverprint->isChecked();
  S.RandBG = F.CBRandBG->isChecked();
  S.TransferFunc = F.CBTransferFunc->isChecked();
  S.HalfTone = F.CBHalfTone->isChecked();
  // Advanced
  S.AllowOverride = F.CBAllowOverride->isChecked();
  S.CopyPage = F.CBCopyPage->isChecked();
  S.JobTicket = F.CBJobTicket->isChecked();
  S.DSCComments = F.CBDSCComments->isChecked();
  S.LogDSCComments = F.CBLogDSCComments->isChecked();
  S.AutoEPS = F.CBAutoEPS->isChecked();
  S.EPSInfo = F.CBEPSInfo->isChecked();
  S.OPIInfo = F.CBOPIInfo->isChecked();
  S.DocInfo = F.CBDocInfo->isChecked();

  // "Options"
  S.ConverterPath = Text(F.EditConverterPath);
  S.Execute = F.CBExecute->isChecked();
  S.DeletePS = F.CBDeletePS->isChecked();

  // The version and the Ghostscript folder live in members of the form, where ShowSettings puts
  // them. GhostDir can differ from ConverterPath, the text of the field, until a save copies that
  // text into GhostscriptFolder.
  S.Version = F.SettingsVersion;
  S.GhostDir = F.GhostscriptFolder;
  return S;
}

// Works through the pages in order; the inner block marks the stretch during which the flag is up.
// PrinterNames is not written back: PSPrinter only selects among the items already in the list,
// and -1 leaves none selected.
void ShowSettings(TFMain& F, const TSettings& S) {
  {
    // The values are settings already: no control's change rule may run.
    TFlagScope Quiet(F.ApplyingDefaults);

    // "Document"
    F.CBPrinters->setCurrentIndex(S.PSPrinter);
    F.CBBookmarks->setChecked(S.BookmarksFromHeadings);
    F.CBLinks->setChecked(S.ProcessLinks);
    F.CBIncDocInfo->setChecked(S.IncludeDocInfo);
    F.CheckBox1->setChecked(S.CloseWhenDone);
    // Sets the list position only. The single values are written one by one around it, so they
    // come from S and not from a preset.
    F.CBConfiguration->setCurrentIndex(S.Configuration);

    // "Display PDF"
    SetRadios({{F.RBNoRect, S.NoRect}, {F.RBThinRect, S.ThinRect}, {F.RBThickRect, S.ThickRect}});
    SetRadios({{F.RBSolid, S.Solid}, {F.RBDashed, S.Dashed}});
    F.CBLineColor->setCurrentIndex(S.LineColor);
    // S holds three independent flags here, so SetRadios passes on whatever combination it finds,
    // including all false.
    SetRadios({{F.RBPage, S.Page}, {F.RBBookmarks, S.Bookmarks}, {F.RBFullScreen, S.FullScreen}});
    F.EditDisplayPage->setValue(S.DisplayPage);
    F.CBMagnification->setCurrentIndex(S.Magnification);

    // "Bookmarks"
    F.CBBuiltInHeadings->setChecked(S.BuiltInHeadings);
    F.CBOtherStyles->setChecked(S.OtherStyles);
    // Replaces the whole list, so styles that are not in S are gone from the form afterwards.
    F.StyleList = S.Styles;

    // "Printing": the page fields before the range buttons (a page number chooses
    // "Pages:").
    F.EditFrom->setValue(S.From);
    F.EditTo->setValue(S.To);
    // The buttons must stand in the same order as in SettingsFromWindow, since PageRange is a bare
    // position: 3 means RBPages only as long as RBPages is last in both lists.
    SetRadioIndex({F.RBAll, F.RBCurrent, F.RBSelection, F.RBPages}, S.PageRange);
    SetText(F.EditPages, S.Pages);
    F.EditCopies->setValue(S.Copies);
    F.CBCollate->setChecked(S.Collate);
    F.CBPrintWhat->setCurrentIndex(S.PrintWhat);
    F.CBPrint->setCurrentIndex(S.Print);
    F.CBPPGrayscale->setChecked(S.PPGrayscale);
    F.CBPPPureblackandwhite->setChecked(S.PPPureBlackAndWhite);
    F.CBPPIncAnimations->setChecked(S.PPIncAnimations);
    F.CBPPScaleToFit->setChecked(S.PPScaleToFit);
    F.CBPPFrameSlides->setChecked(S.PPFrameSlides);
    F.CBPPPrintHidden->setChecked(S.PPPrintHidden);
    F.CBSlidesPerPage->setCurrentIndex(S.SlidesPerPage);
    SetRadios({{F.RBPPHorizontal, S.PPHorizontal}, {F.RBPPVertical, S.PPVertical}});

    // "Settings": General
    F.EditResolution->setValue(S.Resolution);
    F.CBASCII85Encode->setChecked(S.ASCII85Encode);
    F.CBAutoRotation->setCurrentIndex(S.AutoRotation);
    F.CBCompatibility->setCurrentIndex(S.Compatibility);
    F.CBBinding->setCurrentIndex(S.Binding);
    F.CBRenderingIntent->setCurrentIndex(S.RenderingIntent);
    F.EditStartPage->setValue(S.StartPage);
    // An end page of -1 passes unchanged, because the range of this spin field begins at -1.
    F.EditEndPage->setValue(S.EndPage);
    F.CBOPM->setCurrentIndex(S.OPM);
    F.CBDetectBlends->setChecked(S.DetectBlends);
    F.CBDoThumbNails->setChecked(S.DoThumbNails);
    F.CBCompressPages->setChecked(S.CompressPages);
    F.CBUseFlateCompression->setChecked(S.UseFlateCompression);
    F.CBOptimize->setChecked(S.Optimize);
    // Image compression: a filter first, so that its quality list holds the items.
    F.CBConvertToIndexed->setChecked(S.ConvertImagesToIndexed);
    F.CBEncodeColor->setChecked(S.EncodeColor);
    F.CBColorImageFilter->setCurrentIndex(S.ColorImageFilter);
    TSettingsRules::MatchQualityList(F.CBColorImageFilter, F.CBJPEGQualityColor);
    // The index counts within the items MatchQualityList has just arranged, so it has to be the
    // last of the three steps.
    F.CBJPEGQualityColor->setCurrentIndex(S.JPEGQualityColor);
    F.CBDownsampleColor->setChecked(S.DownsampleColor);
    F.CBColorDownType->setCurrentIndex(S.ColorImageDownsampleType);
    // QSpinBox pulls a value outside its range to the nearest limit. This field runs from 9 to
    // 2400, so a stored 3000 shows as 2400 and is also read back as 2400.
    F.EditResolutionColor->setValue(S.ResolutionColor);
    SetText(F.EditColorImageDT, S.ColorImageDownsampleTreshold);
    F.CBEncodeGray->setChecked(S.EncodeGray);
    F.CBGrayImageFilter->setCurrentIndex(S.GrayImageFilter);
    // The same three steps as for color, with the gray filter deciding over the gray quality list.
    TSettingsRules::MatchQualityList(F.CBGrayImageFilter, F.CBJPEGQualityGray);
    F.CBJPEGQualityGray->setCurrentIndex(S.JPEGQualityGray);
    F.CBDownsampleGray->setChecked(S.DownsampleGray);
    F.CBGrayDownType->setCurrentIndex(S.GrayImageDownsampleType);
    F.EditResolutionGray->setValue(S.ResolutionGray);
    SetText(F.EditGrayImageDT, S.GrayImageDownsampleTreshold);
    F.CBEncodeMono->setChecked(S.EncodeMono);
    F.CBMonoImageFilter->setCurrentIndex(S.MonoImageFilter);
    F.CBDownsampleMono->setChecked(S.DownsampleMono);
    F.CBMonoDownType->setCurrentIndex(S.MonoImageDownsampleType);
    F.EditResolutionMono->setValue(S.ResolutionMono);
    SetText(F.EditMonoImageDT, S.MonoImageDownsampleTreshold);
    // Fonts
    F.CBEmbedAll->setChecked(S.EmbedAll);
    F.CBSubset->setChecked(S.Subset);
    // This field accepts the whole int range, so the stored number is not cut to a limit.
    F.EditMaxSubset->setValue(S.MaxSubset);
    F.CBEmbedFail->setCurrentIndex(S.EmbedFail);
    SetText(F.EditAlwaysEmbed, S.AlwaysEmbed);
    SetText(F.EditNeverEmbed, S.NeverEmbed);
    // Color
    F.CBColorModel->setCurrentIndex(S.ColorModel);
    F.CBCMYKToRGB->setChecked(S.CMYKToRGB);
    SetRadios({{F.RBUnchanged, S.Unchanged},
               {F.RBDIB, S.DIB},
               {F.RBImageDIB, S.ImageDIB},
               {F.RBRGB, S.RGB}});
    F.CBOverprint->setChecked(S.Overprint);
    F.CBRandBG->setChecked(S.RandBG);
    F.CBTransferFunc->setChecked(S.TransferFunc);
    F.CBHalfTone->setChecked(S.HalfTone);
    // Advanced
    F.CBAllowOverride->setChecked(S.AllowOverride);
    F.CBCopyPage->setChecked(S.CopyPage);
    F.CBJobTicket->setChecked(S.JobTicket);
    F.CBDSCComments->setChecked(S.DSCComments);
    F.CBLogDSCComments->setChecked(S.LogDSCComments);
    F.CBAutoEPS->setChecked(S.AutoEPS);
    F.CBEPSInfo->setChecked(S.EPSInfo);
    F.CBOPIInfo->setChecked(S.OPIInfo);
    F.CBDocInfo->setChecked(S.DocInfo);

    // "Options"
    SetText(F.EditConverterPath, S.ConverterPath);
    F.CBExecute->setChecked(S.Execute);
    F.CBDeletePS->setChecked(S.DeletePS);

    // Nothing on the pages shows these two members. Keeping them on the form lets a later
    // SettingsFromWindow return them unchanged.
    F.SettingsVersion = S.Version;
    F.GhostscriptFolder = S.GhostDir;
  }
  // Runs after the block has closed and Quiet has put the flag back; inside the block the rules
  // would still find ApplyingDefaults true. If the caller had raised the flag itself, it is still
  // up here.
  F.ApplyEnablingRules();
  // The range button was set while the flag was up, so its click handling is run here explicitly.
  F.RBPagesClick();
}

}  // namespace pq
