// The settings pages' behaviour: change tracking, the presets' default values, the
// enabling rules, the quality lists, the font pickers, the Bookmarks page's style
// list with its level editor, and the Printing page's rules.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "app/ApplicationEvents.h"
#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"

namespace pq {

namespace {

const QStringList kJPEGItems{QStringLiteral("Minimum"), QStringLiteral("Low"),
                             QStringLiteral("Medium"), QStringLiteral("High"),
                             QStringLiteral("Maximum")};
const QStringList kZIPItems{QStringLiteral("4 bit"), QStringLiteral("8 bit")};

bool HoldsItems(const QComboBox* List, const QStringList& Items) {
  if (List->count() != Items.size()) return false;
  for (int I = 0; I < List->count(); ++I)
    if (List->itemText(I).compare(Items[I], Qt::CaseInsensitive) != 0) return false;
  return true;
}

void ReplaceItems(QComboBox* List, const QStringList& Items, int Index) {
  List->clear();
  List->addItems(Items);
  List->setCurrentIndex(Index);
}

void SetEnabled(std::initializer_list<QWidget*> Widgets, bool Enabled) {
  for (QWidget* Widget : Widgets) Widget->setEnabled(Enabled);
}

}  // namespace

// ---------------------------------------------------------------------------
// Change rules
// ---------------------------------------------------------------------------

void TFMain::SettingsChanged() {
  if (ApplyingDefaults) return;
  CBConfiguration->setCurrentIndex(0);
  Modified = true;
}

void TFMain::DisplayChanged() {
  if (ApplyingDefaults) return;
  Modified = true;
}

void TFMain::CBConfigurationChange() {
  if (CBConfiguration->currentIndex() > 0) ApplyDefaults();
}

void TFMain::ApplyDefaults() {
  TSettings Settings = SettingsFromWindow(*this);
  pq::ApplyDefaults(Settings);
  ShowSettings(*this, Settings);
}

// ---------------------------------------------------------------------------
// "Default values" of each sub-page
// ---------------------------------------------------------------------------

void TFMain::ApplyPageDefaults(void (*Apply)(TSettings&), bool AlwaysChanged) {
  const TSettings Before = SettingsFromWindow(*this);
  TSettings After = Before;
  Apply(After);
  ShowSettings(*this, After);
  if (AlwaysChanged || PresetFreeChange(Before, After)) SettingsChanged();
}

void TFMain::DefaultGeneralBtnClick() { ApplyPageDefaults(&ApplyGeneralDefaults, false); }

// The downsampling rules run as their boxes' handlers, so these two pages always
// count as changed.
void TFMain::DefaultCompressionBtnClick() { ApplyPageDefaults(&ApplyCompressionDefaults, true); }

void TFMain::DefaultFontsBtnClick() { ApplyPageDefaults(&ApplyFontsDefaults, false); }

void TFMain::DefaultColorBtnClick() { ApplyPageDefaults(&ApplyColorDefaults, false); }

void TFMain::DefaultAdvancedBtnClick() { ApplyPageDefaults(&ApplyAdvancedDefaults, true); }

// ---------------------------------------------------------------------------
// Enabling rules
// ---------------------------------------------------------------------------

void TFMain::ApplyCompressionRules() {
  SetEnabled({CBColorImageFilter, LblUsingColor, CBJPEGQualityColor, LblQualityColor},
             CBEncodeColor->isChecked());
  SetEnabled({CBGrayImageFilter, LblUsingGray, CBJPEGQualityGray, LblQualityGray},
             CBEncodeGray->isChecked());
  CBMonoImageFilter->setEnabled(CBEncodeMono->isChecked());
}

void TFMain::ApplyDownsampleRules() {
  SetEnabled({CBColorDownType, LblAtColor, EditResolutionColor, LblThresholdColor,
              EditColorImageDT},
             CBDownsampleColor->isChecked());
  SetEnabled({CBGrayDownType, LblAtGray, EditResolutionGray, LblThresholdGray, EditGrayImageDT},
             CBDownsampleGray->isChecked());
  SetEnabled({CBMonoDownType, LblAtMono, EditResolutionMono, LblThresholdMono, EditMonoImageDT},
             CBDownsampleMono->isChecked());
}

void TFMain::ApplySubsetRule() {
  SetEnabled({EditMaxSubset, LblMaxSubset}, CBSubset->isChecked());
}

void TFMain::ApplyDSCRule() {
  SetEnabled({CBLogDSCComments, CBAutoEPS, CBEPSInfo, CBOPIInfo, CBDocInfo},
             CBDSCComments->isChecked());
}

void TFMain::ApplyLineStyleRule() { GBLineStyle->setEnabled(!RBNoRect->isChecked()); }

// Each rule holds at all times, so a handler may apply its page's rules whole.
void TFMain::CBEncodeColorClick() {
  ApplyCompressionRules();
  SettingsChanged();
}

void TFMain::CBEncodeGrayClick() {
  ApplyCompressionRules();
  SettingsChanged();
}

void TFMain::CBEncodeMonoClick() {
  ApplyCompressionRules();
  SettingsChanged();
}

void TFMain::CBDownsampleColorClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TFMain::CBDownsampleGrayClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TFMain::CBDownsampleMonoClick() {
  ApplyDownsampleRules();
  SettingsChanged();
}

void TFMain::CBSubsetClick() {
  ApplySubsetRule();
  SettingsChanged();
}

void TFMain::CBDSCCommentsClick() {
  ApplyDSCRule();
  SettingsChanged();
}

void TFMain::RBRectClick() {
  ApplyLineStyleRule();
  DisplayChanged();
}

void TFMain::SetRadioChecked(QRadioButton* Button, bool Checked) {
  if (Checked) {
    Button->setChecked(true);
    return;
  }
  if (!Button->isChecked()) return;
  // Qt keeps one button of a group chosen; clearing one leaves none chosen here.
  const bool AutoExclusive = Button->autoExclusive();
  Button->setAutoExclusive(false);
  Button->setChecked(false);
  Button->setAutoExclusive(AutoExclusive);
}

// ---------------------------------------------------------------------------
// Quality lists
// ---------------------------------------------------------------------------

void TFMain::MatchQualityList(QComboBox* Filter, QComboBox* Quality) {
  const bool HeldZIP = HoldsItems(Quality, kZIPItems);
  const bool HeldJPEG = HoldsItems(Quality, kJPEGItems);
  if (Filter->currentText() == QLatin1String("ZIP")) {
    if (!HeldZIP) ReplaceItems(Quality, kZIPItems, 1);
  } else {
    if (!HeldJPEG) ReplaceItems(Quality, kJPEGItems, 2);
  }
}

void TFMain::UpdateQualityList(QComboBox* Filter, QComboBox* Quality) {
  MatchQualityList(Filter, Quality);
  SettingsChanged();
}

// ---------------------------------------------------------------------------
// Font pickers
// ---------------------------------------------------------------------------

QString TFMain::FontNameForList(const QString& Family) {
  QString Name = Family.trimmed();
  Name.remove(QLatin1Char(' '));
  return Name;
}

void TFMain::AddFontName(const QString& FontName, QLineEdit* Field) {
  if (Field->text().trimmed().isEmpty())
    Field->setText(FontName);
  else
    Field->setText(Field->text() + QLatin1Char(',') + FontName);
}

void TFMain::BrowseAlwaysBtnClick() {
  if (FontDialog->exec() == QDialog::Accepted)
    AddFontName(FontNameForList(FontDialog->selectedFont().family()), EditAlwaysEmbed);
}

void TFMain::BrowseNeverBtnClick() {
  if (FontDialog->exec() == QDialog::Accepted)
    AddFontName(FontNameForList(FontDialog->selectedFont().family()), EditNeverEmbed);
}

// ---------------------------------------------------------------------------
// Bookmarks page
// ---------------------------------------------------------------------------

void TFMain::ShowStyles(const std::vector<std::string>& HeadingNames,
                        const std::vector<std::string>& AllStyleNames) {
  HideLevelEditor();
  LVStyles->clear();

  // A style keeps the choice stored for its name (from the settings file or an
  // earlier rebuild); a new name gets the defaults and an entry of its own.
  // Entries of styles the current document lacks stay in StyleList.
  auto AddRow = [this](const std::string& Name, bool DefaultChecked, int DefaultLevel) {
    TStyleInfo Info{DefaultLevel, DefaultChecked};
    const int Index = FindStyle(StyleList, Name);
    if (Index >= 0) Info = StyleList[static_cast<std::size_t>(Index)].second;
    else StyleList.emplace_back(Name, Info);
    auto* Item = new QTreeWidgetItem(LVStyles);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    Item->setText(0, QString::fromStdString(Name));
    Item->setCheckState(0, Info.Checked ? Qt::Checked : Qt::Unchecked);
    Item->setText(1, QString::number(Info.Level));
  };

  std::vector<std::string> Headings;
  const bool WithHeadings = CBBuiltInHeadings->isChecked();
  if (WithHeadings) {
    const std::size_t Count = std::min<std::size_t>(HeadingNames.size(), 9);
    for (std::size_t K = 0; K < Count; ++K) {
      AddRow(HeadingNames[K], true, static_cast<int>(K) + 1);
      Headings.push_back(HeadingNames[K]);
    }
  }
  if (CBOtherStyles->isChecked()) {
    for (const std::string& Name : AllStyleNames) {
      if (WithHeadings && std::find(Headings.begin(), Headings.end(), Name) != Headings.end())
        continue;
      AddRow(Name, false, 1);
    }
  }
}

void TFMain::SyncStyleList() {
  for (int Row = 0; Row < LVStyles->topLevelItemCount(); ++Row) {
    const QTreeWidgetItem* Item = LVStyles->topLevelItem(Row);
    const int Index = FindStyle(StyleList, Item->text(0).toStdString());
    if (Index < 0) continue;
    TStyleInfo& Info = StyleList[static_cast<std::size_t>(Index)].second;
    Info.Checked = Item->checkState(0) == Qt::Checked;
    Info.Level = Item->text(1).toInt();
  }
}

void TFMain::HideLevelEditor() {
  if (CBLevel != nullptr) CBLevel->hide();
}

void TFMain::LVStylesMouseDown(const QPoint& Pos) {
  HideLevelEditor();
  const QHeaderView* Header = LVStyles->header();
  const int FirstWidth = LVStyles->columnWidth(0);
  const int LevelWidth = LVStyles->columnWidth(1);
  const int X = Pos.x() + Header->offset();
  if (X <= FirstWidth || X >= FirstWidth + LevelWidth) return;
  QTreeWidgetItem* Item = LVStyles->itemAt(Pos);
  if (Item == nullptr) return;
  LevelEditRow = Item;
  const QRect Row = LVStyles->visualItemRect(Item);
  CBLevel->setGeometry(Header->sectionViewportPosition(1), Row.top(), LevelWidth, Row.height());
  CBLevel->setCurrentIndex(CBLevel->findText(Item->text(1)));
  CBLevel->show();
  CBLevel->raise();
  CBLevel->setFocus();
  CBLevel->showPopup();
}

void TFMain::CBLevelChange() {
  if (LevelEditRow != nullptr && CBLevel->currentIndex() >= 0)
    LevelEditRow->setText(1, CBLevel->currentText());
  HideLevelEditor();
}

bool TFMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (LVStyles != nullptr && Watched == LVStyles->viewport()) {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
        LVStylesMouseDown(static_cast<QMouseEvent*>(Event)->position().toPoint());
        break;
      case QEvent::Resize:
        HideLevelEditor();
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Printing page
// ---------------------------------------------------------------------------

void TFMain::CBPrintWhatChange() {
  if (DocumentMode == TDocumentMode::dmPowerPoint)
    GBHandouts->setEnabled(CBPrintWhat->currentIndex() == 1);
}

void TFMain::CBSlidesPerPageChange() {
  const QString Slides = CBSlidesPerPage->currentText();
  if (Slides == QLatin1String("4") || Slides == QLatin1String("6") ||
      Slides == QLatin1String("9")) {
    RBPPHorizontal->setEnabled(true);
    RBPPVertical->setEnabled(true);
  } else if (Slides == QLatin1String("2") || Slides == QLatin1String("3")) {
    SetRadioChecked(RBPPVertical, true);
    RBPPHorizontal->setEnabled(false);
    RBPPVertical->setEnabled(false);
  }
}

void TFMain::EditFromChange() { SetRadioChecked(RBPages, true); }

void TFMain::RBPagesClick() { EditPages->setEnabled(RBPages->isChecked()); }

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

void TFMain::ConnectRules() {
  auto On = [this](auto* Sender, auto Signal, auto Handler) {
    connect(Sender, Signal, this, Guarded(this, [this, Handler] { (this->*Handler)(); }));
  };
  auto OnChosen = [this](QRadioButton* Button, void (TFMain::*Handler)()) {
    connect(Button, &QRadioButton::toggled, this, Guarded(this, [this, Button, Handler] {
              if (Button->isChecked()) (this->*Handler)();
            }));
  };

  // Rule S.
  for (QCheckBox* Box : {CBASCII85Encode, CBCompressPages, CBUseFlateCompression, CBDetectBlends,
                         CBDoThumbNails, CBOptimize, CBConvertToIndexed, CBEmbedAll, CBCMYKToRGB,
                         CBOverprint, CBRandBG, CBTransferFunc, CBHalfTone, CBAllowOverride,
                         CBCopyPage, CBJobTicket, CBLogDSCComments, CBAutoEPS, CBEPSInfo,
                         CBOPIInfo, CBDocInfo})
    On(Box, &QCheckBox::toggled, &TFMain::SettingsChanged);
  for (QComboBox* List : {CBCompatibility, CBAutoRotation, CBRenderingIntent, CBOPM, CBBinding,
                          CBMonoImageFilter, CBJPEGQualityColor, CBJPEGQualityGray,
                          CBColorDownType, CBGrayDownType, CBMonoDownType, CBEmbedFail,
                          CBColorModel})
    On(List, &QComboBox::activated, &TFMain::SettingsChanged);
  for (QSpinBox* Spin : {EditStartPage, EditEndPage, EditResolutionColor, EditResolutionGray,
                         EditResolutionMono, EditMaxSubset})
    On(Spin, &QSpinBox::valueChanged, &TFMain::SettingsChanged);
  for (QRadioButton* Button : {RBUnchanged, RBDIB, RBImageDIB, RBRGB})
    OnChosen(Button, &TFMain::SettingsChanged);

  // Rule S with an enabling rule.
  On(CBEncodeColor, &QCheckBox::toggled, &TFMain::CBEncodeColorClick);
  On(CBEncodeGray, &QCheckBox::toggled, &TFMain::CBEncodeGrayClick);
  On(CBEncodeMono, &QCheckBox::toggled, &TFMain::CBEncodeMonoClick);
  On(CBDownsampleColor, &QCheckBox::toggled, &TFMain::CBDownsampleColorClick);
  On(CBDownsampleGray, &QCheckBox::toggled, &TFMain::CBDownsampleGrayClick);
  On(CBDownsampleMono, &QCheckBox::toggled, &TFMain::CBDownsampleMonoClick);
  On(CBSubset, &QCheckBox::toggled, &TFMain::CBSubsetClick);
  On(CBDSCComments, &QCheckBox::toggled, &TFMain::CBDSCCommentsClick);

  // Quality lists: kept matched to the filter on every change; a user's choice of
  // filter also counts as a settings change.
  connect(CBColorImageFilter, &QComboBox::currentIndexChanged, this,
          [this] { MatchQualityList(CBColorImageFilter, CBJPEGQualityColor); });
  connect(CBGrayImageFilter, &QComboBox::currentIndexChanged, this,
          [this] { MatchQualityList(CBGrayImageFilter, CBJPEGQualityGray); });
  connect(CBColorImageFilter, &QComboBox::activated, this, Guarded(this, [this] {
            UpdateQualityList(CBColorImageFilter, CBJPEGQualityColor);
          }));
  connect(CBGrayImageFilter, &QComboBox::activated, this, Guarded(this, [this] {
            UpdateQualityList(CBGrayImageFilter, CBJPEGQualityGray);
          }));

  // Preset list and the "Default values" buttons.
  On(CBConfiguration, &QComboBox::activated, &TFMain::CBConfigurationChange);
  On(DefaultGeneralBtn, &QPushButton::clicked, &TFMain::DefaultGeneralBtnClick);
  On(DefaultCompressionBtn, &QPushButton::clicked, &TFMain::DefaultCompressionBtnClick);
  On(DefaultFontsBtn, &QPushButton::clicked, &TFMain::DefaultFontsBtnClick);
  On(DefaultColorBtn, &QPushButton::clicked, &TFMain::DefaultColorBtnClick);
  On(DefaultAdvancedBtn, &QPushButton::clicked, &TFMain::DefaultAdvancedBtnClick);

  // Rule D: the opening view, the line style and the Options page's check boxes.
  for (QRadioButton* Button : {RBPage, RBBookmarks, RBFullScreen, RBSolid, RBDashed})
    OnChosen(Button, &TFMain::DisplayChanged);
  On(EditDisplayPage, &QSpinBox::valueChanged, &TFMain::DisplayChanged);
  On(CBMagnification, &QComboBox::activated, &TFMain::DisplayChanged);
  On(CBLineColor, &QComboBox::activated, &TFMain::DisplayChanged);
  for (QRadioButton* Button : {RBNoRect, RBThinRect, RBThickRect})
    OnChosen(Button, &TFMain::RBRectClick);
  On(CBExecute, &QCheckBox::toggled, &TFMain::DisplayChanged);
  On(CBDeletePS, &QCheckBox::toggled, &TFMain::DisplayChanged);

  // Font pickers.
  On(BrowseAlwaysBtn, &QToolButton::clicked, &TFMain::BrowseAlwaysBtnClick);
  On(BrowseNeverBtn, &QToolButton::clicked, &TFMain::BrowseNeverBtnClick);

  // Level editor: presses on the list, choices in the editor, and everything that
  // redraws the list.
  LVStyles->viewport()->installEventFilter(this);
  On(CBLevel, &QComboBox::activated, &TFMain::CBLevelChange);
  // The editor is the connections' context, so they end when it goes.
  QComboBox* Editor = CBLevel;
  auto HideEditor = [Editor] { Editor->hide(); };
  connect(LVStyles->verticalScrollBar(), &QScrollBar::valueChanged, Editor, HideEditor);
  connect(LVStyles->horizontalScrollBar(), &QScrollBar::valueChanged, Editor, HideEditor);
  connect(LVStyles->header(), &QHeaderView::sectionResized, Editor, HideEditor);
  connect(LVStyles->model(), &QAbstractItemModel::rowsInserted, Editor, HideEditor);
  connect(LVStyles->model(), &QAbstractItemModel::rowsRemoved, Editor, HideEditor);
  connect(LVStyles->model(), &QAbstractItemModel::modelReset, Editor, HideEditor);

  // Printing page.
  On(CBPrintWhat, &QComboBox::activated, &TFMain::CBPrintWhatChange);
  On(CBSlidesPerPage, &QComboBox::activated, &TFMain::CBSlidesPerPageChange);
  On(EditFrom, &QSpinBox::valueChanged, &TFMain::EditFromChange);
  On(EditTo, &QSpinBox::valueChanged, &TFMain::EditFromChange);
  for (QRadioButton* Button : {RBAll, RBCurrent, RBSelection, RBPages})
    On(Button, &QRadioButton::toggled, &TFMain::RBPagesClick);

  // Options page.
  On(FindBtn, &QPushButton::clicked, &TFMain::FindBtnClick);
  On(BrowseBtn, &QToolButton::clicked, &TFMain::BrowseBtnClick);

  // Toolbar: closing the window.
  On(CloseCmd, &QAction::triggered, &TFMain::CloseCmdExecute);

  // Page change, window activation and application activation.
  On(PageControl, &QTabWidget::currentChanged, &TFMain::PageControlChange);
  On(this, &TFMain::Activated, &TFMain::PageControlChange);
  On(ApplicationEvents1, &TApplicationEvents::OnActivate, &TFMain::PageControlChange);
}

}  // namespace pq
