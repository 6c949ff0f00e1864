// SPDX-License-Identifier: AGPL-3.0-or-later
// The settings pages as a user drives them: presets, "Default values", change
// tracking, enabling rules, quality lists and the font pickers.
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "platform/UserLocale.h"
#include "tests/app/WindowTestSupport.h"

namespace pq::test {
namespace {

// Drives the settings pages through simulated clicks, list choices and typing, then compares the
// widgets, the preset shown in CBConfiguration and the Modified flag. ClickOn and ChooseOn bring a
// control's page to the front and hand over to the shared input helpers. Where a test imitates a
// file load or the program itself, it calls setters such as setCurrentIndex instead, which do not
// count as a user's choice. Modified is cleared just before a step whose own effect on it is to be
// seen, and ApplyingDefaults silences change tracking while it is true.
QString Chosen(const QComboBox* List) { return List->currentText(); }

// Shows the sub-page that holds Widget, so that it can be clicked.
void ShowPageOf(TFMain* W, QWidget* Widget) {
  // Climbs from the widget through its parents until one of them is a page. indexOf gives -1 for
  // anything else, so an unrelated parent is skipped, and if no page is found the loop ends at
  // null with the tabs as they were.
  for (QWidget* P = Widget; P != nullptr; P = P->parentWidget()) {
    const int Sub = W->PageControlConverter->indexOf(P);
    if (Sub >= 0) {
      // A settings sub-page needs both steps: the outer tab first and then the inner one.
      // Switching only the inner tab would leave the control hidden behind another outer page.
      W->PageControl->setCurrentWidget(W->TSSettings);
      W->PageControlConverter->setCurrentIndex(Sub);
      break;
    }
    const int Tab = W->PageControl->indexOf(P);
    if (Tab >= 0) {
      W->PageControl->setCurrentIndex(Tab);
      break;
    }
  }
  // Lets the show and layout events run, so the control has its final place and size before a
  // click position is worked out from it.
  QApplication::processEvents();
}

// Click asserts that the button is enabled. That assertion only leaves the helper, so after such a
// failure the calling test still runs its remaining checks.
void ClickOn(TFMain* W, QAbstractButton* Button) {
  ShowPageOf(W, Button);
  Click(Button);
}

// The choice goes through the opened popup and the Enter key, so the window sees a user's choice.
// A text that is not in the list fails in ChooseText before the popup opens.
void ChooseOn(TFMain* W, QComboBox* List, const QString& Text) {
  ShowPageOf(W, List);
  ChooseText(List, Text);
}

void ChoosePreset(TFMain* W, const QString& Preset) { ChooseOn(W, W->CBConfiguration, Preset); }

TEST(Presets, PressGivesItsValuesAndMarksThemModified) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Press");
  EXPECT_EQ(Chosen(W->CBConfiguration), "Press");
  EXPECT_EQ(Chosen(W->CBJPEGQualityColor), "Maximum");
  EXPECT_EQ(Chosen(W->CBJPEGQualityGray), "Medium");
  EXPECT_EQ(W->EditResolution->value(), 2400);
  EXPECT_TRUE(W->CBDoThumbNails->isChecked());
  EXPECT_EQ(Chosen(W->CBEmbedFail), "Cancel job");
  EXPECT_EQ(Chosen(W->CBAutoRotation), "None");
  EXPECT_EQ(Chosen(W->CBColorDownType), "Subsample");
  EXPECT_EQ(W->EditResolutionMono->value(), 1200);
  EXPECT_TRUE(W->RBUnchanged->isChecked());
  EXPECT_TRUE(W->CBOverprint->isChecked());
  EXPECT_TRUE(W->CBJobTicket->isChecked());
  // The preset is a stored setting: the close asks about it.
  EXPECT_TRUE(W->Modified);
  // Choosing a preset runs with tracking silenced; if the flag stayed true afterwards, the user's
  // next changes would go unnoticed.
  EXPECT_FALSE(W->ApplyingDefaults);
}

// Each preset's column of the defaults tables, as the list shows it afterwards.
TEST(Presets, EveryPresetSetsItsColumn) {
  // One row is one preset, and some columns stand for several controls: ResColor is also the gray
  // resolution, Overprint also covers CBRandBG, and JobTicket also covers CBOPIInfo.
  struct TCase {
    const char* Preset;
    const char* Rotation;
    bool Thumbs, Optimize;
    int Resolution;
    const char* DownType;
    int ResColor, ResMono;
    bool Downsample;
    const char* QualityColor;
    const char* QualityGray;
    bool EmbedAll;
    const char* EmbedFail;
    // A pointer to member, because the table is built before any window exists. It is resolved
    // against the window of the case being run.
    QRadioButton* TFMain::*Conversion;
    bool Overprint, JobTicket, DocInfo;
  };
  const TCase Cases[] = {
      {"All-round", "Page by Page", false, false, 1200, "Average", 72, 300, false, "Medium",
       "Medium", true, "Warn and continue", &TFMain::RBUnchanged, false, false, true},
      {"Screen", "Page by Page", false, true, 600, "Bicubic", 72, 300, true, "Medium", "Medium",
       false, "Warn and continue", &TFMain::RBRGB, false, false, false},
      {"Printer", "None", false, true, 1200, "Subsample", 300, 1200, false, "High", "High", true,
       "Warn and continue", &TFMain::RBDIB, true, true, true},
      {"Press", "None", true, true, 2400, "Subsample", 300, 1200, false, "Maximum", "Medium", true,
       "Cancel job", &TFMain::RBUnchanged, true, true, true},
  };
  // Each case gets a new window, so a value that a preset fails to set cannot be hidden by the
  // previous preset having set it.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Preset);
    TWindow W;
    ChoosePreset(W.Main.get(), C.Preset);
    EXPECT_EQ(Chosen(W->CBConfiguration), C.Preset);
    EXPECT_EQ(Chosen(W->CBAutoRotation), C.Rotation);
    EXPECT_EQ(W->CBDoThumbNails->isChecked(), C.Thumbs);
    EXPECT_EQ(W->CBOptimize->isChecked(), C.Optimize);
    EXPECT_EQ(W->EditResolution->value(), C.Resolution);
    // The method is compared even where downsampling is off: All-round still has to show "Average"
    // in its three disabled lists.
    for (QComboBox* Type : {W->CBColorDownType, W->CBGrayDownType, W->CBMonoDownType})
      EXPECT_EQ(Chosen(Type), C.DownType);
    EXPECT_EQ(W->EditResolutionColor->value(), C.ResColor);
    EXPECT_EQ(W->EditResolutionGray->value(), C.ResColor);
    EXPECT_EQ(W->EditResolutionMono->value(), C.ResMono);
    for (QCheckBox* Box : {W->CBDownsampleColor, W->CBDownsampleGray, W->CBDownsampleMono}) {
      EXPECT_EQ(Box->isChecked(), C.Downsample);
    }
    // Enabling follows the tick and not the preset as such. Of the four rows only Screen has
    // Downsample true, so only there are these fields open.
    EXPECT_EQ(W->CBColorDownType->isEnabled(), C.Downsample);
    EXPECT_EQ(W->EditMonoImageDT->isEnabled(), C.Downsample);
    EXPECT_EQ(Chosen(W->CBJPEGQualityColor), C.QualityColor);
    EXPECT_EQ(Chosen(W->CBJPEGQualityGray), C.QualityGray);
    EXPECT_EQ(W->CBEmbedAll->isChecked(), C.EmbedAll);
    EXPECT_EQ(Chosen(W->CBEmbedFail), C.EmbedFail);
    // TWindow overloads -> but not ->*, so the raw pointer has to be taken from Main here.
    EXPECT_TRUE((W.Main.get()->*C.Conversion)->isChecked());
    // Counting the ticked buttons also catches a preset that chooses its conversion but leaves the
    // earlier one ticked, which the check above would miss.
    int ChosenConversions = 0;
    for (QRadioButton* B : {W->RBUnchanged, W->RBDIB, W->RBImageDIB, W->RBRGB})
      ChosenConversions += B->isChecked() ? 1 : 0;
    EXPECT_EQ(ChosenConversions, 1);
    EXPECT_EQ(W->CBOverprint->isChecked(), C.Overprint);
    EXPECT_EQ(W->CBRandBG->isChecked(), C.Overprint);
    EXPECT_EQ(W->CBJobTicket->isChecked(), C.JobTicket);
    EXPECT_EQ(W->CBOPIInfo->isChecked(), C.JobTicket);
    EXPECT_EQ(W->CBDocInfo->isChecked(), C.DocInfo);
    // Set for every preset.
    EXPECT_EQ(Chosen(W->CBCompatibility), "Convert to PDF 1.4");
    EXPECT_TRUE(W->CBEncodeColor->isChecked());
    EXPECT_TRUE(W->CBColorImageFilter->isEnabled());
    EXPECT_EQ(Chosen(W->CBColorImageFilter), "Automatic");
    EXPECT_EQ(Chosen(W->CBMonoImageFilter), "CCITT Group 4");
    // The threshold field shows the user's own decimal separator, so the expected text is "1.5" or
    // "1,5" depending on the locale. A fixed string would fail on some machines.
    const QString Threshold =
        QStringLiteral("1") + QLatin1Char(platform::UserDecimalSeparator()) + QStringLiteral("5");
    EXPECT_EQ(W->EditGrayImageDT->text(), Threshold);
    EXPECT_EQ(W->EditMaxSubset->value(), 100);
    EXPECT_EQ(Chosen(W->CBColorModel), "RGB");
    EXPECT_TRUE(W->CBDSCComments->isChecked());
    EXPECT_TRUE(W->CBAutoEPS->isEnabled());
  }
}

TEST(Presets, CustomChangesNothing) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Screen");
  ClickOn(W.Main.get(), W->CBEmbedAll);  // tick: a change, so Custom
  EXPECT_EQ(Chosen(W->CBConfiguration), "Custom");
  ASSERT_TRUE(W->CBEmbedAll->isChecked());
  W->Modified = false;
  ChoosePreset(W.Main.get(), "Printer");
  // Printer gave 1200 and "None", where Screen would have given 600 and "Page by Page". Finding
  // Printer's values afterwards shows that Custom left them alone.
  ChoosePreset(W.Main.get(), "Custom");
  EXPECT_EQ(W->EditResolution->value(), 1200);
  EXPECT_EQ(Chosen(W->CBAutoRotation), "None");
  EXPECT_TRUE(W->Modified) << "the stored preset is Custom now";
}

TEST(DefaultValues, FontsUnderScreenUnticksEmbedAllAndGivesCustom) {
  TWindow W;
  // Setting the index by program only changes what the list shows, so the All-round values (index
  // 1) have to be applied by the explicit call that follows.
  W->CBConfiguration->setCurrentIndex(1);
  W->ApplyDefaults();
  ASSERT_TRUE(W->CBEmbedAll->isChecked());
  // The preset shown is "Screen" (as a loaded file may leave it) while the Fonts
  // page still holds the All-round values.
  W->CBConfiguration->setCurrentIndex(2);
  // The button takes Screen's value for CBEmbedAll, which is false, while the page still holds
  // true from All-round. That is a real change, so the preset turns to Custom.
  ClickOn(W.Main.get(), W->DefaultFontsBtn);
  EXPECT_FALSE(W->CBEmbedAll->isChecked());
  EXPECT_EQ(Chosen(W->CBConfiguration), "Custom");
  EXPECT_TRUE(W->Modified);
}

TEST(DefaultValues, NothingChangedKeepsThePresetButCompressionAndAdvancedGiveCustom) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Screen");
  W->Modified = false;
  // Screen's values are already on these three pages, so applying them again changes nothing and
  // neither the preset nor Modified may move.
  for (QPushButton* Button : {W->DefaultGeneralBtn, W->DefaultFontsBtn, W->DefaultColorBtn}) {
    ClickOn(W.Main.get(), Button);
    EXPECT_EQ(Chosen(W->CBConfiguration), "Screen") << Button->objectName().toStdString();
    EXPECT_FALSE(W->Modified) << Button->objectName().toStdString();
  }
  for (QPushButton* Button : {W->DefaultCompressionBtn, W->DefaultAdvancedBtn}) {
    // The button before this one left the list at Custom, so Screen is chosen afresh for each
    // button. Choosing it sets Modified, which is why the flag is cleared after it and not before.
    ChoosePreset(W.Main.get(), "Screen");
    W->Modified = false;
    ClickOn(W.Main.get(), Button);
    EXPECT_EQ(Chosen(W->CBConfiguration), "Custom") << Button->objectName().toStdString();
    EXPECT_TRUE(W->Modified) << Button->objectName().toStdString();
  }
}

TEST(DefaultValues, ReadThePresetChosenAtThatMoment) {
  TWindow W;
  ChoosePreset(W.Main.get(), "All-round");
  W->CBConfiguration->setCurrentIndex(4);  // "Press", set as a load would
  // The page still holds All-round's 1200. Getting 2400 shows that the button reads the list at
  // the click and not the preset that was last applied.
  ClickOn(W.Main.get(), W->DefaultGeneralBtn);
  EXPECT_EQ(W->EditResolution->value(), 2400);
  EXPECT_TRUE(W->CBDoThumbNails->isChecked());
  // Without a preset only the values common to every preset are set.
  W->EditResolution->setValue(333);
  // Ticked first so that clearing it can be seen. Together with 333, which is no preset's
  // resolution, this separates the values common to all presets from those that depend on one.
  W->CBASCII85Encode->setChecked(true);
  // Index -1 means that no item is current, so there is no preset column to read from.
  W->CBConfiguration->setCurrentIndex(-1);
  ClickOn(W.Main.get(), W->DefaultGeneralBtn);
  EXPECT_EQ(W->EditResolution->value(), 333);
  EXPECT_FALSE(W->CBASCII85Encode->isChecked());
}

// Fields without a rule of their own keep the preset, but their changes are
// stored settings: the close must ask about them.
TEST(ChangeTracking, UntrackedFieldsLeaveThePresetButMarkModified) {
  TWindow W;
  // "Screen" downsamples, so the threshold fields are enabled.
  ChoosePreset(W.Main.get(), "Screen");
  for (QLineEdit* Field :
       {W->EditColorImageDT, W->EditAlwaysEmbed, W->EditNeverEmbed, W->EditConverterPath}) {
    // Cleared for each field, otherwise the first field's change would make the checks of the
    // later ones pass.
    W->Modified = false;
    ShowPageOf(W.Main.get(), Field);
    ASSERT_TRUE(Field->isEnabled()) << Field->objectName().toStdString();
    Field->setFocus();
    QTest::keyClicks(Field, QStringLiteral("12"));
    // Only the end is compared, since a field may already hold text in front of the typed digits.
    EXPECT_TRUE(Field->text().endsWith(QStringLiteral("12")));
    EXPECT_TRUE(W->Modified) << Field->objectName().toStdString();
  }
  for (QCheckBox* Box : {W->CBLinks, W->CBBookmarks, W->CBIncDocInfo}) {
    W->Modified = false;
    ClickOn(W.Main.get(), Box);
    EXPECT_TRUE(W->Modified) << Box->objectName().toStdString();
  }
  W->Modified = false;
  ShowPageOf(W.Main.get(), W->EditResolution);
  TypeValue(W->EditResolution, 700);
  EXPECT_EQ(W->EditResolution->value(), 700);
  // 700 differs from Screen's own 600, yet the preset stays: the resolution marks the settings as
  // changed without making them Custom.
  EXPECT_EQ(Chosen(W->CBConfiguration), "Screen");
  EXPECT_TRUE(W->Modified);
}

TEST(ChangeTracking, SettingsRuleFromEachKindOfControl) {
  struct TCase {
    const char* What;
    // The window is passed in as an argument because each case acts on a window of its own,
    // created after the table.
    std::function<void(TFMain*)> Act;
  };
  const TCase Cases[] = {
      {"check box", [](TFMain* W) { ClickOn(W, W->CBHalfTone); }},
      {"list", [](TFMain* W) { ChooseOn(W, W->CBOPM, "Full overprint"); }},
      {"spin field",
       [](TFMain* W) {
         ShowPageOf(W, W->EditStartPage);
         TypeValue(W->EditStartPage, 5);
       }},
      {"radio button", [](TFMain* W) { ClickOn(W, W->RBImageDIB); }},
      {"mono filter", [](TFMain* W) { ChooseOn(W, W->CBMonoImageFilter, "ZIP"); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TWindow W;
    // A preset has to be showing before the action, so that the move to "Custom" is visible.
    ChoosePreset(W.Main.get(), "Screen");
    C.Act(W.Main.get());
    EXPECT_EQ(Chosen(W->CBConfiguration), "Custom");
    EXPECT_TRUE(W->Modified);
  }
}

TEST(ChangeTracking, DisplayRuleMarksModifiedButKeepsThePreset) {
  struct TCase {
    const char* What;
    std::function<void(TFMain*)> Act;
  };
  const TCase Cases[] = {
      {"opening view", [](TFMain* W) { ClickOn(W, W->RBFullScreen); }},
      {"magnification", [](TFMain* W) { ChooseOn(W, W->CBMagnification, "Fit width"); }},
      {"rectangle", [](TFMain* W) { ClickOn(W, W->RBThickRect); }},
      {"line style",
       [](TFMain* W) {
         // The line style group is disabled until a rectangle is chosen, and Click refuses a
         // disabled button, so the rectangle has to come first.
         ClickOn(W, W->RBThinRect);
         ClickOn(W, W->RBDashed);
       }},
      {"viewer", [](TFMain* W) { ClickOn(W, W->CBExecute); }},
      {"delete ps", [](TFMain* W) { ClickOn(W, W->CBDeletePS); }},
      {"printer's folder",
       [](TFMain* W) { QTest::keyClicks(W->EditPrintFolder, QStringLiteral("~/Printed")); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TWindow W;
    ChoosePreset(W.Main.get(), "Printer");
    C.Act(W.Main.get());
    EXPECT_EQ(Chosen(W->CBConfiguration), "Printer");
    EXPECT_TRUE(W->Modified);
  }
}

TEST(ChangeTracking, SilentWhileApplyingDefaultsAndForListChoicesByProgram) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Screen");
  W->Modified = false;
  // Raised by hand to stand in for the middle of ApplyDefaults. The same check box and spin field
  // changed by a user would give Custom, and the line style would set Modified.
  W->ApplyingDefaults = true;
  W->CBHalfTone->setChecked(true);
  W->RBDashed->setChecked(true);
  W->EditStartPage->setValue(9);
  EXPECT_EQ(Chosen(W->CBConfiguration), "Screen");
  EXPECT_FALSE(W->Modified);
  W->ApplyingDefaults = false;
  // Tracking is live again here, but setCurrentIndex is no user's choice, so even these two lists
  // stay silent. A load can therefore fill lists without marking anything.
  W->CBCompatibility->setCurrentIndex(0);
  W->CBMagnification->setCurrentIndex(2);
  EXPECT_EQ(Chosen(W->CBConfiguration), "Screen");
  EXPECT_FALSE(W->Modified);
  // ApplyDefaults restores the flag it found.
  W->ApplyingDefaults = true;
  // Called with the flag already true, as in a nested call. Clearing it at the end instead of
  // restoring it would end the silence too early for whoever had raised it.
  W->ApplyDefaults();
  EXPECT_TRUE(W->ApplyingDefaults);
}

TEST(EnablingRules, DSCUntickedDisablesItsFiveWithoutChangingTheirTicks) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Printer");
  const std::vector<QCheckBox*> Five{W->CBLogDSCComments, W->CBAutoEPS, W->CBEPSInfo, W->CBOPIInfo,
                                     W->CBDocInfo};
  std::vector<bool> Ticks;
  // The ticks are recorded before the click, because the rule may only disable the boxes: a stored
  // choice has to survive while its box is greyed out.
  for (QCheckBox* Box : Five) Ticks.push_back(Box->isChecked());
  ClickOn(W.Main.get(), W->CBDSCComments);
  ASSERT_FALSE(W->CBDSCComments->isChecked());
  for (std::size_t I = 0; I < Five.size(); ++I) {
    EXPECT_FALSE(Five[I]->isEnabled()) << Five[I]->objectName().toStdString();
    EXPECT_EQ(Five[I]->isChecked(), Ticks[I]) << Five[I]->objectName().toStdString();
  }
  EXPECT_EQ(Chosen(W->CBConfiguration), "Custom");
  // The second click ticks the box again, and all five come back whatever their own ticks are.
  ClickOn(W.Main.get(), W->CBDSCComments);
  for (QCheckBox* Box : Five) EXPECT_TRUE(Box->isEnabled());
}

TEST(EnablingRules, CompressionDownsamplingAndSubsetFollowTheirBoxes) {
  TWindow W;
  ChoosePreset(W.Main.get(), "All-round");
  // Presets leave this box ticked, so the click unticks it. The filter, the quality list and their
  // labels go with it, while the gray group stays enabled.
  ClickOn(W.Main.get(), W->CBEncodeColor);
  EXPECT_FALSE(W->CBColorImageFilter->isEnabled());
  EXPECT_FALSE(W->LblUsingColor->isEnabled());
  EXPECT_FALSE(W->CBJPEGQualityColor->isEnabled());
  EXPECT_FALSE(W->LblQualityColor->isEnabled());
  EXPECT_TRUE(W->CBGrayImageFilter->isEnabled());
  ClickOn(W.Main.get(), W->CBEncodeMono);
  EXPECT_FALSE(W->CBMonoImageFilter->isEnabled());

  // All-round has downsampling off, so this click ticks the box and opens the gray fields. The
  // color group has its own box and stays disabled.
  ClickOn(W.Main.get(), W->CBDownsampleGray);
  for (QWidget* Governed :
       std::initializer_list<QWidget*>{W->CBGrayDownType, W->LblAtGray, W->EditResolutionGray,
                                       W->LblThresholdGray, W->EditGrayImageDT})
    EXPECT_TRUE(Governed->isEnabled()) << Governed->objectName().toStdString();
  EXPECT_FALSE(W->CBColorDownType->isEnabled());

  ClickOn(W.Main.get(), W->CBSubset);
  EXPECT_FALSE(W->EditMaxSubset->isEnabled());
  EXPECT_FALSE(W->LblMaxSubset->isEnabled());
}

TEST(EnablingRules, LineStyleGroupFollowsTheRectangleChoice) {
  TWindow W;
  // A new window starts with RBNoRect chosen, so there is no line to style yet.
  EXPECT_FALSE(W->GBLineStyle->isEnabled());
  ClickOn(W.Main.get(), W->RBThinRect);
  EXPECT_TRUE(W->GBLineStyle->isEnabled());
  ClickOn(W.Main.get(), W->RBNoRect);
  EXPECT_FALSE(W->GBLineStyle->isEnabled());
}

TEST(QualityList, JPEGHighToZIPShowsEightBitAndBackShowsMedium) {
  TWindow W;
  ChoosePreset(W.Main.get(), "All-round");
  ChooseOn(W.Main.get(), W->CBColorImageFilter, "JPEG");
  ChooseOn(W.Main.get(), W->CBJPEGQualityColor, "High");
  // The quality items depend on the filter: ZIP has two bit depths in place of the five JPEG
  // levels. "High" has no counterpart there, so the list starts at "8 bit".
  ChooseOn(W.Main.get(), W->CBColorImageFilter, "ZIP");
  EXPECT_EQ(W->CBJPEGQualityColor->count(), 2);
  EXPECT_EQ(Chosen(W->CBJPEGQualityColor), "8 bit");
  ChooseOn(W.Main.get(), W->CBJPEGQualityColor, "4 bit");
  ChooseOn(W.Main.get(), W->CBColorImageFilter, "ZIP");  // same filter again: kept
  EXPECT_EQ(Chosen(W->CBJPEGQualityColor), "4 bit");
  // The earlier "High" is not remembered. Each real change of filter refills the list and selects
  // that filter's starting item, here "Medium".
  ChooseOn(W.Main.get(), W->CBColorImageFilter, "JPEG");
  EXPECT_EQ(W->CBJPEGQualityColor->count(), 5);
  EXPECT_EQ(Chosen(W->CBJPEGQualityColor), "Medium");
  EXPECT_EQ(Chosen(W->CBConfiguration), "Custom");
  // The gray group has a list of its own.
  EXPECT_EQ(W->CBJPEGQualityGray->count(), 5);
}

TEST(QualityList, StaysMatchedToItsFilterAfterProgramChanges) {
  TWindow W;
  ChoosePreset(W.Main.get(), "All-round");
  // A load sets the filter and then the stored index: the index is one of ZIP's.
  W->CBGrayImageFilter->setCurrentIndex(2);
  // Index 0 only means "4 bit" if the change of filter by program has already refilled the list,
  // so the filter has to be set before the quality.
  W->CBJPEGQualityGray->setCurrentIndex(0);
  EXPECT_EQ(Chosen(W->CBJPEGQualityGray), "4 bit");
  // The defaults set the preset's JPEG quality and "Automatic": JPEG items.
  ChoosePreset(W.Main.get(), "Printer");
  EXPECT_EQ(Chosen(W->CBGrayImageFilter), "Automatic");
  EXPECT_EQ(W->CBJPEGQualityGray->count(), 5);
  // The preset has to leave the list with JPEG items and its own level selected. The starting item
  // "Medium" would show that the refill came after the quality was set and overwrote it.
  EXPECT_EQ(Chosen(W->CBJPEGQualityGray), "High");
}

TEST(FontPicker, NamesAreAddedWithoutSpacesAfterAComma) {
  struct TCase {
    const char* Field;
    const char* Family;
    const char* Expected;
  };
  // The rows fix the edge cases: existing text is kept as typed, even a trailing space; a field of
  // blanks counts as empty and gets no comma; a name already present is added again.
  const TCase Cases[] = {
      {"Arial ", "Times New Roman", "Arial ,TimesNewRoman"},
      {"", "Times New Roman", "TimesNewRoman"},
      {"   ", " Times New Roman ", "TimesNewRoman"},
      {"Arial", "Arial", "Arial,Arial"},
  };
  TWindow W;
  for (const TCase& C : Cases) {
    // setText replaces the whole field, so one window can serve all the rows.
    W->EditAlwaysEmbed->setText(QString::fromUtf8(C.Field));
    W->AddFontName(TSettingsRules::FontNameForList(QString::fromUtf8(C.Family)),
                   W->EditAlwaysEmbed);
    EXPECT_EQ(W->EditAlwaysEmbed->text(), QString::fromUtf8(C.Expected)) << C.Field;
  }
}

TEST(FontPicker, BrowseButtonAppendsTheChosenFontAndMarksModified) {
  TWindow W;
  ChoosePreset(W.Main.get(), "Screen");
  W->EditNeverEmbed->setText(QStringLiteral("Arial"));
  // Set up before the click, because the click does not return until the modal dialog closes. The
  // helper's timer fires inside the dialog's own event loop and answers it there.
  OnNextModal([](QWidget* Modal) {
    auto* Dialog = qobject_cast<QFontDialog*>(Modal);
    ASSERT_NE(Dialog, nullptr);
    Dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    Dialog->accept();
  });
  ClickOn(W.Main.get(), W->BrowseNeverBtn);
  // Only the family goes into the field, without its space; the size of 12 leaves no trace.
  EXPECT_EQ(W->EditNeverEmbed->text(), QStringLiteral("Arial,DejaVuSerif"));
  EXPECT_TRUE(W->Modified);
  W->Modified = false;
  // Cancelling leaves the field as it was.
  OnNextModal([](QWidget* Modal) { qobject_cast<QDialog*>(Modal)->reject(); });
  // The other browse button is used here because its field is still empty, so anything added
  // despite the cancel would show.
  ClickOn(W.Main.get(), W->BrowseAlwaysBtn);
  EXPECT_EQ(W->EditAlwaysEmbed->text(), QString());
  EXPECT_EQ(Chosen(W->CBConfiguration), "Screen");
  EXPECT_FALSE(W->Modified);
}

TEST(RadioButtons, ClearingOneLeavesNoneChosen) {
  TWindow W;
  ASSERT_TRUE(W->RBNoRect->isChecked());
  // Qt ignores setChecked(false) on the chosen button of an exclusive group, so clearing it takes
  // this helper.
  ui::SetRadioChecked(W->RBNoRect, false);
  EXPECT_FALSE(W->RBNoRect->isChecked());
  EXPECT_FALSE(W->RBThinRect->isChecked());
  EXPECT_FALSE(W->RBThickRect->isChecked());
  // Choosing thick and then thin checks that the helper still clears the neighbour when it ticks a
  // button, just after a call that left none chosen.
  ui::SetRadioChecked(W->RBThickRect, true);
  ui::SetRadioChecked(W->RBThinRect, true);
  EXPECT_FALSE(W->RBThickRect->isChecked());
  EXPECT_TRUE(W->RBThinRect->isChecked());
  // The buttons are still exclusive for the user afterwards.
  ClickOn(W.Main.get(), W->RBNoRect);
  EXPECT_FALSE(W->RBThinRect->isChecked());
}

}  // namespace
}  // namespace pq::test
