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
#include "platform/PrintSpooler.h"
#include "workflow/OfficeJob.h"

namespace pq {

namespace {

// Links the main window to the office programs whose documents it converts. SetMode adapts the
// controls to Word, Excel or PowerPoint and falls back to PostScript mode if the connection fails.
// The suite is made by the first Office() call and kept in FOffice, and its events return as
// queued calls to DrainEvents, which refreshes the window. F.DocumentMode decides which program is
// read, so it must be right before Active() is called. RestoreWordState can only put back what
// RememberWordState has kept.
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
  // clicked comes from the user and not from setChecked(), so code that ticks these boxes does not
  // rebuild the list. The lambda holds this object, which must live as long as clicks can arrive.
  for (QCheckBox* Include : {F.CBBuiltInHeadings, F.CBOtherStyles})
    QObject::connect(Include, &QCheckBox::clicked, &F, [this] { IncludeClick(); });
}

TOfficeModes::~TOfficeModes() {
  // The wake-up set in Office() captures this object, so it is replaced by an empty one before the
  // object goes.
  if (FOffice) FOffice->Events().SetWakeUp({});
}

IOfficeSuite& TOfficeModes::Office() {
  if (!FOffice) {
    // Without a factory this throws and FOffice stays empty, so the next call tries again.
    if (!F.Services().Office) throw OfficeError("No office suite is available");
    FOffice = F.Services().Office();
    // The suite raises its events on its own threads: only a queued call reaches
    // the window, which drains the queue on its own thread.
    QPointer<TFMain> Window(&F);
    // The queued call belongs to the window, and Qt drops it if the window is destroyed before it
    // is delivered.
    FOffice->Events().SetWakeUp([this, Window] {
      if (Window)
        QMetaObject::invokeMethod(
            Window.data(), [this] { DrainEvents(); }, Qt::QueuedConnection);
    });
  }
  return *FOffice;
}

std::unique_ptr<IOfficeDocument> TOfficeModes::Active() {
  auto Document = Office().ActiveDocument(F.DocumentMode);
  // A null document becomes an exception here, so callers can use the result without a test.
  if (!Document) throw OfficeError("No document is open");
  return Document;
}

void TOfficeModes::DrainEvents() {
  if (!FOffice) return;
  for (const TOfficeEvent& Event : FOffice->Events().Drain()) {
    // An event counts only if it comes from the program of the current mode. An Excel sheet change
    // that arrives in Word mode is taken from the queue and ignored, and no PowerPoint event
    // refreshes the window.
    const bool Refresh =
        (Event.Kind == TOfficeEventKind::ekDocumentChange && Event.Mode == TDocumentMode::dmWord &&
         F.DocumentMode == TDocumentMode::dmWord) ||
        (Event.Kind == TOfficeEventKind::ekSheetChange && Event.Mode == TDocumentMode::dmExcel &&
         F.DocumentMode == TDocumentMode::dmExcel);
    // Each refresh is guarded on its own, so one that throws shows its error and the remaining
    // events are still handled.
    if (Refresh) Guarded(&F, [this] { F.RefreshFromOffice(); })();
  }
}

bool TOfficeModes::SetMode(TDocumentMode Mode) {
  // Mode has to be one of the three programs. The texts below treat whatever is neither Word nor
  // Excel as PowerPoint.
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
    // The mode and some controls are already changed at this point, so a failure cannot just
    // return and goes through SetPostScriptMode. An exception from making the suite ends the same
    // way.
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
  // Emptied first, or the entries of the previous mode would stay above the new ones.
  F.CBPrintWhat->clear();
  F.CBPrintWhat->addItems(Word ? kWordPrintWhat : Excel ? kExcelPrintWhat : kPowerPointPrintWhat);
  F.CBPrint->setEnabled(Word);
  for (QWidget* W : std::initializer_list<QWidget*>{F.LblFrom, F.EditFrom, F.LblTo, F.EditTo})
    W->setVisible(!Word);
  ui::GiveMnemonics(F.TSDocument);
  ui::GiveMnemonics(F.TSPrinting);
  // Word takes its pages in this one field; the other two use the From and To fields.
  F.EditPages->setVisible(Word);
  F.RBCurrent->setEnabled(!Excel);
  F.RBSelection->setEnabled(!Excel);
  F.GBHandouts->setEnabled(false);
  for (QCheckBox* Box : {F.CBPPGrayscale, F.CBPPPureblackandwhite, F.CBPPIncAnimations,
                         F.CBPPScaleToFit, F.CBPPFrameSlides, F.CBPPPrintHidden})
    Box->setEnabled(PowerPoint);
  if (PowerPoint) {
    // Looked up by text, so the order of the list does not matter. If "2" were missing, findText
    // would give -1 and nothing would be selected.
    F.CBSlidesPerPage->setCurrentIndex(F.CBSlidesPerPage->findText(QStringLiteral("2")));
    F.CBSlidesPerPageChange();
  }
  F.CBPrintWhat->setCurrentIndex(0);
  return true;
}

void TOfficeModes::Disconnect(TDocumentMode Mode) {
  // FOffice is tested directly, because Office() would create a suite only to disconnect it.
  if (FOffice && Mode != TDocumentMode::dmPostScript) FOffice->Disconnect(Mode, false);
}

void TOfficeModes::Open(TDocumentMode Mode, const std::string& FileName) {
  Office().Open(Mode, FileName);
  // Filled at once in every mode; Word's document change would fill them too.
  F.RefreshFromOffice();
}

std::optional<std::string> TOfficeModes::ReadActiveDocument(std::string& Printer) {
  const TDocumentMode Mode = F.DocumentMode;
  // The mode is tested first, so PostScript mode creates no suite. On this return Printer keeps
  // the caller's value.
  if (Mode == TDocumentMode::dmPostScript || Office().DocumentCount(Mode) <= 0) return std::nullopt;
  const auto Document = Active();
  const std::string Name = Document->FileName();
  Printer = Document->Printer();
  if (Mode == TDocumentMode::dmWord) RebuildStyleList();
  return Name;
}

bool TOfficeModes::HasActiveDocument() {
  try {
    return Office().ActiveDocument(F.DocumentMode) != nullptr;
  } catch (const OfficeError&) {
    return false;
  }
}

void TOfficeModes::RebuildStyleList() {
  const std::vector<TParagraphStyle> Styles = Active()->ParagraphStyles();
  std::vector<std::string> Headings, All;
  std::vector<std::pair<std::string, std::int32_t>> Outline;
  if (F.CBBuiltInHeadings->isChecked()) {
    for (std::int32_t K = 1; K <= 9; ++K) {
      // Found by level and not by name, so a style with HeadingLevel 3 fills the third row
      // whatever it is called. If several share a level, the first one counts.
      const auto Heading = std::find_if(Styles.begin(), Styles.end(),
                                        [K](const auto& S) { return S.HeadingLevel == K; });
      // Every text document has the nine; a name under which none is found
      // still gives its row.
      Headings.push_back(Heading != Styles.end() ? Heading->Name : "Heading " + std::to_string(K));
    }
    // Other styles that make headings by their outline level come with them.
    for (const TParagraphStyle& S : Styles)
      if (S.OutlineLevel > 0 &&
          std::find(Headings.begin(), Headings.end(), S.Name) == Headings.end())
        Outline.emplace_back(S.Name, S.OutlineLevel);
  }
  // This list takes every style, including those already among the headings. With both boxes
  // unticked all three lists are empty.
  if (F.CBOtherStyles->isChecked())
    for (const TParagraphStyle& S : Styles) All.push_back(S.Name);
  // The window is touched only after all reading is done, so a failed read leaves its list
  // unchanged.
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
  // Nothing is asked of Word while defaults are being applied or another mode is active.
  if (F.ApplyingDefaults || F.DocumentMode != TDocumentMode::dmWord) return;
  try {
    if (Office().DocumentCount(TDocumentMode::dmWord) <= 0) {
      F.RBSelection->setEnabled(false);
    } else {
      const TViewState View = Active()->ViewState();
      // Equal ends are a mere insertion point: 5 and 5 disable the choice, 5 and 9 enable it.
      F.RBSelection->setEnabled(View.SelectionStart != View.SelectionEnd);
    }
  } catch (const std::exception&) {
    ShowErrorBox(&F, QStringLiteral("Lost connection to Word!"));
    // Disconnecting can fail too when the connection is lost. That error is swallowed so that
    // SetPostScriptMode is still reached.
    try {
      Disconnect(TDocumentMode::dmWord);
    } catch (const std::exception&) {
    }
    F.SetPostScriptMode();
  }
}

void TOfficeModes::Quit(TDocumentMode Mode) {
  // Passes true where Disconnect passes false, and only for a program that is connected.
  if (FOffice && Mode != TDocumentMode::dmPostScript && FOffice->Connected(Mode))
    FOffice->Disconnect(Mode, true);
  // Nothing is attached any more: the start-up's refresh, the Word check and the
  // program's late events (its documents closing) have nothing to read from it.
  if (F.DocumentMode == Mode) F.DocumentMode = TDocumentMode::dmPostScript;
}

void TOfficeModes::Release() {
  // The suite object stays in FOffice, so a later Office() call returns it again.
  if (FOffice) FOffice->Release();
}

void TOfficeModes::RememberWordState() {
  // Cleared first, so an early return or an exception cannot leave the state of an earlier run to
  // be restored.
  FWordState.reset();
  if (F.DocumentMode != TDocumentMode::dmWord || F.OpenedByProgram) return;
  const auto Document = Active();
  const TViewState State = Document->ViewState();
  // Only the copy is changed; the state as it was read is what gets kept.
  TViewState Minimised = State;
  Minimised.WindowState = 2;
  Document->RestoreViewState(Minimised);
  // Kept only once the change has gone through; if that throws, there is nothing to restore.
  FWordState = State;
}

void TOfficeModes::RestoreWordState() {
  if (!FWordState || F.DocumentMode != TDocumentMode::dmWord || F.OpenedByProgram) return;
  const TViewState State = *FWordState;
  // Given up before the call, so one remembered state is applied at most once, even if restoring
  // throws.
  FWordState.reset();
  Active()->RestoreViewState(State);
}

bool TOfficeModes::Convert(const std::string& FileName, const std::string& PdfFile,
                           bool Interactive, IRunFeedback& Feedback,
                           const TConversionServices& Services) {
  // The list's ticks and levels as the user left them.
  F.SyncStyleList();
  // Read after SyncStyleList, or the settings would miss the user's latest changes to the styles.
  const TSettings Settings = SettingsFromWindow(F);
  const int Code = GetWindowsVersionCode(*Services.SystemFacts);
  TOfficeJobRequest Request = OfficeJobRequestFromSettings(Settings, F.DocumentMode, FileName,
                                                           PdfFile, F.CommandLineRun, Code);
  // The window converts the document its mode's program has open.
  Request.UseActiveDocument = true;
  Request.Interactive = Interactive;
  // These callbacks use the window and this object, so both must outlive the job.
  Request.Paper.Ask = [this](const std::string& Warning) { return AskPaper(&F, Warning); };
  Request.Paper.Show = [this](const std::string& Text) {
    ShowInfoBox(&F, QString::fromStdString(Text));
  };
  // With no printer chosen the list shows the one the document goes to; the
  // choice itself stays empty.
  if (Request.PrinterIndex < 0)
    F.CBPrinters->setPlaceholderText(QString::fromStdString(Request.Print.Printer));
  TProgressEvents Progress;
  Progress.Start = [this](const std::string& Text, std::int32_t Maximum) {
    F.ShowProgress(Text, Maximum);
  };
  Progress.Step = [this] { F.StepProgress(); };
  // Office() may throw here, before the job has started.
  TOfficeJobContext Context{
      Office(), *F.Services().PrintSpooler, *F.PostScriptToPDF, Feedback, Services, Progress};
  // Only whether a result was produced is passed on; exceptions from the job reach the caller.
  return RunOfficeJob(Request, Settings, Context).Produced;
}

}  // namespace pq
