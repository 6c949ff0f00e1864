// SPDX-License-Identifier: AGPL-3.0-or-later
// The main window's structure: size, toolbar, pages, every named control with its
// captions, items and ranges, hidden controls, and a picture of every page.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <map>
#include <set>

#include "tests/app/WindowTestSupport.h"

namespace pq::test {
namespace {

// Builds a fresh main window in each test and compares what it finds there with literal
// expectations: sizes, captions, item lists, ranges, tooltips, palettes and enabled states.
// Controls are reached through the window's public members, or by searching its child tree where
// the check must also cover controls it does not name. Visibility and geometry count only on the
// current page, so such tests switch tabs and run the event loop before they measure. Two tests
// depend on environment variables for the source and build folders, and one swaps the
// application's palette and must put it back.
TEST(MainWindow, SizeIsNeverBelow469By414AndCaptionIsTheProduct) {
  TWindow W;
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Pelquin Writer"));
  EXPECT_GE(W->minimumWidth(), 469);
  EXPECT_GE(W->minimumHeight(), 414);
  W->resize(300, 200);
  QApplication::processEvents();
  EXPECT_GE(W->width(), 469);
  EXPECT_GE(W->height(), 414);
}

TEST(MainWindow, ToolbarHasTheEightCommandsInOrderWithHintsAsTooltips) {
  TWindow W;
  // ASSERT rather than EXPECT, because the loop below dereferences the toolbar.
  ASSERT_NE(W->ToolBar1, nullptr);
  QStringList Seen;
  // Separators are written as "|", so one joined string checks order and grouping together: eight
  // commands and three separators make eleven entries.
  for (QAction* Action : W->ToolBar1->actions())
    Seen << (Action->isSeparator() ? QStringLiteral("|") : Action->objectName());
  EXPECT_EQ(Seen.join(QLatin1Char(' ')),
            QStringLiteral("CloseCmd | OpenCmd SaveCmd SaveAsCmd | SaveAsDefault | WordCmd "
                           "ExcelCmd PowerPointCmd"));
  // The separators are not counted here: the list holds the eight commands alone.
  EXPECT_EQ(W->ActionList->actions().size(), 8);

  // The map is walked in pointer order, not toolbar order, which does no harm because each entry
  // is checked by itself and a failure names its action.
  const std::map<QAction*, QString> Tips{
      {W->CloseCmd, "Close"},
      {W->OpenCmd, "Open settings"},
      {W->SaveCmd, "Save settings"},
      {W->SaveAsCmd, "Save settings as"},
      {W->SaveAsDefault,
       "Save settings as default settings and automatically loads when starts up"},
      {W->WordCmd, "Convert Word to PDF"},
      {W->ExcelCmd, "Convert Excel to PDF"},
      {W->PowerPointCmd, "Convert PowerPoint to PDF"}};
  for (const auto& [Action, Tip] : Tips) {
    EXPECT_EQ(Action->toolTip(), Tip) << Action->objectName().toStdString();
    EXPECT_FALSE(Action->icon().isNull()) << Action->objectName().toStdString();
    // The button the toolbar made for the action is what the mouse hovers over, so its tooltip is
    // checked as well as the action's. The cast gives null if the action is not on the toolbar.
    auto* Button = qobject_cast<QToolButton*>(W->ToolBar1->widgetForAction(Action));
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->toolTip(), Tip);
  }
}

TEST(MainWindow, CloseCommandClosesTheWindow) {
  TWindow W;
  // The window object has to outlive its own closing, since the visibility check still reads it
  // afterwards.
  W->CloseCmd->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(W->isVisible());
}

TEST(MainWindow, TabsAndSettingsSubPagesInOrder) {
  TWindow W;
  QStringList Tabs;
  // Captions are collected by index, so a moved tab fails just as a renamed one does.
  for (int I = 0; I < W->PageControl->count(); ++I) Tabs << W->PageControl->tabText(I);
  EXPECT_EQ(Tabs, (QStringList{"Document", "Display PDF", "Bookmarks", "Printing", "Settings",
                               "Options", "About"}));
  QStringList Sub;
  for (int I = 0; I < W->PageControlConverter->count(); ++I)
    Sub << W->PageControlConverter->tabText(I);
  EXPECT_EQ(Sub, (QStringList{"General", "Image compression", "Fonts", "Color", "Advanced",
                              "Archive and protection"}));

  // Each sub-page has its "Default values" button in its lower right corner.
  for (QPushButton* Button : {W->DefaultGeneralBtn, W->DefaultCompressionBtn, W->DefaultFontsBtn,
                              W->DefaultColorBtn, W->DefaultAdvancedBtn}) {
    // Both levels of tabs must be switched first: a page that has never been shown may not have
    // been laid out, and its button's geometry would mean nothing.
    W->PageControl->setCurrentWidget(W->TSSettings);
    // The button's parent has to be the sub-page itself, because setCurrentWidget accepts only a
    // page of that tab widget.
    W->PageControlConverter->setCurrentWidget(Button->parentWidget());
    QApplication::processEvents();
    // The ampersand marks the Alt letter. It is stripped so that this check does not depend on
    // which letter was chosen.
    EXPECT_EQ(Button->text().remove(QLatin1Char('&')), QStringLiteral("Default values"));
    const QWidget* Page = Button->parentWidget();
    const QRect Box = Button->geometry();
    // Limits are fractions of the page, so they hold at any window size. On a page 450 wide and
    // 400 high the right edge must lie beyond 300 and the bottom edge beyond 300.
    EXPECT_GT(Box.right(), Page->width() * 2 / 3) << Button->objectName().toStdString();
    EXPECT_GT(Box.bottom(), Page->height() * 3 / 4) << Button->objectName().toStdString();
  }
}

// Every control member of the window's declaration exists exactly once under its
// own name, so other parts of the program find it by name.
TEST(MainWindow, EveryDeclaredControlIsNamedAfterItsMember) {
  // The test reads the header as text at run time, so PQ_SOURCE_DIR must name the source tree;
  // without it the test fails here and goes no further.
  const char* Source = std::getenv("PQ_SOURCE_DIR");
  ASSERT_NE(Source, nullptr);
  QFile Header(QString::fromUtf8(Source) + QStringLiteral("/app/FMain.h"));
  ASSERT_TRUE(Header.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(Header.readAll());
  // Matches an indented pointer member set to nullptr, one to a line: "  QLabel* LblStatus =
  // nullptr;" gives "LblStatus" as capture 2. MultilineOption lets ^ match at each line start and
  // not just at the start of the text. A control declared in another form is passed over without a
  // failure.
  static const QRegularExpression Member(
      QStringLiteral(R"(^\s+(Q\w+|TFindPs2PdfDlg|TApplicationEvents)\*\s+(\w+)\s*=\s*nullptr;)"),
      QRegularExpression::MultilineOption);
  TWindow W;
  int Count = 0;
  for (auto It = Member.globalMatch(Text); It.hasNext();) {
    const auto Match = It.next();
    const QString Name = Match.captured(2);
    if (Name == QLatin1String("LevelEditRow")) continue;  // a row, not a control
    // The search goes through the whole child tree. Zero hits mean the object name was not set or
    // the control has no place under the window; two mean a name is used twice.
    const auto Found = W->findChildren<QObject*>(Name);
    EXPECT_EQ(Found.size(), 1) << Name.toStdString();
    ++Count;
  }
  // Guards the loop itself: if the pattern stopped matching the header's style, nothing would be
  // compared and the test would pass empty.
  EXPECT_GT(Count, 150);
}

TEST(MainWindow, ListsHoldTheirItemsAndAllowNoFreeText) {
  TWindow W;
  // Item order is part of the expectation, so inserting an entry in the middle fails as surely as
  // dropping one.
  const std::map<QComboBox*, QStringList> Items{
      {W->CBConfiguration, {"Custom", "All-round", "Screen", "Printer", "Press"}},
      {W->CBLineColor, {"Black", "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow", "White"}},
      {W->CBMagnification,
       {"25", "50", "75", "100", "125", "150", "200", "400", "800", "1600", "Fit in window",
        "Fit width", "Fit visible", "Default"}},
      {W->CBLevel, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {W->CBPrint, {"All pages in range", "Odd pages", "Even pages"}},
      {W->CBSlidesPerPage, {"2", "3", "4", "6", "9"}},
      {W->CBCompatibility, {"Convert to PDF 1.2", "Convert to PDF 1.3", "Convert to PDF 1.4"}},
      {W->CBAutoRotation, {"Page by Page", "All in same direction", "None"}},
      {W->CBRenderingIntent,
       {"Default", "Perceptual", "Saturation", "Relative colorimetric", "Absolute colorimetric"}},
      {W->CBOPM, {"Full overprint", "Non-zero overprint"}},
      {W->CBBinding, {"Left", "Right"}},
      {W->CBColorImageFilter, {"Automatic", "JPEG", "ZIP"}},
      {W->CBGrayImageFilter, {"Automatic", "JPEG", "ZIP"}},
      {W->CBMonoImageFilter, {"CCITT Group 3", "CCITT Group 4", "ZIP", "Run Length"}},
      {W->CBJPEGQualityColor, {"Minimum", "Low", "Medium", "High", "Maximum"}},
      {W->CBJPEGQualityGray, {"Minimum", "Low", "Medium", "High", "Maximum"}},
      {W->CBColorDownType, {"Average", "Bicubic", "Subsample"}},
      {W->CBGrayDownType, {"Average", "Bicubic", "Subsample"}},
      {W->CBMonoDownType, {"Average", "Bicubic", "Subsample"}},
      {W->CBEmbedFail, {"Ignore", "Warn and continue", "Cancel job"}},
      {W->CBColorModel, {"Gray", "RGB", "CMYK"}},
  };
  // The items are gathered into one list before comparing, so a failure prints the whole actual
  // list beside the expected one.
  for (const auto& [List, Expected] : Items) {
    QStringList Actual;
    for (int I = 0; I < List->count(); ++I) Actual << List->itemText(I);
    EXPECT_EQ(Actual, Expected) << List->objectName().toStdString();
  }
  // Ten visible rows are enough for the nine levels, so the list opens without scrolling.
  EXPECT_EQ(W->CBLevel->maxVisibleItems(), 10);
  // Searches the window for combo boxes and does not use the map above, so a newly added list is
  // held to the rule even if its items are not listed there.
  for (QComboBox* List : W->findChildren<QComboBox*>())
    EXPECT_FALSE(List->isEditable()) << List->objectName().toStdString();
}

TEST(MainWindow, SpinFieldsHaveTheirRanges) {
  TWindow W;
  struct TRange {
    QSpinBox* Spin;
    int Min, Max;
  };
  // Both bounds are inclusive, and a spin box pulls values outside them to the nearest one:
  // setting EditResolution to 50 would give 72. Start and end page go down to -1, the other fields
  // begin at 1 or higher.
  for (const TRange& R :
       {TRange{W->EditDisplayPage, 1, 16777215}, TRange{W->EditCopies, 1, 2147483647},
        TRange{W->EditResolution, 72, 4000}, TRange{W->EditStartPage, -1, 16777215},
        TRange{W->EditEndPage, -1, 16777215}, TRange{W->EditResolutionColor, 9, 2400},
        TRange{W->EditResolutionGray, 9, 2400}, TRange{W->EditResolutionMono, 9, 2400}}) {
    EXPECT_EQ(R.Spin->minimum(), R.Min) << R.Spin->objectName().toStdString();
    EXPECT_EQ(R.Spin->maximum(), R.Max) << R.Spin->objectName().toStdString();
  }
  // "No range limit": 500 stays 500.
  TypeValue(W->EditMaxSubset, 500);
  // A QSpinBox left at Qt's default maximum of 99 could not hold 500.
  EXPECT_EQ(W->EditMaxSubset->value(), 500);
}

TEST(MainWindow, DesignStateOfTheControls) {
  TWindow W;
  EXPECT_EQ(W->LblStatus->text(), QStringLiteral("Ready."));
  EXPECT_EQ(W->LblFileToConvert->text().remove(QLatin1Char('&')),
            QStringLiteral("PostScript file to convert:"));
  EXPECT_EQ(W->ConvertBtn->text().remove(QLatin1Char('&')), QStringLiteral("Create PDF"));
  EXPECT_TRUE(W->ConvertBtn->isDefault());
  EXPECT_TRUE(W->CheckBox1->isChecked());
  EXPECT_EQ(W->CheckBox1->text().remove(QLatin1Char('&')),
            QStringLiteral("Close Pelquin Writer when done"));
  EXPECT_TRUE(W->RBNoRect->isChecked());
  // Goes with RBNoRect being chosen: without a rectangle there is no line to style.
  EXPECT_FALSE(W->GBLineStyle->isEnabled());
  EXPECT_TRUE(W->RBBookmarks->isChecked());
  // Only the built-in headings are ticked at first, which decides what the style list holds when
  // Word mode is entered.
  EXPECT_TRUE(W->CBBuiltInHeadings->isChecked());
  EXPECT_FALSE(W->CBOtherStyles->isChecked());
  EXPECT_EQ(W->LVStyles->headerItem()->text(0), QStringLiteral("Include style"));
  EXPECT_EQ(W->LVStyles->headerItem()->text(1), QStringLiteral("Level"));
  EXPECT_GE(W->LVStyles->columnWidth(0), 150);
  EXPECT_TRUE(W->RBAll->isChecked());
  // The page list opens for typing only under another choice than RBAll.
  EXPECT_FALSE(W->EditPages->isEnabled());
  EXPECT_TRUE(W->CBCollate->isChecked());
  // Here the ampersand stays in the comparison, so the Alt letter "e" is fixed along with the
  // caption.
  EXPECT_EQ(W->RBCurrent->text(), QStringLiteral("Curr&ent Page"));
  // Compression and downsampling: unticked, and what they govern disabled.
  for (QCheckBox* Box : {W->CBEncodeColor, W->CBEncodeGray, W->CBEncodeMono, W->CBDownsampleColor,
                         W->CBDownsampleGray, W->CBDownsampleMono})
    EXPECT_FALSE(Box->isChecked()) << Box->objectName().toStdString();
  // The element type is spelled out because combo boxes and edit fields have different pointer
  // types, from which no common list type could be deduced.
  for (QWidget* Governed : std::initializer_list<QWidget*>{
           W->CBColorImageFilter, W->CBJPEGQualityColor, W->CBGrayImageFilter, W->CBJPEGQualityGray,
           W->CBMonoImageFilter, W->CBColorDownType, W->EditResolutionColor, W->EditColorImageDT,
           W->EditMonoImageDT})
    EXPECT_FALSE(Governed->isEnabled()) << Governed->objectName().toStdString();
  EXPECT_EQ(W->FindBtn->text().remove(QLatin1Char('&')), QStringLiteral("Find"));
  EXPECT_EQ(W->BrowseBtn->text(), QStringLiteral("..."));
}

TEST(MainWindow, IgnoredOptionsAreGreyButEnabledAndHintsAreTheirLines) {
  TWindow W;
  // The role that draws each kind of control's text.
  auto TextRole = [](const QWidget* Widget) {
    // A combo box paints its text with ButtonText and a spin box with Text. Asking for the wrong
    // role would compare a colour that is never seen on that control.
    if (qobject_cast<const QComboBox*>(Widget) != nullptr) return QPalette::ButtonText;
    if (qobject_cast<const QSpinBox*>(Widget) != nullptr) return QPalette::Text;
    return QPalette::WindowText;
  };
  for (QWidget* Ignored : std::initializer_list<QWidget*>{
           W->LblBinding,       W->LblStartPage,  W->LblEndPage,  W->LblEmbedFail,
           W->CBBinding,        W->EditStartPage, W->EditEndPage, W->CBDetectBlends,
           W->CBDoThumbNails,   W->CBEmbedFail,   W->RBUnchanged, W->RBDIB,
           W->RBImageDIB,       W->RBRGB,         W->CBCopyPage,  W->CBJobTicket,
           W->CBLogDSCComments, W->CBAutoEPS,     W->CBEPSInfo,   W->CBOPIInfo}) {
    EXPECT_TRUE(Ignored->isEnabled() || Ignored->parentWidget()->isEnabled())
        << Ignored->objectName().toStdString();
    const QPalette::ColorRole Role = TextRole(Ignored);
    // The first half of "grey but enabled": the active text colour equals the control's own
    // disabled colour.
    EXPECT_EQ(Ignored->palette().color(QPalette::Active, Role),
              Ignored->palette().color(QPalette::Disabled, Role))
        << Ignored->objectName().toStdString();
    // The second half: that colour must also differ from the window's normal text, or a palette
    // without any grey would satisfy the check above.
    EXPECT_NE(Ignored->palette().color(QPalette::Active, Role),
              W->palette().color(QPalette::Active, Role))
        << Ignored->objectName().toStdString();
  }
  // Optimize linearizes now: an ordinary control.
  EXPECT_EQ(W->CBOptimize->palette().color(QPalette::Active, QPalette::WindowText),
            W->palette().color(QPalette::Active, QPalette::WindowText));
  // Tooltips are compared character by character, including line breaks and the space before the
  // break in this one.
  EXPECT_EQ(W->CBRenderingIntent->toolTip(),
            QStringLiteral("Select rendering intent \nfor current job"));
  EXPECT_EQ(W->CBBinding->toolTip(), QStringLiteral("Determine how printed pages\nwould be bound.\n"
                                                    "Not yet implemented in GhrostScript"));
  EXPECT_EQ(W->EditResolution->toolTip(),
            QStringLiteral("Resolution for pattern fills and for\n"
                           "fonts that must be converted to gitmaps"));
  EXPECT_EQ(W->RBDIB->toolTip(), QStringLiteral("Not yet implemented in GhostScript"));
}

TEST(MainWindow, MemoAndIncludeAnimationsNeverBecomeVisible) {
  TWindow W;
  // isVisible is true only when all ancestors are visible too, so a control on a page not shown
  // would pass whatever its own state. Each tab is therefore made current in turn.
  for (int Tab = 0; Tab < W->PageControl->count(); ++Tab) {
    W->PageControl->setCurrentIndex(Tab);
    QApplication::processEvents();
    EXPECT_FALSE(W->MemoMessages->isVisible());
    EXPECT_FALSE(W->CBPPIncAnimations->isVisible());
    EXPECT_FALSE(W->BtnImage->isVisible());
    // The level editor comes up only over a clicked row of the style list, and nothing is clicked
    // here.
    EXPECT_FALSE(W->CBLevel->isVisible());
  }
  EXPECT_TRUE(W->MemoMessages->isReadOnly());
  // The label carries its picture even though it is never shown.
  EXPECT_EQ(W->BtnImage->pixmap().size(), QSize(17, 17));
}

TEST(MainWindow, AboutShowsProductVersionAndLicence) {
  TWindow W;
  // The page must be current, or the isVisible filter below would drop every label.
  W->PageControl->setCurrentWidget(W->TSAbout);
  QApplication::processEvents();
  QStringList Shown;
  // Each visible label of the page lands in the list, so an extra one fails the test. The expected
  // order is that of the child tree, and creating the labels in another order changes it.
  for (QWidget* Child : W->TSAbout->findChildren<QWidget*>())
    if (Child->isVisible())
      if (auto* Label = qobject_cast<QLabel*>(Child)) Shown << Label->text();
  EXPECT_EQ(Shown, (QStringList{"Pelquin Writer", "Version 3.02",
                                "Free software under the GNU Affero General Public License,\n"
                                "version 3 or later (AGPL-3.0-or-later)."}));
  // pixelSize gives -1 for a font sized in points, so this also requires the size to be set in
  // pixels.
  EXPECT_EQ(W->LblProduct->font().pixelSize(), 32);
  EXPECT_TRUE(W->LblProduct->font().bold());
  EXPECT_EQ(W->LblVersion->font().pixelSize(), 13);
  EXPECT_EQ(W->LblVersion->palette().color(QPalette::WindowText), QColor(0, 0, 160));
}

// Every button and every label of a field can be reached with Alt and a letter,
// one letter per page, also after a mode has changed the captions. Only a caption
// all of whose letters the page's others hold goes without ("%", the third "at").
TEST(MainWindow, EveryPagesControlsHaveTheirOwnMnemonics) {
  TWindow W;
  // The check is a lambda so that the same window can be examined again after its captions have
  // changed in place.
  auto Check = [&](const char* When) {
    for (QWidget* Page : {W->TSDocument, W->TSDisplay, W->TSBookmarks, W->TSPrinting, W->TSGeneral,
                          W->TSCompression, W->TSFonts, W->TSColor, W->TSAdvanced, W->TSOptions}) {
      std::vector<std::pair<QWidget*, QString>> Captions;
      // isHidden tells whether a control itself was hidden, not whether its page is showing, so
      // pages can be examined without being made current. Tool buttons are left out.
      for (QAbstractButton* B : Page->findChildren<QAbstractButton*>())
        if (qobject_cast<QToolButton*>(B) == nullptr && !B->isHidden())
          Captions.emplace_back(B, B->text());
      // Only a label with a buddy passes its Alt letter on to a field; other labels need none.
      for (QLabel* L : Page->findChildren<QLabel*>())
        if (L->buddy() != nullptr && !L->isHidden()) Captions.emplace_back(L, L->text());
      // Starts empty for each page: two pages may use the same letter, two controls on one page
      // may not.
      QSet<QChar> Seen;
      std::vector<QString> Without;
      for (const auto& [Control, Text] : Captions) {
        const qsizetype At = Text.indexOf(QLatin1Char('&'));
        // A caption counts as having no letter if it holds no ampersand or ends in one. In
        // "Curr&ent Page" the ampersand is at 4 and the letter "e" at 5.
        if (At < 0 || At + 1 >= Text.size()) {
          Without.push_back(Text);
          continue;
        }
        // Compared in lower case because Alt letters ignore case: "&Save" and "&search" would
        // clash.
        EXPECT_FALSE(Seen.contains(Text[At + 1].toLower()))
            << When << ": " << Page->objectName().toStdString() << " " << Text.toStdString();
        Seen.insert(Text[At + 1].toLower());
      }
      // Runs after the loop above, since only then does Seen hold all the letters taken on the
      // page. A caption may go without a letter only if none of its own is still free; "%" has no
      // letter or digit and passes at once.
      for (const QString& Text : Without)
        for (const QChar C : Text)
          EXPECT_TRUE(!C.isLetterOrNumber() || Seen.contains(C.toLower()))
              << When << ": " << Text.toStdString() << " could have '" << QString(C).toStdString()
              << "'";
    }
  };
  Check("at start");
  W->SetPostScriptMode();
  Check("PostScript mode");
}

// On a dark desktop theme the dark blue could not be read.
TEST(MainWindow, AboutIsReadableOnADarkPalette) {
  // The palette belongs to the whole application, so the old one is kept and set again at the end;
  // otherwise later tests in the same process would run dark.
  const QPalette Before = QApplication::palette();
  QPalette Dark = Before;
  Dark.setColor(QPalette::Window, QColor(30, 30, 30));
  Dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  QApplication::setPalette(Dark);
  {
    // Built only after the dark palette is set, so that the window picks its colours under it, and
    // destroyed by the inner block before the old palette returns.
    TWindow W;
    const QColor Back = W->TSAbout->palette().color(QPalette::Window);
    // The background's lightness is 30, so each text needs more than 130. The usual dark blue (0,
    // 0, 160) has 80 and would fail; the palette's own text colour has 230.
    for (QLabel* Label : {W->LblProduct, W->LblVersion, W->LblLicense})
      EXPECT_GT(Label->palette().color(QPalette::WindowText).lightness() - Back.lightness(), 100)
          << Label->objectName().toStdString();
  }
  QApplication::setPalette(Before);
}

// Pictures of every page for a look by eye.
TEST(MainWindow, WritesAPictureOfEveryPage) {
  const char* Build = std::getenv("PQ_BUILD_DIR");
  ASSERT_NE(Build, nullptr);
  const QString Folder = QString::fromUtf8(Build) + QStringLiteral("/screenshots");
  // mkpath also succeeds when the folder is already there, so repeated runs replace the pictures.
  ASSERT_TRUE(QDir().mkpath(Folder));
  TWindow W;
  // As the start-up leaves it: the "All-round" preset and a few Word styles.
  W->ApplyDefaults();
  W->ShowStyles({"Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6",
                 "Heading 7", "Heading 8", "Heading 9"},
                {});
  // The smallest allowed size is the tightest layout, where cut-off captions show first.
  W->resize(W->minimumSize());
  QApplication::processEvents();
  // Events run before the grab so that a page just switched to is laid out and painted. The .png
  // suffix selects the file format.
  auto Save = [&](const QString& Name) {
    QApplication::processEvents();
    const QString File = Folder + QLatin1Char('/') + Name + QStringLiteral(".png");
    EXPECT_TRUE(W->grab().save(File)) << File.toStdString();
  };
  const QStringList TabFiles{"1-document", "2-display", "3-bookmarks", "4-printing",
                             "5-settings", "6-options", "7-about"};
  // File names are looked up by tab index, so a new tab without a name has to stop the test before
  // the index runs past the list.
  ASSERT_EQ(W->PageControl->count(), TabFiles.size());
  for (int Tab = 0; Tab < W->PageControl->count(); ++Tab) {
    W->PageControl->setCurrentIndex(Tab);
    if (W->PageControl->widget(Tab) == W->TSBookmarks) {
      Save(TabFiles[Tab]);
      // The level editor open over the third row's level.
      QTreeWidget* List = W->LVStyles;
      // The item's rectangle is in viewport coordinates, which is why the click goes to the
      // viewport and not to the tree.
      const QRect Row = List->visualItemRect(List->topLevelItem(2));
      // Ten pixels past the first column's width falls in the second column, "Level"; the height
      // is the middle of the row.
      QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                        QPoint(List->columnWidth(0) + 10, Row.center().y()));
      // Closes the drop-down list but must leave the editor itself in place, as the next check and
      // the picture need it.
      W->CBLevel->hidePopup();
      EXPECT_TRUE(W->CBLevel->isVisible());
      Save(TabFiles[Tab] + QStringLiteral("-level"));
      continue;
    }
    if (W->PageControl->widget(Tab) != W->TSSettings) {
      Save(TabFiles[Tab]);
      continue;
    }
    // The Settings tab gives one picture for each sub-page and none under its own name: tab 4 with
    // sub-page 3 becomes "5-settings-color.png". With two for Bookmarks and one for each other
    // tab, a run writes 13 pictures.
    const QStringList SubFiles{"general", "compression", "fonts", "color", "advanced", "archive"};
    ASSERT_EQ(W->PageControlConverter->count(), SubFiles.size());
    for (int Sub = 0; Sub < W->PageControlConverter->count(); ++Sub) {
      W->PageControlConverter->setCurrentIndex(Sub);
      Save(TabFiles[Tab] + QLatin1Char('-') + SubFiles[Sub]);
    }
  }
}

}  // namespace
}  // namespace pq::test
