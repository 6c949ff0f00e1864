#pragma once
// The main window: toolbar, the seven tab pages and the objects the window owns.
// Every control is a public member whose objectName is the member's name.
//
// The class is split by concern, one file each:
//   FMain.cpp          construction, toolbar, actions, window-level events
//   Pages*.cpp         one builder per tab page (controls, captions, items, ranges)
//   SettingsRules.cpp  change rules, defaults, enabling rules, quality lists, font
//                      pickers, style list and level editor, Printing page rules
//   Ghostscript.cpp    CheckGhostscript and the Options page buttons
//   Connections.cpp    ConnectCommands: the one place where the toolbar commands
//                      and buttons of the settings file and the workflow are wired
//   SettingsFile.cpp   load/save and the settings commands (see block below)
//   Workflow.cpp       the conversion run, program start, document modes (see below)
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "app/LazyObject.h"
#include "office/DocumentMode.h"
#include "settings/Settings.h"
#include "settings/StyleList.h"
#include "workflow/CommandLine.h"
#include "workflow/Workflow.h"
#include "office/ProgressEvents.h"

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QShowEvent;
class QCloseEvent;

namespace pq {

class TPostScriptToPDF;
class TFindPs2PdfDlg;
class TApplicationEvents;

namespace platform {
class IRegistry;
class IPrintSpooler;
class ISystemInfo;
}

class TFMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFMain(QWidget* Parent = nullptr);
  ~TFMain() override;

  // ------------------------------------------------------------------------
  // Shared window state
  // ------------------------------------------------------------------------
  // While true, control changes neither reset the preset nor set Modified.
  // The start-up sets it from creation to the end of the first showing.
  bool ApplyingDefaults = false;
  // A tracked setting changed since the last load or save.
  bool Modified = false;
  std::string DefaultSettingsFileName;  // data folder + "pelquin.ini"
  std::string SettingsFileName;         // last settings file opened or saved by name
  std::string SettingsVersion;          // Version of the settings file loaded last
  // Folder of Ghostscript's library, with one trailing "/".
  std::string GhostscriptFolder;
  bool GhostscriptFound = false;
  TDocumentMode DocumentMode = TDocumentMode::dmPostScript;
  bool OpenedByProgram = false;
  // Word styles offered for bookmarks, with the choice made for each.
  TStyleList StyleList;
  // The converter, owned for the window's whole life.
  std::unique_ptr<TPostScriptToPDF> PostScriptToPDF;
  // Registry the Ghostscript search reads; null means the system's registry.
  platform::IRegistry* Registry = nullptr;

  // ------------------------------------------------------------------------
  // Toolbar and actions
  // ------------------------------------------------------------------------
  QToolBar* ToolBar1 = nullptr;
  QActionGroup* ActionList = nullptr;  // non-exclusive: holds the eight commands
  QAction* CloseCmd = nullptr;
  QAction* OpenCmd = nullptr;
  QAction* SaveCmd = nullptr;
  QAction* SaveAsCmd = nullptr;
  QAction* SaveAsDefault = nullptr;
  QAction* WordCmd = nullptr;
  QAction* ExcelCmd = nullptr;
  QAction* PowerPointCmd = nullptr;

  QTabWidget* PageControl = nullptr;
  QWidget* TSDocument = nullptr;
  QWidget* TSDisplay = nullptr;
  QWidget* TSBookmarks = nullptr;
  QWidget* TSPrinting = nullptr;
  QWidget* TSSettings = nullptr;
  QWidget* TSOptions = nullptr;
  QWidget* TSAbout = nullptr;

  // Status line and progress bar, along the bottom of the window.
  QStatusBar* StatusBar = nullptr;
  QLabel* LblStatus = nullptr;
  QProgressBar* ProgressBar = nullptr;

  // ------------------------------------------------------------------------
  // "Document"
  // ------------------------------------------------------------------------
  QComboBox* CBPrinters = nullptr;
  QLabel* LblFileToConvert = nullptr;
  QLineEdit* EditFileToConvert = nullptr;
  QToolButton* BrowseWordBtn = nullptr;
  QLineEdit* EditPDFFile = nullptr;
  QToolButton* BrowsePDFBtn = nullptr;
  QComboBox* CBConfiguration = nullptr;
  QPushButton* ConvertBtn = nullptr;
  QCheckBox* CBLinks = nullptr;
  QCheckBox* CBIncDocInfo = nullptr;
  QCheckBox* CBBookmarks = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPlainTextEdit* MemoMessages = nullptr;  // never shown; collects Ghostscript's messages

  // ------------------------------------------------------------------------
  // "Display PDF"
  // ------------------------------------------------------------------------
  QGroupBox* GBLinks = nullptr;
  QRadioButton* RBNoRect = nullptr;
  QRadioButton* RBThinRect = nullptr;
  QRadioButton* RBThickRect = nullptr;
  QGroupBox* GBLineStyle = nullptr;
  QRadioButton* RBSolid = nullptr;
  QRadioButton* RBDashed = nullptr;
  QComboBox* CBLineColor = nullptr;
  QGroupBox* GBOpenView = nullptr;
  QRadioButton* RBPage = nullptr;
  QRadioButton* RBBookmarks = nullptr;
  QRadioButton* RBFullScreen = nullptr;
  QSpinBox* EditDisplayPage = nullptr;
  QComboBox* CBMagnification = nullptr;

  // ------------------------------------------------------------------------
  // "Bookmarks"
  // ------------------------------------------------------------------------
  QGroupBox* GBInclude = nullptr;
  QCheckBox* CBBuiltInHeadings = nullptr;
  QCheckBox* CBOtherStyles = nullptr;
  QTreeWidget* LVStyles = nullptr;  // check box per row; columns "Include style", "Level"
  QComboBox* CBLevel = nullptr;     // level editor, shown over one row's "Level" cell

  // ------------------------------------------------------------------------
  // "Printing"
  // ------------------------------------------------------------------------
  QGroupBox* GBPageRange = nullptr;
  QRadioButton* RBAll = nullptr;
  QRadioButton* RBCurrent = nullptr;
  QRadioButton* RBSelection = nullptr;
  QRadioButton* RBPages = nullptr;
  QLineEdit* EditPages = nullptr;
  QLabel* LblFrom = nullptr;
  QSpinBox* EditFrom = nullptr;
  QLabel* LblTo = nullptr;
  QSpinBox* EditTo = nullptr;
  QGroupBox* GBCopies = nullptr;
  QSpinBox* EditCopies = nullptr;
  QCheckBox* CBCollate = nullptr;
  QLabel* LblPrintWhat = nullptr;
  QComboBox* CBPrintWhat = nullptr;
  QComboBox* CBPrint = nullptr;
  QCheckBox* CBPPGrayscale = nullptr;
  QCheckBox* CBPPPureblackandwhite = nullptr;
  QCheckBox* CBPPIncAnimations = nullptr;  // never visible
  QCheckBox* CBPPScaleToFit = nullptr;
  QCheckBox* CBPPFrameSlides = nullptr;
  QCheckBox* CBPPPrintHidden = nullptr;
  QGroupBox* GBHandouts = nullptr;
  QComboBox* CBSlidesPerPage = nullptr;
  QRadioButton* RBPPHorizontal = nullptr;
  QRadioButton* RBPPVertical = nullptr;

  // ------------------------------------------------------------------------
  // "Settings" and its five sub-pages
  // ------------------------------------------------------------------------
  QTabWidget* PageControlConverter = nullptr;
  QWidget* TSGeneral = nullptr;
  QWidget* TSCompression = nullptr;
  QWidget* TSFonts = nullptr;
  QWidget* TSColor = nullptr;
  QWidget* TSAdvanced = nullptr;
  QPushButton* DefaultGeneralBtn = nullptr;
  QPushButton* DefaultCompressionBtn = nullptr;
  QPushButton* DefaultFontsBtn = nullptr;
  QPushButton* DefaultColorBtn = nullptr;
  QPushButton* DefaultAdvancedBtn = nullptr;

  // General
  QComboBox* CBCompatibility = nullptr;
  QCheckBox* CBASCII85Encode = nullptr;
  QSpinBox* EditResolution = nullptr;
  QComboBox* CBAutoRotation = nullptr;
  QComboBox* CBRenderingIntent = nullptr;
  QComboBox* CBOPM = nullptr;
  QLabel* LblStartPage = nullptr;
  QSpinBox* EditStartPage = nullptr;
  QLabel* LblEndPage = nullptr;
  QSpinBox* EditEndPage = nullptr;
  QLabel* LblBinding = nullptr;
  QComboBox* CBBinding = nullptr;
  QCheckBox* CBCompressPages = nullptr;
  QCheckBox* CBUseFlateCompression = nullptr;
  QCheckBox* CBDetectBlends = nullptr;
  QCheckBox* CBDoThumbNails = nullptr;
  QCheckBox* CBOptimize = nullptr;

  // Image compression: colour
  QGroupBox* GBColorImages = nullptr;
  QCheckBox* CBConvertToIndexed = nullptr;
  QCheckBox* CBEncodeColor = nullptr;
  QComboBox* CBColorImageFilter = nullptr;
  QLabel* LblUsingColor = nullptr;
  QComboBox* CBJPEGQualityColor = nullptr;
  QLabel* LblQualityColor = nullptr;
  QCheckBox* CBDownsampleColor = nullptr;
  QComboBox* CBColorDownType = nullptr;
  QLabel* LblAtColor = nullptr;
  QSpinBox* EditResolutionColor = nullptr;
  QLabel* LblThresholdColor = nullptr;
  QLineEdit* EditColorImageDT = nullptr;
  // Image compression: gray
  QGroupBox* GBGrayImages = nullptr;
  QCheckBox* CBEncodeGray = nullptr;
  QComboBox* CBGrayImageFilter = nullptr;
  QLabel* LblUsingGray = nullptr;
  QComboBox* CBJPEGQualityGray = nullptr;
  QLabel* LblQualityGray = nullptr;
  QCheckBox* CBDownsampleGray = nullptr;
  QComboBox* CBGrayDownType = nullptr;
  QLabel* LblAtGray = nullptr;
  QSpinBox* EditResolutionGray = nullptr;
  QLabel* LblThresholdGray = nullptr;
  QLineEdit* EditGrayImageDT = nullptr;
  // Image compression: monochrome
  QGroupBox* GBMonoImages = nullptr;
  QCheckBox* CBEncodeMono = nullptr;
  QComboBox* CBMonoImageFilter = nullptr;
  QCheckBox* CBDownsampleMono = nullptr;
  QComboBox* CBMonoDownType = nullptr;
  QLabel* LblAtMono = nullptr;
  QSpinBox* EditResolutionMono = nullptr;
  QLabel* LblThresholdMono = nullptr;
  QLineEdit* EditMonoImageDT = nullptr;

  // Fonts
  QCheckBox* CBEmbedAll = nullptr;
  QCheckBox* CBSubset = nullptr;
  QSpinBox* EditMaxSubset = nullptr;
  QLabel* LblMaxSubset = nullptr;
  QLabel* LblEmbedFail = nullptr;
  QComboBox* CBEmbedFail = nullptr;
  QLineEdit* EditAlwaysEmbed = nullptr;
  QToolButton* BrowseAlwaysBtn = nullptr;
  QLineEdit* EditNeverEmbed = nullptr;
  QToolButton* BrowseNeverBtn = nullptr;

  // Color
  QComboBox* CBColorModel = nullptr;
  QCheckBox* CBCMYKToRGB = nullptr;
  QGroupBox* GBConversion = nullptr;
  QRadioButton* RBUnchanged = nullptr;
  QRadioButton* RBDIB = nullptr;
  QRadioButton* RBImageDIB = nullptr;
  QRadioButton* RBRGB = nullptr;
  QGroupBox* GBColorOptions = nullptr;
  QCheckBox* CBOverprint = nullptr;
  QCheckBox* CBRandBG = nullptr;
  QCheckBox* CBTransferFunc = nullptr;
  QCheckBox* CBHalfTone = nullptr;

  // Advanced
  QGroupBox* GBAdvancedOptions = nullptr;
  QCheckBox* CBAllowOverride = nullptr;
  QCheckBox* CBCopyPage = nullptr;
  QCheckBox* CBJobTicket = nullptr;
  QGroupBox* GBDSC = nullptr;
  QCheckBox* CBDSCComments = nullptr;
  QCheckBox* CBLogDSCComments = nullptr;
  QCheckBox* CBAutoEPS = nullptr;
  QCheckBox* CBEPSInfo = nullptr;
  QCheckBox* CBOPIInfo = nullptr;
  QCheckBox* CBDocInfo = nullptr;

  // ------------------------------------------------------------------------
  // "Options"
  // ------------------------------------------------------------------------
  QGroupBox* GBSystemFolder = nullptr;
  QLineEdit* EditConverterPath = nullptr;
  QToolButton* BrowseBtn = nullptr;
  QPushButton* FindBtn = nullptr;
  QCheckBox* CBExecute = nullptr;
  QCheckBox* CBDeletePS = nullptr;
  QLabel* BtnImage = nullptr;  // hidden 17 x 17 picture for the Office toolbar buttons

  // ------------------------------------------------------------------------
  // "About"
  // ------------------------------------------------------------------------
  QLabel* LblProduct = nullptr;
  QLabel* LblVersion = nullptr;

  // ------------------------------------------------------------------------
  // Objects without a face
  // ------------------------------------------------------------------------
  // The dialogs are made on first use; they are used like pointers.
  TLazy<QFileDialog> OpenDialog;  // shared: settings made for one use stay
  TLazy<QFileDialog> SaveDialog;  // asks before overwriting, no read-only box
  TLazy<QFontDialog> FontDialog;
  TFindPs2PdfDlg* FindPs2PdfDlg = nullptr;        // the Ghostscript search window
  TApplicationEvents* ApplicationEvents1 = nullptr;  // application activation

  // ------------------------------------------------------------------------
  // Settings pages (SettingsRules.cpp)
  // ------------------------------------------------------------------------
  // The change rules: SettingsChanged puts the preset back to "Custom" and marks the
  // settings modified; DisplayChanged only marks them modified. Both do nothing while
  // ApplyingDefaults is true.
  void SettingsChanged();
  void DisplayChanged();

  // Preset list choice: a preset other than "Custom" runs ApplyDefaults.
  void CBConfigurationChange();
  // The five "Default values" routines in order, with ApplyingDefaults true.
  void ApplyDefaults();
  void DefaultGeneralBtnClick();
  void DefaultCompressionBtnClick();
  void DefaultFontsBtnClick();
  void DefaultColorBtnClick();
  void DefaultAdvancedBtnClick();
  // One page's "Default values" on the settings value; the change rule runs when
  // a tracked setting changed, or always.
  void ApplyPageDefaults(void (*Apply)(TSettings&), bool AlwaysChanged);

  // Enabling rules without a change rule (loading applies these after its keys).
  void ApplyCompressionRules();
  void ApplyDownsampleRules();
  void ApplySubsetRule();
  void ApplyDSCRule();
  void ApplyLineStyleRule();
  // Check-box handlers: the enabling rule, then SettingsChanged.
  void CBEncodeColorClick();
  void CBEncodeGrayClick();
  void CBEncodeMonoClick();
  void CBDownsampleColorClick();
  void CBDownsampleGrayClick();
  void CBDownsampleMonoClick();
  void CBSubsetClick();
  void CBDSCCommentsClick();
  // A rectangle button became chosen: line-style rule, then DisplayChanged.
  void RBRectClick();

  // Quality list switch for a colour or gray filter choice, then SettingsChanged.
  void UpdateQualityList(QComboBox* Filter, QComboBox* Quality);
  // The same switch without a change rule; runs whenever a filter list changes so
  // that the quality list always matches its filter.
  static void MatchQualityList(QComboBox* Filter, QComboBox* Quality);

  // Font pickers.
  void AddFontName(const QString& FontName, QLineEdit* Field);
  void BrowseAlwaysBtnClick();
  void BrowseNeverBtnClick();
  // Name as the picker adds it: trimmed, every space removed.
  static QString FontNameForList(const QString& Family);

  // Bookmarks page. ShowStyles fills LVStyles (steps 1 to 3 of the rebuild) from
  // the names of the built-in heading styles 1 to 9 and of every style of the
  // document in collection order; RebuildStyleList reads those names from Word.
  void ShowStyles(const std::vector<std::string>& HeadingNames,
                  const std::vector<std::string>& AllStyleNames);
  void SyncStyleList();
  void LVStylesMouseDown(const QPoint& Pos);
  void CBLevelChange();
  void HideLevelEditor();
  QTreeWidgetItem* LevelEditRow = nullptr;  // row whose level CBLevel edits

  // Printing page rules.
  void CBPrintWhatChange();
  void CBSlidesPerPageChange();
  void EditFromChange();
  void RBPagesClick();

  // Radio buttons as the settings pages set them: true chooses the button (and
  // clears the others of its group), false clears only that button.
  static void SetRadioChecked(QRadioButton* Button, bool Checked);
  // A file filter written "Description|pattern;pattern|..." as Qt's name filters
  // ("Description (pattern pattern)"), for the shared file dialogs.
  static QStringList QtNameFilters(const QString& Filter);

  // ------------------------------------------------------------------------
  // Ghostscript (Ghostscript.cpp)
  // ------------------------------------------------------------------------
  bool CheckGhostscript();
  void FindBtnClick();
  void BrowseBtnClick();

  // Page change, page entering, window and application activation: the Word
  // connection check (only in Word mode, outside start-up).
  void PageControlChange();
  void CloseCmdExecute();

  // ========================================================================
  // Settings file (SettingsFile.cpp); the commands are wired in ConnectCommands.
  // ------------------------------------------------------------------------
  // Applies every key of the file to the window, in the file format's order.
  void LoadSettings(const std::string& FileName);
  // Writes every key from the window. Throws SettingsError, leaving the file as it
  // was, when a threshold field holds no number or the file cannot be written.
  void SaveSettings(const std::string& FileName);
  // Both return whether the settings were saved; errors of SaveSettings pass on.
  bool SaveCurrentSettings();
  bool SaveSettingsAs();
  void OpenCmdExecute();
  void SaveCmdExecute();
  void SaveAsCmdExecute();
  void SaveAsDefaultExecute();
  // Runs the open or save dialog of the settings commands and returns the chosen
  // file, empty for Cancel. Tests answer here instead of a dialog.
  std::function<std::string(QFileDialog* Dialog)> RunSettingsDialog;

 private:
  std::string ChooseSettingsFile(QFileDialog* Dialog);

 public:

  // ========================================================================
  // Workflow, program start, document modes; the buttons and the converter's
  // events are wired in ConnectCommands.
  // ------------------------------------------------------------------------
  // Conversion run (Workflow.cpp).
  void ConvertBtnClick();
  // True when the run left a new PDF under the name in EditPDFFile.
  // PDFFile: the target as given (names need not be UTF-8); empty: the PDF field's.
  bool CreatePDF(const std::string& Name, bool Interactive, const std::string& PDFFile = {});
  bool CheckActiveDocument(const std::string& Name);
  void FinishRun();
  void CopySettingsToConverter();
  void ShowProgress(const std::string& Text, std::int32_t Maximum);
  void StepProgress();
  bool FileIsLocked(const std::string& Name);
  std::int32_t PostScriptToPDFInputNeeded(TPostScriptToPDF* Sender, std::string& Buffer,
                                          std::int32_t Len);
  void PostScriptToPDFMessage(TPostScriptToPDF* Sender, const std::string& Buffer,
                              std::int32_t Len);
  void PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer,
                            std::int32_t Len);
  // The converter's settings as the window creates it, and its events bound here.
  void SetUpConverter();
  TProgressEvents ProgressEvents;
  // System facts the run asks for; tests put stand-ins here.
  platform::ISystemInfo* SystemFacts = nullptr;      // null: the system's
  platform::IProcessStarter* ProcessStarter = nullptr;  // null: the system's
  TBatchWaits BatchWaits;

  // Program start and command line (ProgramStart.cpp, CommandLine.cpp).
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  bool ProcessCommandLine();
  void QuitOfficeApplication();
  bool FirstRun = false;
  bool CommandLineRun = false;
  std::uint8_t CommandLineMode = 0;
  // The Version the default settings file carried at start.
  std::string StartSettingsVersion;
  // Arguments after the program name; none: the process's own.
  std::optional<std::vector<std::string>> CommandLineArguments;
  TCommandLineOutcome CommandLineOutcome;
  // The exit status of the process, set by the start-up.
  int ExitStatus = 0;
  platform::IPrintSpooler* PrintSpooler = nullptr;  // null: the system's
  // The data folder lookup; empty: GetDataFolder.
  std::function<std::string(const std::string& Name, bool Create)> DataFolder;
  // The first-run installation; empty: InstallComponents.
  std::function<void()> InstallComponentsStep;
  bool FormShown = false;
  // Whether a user can see the window; none: ask Qt (offscreen means nobody can).
  std::optional<bool> DisplayPresent;
  bool HasDisplay() const;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

  // Document modes (DocumentModes.cpp).
  void SetPostScriptMode();
  bool SetWordMode();
  bool SetExcelMode();
  bool SetPowerPointMode();
  bool OpenDocument(const std::string& FileName);
  void RefreshFromOffice();
  void BrowseWordBtnClick();
  void BrowsePDFBtnClick();
  // Name of the PDF for a document: its extension replaced by ".pdf".
  static std::string PDFNameFor(const std::string& FileName);

 signals:
  // The window became the active window (bound to PageControlChange).
  void Activated();

 protected:
  void changeEvent(QEvent* Event) override;
  // Mouse presses and redraws of LVStyles drive the level editor.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateActions();
  void CreateDocumentPage();
  void CreateDisplayPage();
  void CreateBookmarksPage();
  void CreatePrintingPage();
  void CreateSettingsPage();
  void CreateGeneralPage();
  void CreateCompressionPage();
  void CreateFontsPage();
  void CreateColorPage();
  void CreateAdvancedPage();
  void CreateOptionsPage();
  void CreateAboutPage();
  void CreateDialogs();
  // Wires this window's own rules and handlers (SettingsRules, Ghostscript).
  void ConnectRules();
  // Wires the toolbar commands and buttons whose handlers live in the settings
  // file and workflow files (Connections.cpp).
  void ConnectCommands();
};

}  // namespace pq
