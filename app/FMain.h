// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The main window: toolbar, the seven tab pages and the objects the window owns.
// Every control is a public member whose objectName is the member's name.
//
// The window holds the controls and the state its parts share; the work is done by
// its parts, one concern each, and the handlers here hand over to them:
//   Toolbar, DocumentPage ... AboutPage  build the controls
//   TSettingsRules        change rules, defaults, enabling rules, pickers, Printing page
//   TStyleListEditor      the Bookmarks page's style list and level editor
//   TGhostscriptCheck     finding Ghostscript, the Options page's buttons
//   TSettingsFileCommands loading, saving and the four settings commands
//   TConversionRun        "Create PDF", progress and the converter's events
//   TProgramStart         creation, first showing, close question, end, command line
//   TDocumentModes        the document modes, the browse buttons; the Office modes
//   TOfficeModes          the three Office modes, the office suite and its events
//                         come in window files of their own and are reached from here
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/LazyObject.h"
#include "app/WindowServices.h"
#include "core/DocumentMode.h"
#include "settings/StyleList.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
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
class QWidget;
class QShowEvent;
class QCloseEvent;

namespace pq {

class TPostScriptToPDF;
class TFindPs2PdfDlg;
class TApplicationEvents;
class TSettingsRules;
class TStyleListEditor;
class TGhostscriptCheck;
class TSettingsFileCommands;
class TConversionRun;
class TProgramStart;
class TDocumentModes;
class TOfficeModes;

class TFMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFMain(TWindowServices Services = {}, QWidget* Parent = nullptr);
  ~TFMain() override;

  const TWindowServices& Services() const { return FServices; }

  // ------------------------------------------------------------------------
  // State the parts share
  // ------------------------------------------------------------------------
  // While true, control changes neither reset the preset nor set Modified.
  // The start-up sets it from creation to the end of the first showing.
  bool ApplyingDefaults = false;
  // A tracked setting changed since the last load or save.
  bool Modified = false;
  std::string DefaultSettingsFileName;  // data folder + "pelquin.ini"
  std::string SettingsFileName;         // last settings file opened or saved by name
  std::string SettingsVersion;          // Version of the settings file loaded last
  // The password files the settings name: no control shows them, a save keeps them.
  std::string UserPasswordFile, OwnerPasswordFile;
  // Folder of Ghostscript's library, with one trailing "/".
  std::string GhostscriptFolder;
  bool GhostscriptFound = false;
  TDocumentMode DocumentMode = TDocumentMode::dmPostScript;
  bool OpenedByProgram = false;
  // A document named on the command line is being converted.
  bool CommandLineRun = false;
  // Word styles offered for bookmarks, with the choice made for each.
  TStyleList StyleList;
  // The converter, owned for the window's whole life.
  std::unique_ptr<TPostScriptToPDF> PostScriptToPDF;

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
  QWidget* TSArchive = nullptr;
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
  // Archive and protection
  QComboBox* CBPdfA = nullptr;
  QGroupBox* GBProtection = nullptr;
  QCheckBox* CBEncrypt = nullptr;
  QCheckBox* CBAllowPrint = nullptr;
  QCheckBox* CBAllowCopy = nullptr;
  QCheckBox* CBAllowChange = nullptr;
  QCheckBox* CBAllowComments = nullptr;
  QCheckBox* CBAllowForms = nullptr;

  // ------------------------------------------------------------------------
  // "Options"
  // ------------------------------------------------------------------------
  QGroupBox* GBSystemFolder = nullptr;
  QLineEdit* EditConverterPath = nullptr;
  QLineEdit* EditPrintFolder = nullptr;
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
  QLabel* LblLicense = nullptr;

  // ------------------------------------------------------------------------
  // Dialogs
  // ------------------------------------------------------------------------
  // Made on first use; used like pointers.
  TLazy<QFileDialog> OpenDialog;            // shared: settings made for one use stay
  TLazy<QFileDialog> SaveDialog;            // asks before overwriting, no read-only box
  TFindPs2PdfDlg* FindPs2PdfDlg = nullptr;  // the Ghostscript search window

  // ------------------------------------------------------------------------
  // Handlers and steps; each hands over to the part named.
  // ------------------------------------------------------------------------
  // TSettingsRules. SettingsChanged puts the preset back to "Custom" and marks the
  // settings modified; DisplayChanged only marks them modified. Both do nothing
  // while ApplyingDefaults is true.
  void SettingsChanged();
  void DisplayChanged();
  void CBConfigurationChange();
  void ApplyDefaults();
  void DefaultGeneralBtnClick();
  void DefaultCompressionBtnClick();
  void DefaultFontsBtnClick();
  void DefaultColorBtnClick();
  void DefaultAdvancedBtnClick();
  void CBEncodeColorClick();
  void UpdateQualityList(QComboBox* Filter, QComboBox* Quality);
  void AddFontName(const QString& FontName, QLineEdit* Field);
  void BrowseAlwaysBtnClick();
  void BrowseNeverBtnClick();
  void CBPrintWhatChange();
  void CBSlidesPerPageChange();
  void EditFromChange();
  void RBPagesClick();
  // Every enabling rule of the pages, as loading applies them after its keys.
  void ApplyEnablingRules();

  // TStyleListEditor. ShowStyles fills LVStyles from the names of the built-in
  // heading styles 1 to 9, the other styles with an outline level, and every
  // style of the document in collection order.
  void ShowStyles(const std::vector<std::string>& HeadingNames,
                  const std::vector<std::string>& AllStyleNames,
                  const std::vector<std::pair<std::string, std::int32_t>>& OutlineStyles = {});
  void SyncStyleList();

  // TGhostscriptCheck.
  bool CheckGhostscript();
  void FindBtnClick();
  void BrowseBtnClick();

  // TSettingsFileCommands. LoadSettings applies every key of the file to the
  // window, in the file format's order. SaveSettings writes every key from the
  // window; it throws SettingsError, leaving the file as it was, when a threshold
  // field holds no number or the file cannot be written.
  void LoadSettings(const std::string& FileName);
  void SaveSettings(const std::string& FileName);
  // Both return whether the settings were saved; errors of SaveSettings pass on.
  bool SaveCurrentSettings();
  bool SaveSettingsAs();
  void OpenCmdExecute();
  void SaveCmdExecute();
  void SaveAsCmdExecute();
  void SaveAsDefaultExecute();

  // TConversionRun.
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
  void PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len);

  // TProgramStart.
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  bool ProcessCommandLine();
  void QuitOfficeApplication();
  // The first start after setup: the defaults are written and the window closes.
  bool FirstRun() const;
  // The exit status of the process, set by the start-up.
  int ExitStatus() const;
  bool HasDisplay() const;

  // TDocumentModes.
  void SetPostScriptMode();
  bool SetWordMode();
  bool SetExcelMode();
  bool SetPowerPointMode();
  bool OpenDocument(const std::string& FileName);
  void RefreshFromOffice();
  void BrowseWordBtnClick();
  void BrowsePDFBtnClick();
  // The input name was typed (editing finished): the PDF name follows it.
  void EditFileToConvertExit();

  // TOfficeModes: the toolbar commands attach to the running office suite.
  void WordCmdExecute();
  void ExcelCmdExecute();
  void PowerPointCmdExecute();
  TOfficeModes& OfficeModes() { return *FOffice; }

  // The window's own.
  void CloseCmdExecute();
  // Page change, page entering, window and application activation: the Word
  // connection check (only in Word mode, outside start-up).
  void PageControlChange();

 signals:
  // The window became the active window (bound to PageControlChange).
  void Activated();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void CreateStatusBar();
  void CreateDialogs();
  // Wires the toolbar commands and buttons whose handlers are not a page's rules.
  void ConnectCommands();

  TWindowServices FServices;
  TApplicationEvents* ApplicationEvents1 = nullptr;  // application activation
  std::unique_ptr<TSettingsRules> FRules;
  std::unique_ptr<TStyleListEditor> FStyles;
  std::unique_ptr<TGhostscriptCheck> FGhostscript;
  std::unique_ptr<TSettingsFileCommands> FSettingsFile;
  std::unique_ptr<TConversionRun> FRun;
  std::unique_ptr<TProgramStart> FStart;
  std::unique_ptr<TOfficeModes> FOffice;
  std::unique_ptr<TDocumentModes> FModes;
};

}  // namespace pq
