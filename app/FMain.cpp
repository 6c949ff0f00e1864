// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/FMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/AboutPage.h"
#include "app/ApplicationEvents.h"
#include "app/BookmarksPage.h"
#include "app/ConversionRun.h"
#include "app/DisplayPage.h"
#include "app/DocumentModes.h"
#include "app/DocumentPage.h"
#include "app/FileFilters.h"
#include "app/FindPs2PdfDlg.h"
#include "app/GhostscriptCheck.h"
#include "app/MessageBox.h"
#include "app/OfficeModes.h"
#include "app/OptionsPage.h"
#include "app/PageHelpers.h"
#include "app/PrintingPage.h"
#include "app/ProgramStart.h"
#include "app/SettingsFileCommands.h"
#include "app/SettingsPage.h"
#include "app/SettingsRules.h"
#include "app/StyleListEditor.h"
#include "app/Toolbar.h"
#include "engine/CPostScriptToPDF.h"
#include "Product.h"

namespace pq {

namespace {

// Assembles the main window and routes its events. The constructor builds the toolbar and pages
// first, then the parts that work on those controls, and connects signals last, so that no handler
// meets a missing control or part. User commands run through a guard wrapper into the part
// responsible, while closing, showing and activation arrive through Qt's event overrides. Most
// remaining methods only forward to a part, which lets parts reach each other through the window.
// They use the part pointers unchecked and so may be called only once the constructor has made the
// parts.
constexpr int kWindowWidth = 469;
constexpr int kWindowHeight = 414;

}  // namespace

TFMain::TFMain(TWindowServices Services, QWidget* Parent)
    : QMainWindow(Parent), FServices(std::move(Services)) {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(QString::fromUtf8(kProductName));

  BuildToolbar(*this);

  // The tab widget has to exist before the page builders run, since they add their pages to it.
  // The order of the builder calls is the order of the tabs, and the first one added becomes the
  // current page.
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setDocumentMode(false);
  setCentralWidget(PageControl);
  BuildDocumentPage(*this);
  BuildDisplayPage(*this);
  BuildBookmarksPage(*this);
  BuildPrintingPage(*this);
  BuildSettingsPage(*this);
  BuildOptionsPage(*this);
  BuildAboutPage(*this);
  // Runs after the builders, because the page pointers are null until then. Each page gets a call
  // of its own, and the sub-pages of the settings are named here one by one.
  for (QWidget* Page : {TSDocument, TSDisplay, TSBookmarks, TSPrinting, TSGeneral, TSCompression,
                        TSFonts, TSColor, TSAdvanced, TSOptions})
    ui::GiveMnemonics(Page);

  CreateStatusBar();
  CreateDialogs();
  // Owned by the window as a Qt child, and needed by ConnectCommands, which listens to its
  // activation signal.
  ApplicationEvents1 = new TApplicationEvents(this);

  // The converter; its settings and events are set by TConversionRun.
  PostScriptToPDF = std::make_unique<TPostScriptToPDF>();

  // Until these assignments the part pointers are null. A handler that forwards to a part must
  // therefore not be triggered while the pages are being built.
  FRules = std::make_unique<TSettingsRules>(*this);
  FStyles = std::make_unique<TStyleListEditor>(*this);
  FGhostscript = std::make_unique<TGhostscriptCheck>(*this);
  FSettingsFile = std::make_unique<TSettingsFileCommands>(*this);
  FRun = std::make_unique<TConversionRun>(*this);
  FOffice = std::make_unique<TOfficeModes>(*this);
  FModes = std::make_unique<TDocumentModes>(*this);
  // Takes references to the run and the modes, so both must be made before it.
  FStart = std::make_unique<TProgramStart>(*this, *FRun, *FModes);

  // The enabling rules hold from the start.
  FRules->ApplyEnablingRules();

  // Connected after the enabling rules were applied, so that changes made by that first pass do
  // not come back through the handlers connected here.
  FRules->Connect();
  FStyles->Connect();
  // Comes after the parts, because it calls FRun at once, and after the pages, because the tab
  // widget reports a page change when its first tab is added and that report must not start the
  // Word check.
  ConnectCommands();

  // The window's size: 469 by 414 and never smaller, centred on the screen. The
  // desktop's font may need more room for every tab and control to show whole;
  // the window then is never smaller than its pages need.
  PageControl->setUsesScrollButtons(false);
  // Without scroll buttons a tab bar asks for the width of all its tabs, which is what makes the
  // minimum size hint below cover them.
  PageControlConverter->setUsesScrollButtons(false);
  // The larger value wins in each direction separately: a hint of 500 by 400 gives a minimum of
  // 500 by 414.
  setMinimumSize(minimumSizeHint().expandedTo(QSize(kWindowWidth, kWindowHeight)));
  resize(minimumSize());
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    QRect Frame = frameGeometry();
    // The available area leaves out task bars and docks. Without a primary screen the placing is
    // left to the window system.
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
  }
}

// Cutting by receiver also catches the lambda connections, because they were made with the window
// as context object, which Qt treats as the receiver. Connections between children, such as a
// dialog's own clean-up, stay in place.
TFMain::~TFMain() {
  // Children die after this body, and the parts before them; what the children
  // signal while going must reach no handler.
  for (QObject* Child : findChildren<QObject*>()) Child->disconnect(this);
}

void TFMain::CreateStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  LblStatus = new QLabel(QStringLiteral("Ready."));
  LblStatus->setObjectName(QStringLiteral("LblStatus"));
  ProgressBar = new QProgressBar;
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setMaximumWidth(180);
  // The stretch of 1 gives the label all the width the bar leaves. The bar is added as a permanent
  // widget, so a temporary status message would cover the label but not the progress.
  StatusBar->addWidget(LblStatus, 1);
  StatusBar->addPermanentWidget(ProgressBar);
  setStatusBar(StatusBar);
}

void TFMain::CreateDialogs() {
  // Enter in the file name's completion list closes the dialog and leaves the
  // list shown over the window until the next click: the dialogs are kept, and
  // with them the list.
  const auto HideCompletionListsWhenDone = [](QFileDialog* Dialog) {
    // The dialog is its own context, so the connection ends with it. The completers are looked up
    // at each closing, which also finds those Qt creates after the dialog was set up.
    connect(Dialog, &QDialog::finished, Dialog, [Dialog] {
      for (QCompleter* Completer : Dialog->findChildren<QCompleter*>())
        if (QAbstractItemView* List = Completer->popup()) List->hide();
    });
  };
  // The factory runs at first use, long after this method has returned, so the helper lambda is
  // captured by value.
  OpenDialog.SetFactory([this, HideCompletionListsWhenDone] {
    auto* Dialog = new QFileDialog(this);
    HideCompletionListsWhenDone(Dialog);
    Dialog->setObjectName(QStringLiteral("OpenDialog"));
    Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist, so a caller cannot take the chosen file's
    // existence for granted.
    Dialog->setFileMode(QFileDialog::AnyFile);
    Dialog->setNameFilters(QtNameFilters(QStringLiteral("All files (*.*)|*.*")));
    return Dialog;
  });
  SaveDialog.SetFactory([this, HideCompletionListsWhenDone] {
    auto* Dialog = new QFileDialog(this);
    HideCompletionListsWhenDone(Dialog);
    Dialog->setObjectName(QStringLiteral("SaveDialog"));
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Dialog->setFileMode(QFileDialog::AnyFile);
    Dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    Dialog->setSizeGripEnabled(true);
    return Dialog;
  });
  // Unlike the two file dialogs this one is made at once. The window is its parent and deletes it.
  FindPs2PdfDlg = new TFindPs2PdfDlg(this);
}

void TFMain::ConnectCommands() {
  // Connects a handler that takes no arguments, so a signal's own values, such as the checked flag
  // of triggered, are dropped. The part pointers are read when the handler runs, not when it is
  // connected.
  auto On = [this](auto* Sender, auto Signal, auto Handler) {
    connect(Sender, Signal, this, Guarded(this, Handler));
  };
  On(CloseCmd, &QAction::triggered, [this] { CloseCmdExecute(); });
  On(OpenCmd, &QAction::triggered, [this] { FSettingsFile->OpenCmdExecute(); });
  On(SaveCmd, &QAction::triggered, [this] { FSettingsFile->SaveCmdExecute(); });
  On(SaveAsCmd, &QAction::triggered, [this] { FSettingsFile->SaveAsCmdExecute(); });
  On(SaveAsDefault, &QAction::triggered, [this] { FSettingsFile->SaveAsDefaultExecute(); });

  On(WordCmd, &QAction::triggered, [this] { WordCmdExecute(); });
  On(ExcelCmd, &QAction::triggered, [this] { ExcelCmdExecute(); });
  On(PowerPointCmd, &QAction::triggered, [this] { PowerPointCmdExecute(); });
  On(ConvertBtn, &QPushButton::clicked, [this] { FRun->ConvertBtnClick(); });
  On(BrowseWordBtn, &QToolButton::clicked, [this] { FModes->BrowseWordBtnClick(); });
  On(BrowsePDFBtn, &QToolButton::clicked, [this] { FModes->BrowsePDFBtnClick(); });
  // This signal comes on Enter and also when the field loses the focus, so moving on with Tab
  // updates the PDF name too.
  On(EditFileToConvert, &QLineEdit::editingFinished, [this] { FModes->EditFileToConvertExit(); });
  // Enter in either file field is "Create PDF", as in a dialog with its default
  // button; queued, so that the PDF name follows the typed input name first.
  for (QLineEdit* Field : {EditFileToConvert, EditPDFFile})
    connect(Field, &QLineEdit::returnPressed, this, [this] {
      // QLineEdit emits returnPressed before editingFinished, so a direct click would start the
      // run with the old PDF name. The queued call waits for the event loop, and Qt drops it if
      // the button is destroyed first.
      QMetaObject::invokeMethod(
          ConvertBtn,
          [this] {
            // Checked when the queued call arrives, since handlers that ran in between may have
            // disabled the button or changed the page.
            if (ConvertBtn->isEnabled() && ConvertBtn->isVisible()) ConvertBtn->click();
          },
          Qt::QueuedConnection);
    });
  FRun->SetUpConverter();  // the converter's events

  On(FindBtn, &QPushButton::clicked, [this] { FGhostscript->FindBtnClick(); });
  On(BrowseBtn, &QToolButton::clicked, [this] { FGhostscript->BrowseBtnClick(); });

  // Page change, window activation and application activation.
  On(PageControl, &QTabWidget::currentChanged, [this] { PageControlChange(); });
  On(this, &TFMain::Activated, [this] { PageControlChange(); });
  On(ApplicationEvents1, &TApplicationEvents::OnActivate, [this] { PageControlChange(); });
}

// Qt sends this event at every showing, not just the first, so FirstShowing is called again
// whenever the window reappears.
void TFMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  FStart->FirstShowing();
}

void TFMain::closeEvent(QCloseEvent* Event) {
  // A run going on is stopped first (when the user wants); the window closes
  // after its end step.
  if (FRun->Running()) {
    // The event is refused before the run is asked to stop, so the window stays open even if that
    // step fails.
    Event->ignore();
    Guarded(this, [&] { FRun->CloseWhileRunning(); })();
    return;
  }
  bool Allowed = false;  // a failing question keeps the window
  Guarded(this, [&] { Allowed = FormCloseQuery(); })();
  if (Allowed)
    Event->accept();
  else
    Event->ignore();
}

void TFMain::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Qt sends ActivationChange both when the window gains and when it loses activation. Switching
  // to another program finds isActiveWindow false and emits nothing; coming back finds it true and
  // leads to the Word check.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) emit Activated();
}

// Goes through closeEvent, so the command meets the same handling of a running conversion and the
// same question as the window's close button.
void TFMain::CloseCmdExecute() { close(); }

// Bound to three signals. Returning from another program can raise both the window's and the
// application's activation, so the check has to bear being run twice in a row.
void TFMain::PageControlChange() { FOffice->WordCheck(); }

// The mode is set first because the refresh takes no argument naming the program. It runs whatever
// SetWordMode returns. The flag is cleared last, so it ends false whatever the two calls left in
// it; if one of them throws, it keeps its value.
void TFMain::WordCmdExecute() {
  SetWordMode();
  RefreshFromOffice();
  OpenedByProgram = false;
}

void TFMain::ExcelCmdExecute() {
  SetExcelMode();
  RefreshFromOffice();
  OpenedByProgram = false;
}

void TFMain::PowerPointCmdExecute() {
  SetPowerPointMode();
  RefreshFromOffice();
  OpenedByProgram = false;
}

// ---------------------------------------------------------------------------
// Handed over to the parts
// ---------------------------------------------------------------------------

void TFMain::SettingsChanged() { FRules->SettingsChanged(); }
void TFMain::DisplayChanged() { FRules->DisplayChanged(); }
void TFMain::CBConfigurationChange() { FRules->CBConfigurationChange(); }
void TFMain::ApplyDefaults() { FRules->ApplyDefaults(); }
void TFMain::DefaultGeneralBtnClick() { FRules->DefaultGeneralBtnClick(); }
void TFMain::DefaultCompressionBtnClick() { FRules->DefaultCompressionBtnClick(); }
void TFMain::DefaultFontsBtnClick() { FRules->DefaultFontsBtnClick(); }
void TFMain::DefaultColorBtnClick() { FRules->DefaultColorBtnClick(); }
void TFMain::DefaultAdvancedBtnClick() { FRules->DefaultAdvancedBtnClick(); }
void TFMain::CBEncodeColorClick() { FRules->CBEncodeColorClick(); }
void TFMain::UpdateQualityList(QComboBox* Filter, QComboBox* Quality) {
  FRules->UpdateQualityList(Filter, Quality);
}
void TFMain::AddFontName(const QString& FontName, QLineEdit* Field) {
  FRules->AddFontName(FontName, Field);
}
void TFMain::BrowseAlwaysBtnClick() { FRules->BrowseAlwaysBtnClick(); }
void TFMain::BrowseNeverBtnClick() { FRules->BrowseNeverBtnClick(); }
void TFMain::CBPrintWhatChange() { FRules->CBPrintWhatChange(); }
void TFMain::CBSlidesPerPageChange() { FRules->CBSlidesPerPageChange(); }
void TFMain::EditFromChange() { FRules->EditFromChange(); }
void TFMain::RBPagesClick() { FRules->RBPagesClick(); }
void TFMain::ApplyEnablingRules() { FRules->ApplyEnablingRules(); }

void TFMain::ShowStyles(const std::vector<std::string>& HeadingNames,
                        const std::vector<std::string>& AllStyleNames,
                        const std::vector<std::pair<std::string, std::int32_t>>& OutlineStyles) {
  FStyles->ShowStyles(HeadingNames, AllStyleNames, OutlineStyles);
}
void TFMain::SyncStyleList() { FStyles->SyncStyleList(); }

bool TFMain::CheckGhostscript() { return FGhostscript->CheckGhostscript(); }
// The button's signal is connected to the part directly, so code added here would not run on a
// click. The same holds for the other forwarders whose command or button ConnectCommands binds to
// a part.
void TFMain::FindBtnClick() { FGhostscript->FindBtnClick(); }
void TFMain::BrowseBtnClick() { FGhostscript->BrowseBtnClick(); }

void TFMain::LoadSettings(const std::string& FileName) { FSettingsFile->LoadSettings(FileName); }
void TFMain::SaveSettings(const std::string& FileName) { FSettingsFile->SaveSettings(FileName); }
// Errors pass straight to the caller. The guard wrapper surrounds only the signal route set up in
// ConnectCommands, not direct calls of these methods.
bool TFMain::SaveCurrentSettings() { return FSettingsFile->SaveCurrentSettings(); }
bool TFMain::SaveSettingsAs() { return FSettingsFile->SaveSettingsAs(); }
void TFMain::OpenCmdExecute() { FSettingsFile->OpenCmdExecute(); }
void TFMain::SaveCmdExecute() { FSettingsFile->SaveCmdExecute(); }
void TFMain::SaveAsCmdExecute() { FSettingsFile->SaveAsCmdExecute(); }
void TFMain::SaveAsDefaultExecute() { FSettingsFile->SaveAsDefaultExecute(); }

void TFMain::ConvertBtnClick() { FRun->ConvertBtnClick(); }
bool TFMain::CreatePDF(const std::string& Name, bool Interactive, const std::string& PDFFile) {
  return FRun->CreatePDF(Name, Interactive, PDFFile);
}
bool TFMain::CheckActiveDocument(const std::string& Name) {
  return FRun->CheckActiveDocument(Name);
}
void TFMain::FinishRun() { FRun->FinishRun(); }
void TFMain::CopySettingsToConverter() { FRun->CopySettingsToConverter(); }
void TFMain::ShowProgress(const std::string& Text, std::int32_t Maximum) {
  FRun->ShowProgress(Text, Maximum);
}
void TFMain::StepProgress() { FRun->StepProgress(); }
bool TFMain::FileIsLocked(const std::string& Name) { return FRun->FileIsLocked(Name); }
// Buffer is the caller's own string, passed on by reference so that the run can write into it; the
// result goes back unchanged.
std::int32_t TFMain::PostScriptToPDFInputNeeded(TPostScriptToPDF* Sender, std::string& Buffer,
                                                std::int32_t Len) {
  return FRun->PostScriptToPDFInputNeeded(Sender, Buffer, Len);
}
void TFMain::PostScriptToPDFMessage(TPostScriptToPDF* Sender, const std::string& Buffer,
                                    std::int32_t Len) {
  FRun->PostScriptToPDFMessage(Sender, Buffer, Len);
}
void TFMain::PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer,
                                  std::int32_t Len) {
  FRun->PostScriptToPDFError(Sender, Buffer, Len);
}

void TFMain::FormCreate() { FStart->FormCreate(); }
void TFMain::FormShow() { FStart->FormShow(); }
// closeEvent asks this only when no run is going on, and a true result lets the window close.
bool TFMain::FormCloseQuery() { return FStart->FormCloseQuery(); }
void TFMain::FormDestroy() { FStart->FormDestroy(); }
bool TFMain::ProcessCommandLine() { return FStart->ProcessCommandLine(); }
void TFMain::QuitOfficeApplication() { FStart->QuitOfficeApplication(); }
bool TFMain::FirstRun() const { return FStart->FirstRun(); }
int TFMain::ExitStatus() const { return FStart->ExitStatus(); }
bool TFMain::HasDisplay() const { return FStart->HasDisplay(); }

void TFMain::SetPostScriptMode() { FModes->SetPostScriptMode(); }
bool TFMain::SetWordMode() { return FModes->SetWordMode(); }
bool TFMain::SetExcelMode() { return FModes->SetExcelMode(); }
bool TFMain::SetPowerPointMode() { return FModes->SetPowerPointMode(); }
bool TFMain::OpenDocument(const std::string& FileName) { return FModes->OpenDocument(FileName); }
void TFMain::RefreshFromOffice() { FModes->RefreshFromOffice(); }
void TFMain::BrowseWordBtnClick() { FModes->BrowseWordBtnClick(); }
void TFMain::BrowsePDFBtnClick() { FModes->BrowsePDFBtnClick(); }
void TFMain::EditFileToConvertExit() { FModes->EditFileToConvertExit(); }

}  // namespace pq
