// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/OfficeModes.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "app/MessageBox.h"
#include "app/SettingsBinding.h"
#include "install/WinInfo.h"
#include "office/PaperCheck.h"
#include "office/printing/PrintToPostScript.h"
#include "platform/PrintSpooler.h"
#include "workflow/OfficeConversion.h"
#include "workflow/PrintScans.h"

namespace pq {

namespace {

const QStringList kWordPrintWhat = {
    QStringLiteral("Document"),         QStringLiteral("Document Properties"),
    QStringLiteral("Comments"),         QStringLiteral("Styles"),
    QStringLiteral("AutoText entries"), QStringLiteral("Key Assignments")};
const QStringList kExcelPrintWhat = {QStringLiteral("Active sheet"),
                                     QStringLiteral("Entire Workbook")};
const QStringList kPowerPointPrintWhat = {QStringLiteral("Slides"), QStringLiteral("Handouts"),
                                          QStringLiteral("Notes Pages"),
                                          QStringLiteral("Outline View")};

// The paper warning's three buttons; nobody to answer means Ignore, so the PDF
// is still made.
TPaperAnswer AskPaper(QWidget* Parent, const std::string& Warning) {
  switch (AskOKCancelIgnore(Parent, QString::fromStdString(Warning))) {
    case TMsgAnswer::maOK:
      return TPaperAnswer::paOK;
    case TMsgAnswer::maIgnore:
      return TPaperAnswer::paIgnore;
    default:
      return TPaperAnswer::paCancel;
  }
}

}  // namespace

TOfficeModes::TOfficeModes(TFMain& Form) : F(Form) {
  for (QCheckBox* Include : {F.CBBuiltInHeadings, F.CBOtherStyles})
    QObject::connect(Include, &QCheckBox::clicked, &F, [this] { IncludeClick(); });
}

TOfficeModes::~TOfficeModes() {
  if (FOffice) FOffice->Events().SetWakeUp({});
}

IOfficeAutomation& TOfficeModes::Office() {
  if (!FOffice) {
    if (!F.Services().Office) throw OfficeError("No office suite is available");
    FOffice = F.Services().Office();
    // The suite raises its events on its own threads: only a queued call reaches
    // the window, which drains the queue on its own thread.
    QPointer<TFMain> Window(&F);
    FOffice->Events().SetWakeUp([this, Window] {
      if (Window)
        QMetaObject::invokeMethod(
            Window.data(), [this] { DrainEvents(); }, Qt::QueuedConnection);
    });
  }
  return *FOffice;
}

void TOfficeModes::DrainEvents() {
  if (!FOffice) return;
  for (const TOfficeEvent& Event : FOffice->Events().Drain()) {
    const bool Refresh =
        (Event.Kind == TOfficeEventKind::ekDocumentChange && Event.Mode == TDocumentMode::dmWord &&
         F.DocumentMode == TDocumentMode::dmWord) ||
        (Event.Kind == TOfficeEventKind::ekSheetChange && Event.Mode == TDocumentMode::dmExcel &&
         F.DocumentMode == TDocumentMode::dmExcel);
    if (Refresh) Guarded(&F, [this] { F.RefreshFromOffice(); })();
  }
}

bool TOfficeModes::SetMode(TDocumentMode Mode) {
  const bool Word = Mode == TDocumentMode::dmWord;
  const bool Excel = Mode == TDocumentMode::dmExcel;
  const bool PowerPoint = Mode == TDocumentMode::dmPowerPoint;

  // Without contacting the program.
  F.EditFileToConvert->clear();
  F.EditPDFFile->clear();
  F.PageControl->setTabVisible(F.PageControl->indexOf(F.TSDisplay), true);
  F.PageControl->setTabVisible(F.PageControl->indexOf(F.TSBookmarks), Word);
  F.GBLinks->setEnabled(!Excel);
  F.CBBookmarks->setEnabled(true);
  F.CBLinks->setEnabled(!Excel);
  F.CBIncDocInfo->setEnabled(true);
  F.DocumentMode = Mode;
  F.PageControl->setTabEnabled(F.PageControl->indexOf(F.TSPrinting), true);

  try {
    Office().Connect(Mode);
  } catch (const std::exception&) {
    // Not installed, not started, not answering: no message.
    F.SetPostScriptMode();
    return false;
  }

  F.LblFileToConvert->setText(Word    ? QStringLiteral("Word file to convert:")
                              : Excel ? QStringLiteral("Excel file to convert:")
                                      : QStringLiteral("PowerPoint file to convert:"));
  F.CBDeletePS->setEnabled(true);
  F.RBCurrent->setText(Word    ? QStringLiteral("Current page")
                       : Excel ? QStringLiteral("Current sheet")
                               : QStringLiteral("Current slide"));
  F.RBPages->setText(PowerPoint ? QStringLiteral("Slides") : QStringLiteral("Pages"));
  F.CBPrintWhat->clear();
  F.CBPrintWhat->addItems(Word ? kWordPrintWhat : Excel ? kExcelPrintWhat : kPowerPointPrintWhat);
  F.CBPrint->setEnabled(Word);
  for (QWidget* W : std::initializer_list<QWidget*>{F.LblFrom, F.EditFrom, F.LblTo, F.EditTo})
    W->setVisible(!Word);
  ui::GiveMnemonics(F.TSDocument);
  ui::GiveMnemonics(F.TSPrinting);
  F.EditPages->setVisible(Word);
  F.RBCurrent->setEnabled(!Excel);
  F.RBSelection->setEnabled(!Excel);
  F.GBHandouts->setEnabled(false);
  for (QCheckBox* Box : {F.CBPPGrayscale, F.CBPPPureblackandwhite, F.CBPPIncAnimations,
                         F.CBPPScaleToFit, F.CBPPFrameSlides, F.CBPPPrintHidden})
    Box->setEnabled(PowerPoint);
  if (PowerPoint) {
    F.CBSlidesPerPage->setCurrentIndex(F.CBSlidesPerPage->findText(QStringLiteral("2")));
    F.CBSlidesPerPageChange();
  }
  F.CBPrintWhat->setCurrentIndex(0);
  return true;
}

void TOfficeModes::Disconnect(TDocumentMode Mode) {
  if (FOffice && Mode != TDocumentMode::dmPostScript) FOffice->Disconnect(Mode, false);
}

void TOfficeModes::Open(TDocumentMode Mode, const std::string& FileName) {
  Office().Application(Mode).Open(FileName);
  // Filled at once in every mode; Word's document change would fill them too.
  F.RefreshFromOffice();
}

std::optional<std::string> TOfficeModes::ReadActiveDocument(std::string& Printer) {
  const TDocumentMode Mode = F.DocumentMode;
  if (Mode == TDocumentMode::dmPostScript) return std::nullopt;
  IOfficeApplication& App = Office().Application(Mode);
  if (App.DocumentsCount() <= 0) return std::nullopt;
  const std::string Name = Office().ActiveDocument(Mode)->FullName();
  Printer = App.ActivePrinter();
  if (Mode == TDocumentMode::dmWord) RebuildStyleList();
  return Name;
}

bool TOfficeModes::HasActiveDocument() {
  try {
    Office().ActiveDocument(F.DocumentMode)->FullName();
    return true;
  } catch (const OfficeError&) {
    return false;
  }
}

void TOfficeModes::RebuildStyleList() {
  auto Document = Office().ActiveWordDocument();
  std::vector<std::string> Headings, All;
  std::vector<std::pair<std::string, std::int32_t>> Outline;
  if (F.CBBuiltInHeadings->isChecked()) {
    for (std::int32_t K = 1; K <= 9; ++K) Headings.push_back(Document->StyleNameLocal(-1 - K));
    // Other styles that make headings by their outline level come with them.
    for (auto& [Name, Level] : Document->OutlineStyles())
      if (std::find(Headings.begin(), Headings.end(), Name) == Headings.end())
        Outline.emplace_back(std::move(Name), Level);
  }
  if (F.CBOtherStyles->isChecked()) {
    const std::int32_t Count = Document->StylesCount();
    for (std::int32_t I = 1; I <= Count; ++I) All.push_back(Document->StyleNameLocal(I));
  }
  F.ShowStyles(Headings, All, Outline);
}

void TOfficeModes::IncludeClick() {
  try {
    RebuildStyleList();
  } catch (const std::exception&) {
    // Word's styles could not be read: the list stays as it is.
  }
}

void TOfficeModes::WordCheck() {
  if (F.ApplyingDefaults || F.DocumentMode != TDocumentMode::dmWord) return;
  try {
    if (Office().Application(TDocumentMode::dmWord).DocumentsCount() <= 0) {
      F.RBSelection->setEnabled(false);
    } else {
      auto Selection = Office().WordSelection();
      F.RBSelection->setEnabled(Selection->Start() != Selection->End());
    }
  } catch (const std::exception&) {
    ShowErrorBox(&F, QStringLiteral("Lost connection to Word!"));
    try {
      Disconnect(TDocumentMode::dmWord);
    } catch (const std::exception&) {
    }
    F.SetPostScriptMode();
  }
}

void TOfficeModes::Quit(TDocumentMode Mode) {
  if (FOffice && Mode != TDocumentMode::dmPostScript && FOffice->Connected(Mode))
    FOffice->Disconnect(Mode, true);
  // Nothing is attached any more: the start-up's refresh, the Word check and the
  // program's late events (its documents closing) have nothing to read from it.
  if (F.DocumentMode == Mode) F.DocumentMode = TDocumentMode::dmPostScript;
}

void TOfficeModes::Release() {
  if (FOffice) FOffice->Release();
}

void TOfficeModes::RememberWordState() {
  FWordState.Remembered = false;
  if (F.DocumentMode != TDocumentMode::dmWord || F.OpenedByProgram) return;
  auto Selection = Office().WordSelection();
  FWordState.Start = Selection->Start();
  FWordState.End = Selection->End();
  IOfficeApplication& Word = Office().Application(TDocumentMode::dmWord);
  FWordState.WindowState = Word.WindowState();
  Word.SetWindowState(2);
  FWordState.Remembered = true;
}

void TOfficeModes::RestoreWordState() {
  if (!FWordState.Remembered || F.DocumentMode != TDocumentMode::dmWord || F.OpenedByProgram)
    return;
  FWordState.Remembered = false;
  Office().ActiveWordDocument()->Range(FWordState.Start, FWordState.End)->Select();
  auto Selection = Office().WordSelection();
  if (FWordState.Start > 0) {
    Selection->MoveLeft(1);
    Selection->MoveRight(1);
  } else {
    Selection->MoveRight(1);
    Selection->MoveLeft(1);
  }
  Office().Application(TDocumentMode::dmWord).SetWindowState(FWordState.WindowState);
}

std::optional<std::string> TOfficeModes::PrintDocument(const std::string& FileName,
                                                       const std::string& PostScriptFile) {
  const TConversionServices& Conversion = F.Services().Conversion;
  const int Code = GetWindowsVersionCode(*Conversion.SystemFacts);
  TPrintOptions Options = PrintOptionsFromSettings(SettingsFromWindow(F), F.DocumentMode, FileName,
                                                   F.CommandLineRun, Code);
  Options.PostScriptFile = PostScriptFile;
  TProgressEvents Progress;
  Progress.Start = [this](const std::string& Text, std::int32_t Maximum) {
    F.ShowProgress(Text, Maximum);
  };
  Progress.Step = [this] { F.StepProgress(); };
  TPaperQuestion Question;
  Question.Ask = [this](const std::string& Warning) { return AskPaper(&F, Warning); };
  Question.Show = [this](const std::string& Text) {
    ShowInfoBox(&F, QString::fromStdString(Text));
  };
  const TPrintScans Scans = MakePrintScans(
      Office(), Progress,
      [this] {
        F.SyncStyleList();
        return F.StyleList;
      },
      [] { QCoreApplication::processEvents(); },
      // Outline levels make headings as the built-in heading styles do.
      [this] { return F.CBBuiltInHeadings->isChecked(); });
  platform::IPrintSpooler& Spooler = *F.Services().PrintSpooler;
  // With no printer chosen the list shows the one the document goes to; the
  // choice itself stays empty.
  if (Options.PrinterIndex < 0)
    F.CBPrinters->setPlaceholderText(QString::fromStdString(PrinterNameFor(Options)));
  const TPrintResult Result =
      PrintToPostScript(Options, Office(), Spooler, Progress, Question, Scans);
  if (!Result.Printed) return std::nullopt;
  return Result.PostScriptFile;
}

}  // namespace pq
