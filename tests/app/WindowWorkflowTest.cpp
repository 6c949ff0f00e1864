// SPDX-License-Identifier: AGPL-3.0-or-later
// The conversion run, start-up and close question in the main window, offscreen,
// with message boxes answered by script and the system facts played by stand-ins.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include "app/FMain.h"
#include "app/MessageBox.h"
#include "app/PageHelpers.h"
#include "app/PasswordPrompt.h"
#include "engine/CPostScriptToPDF.h"
#include "tests/support/FakeOfficeSuite.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/PrintSpooler.h"
#include "tests/support/MemoryPrintSpooler.h"
#include "platform/SystemInfo.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "tests/app/WindowTestSupport.h"

namespace fs = std::filesystem;
using pq::TMsgAnswer;
using pq::TMsgKind;
using pq::test::ReadAll;

namespace {

// A batch script that has written its PDF by the time it is started.
class InstantBatch : public pq::platform::IProcessStarter {
 public:
  // Each start is recorded before its file is written, so a test can check how many runs began and
  // with which program and arguments.
  std::vector<pq::platform::TProcessStart> started;
  // Takes the second argument as the output file; at(1) throws if there are fewer than two. The
  // stream is a temporary, closed at the end of its statement, so the caller finds the whole file
  // as soon as this returns.
  bool Start(const pq::platform::TProcessStart& r) override {
    started.push_back(r);
    std::ofstream(r.Arguments.at(1)) << "%PDF-1.4 from the script";
    return true;
  }
};

// The fixture's member order matters: dir is initialised from temp, facts is bound to registry,
// and form is declared last because it is given pointers to facts and spooler. TearDown also
// destroys the form before any of them goes.
class WindowWorkflow : public ::testing::Test {
 protected:
  pq::test::TTempFolder temp;
  const fs::path dir = temp.Path();
  // Kind and text of the boxes in the order they came up. Start clears the list at its end, so
  // after it a test counts its own boxes alone.
  std::vector<std::pair<TMsgKind, std::string>> boxes;
  std::vector<TMsgAnswer> answers;  // taken in order; Yes when they run out
  pq::platform::MemoryRegistry registry;
  pq::platform::FixedSystemInfo facts{registry};
  pq::platform::MemoryPrintSpooler spooler;
  // Copied into the services when Services is called, so a test with an office suite assigns this
  // before Start. Assigning it later does not reach a window that already exists.
  pq::TSuiteFactory office;  // empty: no office suite
  std::unique_ptr<pq::TFMain> form;

  // Writes a settings file with the current version, 3.02, which makes an ordinary start. The
  // tests of the first run overwrite it with 3.01 before they build the window.
  void SetUp() override {
    fs::create_directories(dir / "PDF");
    std::ofstream(dir / "PDF" / "pelquin.ini") << "[Initialize]\r\nVersion=3.02\r\n";
    // Scripted answers are taken from the front, one per box. A question a test forgot about is
    // therefore answered Yes, or takes the answer meant for the next one, which is why the tests
    // also check the number of boxes.
    pq::SetMessageBoxHook([this](TMsgKind kind, const QString& text) {
      boxes.emplace_back(kind, text.toStdString());
      if (answers.empty()) return TMsgAnswer::maYes;
      const TMsgAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    // The tests for older systems replace this version before they call Start.
    facts.version = pq::platform::OsVersionInfo{10, 0, 19045, 2, ""};
    facts.productType = 1;
    // Neither printer has defaults of its own here. The paper test fills in those of index 1, the
    // printer that the tests expect to be printed to when none is chosen.
    spooler.Printers = {{"Office Laser", std::nullopt}, {"Pelquin Writer", std::nullopt}};
  }

  void TearDown() override {
    form.reset();
    pq::SetMessageBoxHook(nullptr);
  }

  // The data folder under dir, and the printers of the stand-in spooler.
  pq::TWindowServices Services() {
    pq::TWindowServices s;
    // The result ends in a slash because a file name is put after it: name "PDF" gives dir/PDF/,
    // and so the settings file dir/PDF/pelquin.ini. The second parameter is ignored, so the folder
    // must already exist; SetUp creates it.
    s.DataFolder = [this](const std::string& name, bool) { return (dir / name).string() + "/"; };
    s.PrintSpooler = &spooler;
    s.Office = office;
    return s;
  }

  // A window started as the program starts it, without a command line.
  void Start(pq::platform::IProcessStarter* starter = nullptr) {
    pq::TWindowServices s = Services();
    // Passed by address, like the spooler, so the fixture keeps ownership and both must outlive
    // the window.
    s.Conversion.SystemFacts = &facts;
    if (starter) s.Conversion.ProcessStarter = starter;
    s.CommandLineArguments = std::vector<std::string>{};
    s.DisplayPresent = true;  // the window stays, as for a user at a desktop
    form = std::make_unique<pq::TFMain>(std::move(s));
    form->FormCreate();
    form->show();
    // A failed ASSERT in a helper returns from the helper alone; the test that called Start goes
    // on after it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // No test opens a PDF viewer on the desktop; those about the viewer tick it.
    form->CBExecute->setChecked(false);
    // Gives the test an unmodified window after the change to the tick box above. With Modified
    // set, closing would ask about saving and add a box the test does not expect.
    form->Modified = false;
    // Boxes from the start-up itself are dropped here. A test that wants to see them builds the
    // window on its own and calls FormCreate directly.
    boxes.clear();
  }

  // Copies the example job into the test's folder, so that a run can never touch the original. The
  // copy throws if the name is already there, so a test can take each name once. PQ_SOURCE_DIR
  // must be set, as its value goes straight into a path.
  fs::path Sample(const char* name) {
    const fs::path to = dir / name;
    fs::copy_file(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / "hello.ps", to);
    return to;
  }

  // Fills both fields by setText, which does not emit the signals of a user's editing. The PDF
  // name is set last, so it is the given one that counts when the run starts.
  void Name(const fs::path& ps, const fs::path& pdf) {
    form->EditFileToConvert->setText(QString::fromStdString(ps.string()));
    form->EditPDFFile->setText(QString::fromStdString(pdf.string()));
  }
};

TEST_F(WindowWorkflow, StartUpFillsTheWindow) {
  Start();
  // The version in the file SetUp wrote equals the program's 3.02, so this is not a first run.
  EXPECT_FALSE(form->FirstRun());
  EXPECT_EQ(form->DefaultSettingsFileName, (dir / "PDF" / "pelquin.ini").string());
  EXPECT_EQ(form->CBPrinters->count(), 2);
  EXPECT_EQ(form->CBPrinters->itemText(1), "Pelquin Writer");
  EXPECT_EQ(form->CBPrinters->currentIndex(), -1) << "no printer chosen by the start";
  EXPECT_EQ(form->LblVersion->text(), "Version 3.02");
  EXPECT_FALSE(form->ApplyingDefaults);
  EXPECT_TRUE(form->GhostscriptFound) << "the system's Ghostscript";
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  // The ampersand marks the access key in a label's text. It is taken out so that the comparison
  // does not depend on which letter carries it.
  EXPECT_EQ(form->LblFileToConvert->text().remove(QLatin1Char('&')), "PostScript file to convert:");
  // At exit only the printer is written, "Pelquin Writer" when none is chosen.
  form->FormDestroy();
  // The whole file is compared, line ends included: the section that was there is kept, a blank
  // line follows, then the new section with its single key.
  EXPECT_EQ(ReadAll(dir / "PDF" / "pelquin.ini"),
            "[Initialize]\r\nVersion=3.02\r\n\r\n[General]\r\nPSPrinter=Pelquin Writer\r\n");
}

TEST_F(WindowWorkflow, WithoutADataFolderTheWindowSaysWriteAccessDeny) {
  pq::TWindowServices s = Services();
  // An empty string stands for a data folder that cannot be had. The window then falls back to the
  // bare file name, without any folder before it, and still finishes its start-up.
  s.DataFolder = [](const std::string&, bool) { return std::string(); };
  form = std::make_unique<pq::TFMain>(std::move(s));
  form->FormCreate();
  // Start is not used here, because it would clear the very box this test looks for.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(TMsgKind::mkError, std::string("Write Access Deny!")));
  EXPECT_EQ(form->DefaultSettingsFileName, "pelquin.ini");
  EXPECT_FALSE(form->FirstRun());
}

TEST_F(WindowWorkflow, DeclinedOverwriteEndsReadyWithThePdfUntouched) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  std::ofstream(pdf) << "old";
  Name(ps, pdf);
  // Ticked, this box closes the window at the end of a run, as the next test shows. It is unticked
  // wherever a test looks at the window afterwards.
  form->CheckBox1->setChecked(false);
  answers = {TMsgAnswer::maNo};
  QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "The PDF-file:\n\r" + pdf.string() +
                                 "\n\ralready exists.\n\rDo you want to overwrite it?");
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
  // 20 is the bar's range at rest. A run with announced pages sets its own, such as 30, so finding
  // 20 again shows that the bar was reset.
  EXPECT_EQ(form->ProgressBar->maximum(), 20);
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  EXPECT_EQ(ReadAll(pdf), "old");
  EXPECT_TRUE(form->isVisible());
}

// The same run as in the test before, with the one difference that the box stays ticked. Declining
// counts as the end of the run, so the window closes although no PDF was made.
TEST_F(WindowWorkflow, CloseWhenDoneClosesAlsoAfterADeclinedOverwrite) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  std::ofstream(pdf) << "old";
  Name(ps, pdf);
  ASSERT_TRUE(form->CheckBox1->isChecked()) << "checked at design time";
  answers = {TMsgAnswer::maNo};
  QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadAll(pdf), "old");
}

TEST_F(WindowWorkflow, AcceptedOverwriteConvertsWithTheRealGhostscript) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  std::ofstream(pdf) << "old";
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  answers = {TMsgAnswer::maYes};
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  // Counts what is in the folder: the PDF folder from SetUp, the input and the result make 3. A
  // temporary file left behind by the conversion would make it 4.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 3) << "PDF folder, a.ps and a.pdf only";
}

// An encrypted PDF without password files: the window asks once, keeps the
// passwords while it is open, and says a randomly made owner password once.
TEST_F(WindowWorkflow, EncryptionAsksForThePasswordsOnceAndSaysAMadeOwnerPasswordOnce) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  form->CBEncrypt->setChecked(true);
  // Over the three runs below it goes 1 for the cancelled prompt, 2 for the one that is answered,
  // and stays at 2 because the third run uses the passwords kept in the window.
  int asked = 0;
  // The hook refers to a local variable, so it has to be removed before the test returns; TearDown
  // clears the message box hook but not this one.
  pq::SetPasswordPromptHook([&]() -> std::optional<pq::TPdfPasswords> {
    ++asked;
    if (asked == 1) return std::nullopt;  // cancelled: nothing is converted
    return pq::TPdfPasswords{"open up", ""};
  });
  EXPECT_FALSE(form->CreatePDF(ps.string(), true));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(form->ConvertBtn->isEnabled());

  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  ASSERT_TRUE(fs::exists(pdf));
  const std::string quoted = "'" + pdf.string() + "'";
  // The exit status is the test: without a password the tool must fail, with the user password it
  // must succeed. The second call is needed as well, since the first would also fail if pdftotext
  // were not installed. The path is quoted for the shell and the output thrown away.
  EXPECT_NE(std::system(("pdftotext " + quoted + " - >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system(("pdftotext -upw 'open up' " + quoted + " - >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, TMsgKind::mkInformation);
  EXPECT_NE(boxes[0].second.find("owner password was made at random"), std::string::npos);

  // Again: neither asked nor said a second time, and the same owner password holds.
  answers = {TMsgAnswer::maYes};  // the older PDF is replaced
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  EXPECT_EQ(asked, 2);
  // The list was not cleared in between: one box is the information about the owner password from
  // the second run, the other the overwrite question of the third.
  EXPECT_EQ(boxes.size(), 2u);  // only the overwrite question
  pq::SetPasswordPromptHook(nullptr);
}

// "Execute pdf-viewer upon completion" with no viewer to start: the PDF is made
// and the window says why it does not open.
TEST_F(WindowWorkflow, AMissingViewerIsSaidOnceThePdfIsMade) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  // Start unticks this box for every test, so a test about the viewer has to tick it again.
  form->CBExecute->setChecked(true);
  fs::create_directory(dir / "no-viewer");
  // Copied into a string before PATH is changed, because the pointer getenv returns need not stay
  // valid after setenv.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // An empty folder as the whole search path makes sure that xdg-open is not found, whatever is
  // installed on the machine. PATH belongs to the whole process, so it is put back straight after
  // the call, and the result is kept in a variable to be checked once PATH is right again.
  setenv("PATH", (dir / "no-viewer").c_str(), 1);
  const bool made = form->CreatePDF(ps.string(), true);
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(made);
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(TMsgKind::mkError,
                                     "No PDF viewer was found to open " + pdf.string() +
                                         ": xdg-open is not installed (Debian package xdg-utils)"));
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
}

TEST_F(WindowWorkflow, AFailedRunShowsTheReasonAndKeepsTheOldPdf) {
  Start();
  form->CheckBox1->setChecked(false);
  struct Case {
    const char* name;
    const char* content;
    const char* reason;  // after the file's name
  };
  // Three inputs that give no PDF, each for another reason: a file of no bytes, valid PostScript
  // that adds 1 and 1 and drops the sum without ever reaching showpage, and a file that starts as
  // a PDF does.
  const Case cases[] = {
      {"empty.ps", "", " is empty"},
      {"blank.ps", "%!PS\n1 1 add pop\n", " draws no page"},
      {"given.ps", "%PDF-1.4\n%%EOF\n", " is a PDF file, not PostScript"},
  };
  for (const Case& c : cases) {
    const fs::path ps = dir / c.name, pdf = fs::path(ps).replace_extension(".pdf");
    std::ofstream(ps) << c.content;
    // The old PDF must be there before the run. It brings up the overwrite question, answered Yes,
    // and so shows that consent alone does not cost the user the file when the run then fails.
    std::ofstream(pdf) << "old";
    Name(ps, pdf);
    // Cleared in every round so that index 0 is this round's question and index 1 its error. The
    // error is the input's path with the reason behind it, as in "/tmp/x/empty.ps is empty".
    boxes.clear();
    answers = {TMsgAnswer::maYes};
    EXPECT_FALSE(form->CreatePDF(ps.string(), true)) << c.name;
    ASSERT_EQ(boxes.size(), 2u) << c.name << ": the question, then the reason";
    EXPECT_EQ(boxes[1], std::make_pair(TMsgKind::mkError, ps.string() + c.reason));
    EXPECT_EQ(ReadAll(pdf), "old") << c.name;
    EXPECT_TRUE(form->ConvertBtn->isEnabled());
  }
}

TEST_F(WindowWorkflow, AnUnwritableSettingsFileIsSaidAndNothingIsWritten) {
  fs::remove(dir / "PDF" / "pelquin.ini");
  // A folder in place of the file cannot be opened for writing by any user, root included. Taking
  // away the write permission would not stop root, and the test would then depend on who runs it.
  fs::create_directory(dir / "PDF" / "pelquin.ini");
  form = std::make_unique<pq::TFMain>(Services());
  form->FormCreate();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "The settings file " + (dir / "PDF" / "pelquin.ini").string() +
                                 " cannot be written: Is a directory; the default settings are "
                                 "used and no setting is saved.");
  EXPECT_FALSE(form->FirstRun()) << "no first-run setup that claims to write the settings";
  EXPECT_EQ(form->CBConfiguration->currentIndex(), 1);
  // The exit normally writes the printer into the settings file. Here it must get by without
  // writing and without throwing, and the folder must still be there afterwards.
  EXPECT_NO_THROW(form->FormDestroy());
  EXPECT_TRUE(fs::is_directory(dir / "PDF" / "pelquin.ini"));
}

TEST_F(WindowWorkflow, MissingInputIsReportedAndChangesNothing) {
  Start();
  Name(dir / "nope.ps", dir / "nope.pdf");
  EXPECT_FALSE(form->CreatePDF((dir / "nope.ps").string(), true));
  // A single box: the missing input is noticed before any other question is put.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Could not find file to convert:\n\r" + (dir / "nope.ps").string());
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
}

TEST_F(WindowWorkflow, NT4SystemMakesNoConversionAndEndsAtOnce) {
  // Set before Start, so that the window sees this system from its start-up on.
  facts.version = pq::platform::OsVersionInfo{4, 0, 1381, 2, "Service Pack 6"};
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  std::ofstream(pdf) << "old";
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  EXPECT_FALSE(form->CreatePDF(ps.string(), false));
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  // With no answers queued, any question would have been answered Yes, so it is not a refusal that
  // keeps the old content here.
  EXPECT_EQ(ReadAll(pdf), "old") << "an old PDF stays when no new one is made";
  EXPECT_TRUE(fs::exists(ps));
}

TEST_F(WindowWorkflow, Windows98SystemRunsTheBatchScript) {
  // The third field packs two numbers into one: 10 in the high 16 bits and 2222 in the low ones,
  // (10 << 16) | 2222 = 657582.
  facts.version = pq::platform::OsVersionInfo{4, 10, (10u << 16) | 2222u, 1, " A"};
  InstantBatch batch;
  Start(&batch);
  // The script's path is built from this variable: "/win" gives "/win/system32/lib/ps2pdf14.bat".
  // It is removed straight after the run, ahead of the ASSERTs, since one that fails would leave
  // the test with the variable still set for the tests that follow.
  setenv("windir", "/win", 1);
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  Name(ps, pdf);
  form->CBExecute->setChecked(false);
  EXPECT_TRUE(form->CreatePDF(ps.string(), false));
  unsetenv("windir");
  ASSERT_EQ(batch.started.size(), 1u);
  EXPECT_EQ(batch.started[0].Program, "/win/system32/lib/ps2pdf14.bat");
  // The script writes beside the PDF under a name of its own, put in place when done.
  const auto& args = batch.started[0].Arguments;
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], ps.string());
  EXPECT_EQ(fs::path(args[1]).parent_path(), pdf.parent_path());
  // The name the script was given is gone while the PDF holds what the script wrote: the file was
  // moved into place, not copied.
  EXPECT_FALSE(fs::exists(args[1]));
  EXPECT_EQ(ReadAll(pdf), "%PDF-1.4 from the script");
  EXPECT_TRUE(fs::exists(ps)) << "the PostScript mode never deletes its input";
}

TEST_F(WindowWorkflow, ThresholdThatIsNoNumberStopsTheRunAndGivesTheWindowBack) {
  Start();
  const fs::path ps = Sample("a.ps"), pdf = dir / "a.pdf";
  std::ofstream(pdf) << "old";
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  // The number at the front does not make it valid: "1.5x" is refused as a whole and quoted in the
  // message as it was typed.
  form->EditGrayImageDT->setText("1.5x");
  QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
  ASSERT_FALSE(boxes.empty());
  // The last box is looked at, without a fixed count, because an overwrite question may come
  // before it.
  EXPECT_EQ(boxes.back().second, "'1.5x' is not a valid floating point value");
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  // The error leaves the run early, so the way out on failure has to give back the cursor as well
  // as the button.
  EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(ReadAll(pdf), "old");
}

TEST_F(WindowWorkflow, SettingsReachTheConverterAsCustomOptions) {
  Start();
  // The preset is chosen first and the single values after it, so that it cannot replace them. The
  // converter is then expected to get ofCustom although the list was set to a preset.
  form->CBConfiguration->setCurrentIndex(2);     // "Screen"
  form->CBColorImageFilter->setCurrentIndex(2);  // ZIP
  // The same list serves both filters: with ZIP chosen its index 1 means 8 bit and arrives as
  // zip8Bit, while with JPEG, as for gray below, index 3 means High. The filter therefore has to
  // be set before the quality.
  form->CBJPEGQualityColor->setCurrentIndex(1);  // "8 bit"
  form->CBGrayImageFilter->setCurrentIndex(1);   // JPEG
  form->CBJPEGQualityGray->setCurrentIndex(3);   // "High"
  form->EditResolution->setValue(600);
  form->CBAllowOverride->setChecked(true);
  form->CBLogDSCComments->setChecked(true);
  pq::ui::SetRadioChecked(form->RBRGB, true);
  // No run is started, only the settings are copied, so the path need not exist.
  form->EditPDFFile->setText("/x/y.pdf");
  form->CopySettingsToConverter();
  const pq::TPostScriptToPDF& c = *form->PostScriptToPDF;
  EXPECT_EQ(c.OptimizeFor(), pq::TOptimizeFor::ofCustom);
  EXPECT_EQ(c.ZIPQualityColor(), pq::TZIPQuality::zip8Bit);
  EXPECT_EQ(c.JPEGQualityGray(), pq::TJPEGQuality::jqHigh);
  EXPECT_EQ(c.Resolution(), 600);
  // These two options have the opposite sense of their tick boxes: allowing overrides means the
  // parameters are not locked, and logging the DSC comments turns the warnings about them off.
  EXPECT_FALSE(c.LockDistillerParams());
  EXPECT_FALSE(c.EmitDSCWarnings());
  EXPECT_EQ(c.ColorConversionStrategy(), pq::TColorConversionStrategy::ccsSRGB);
  EXPECT_FALSE(c.DeletePSFile()) << "never in the PostScript mode";
  EXPECT_EQ(c.PDFFileName(), "/x/y.pdf");
}

TEST_F(WindowWorkflow, ConverterMessagesGoToTheMemoWithAStepEach) {
  Start();
  form->ShowProgress("Creating PDF...", 20);
  form->PostScriptToPDFMessage(nullptr, "GPL Ghostscript\nline two\r\n", 0);
  form->PostScriptToPDFError(nullptr, "Error: /undefined", 0);
  // A step is counted for each call, not for each line: the message of two lines and the error
  // make 2.
  EXPECT_EQ(form->ProgressBar->value(), 2);
  // The line break at the end of a message is dropped and the lines are joined by single breaks,
  // so no empty line stands between the message and the error.
  EXPECT_EQ(form->MemoMessages->toPlainText(), "GPL Ghostscript\nline two\nError: /undefined");
  std::string buffer;
  // Zero tells the interpreter that there is no input to read, so a job that asks for some does
  // not wait for a user.
  EXPECT_EQ(form->PostScriptToPDFInputNeeded(nullptr, buffer, 10), 0);
}

// A job of Pages pages of about 50 ms each, announced in its header or not.
void WriteSlowJob(const fs::path& ps, int Pages = 30, bool Announced = true) {
  const std::string n = std::to_string(Pages);
  // Each page first counts through an empty loop of 4000001 steps, which is what takes the time,
  // then prints its own number and is shown. The page count goes in twice, as the loop's end and
  // as the Pages comment in the header, and the second is left out when Announced is false.
  std::ofstream(ps) << "%!PS-Adobe-3.0\n"
                    << (Announced ? "%%Pages: " + n + "\n" : "")
                    << "%%EndComments\n/Helvetica findfont 24 scalefont setfont\n1 1 " << n
                    << " { /n exch def 0 1 4000000 { pop } for 72 700 moveto n 10 string cvs "
                       "show showpage } for\n%%EOF\n";
}

// What the window shows while Ghostscript works, looked at from a timer.
struct TRunWatch {
  // Counts the looks that found a page number in the status line. The other values mean nothing
  // while this is 0, so the test checks it first.
  int Ticks = 0;
  // The -1 stands for never looked at. Zero could not be used for that, because a maximum of 0 is
  // what a busy bar has.
  int Maximum = -1, Highest = 0;
  bool Backwards = false;
  // Starts true and is combined with every look, so a single moment with a control unlocked turns
  // it false for good.
  bool Locked = true;
  QString PageText;
};

TEST_F(WindowWorkflow, TheWindowAnswersAndCountsPagesWhileGhostscriptRuns) {
  Start();
  const fs::path ps = dir / "slow.ps", pdf = dir / "slow.pdf";
  WriteSlowJob(ps);
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  TRunWatch w;
  bool aboutShown = false, pictured = false;
  QTimer timer;
  // The timer can fire only because CreatePDF lets events run while the job works; were it to
  // block, no tick would be counted. Everything is captured by reference, so the timer must not
  // outlive the test's variables.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // Moments before the first page and after the end are skipped. The controls are rightly
    // unlocked then, and counting them would spoil Locked.
    if (!form->ProgressBar->isVisible() || form->LblStatus->text() == "Ready.") return;
    if (!form->LblStatus->text().startsWith("Creating PDF... page")) return;
    ++w.Ticks;
    const int v = form->ProgressBar->value();
    if (v < w.Highest) w.Backwards = true;
    w.Highest = std::max(w.Highest, v);
    w.Maximum = form->ProgressBar->maximum();
    w.PageText = form->LblStatus->text();
    w.Locked = w.Locked && !form->ConvertBtn->isEnabled() && !form->TSSettings->isEnabled() &&
               !form->OpenCmd->isEnabled() && form->CloseCmd->isEnabled();
    // Waits for page 5 so that the click falls well inside the run. The flag is set only when the
    // tab really changed, so a click without effect is tried again at the next tick.
    if (v >= 5 && !aboutShown) {
      // A user's click on the About tab takes effect during the run.
      QTabBar* tabs = form->PageControl->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {},
                        tabs->tabRect(form->PageControl->indexOf(form->TSAbout)).center());
      aboutShown = form->PageControl->currentWidget() == form->TSAbout;
    }
    // Goes back to the document page for the picture, after the About page was visited. The folder
    // is made first, as saving an image does not create one.
    if (v >= 10 && !pictured) {
      form->PageControl->setCurrentWidget(form->TSDocument);
      const QString folder = QString::fromUtf8(std::getenv("PQ_BUILD_DIR")) + "/screenshots";
      QDir().mkpath(folder);
      pictured = form->grab().save(folder + "/conversion-progress.png");
    }
  });
  // A look every 20 ms at a job of about 30 x 50 ms = 1.5 s gives room for some 75 ticks, so
  // asking for 10 below leaves a wide margin for a slow machine.
  timer.start(20);
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  timer.stop();

  EXPECT_GE(w.Ticks, 10) << "the window's events ran during the job";
  EXPECT_EQ(w.Maximum, 30);
  EXPECT_GE(w.Highest, 10);
  EXPECT_FALSE(w.Backwards);
  EXPECT_TRUE(w.PageText.endsWith(" of 30")) << w.PageText.toStdString();
  EXPECT_TRUE(w.Locked) << "settings, commands and the button are locked; closing is not";
  EXPECT_TRUE(aboutShown);
  EXPECT_TRUE(pictured);
  // Given back afterwards.
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  EXPECT_TRUE(form->TSSettings->isEnabled());
  EXPECT_TRUE(form->OpenCmd->isEnabled());
  EXPECT_EQ(form->ProgressBar->maximum(), 20);
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_TRUE(boxes.empty());

  // No count announced: the bar shows that work goes on, the line counts pages.
  WriteSlowJob(ps, 12, false);
  w = {};
  // Set beforehand so that the second run neither clicks the tab nor takes another picture.
  aboutShown = pictured = true;
  timer.start(20);
  // The first run left its PDF under the same name, so this one asks about overwriting it.
  answers = {TMsgAnswer::maYes};
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  timer.stop();
  EXPECT_GE(w.Ticks, 5);
  // A maximum of 0 makes Qt draw a bar without a percentage. The pattern below ends right after
  // the number, so a line with " of 12" would not match.
  EXPECT_EQ(w.Maximum, 0) << "a busy bar";
  EXPECT_TRUE(w.PageText.contains(QRegularExpression("^Creating PDF\\.\\.\\. page [0-9]+$")))
      << w.PageText.toStdString();
}

TEST_F(WindowWorkflow, ClosingDuringARunAsksAndStopsItOnYes) {
  Start();
  const fs::path ps = dir / "slow.ps", pdf = dir / "slow.pdf";
  WriteSlowJob(ps);
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  std::ofstream(pdf) << "older";
  // No: the run goes on to its end and the window stays.
  answers = {TMsgAnswer::maYes, TMsgAnswer::maNo};
  // 300 ms after the start is well inside a job of about 1.5 s. CreatePDF does not return before
  // its run is over, so the close has to be set up beforehand.
  QTimer::singleShot(300, [&] { form->close(); });
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].second,
            "A PDF is still being created.\n\rDo you want to stop the conversion and close the "
            "window?");
  // Handles what is still queued, so that a close put off until after the run would show in the
  // next line.
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");

  // Yes: the job ends at once, nothing replaces the PDF, the window closes.
  // 100 pages take about 5 s: a stop is seen long before.
  WriteSlowJob(ps, 100);
  std::ofstream(pdf) << "older";
  boxes.clear();
  answers = {TMsgAnswer::maYes, TMsgAnswer::maYes};
  QTimer::singleShot(300, [&] { form->close(); });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(form->CreatePDF(ps.string(), true));
  // Half of the 5 s the whole job would take: short enough to prove that it was stopped, long
  // enough for the 300 ms wait and the start of Ghostscript.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  EXPECT_EQ(ReadAll(pdf), "older");
  EXPECT_EQ(boxes.size(), 2u) << "no error box for a run the user stopped";
  // The window closes through the event loop after CreatePDF has returned, so it is given up to 50
  // x 10 ms = 500 ms and the wait ends as soon as it is gone.
  for (int i = 0; i < 50 && form->isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(form->isVisible());
  // Searching backwards from position 0 is a test for the start of the name: rfind gives 0 for a
  // file that begins with .pqpart and npos for all others. None may be left by the run that was
  // stopped.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".pqpart", 0), std::string::npos) << e.path();
}

// A stop question nobody answered is taken away when the run ends: it must not
// stay over the window (and the viewer) asking about a run that is over.
TEST_F(WindowWorkflow, AnUnansweredStopQuestionGoesWhenTheRunEnds) {
  Start();
  const fs::path ps = dir / "slow.ps", pdf = dir / "slow.pdf";
  WriteSlowJob(ps);
  Name(ps, pdf);
  form->CheckBox1->setChecked(false);
  // A real box this time, left open.
  pq::SetMessageBoxHook(nullptr);
  // Becomes null by itself when the box is deleted, which is how the test can see it go without
  // holding a dangling pointer.
  QPointer<QMessageBox> asked;
  QTimer::singleShot(300, [&] {
    // The search after this works only because close returns while the question is still open. A
    // box that waited for its answer would hold up the timer's function until it was gone.
    form->close();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) asked = box;
  });
  EXPECT_TRUE(form->CreatePDF(ps.string(), true));
  ASSERT_FALSE(asked.isNull()) << "the question was shown during the run";
  EXPECT_TRUE(asked->text().startsWith(QStringLiteral("A PDF is still being created.")));
  QApplication::processEvents();
  // The box may be deleted already or just hidden and waiting for deletion; both are right at this
  // point. The line after it waits for the deletion itself.
  EXPECT_TRUE(asked.isNull() || !asked->isVisible());
  QTRY_VERIFY(asked.isNull());
  EXPECT_TRUE(form->isVisible()) << "no answer: the window stays";
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(form->LblStatus->text(), QStringLiteral("Ready."));
  // The window closes as ever now that nothing runs.
  form->close();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowWorkflow, ClosePromptNamesTheSettingsFile) {
  Start();
  // No settings file opened: the question names the default settings file.
  const std::string defaults = (dir / "PDF" / "pelquin.ini").string();
  // Without this the window would close and ask nothing.
  form->Modified = true;
  form->SettingsFileName.clear();
  answers = {TMsgAnswer::maCancel};
  form->close();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(TMsgKind::mkYesNoCancel, "Save changes to " + defaults + "?"));
  EXPECT_TRUE(form->isVisible()) << "Cancel keeps the window";
  // An opened file is the one named.
  boxes.clear();
  form->SettingsFileName = (dir / "mine.cfg").string();
  answers = {TMsgAnswer::maCancel};
  form->close();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Save changes to " + (dir / "mine.cfg").string() + "?");
  // Cancel left Modified set, so this close asks once more; No then lets the window go.
  answers = {TMsgAnswer::maNo};
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(fs::exists(dir / "mine.cfg")) << "No saves nothing";
}

// The resolution and the bookmark styles have no rule of their own on the pages:
// their changes were lost at close without a question.
TEST_F(WindowWorkflow, ChangedResolutionAndStylesAreAskedAboutAndSaved) {
  Start();
  form->ShowStyles({"Heading 1", "Heading 2"}, {});
  EXPECT_FALSE(form->Modified) << "filling the style list changes no setting";
  // Its page has to be the current one, since typing needs a field that is shown and can take the
  // focus.
  form->PageControl->setCurrentWidget(form->TSSettings);
  pq::test::TypeValue(form->EditResolution, 600);
  EXPECT_TRUE(form->Modified);
  EXPECT_EQ(form->CBConfiguration->currentIndex(), 1) << "the preset stays";
  // Cleared between the two changes, so that the style's tick has to set it again on its own.
  form->Modified = false;
  form->PageControl->setCurrentWidget(form->TSBookmarks);
  form->LVStyles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(form->Modified);

  const std::string defaults = (dir / "PDF" / "pelquin.ini").string();
  // Yes answers the question about saving. The file is read only after FormDestroy, when
  // everything the exit writes is in it.
  answers = {TMsgAnswer::maYes};
  form->close();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(TMsgKind::mkYesNoCancel, "Save changes to " + defaults + "?"));
  EXPECT_FALSE(form->isVisible());
  form->FormDestroy();
  const std::string ini = ReadAll(defaults);
  EXPECT_NE(ini.find("Resolution=600"), std::string::npos) << ini;
  // The styles are numbered from 0, so the second one, unticked above, is Name_1 with Checked_1=0,
  // while the first keeps Checked_0=1.
  EXPECT_NE(ini.find("Name_1=Heading 2"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Checked_1=0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Checked_0=1"), std::string::npos) << ini;
}

TEST_F(WindowWorkflow, FirstRunClosesTheWindowAndWritesTheDefaultsWithTheVersion) {
  // A version other than the program's 3.02 is what makes this a first run. The defaults written
  // at the end carry the new version.
  std::ofstream(dir / "PDF" / "pelquin.ini") << "[Initialize]\r\nVersion=3.01\r\n";
  bool installed = false;
  pq::TWindowServices s = Services();
  s.CommandLineArguments = std::vector<std::string>{};
  // Takes the place of the real installation step, so the test changes nothing on the machine and
  // still sees that the step was reached.
  s.InstallComponentsStep = [&] { installed = true; };
  form = std::make_unique<pq::TFMain>(std::move(s));
  form->FormCreate();
  EXPECT_TRUE(form->FirstRun());
  form->show();
  EXPECT_TRUE(installed);
  // The step has run by the time show returns, but the close comes through the event loop, so it
  // is waited for.
  QTRY_VERIFY(!form->isVisible());
  form->FormDestroy();
  const std::string ini = ReadAll(dir / "PDF" / "pelquin.ini");
  EXPECT_NE(ini.find("Version=3.02"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Configuration=1"), std::string::npos) << ini;
}

// At a desktop the first start does not end with the window gone and nothing
// said: its last step says that the program is set up and how to start it.
TEST_F(WindowWorkflow, FirstRunAtADesktopSaysHowToStartTheProgram) {
  std::ofstream(dir / "PDF" / "pelquin.ini") << "[Initialize]\r\nVersion=3.01\r\n";
  pq::TWindowServices s = Services();
  s.CommandLineArguments = std::vector<std::string>{};
  s.InstallComponentsStep = [] {};
  // This switch is what the test is about: with a display present the set-up ends with a message
  // for the user.
  s.DisplayPresent = true;
  form = std::make_unique<pq::TFMain>(std::move(s));
  form->FormCreate();
  form->show();
  QTRY_VERIFY(!form->isVisible());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, TMsgKind::mkInformation);
  EXPECT_EQ(boxes[0].second.rfind("Pelquin Writer is set up.", 0), 0u) << boxes[0].second;
  EXPECT_NE(boxes[0].second.find("pelquin FILE..."), std::string::npos) << boxes[0].second;
}

// Answers the next modal file dialog with a name, as a user typing it would.
void ChooseInNextDialog(const std::string& name, QStringList* filters = nullptr) {
  // Has to be called before the dialog opens, because a modal dialog does not return until it is
  // closed. The timer of 0 ms then fires inside the dialog's own event loop. The name is copied
  // into the function, while the list behind filters must live until the dialog is done.
  QTimer::singleShot(0, [name, filters] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    if (filters) *filters = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(name));
    // Typed into the name field, as a user names a file that does not exist yet.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(QString::fromStdString(fs::path(name).filename().string()));
    // Called through the base class because accept is protected in QFileDialog and public in
    // QDialog. It is virtual, so the file dialog's own version still runs with its checks.
    static_cast<QDialog*>(dialog)->accept();
  });
}

TEST_F(WindowWorkflow, PostScriptModeShowsOnlyWhatAppliesToPostScript) {
  Start();
  const QTabWidget* tabs = form->PageControl;
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(form->TSDisplay)));
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(form->TSBookmarks)));
  EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(form->TSPrinting)));
  for (QWidget* w : std::initializer_list<QWidget*>{form->CBBookmarks, form->CBLinks,
                                                    form->CBIncDocInfo, form->CBDeletePS})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // isHidden asks about the control itself. isVisible would also be false for a control that is
  // merely on a page not shown, and would prove nothing.
  EXPECT_TRUE(form->LblFrom->isHidden());
  EXPECT_TRUE(form->EditTo->isHidden());
  EXPECT_FALSE(form->EditPages->isHidden());
}

TEST_F(WindowWorkflow, BrowsingForAFileChoosesTheModeAndNamesThePdf) {
  Start();
  // The ending is in capitals and not among the Postscript filter's patterns: such a file is still
  // taken for PostScript, and its ending is replaced, Figure.EPS giving Figure.pdf.
  const fs::path eps = dir / "Figure.EPS";
  std::ofstream(eps) << "%!PS";
  QStringList filters;
  ChooseInNextDialog(eps.string(), &filters);
  QTest::mouseClick(form->BrowseWordBtn, Qt::LeftButton);
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters, (QStringList{
                         "Postscript files (*.ps)",
                         "Word Documents (*.doc *.dot *.rtf *.txt *.docx *.docm *.dotx *.odt "
                         "*.ott *.fodt)",
                         "Excel Workbooks (*.xls *.xlsx *.xlsm *.xltx *.ods *.ots *.fods)",
                         "PowerPoint Presentations (*.ppt *.pptx *.pptm *.potx *.odp *.otp *.fodp)",
                         "All files - i.e. postscript files (*)",
                     }));
  EXPECT_EQ(form->DocumentMode, pq::TDocumentMode::dmPostScript);
  EXPECT_EQ(form->EditFileToConvert->text().toStdString(), eps.string());
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "Figure.pdf").string());
  EXPECT_TRUE(form->OpenedByProgram);
  EXPECT_TRUE(form->ConvertBtn->isEnabled());

  // A Word file needs Word: without it the window stays in the PostScript mode.
  const fs::path rtf = dir / "letter.RTF";
  std::ofstream(rtf) << "{\\rtf1}";
  // The office factory is empty in this test, so there is no Word to connect to. The refusal must
  // leave both the mode and the label as they were.
  EXPECT_FALSE(form->OpenDocument(rtf.string()));
  EXPECT_EQ(form->DocumentMode, pq::TDocumentMode::dmPostScript);
  EXPECT_EQ(form->LblFileToConvert->text().remove(QLatin1Char('&')), "PostScript file to convert:");

  ChooseInNextDialog((dir / "new name.pdf").string());
  QTest::mouseClick(form->BrowsePDFBtn, Qt::LeftButton);
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "new name.pdf").string());
}

// In the next modal file dialog: types the start of a name so that its completion
// list opens, and presses Enter there as a user does. Tells whether the list opened.
void TypeStartAndPressEnter(const QString& start, bool* listOpened) {
  // Set up before the dialog is opened, like ChooseInNextDialog. If something is missing on the
  // way, listOpened keeps its false and the caller reports it.
  QTimer::singleShot(0, [start, listOpened] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    if (dialog == nullptr) return;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const auto* files = dialog->findChild<QFileSystemModel*>();
    // Typed once the dialog lists the folder, as a user reads it first.
    const bool ready =
        files != nullptr && QTest::qWaitForWindowActive(dialog) && QTest::qWaitFor([&] {
          return files->rowCount(files->index(dialog->directory().path())) > 0;
        });
    if (edit != nullptr && ready) {
      edit->setFocus();
      edit->clear();
      QTest::keyClicks(edit, start);
      *listOpened = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
      // An open completion list receives the keys in place of the field, so Enter has to be sent
      // to the list; without one it goes to the field.
      QWidget* keys = QApplication::activePopupWidget();
      QTest::keyClick(keys ? keys : edit, Qt::Key_Return);
    }
    // If Enter did not close the dialog it is closed here, as the test would otherwise wait in its
    // event loop forever.
    if (dialog->isVisible()) dialog->reject();
  });
}

TEST_F(WindowWorkflow, EnterInAFileNamesCompletionListLeavesNoListBehind) {
  Start();
  // Two names that begin with "Rep" give the completion something to offer for the three letters
  // typed below.
  std::ofstream(dir / "Report one.pdf") << "%PDF";
  std::ofstream(dir / "Report two.pdf") << "%PDF";
  struct Case {
    const char* Dialog;
    std::function<void()> Open;
  };
  // Two ways to open a dialog: through the browse button, with the PDF field naming a file in the
  // test's folder so that the dialog starts there, and directly, with the folder set by hand. Both
  // calls block until the dialog is closed.
  const Case cases[] = {
      {"OpenDialog",
       [&] {
         form->EditPDFFile->setText(QString::fromStdString((dir / "x.pdf").string()));
         QTest::mouseClick(form->BrowsePDFBtn, Qt::LeftButton);
       }},
      {"SaveDialog",
       [&] {
         form->SaveDialog->setDirectory(QString::fromStdString(dir.string()));
         form->SaveDialog->exec();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dialog);
    bool listOpened = false;
    TypeStartAndPressEnter(QStringLiteral("Rep"), &listOpened);
    c.Open();
    ASSERT_TRUE(listOpened) << "the completion list never opened";
    QTest::qWait(100);  // nothing shows it again
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    auto* dialog = form->findChild<QFileDialog*>(QLatin1String(c.Dialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>())
      EXPECT_FALSE(completer->popup()->isVisible());
  }
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "Rep.pdf").string())
      << "Enter took the typed name";
}

TEST_F(WindowWorkflow, TypingTheInputNameNamesThePdfWhenEditingEnds) {
  Start();
  const fs::path ps = Sample("typed.ps");
  form->EditFileToConvert->setFocus();
  QTest::keyClicks(form->EditFileToConvert, QString::fromStdString(ps.string()));
  EXPECT_TRUE(form->EditPDFFile->text().isEmpty()) << "not while typing";
  // Leaving the field by Tab is what ends the editing and names the PDF.
  QTest::keyClick(form->EditFileToConvert, Qt::Key_Tab);
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "typed.pdf").string());

  // Another name typed over it: the PDF name follows, as after browsing.
  form->EditFileToConvert->setFocus();
  // Selecting all first makes the typed name replace the old one; otherwise it would be put into
  // it.
  form->EditFileToConvert->selectAll();
  QTest::keyClicks(form->EditFileToConvert, QString::fromStdString((dir / "other.eps").string()));
  QTest::keyClick(form->EditFileToConvert, Qt::Key_Return);
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "other.pdf").string());

  // An emptied input leaves the PDF name as it is.
  form->EditFileToConvert->setFocus();
  form->EditFileToConvert->selectAll();
  QTest::keyClick(form->EditFileToConvert, Qt::Key_Delete);
  QTest::keyClick(form->EditFileToConvert, Qt::Key_Tab);
  EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "other.pdf").string());
  EXPECT_TRUE(boxes.empty());
}

// The target is looked at before any work: a missing name takes the input's, a
// target that cannot be written is said at once and nothing is started.
// Enter in a file field is "Create PDF", with the PDF named after the typed input.
TEST_F(WindowWorkflow, EnterInAFileFieldCreatesThePdf) {
  Start();
  const fs::path ps = Sample("typed.ps");
  form->CheckBox1->setChecked(false);
  form->EditPDFFile->clear();
  form->EditFileToConvert->setFocus();
  QTest::keyClicks(form->EditFileToConvert, QString::fromStdString(ps.string()));
  QTest::keyClick(form->EditFileToConvert, Qt::Key_Return);
  // Waits for both: the file alone may be there a moment before the window is unlocked, and the
  // next part needs a window that is ready. 20 s is only the upper limit.
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(dir / "typed.pdf") && form->ConvertBtn->isEnabled(), 20000);
  EXPECT_EQ(ReadAll(dir / "typed.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(boxes.empty());

  // In the PDF field too; the answer to the overwrite question is No here.
  answers = {TMsgAnswer::maNo};
  form->EditPDFFile->setFocus();
  QTest::keyClick(form->EditPDFFile, Qt::Key_Return);
  QTRY_COMPARE(boxes.size(), 1u);
  EXPECT_NE(boxes[0].second.find("already exists."), std::string::npos) << boxes[0].second;
}

TEST_F(WindowWorkflow, ThePdfTargetIsCheckedBeforeTheRunStarts) {
  // The old system is chosen so that the conversion goes through InstantBatch, whose list then
  // tells whether a run was started at all.
  facts.version = pq::platform::OsVersionInfo{4, 10, (10u << 16) | 2222u, 1, " A"};
  InstantBatch batch;  // every conversion that starts is recorded here
  Start(&batch);
  setenv("windir", "/win", 1);
  form->CheckBox1->setChecked(false);
  const fs::path ps = Sample("a.ps");
  fs::create_directory(dir / "folder.pdf");
  struct Case {
    std::string target;   // in the PDF field
    std::string refusal;  // the message; empty: the run goes ahead
  };
  // The first two leave the name blank and get a.pdf beside a.ps. The others cannot be written:
  // the folder none does not exist, folder.pdf is itself a folder, and the last one treats the
  // file a.ps as a folder.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {(dir / "none" / "a.pdf").string(), "Could not write the PDF-file " +
                                              (dir / "none" / "a.pdf").string() +
                                              ": No such file or directory"},
      {(dir / "folder.pdf").string(),
       "Could not write the PDF-file " + (dir / "folder.pdf").string() + ": Is a directory"},
      {(ps.string() + "/a.pdf"),
       "Could not write the PDF-file " + ps.string() + "/a.pdf: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target '" + c.target + "'");
    // Removed so that no round finds the PDF of an earlier one, which would bring up the overwrite
    // question and spoil the count of boxes.
    fs::remove(dir / "a.pdf");
    batch.started.clear();
    boxes.clear();
    Name(ps, c.target);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    if (c.refusal.empty()) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(form->EditPDFFile->text().toStdString(), (dir / "a.pdf").string());
      EXPECT_EQ(batch.started.size(), 1u);
      EXPECT_EQ(ReadAll(dir / "a.pdf"), "%PDF-1.4 from the script");
    } else {
      ASSERT_EQ(boxes.size(), 1u) << "no question about existing files first";
      EXPECT_EQ(boxes[0], std::make_pair(TMsgKind::mkError, c.refusal));
      EXPECT_TRUE(batch.started.empty()) << "no conversion was started";
      // A refused name stays in the field, so that the user can correct it.
      EXPECT_EQ(form->EditPDFFile->text().toStdString(), c.target);
    }
    EXPECT_EQ(form->LblStatus->text(), "Ready.");
    EXPECT_TRUE(form->ConvertBtn->isEnabled());
  }
  unsetenv("windir");
}

}  // namespace

// A Word document the user has open: printed to PostScript beside it, converted,
// the PostScript file deleted, and Word's selection and window given back.
TEST_F(WindowWorkflow, AttachedWordDocumentConvertsAndGetsItsSelectionAndWindowBack) {
  const fs::path doc = dir / "letter.docx";
  std::ofstream(doc) << "the user's letter";
  pq::test::TFakeOfficeSuite* suite = nullptr;
  std::shared_ptr<pq::test::TFakeDocument> letter;
  // The factory keeps a plain pointer to the suite it hands over, so suite may be used only while
  // the window lives. The document is shared, so letter stays valid on its own.
  office = [&] {
    auto o = std::make_unique<pq::test::TFakeOfficeSuite>();
    pq::test::TFakeDocument d;
    d.FileName = doc.string();
    d.Info.Title = "Letter";
    d.View.WindowState = 1;
    d.OwnedByUser = true;
    letter = o->AddOpen(d);
    suite = o.get();
    return o;
  };
  Start();
  form->WordCmd->trigger();
  QApplication::processEvents();
  ASSERT_EQ(form->DocumentMode, pq::TDocumentMode::dmWord);
  ASSERT_EQ(form->EditFileToConvert->text().toStdString(), doc.string());
  form->CBDeletePS->setChecked(true);
  // Set after the window has connected to the document, so the selection to be given back, 2 to 5,
  // is the one at the start of the run and not the one at connecting.
  letter->View.SelectionStart = 2;
  letter->View.SelectionEnd = 5;

  EXPECT_TRUE(form->CreatePDF(doc.string(), true))
      << form->MemoMessages->toPlainText().toStdString();
  EXPECT_TRUE(fs::exists(dir / "letter.pdf"));
  EXPECT_FALSE(fs::exists(dir / "letter.ps")) << "CBDeletePS";
  EXPECT_TRUE(fs::exists(doc));
  const auto& calls = suite->Calls;
  // The calls should read RestoreViewState, Print, RestoreViewState: the first search finds the
  // one before printing, the search from the back the one after it. base points one past the
  // element that was found, hence the - 1.
  const auto first = std::find(calls.begin(), calls.end(), "RestoreViewState");
  const auto print = std::find(calls.begin(), calls.end(), "Print");
  const auto last = std::find(calls.rbegin(), calls.rend(), "RestoreViewState").base() - 1;
  ASSERT_NE(print, calls.end());
  EXPECT_LT(first, print) << "Word is minimised while it prints";
  EXPECT_LT(print, last) << "and gets its window state back";
  EXPECT_EQ(letter->View, (pq::TViewState{1, 2, 5})) << "window and selection as they were";
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "Disconnect Word quit"), calls.end())
      << "the user's Word stays";
  EXPECT_FALSE(letter->Closed) << "the user's document stays open";
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
  // The text after << is evaluated only when the check fails, so front is not called on an empty
  // list.
  EXPECT_TRUE(boxes.empty()) << boxes.front().second;
  // No printer was chosen: the list shows the one the document went to, and
  // the choice stays empty.
  ASSERT_FALSE(letter->Prints.empty());
  EXPECT_EQ(letter->Prints.front().Printer, "Pelquin Writer");
  EXPECT_EQ(form->CBPrinters->currentIndex(), -1);
  EXPECT_EQ(form->CBPrinters->placeholderText(), "Pelquin Writer");
}

// The print fails: the error reaches the caller, the window is given back and
// the user's document its window and selection.
TEST_F(WindowWorkflow, AFailedPrintGivesTheWindowAndTheUsersDocumentBack) {
  const fs::path doc = dir / "letter.docx";
  std::ofstream(doc) << "the user's letter";
  std::shared_ptr<pq::test::TFakeDocument> letter;
  office = [&] {
    auto o = std::make_unique<pq::test::TFakeOfficeSuite>();
    pq::test::TFakeDocument d;
    d.FileName = doc.string();
    d.View = {1, 2, 5};
    d.OwnedByUser = true;
    d.PrintError = "The printer is out of paper";
    letter = o->AddOpen(d);
    return o;
  };
  Start();
  form->WordCmd->trigger();
  QApplication::processEvents();
  ASSERT_EQ(form->DocumentMode, pq::TDocumentMode::dmWord);

  // The error is passed on to the caller, not turned into a false result, and everything checked
  // below has to be put right on the way out.
  EXPECT_THROW(form->CreatePDF(doc.string(), true), pq::OfficeError);
  // The print was really tried, and tried once.
  EXPECT_EQ(letter->Prints.size(), 1u);
  EXPECT_EQ(letter->View, (pq::TViewState{1, 2, 5}));
  EXPECT_FALSE(fs::exists(dir / "letter.pdf"));
  EXPECT_TRUE(form->ConvertBtn->isEnabled());
  EXPECT_TRUE(form->TSSettings->isEnabled()) << "the pages are unlocked";
  EXPECT_EQ(form->LblStatus->text(), "Ready.");
}

// A document named on the command line: converted, its program quit, and the
// start-up's refresh afterwards reads nothing from it and says nothing.
TEST_F(WindowWorkflow, ACommandLineRunLeavesTheProgramItQuitAlone) {
  const fs::path doc = dir / "letter.docx";
  std::ofstream(doc) << "a letter";
  pq::test::TFakeOfficeSuite* suite = nullptr;
  office = [&] {
    auto o = std::make_unique<pq::test::TFakeOfficeSuite>();
    // Entered as a file that can be opened, not as a document already open as in the tests above.
    // The program is then started for this run, and so has to be quit by it.
    o->Files[doc.string()].FileName = doc.string();
    suite = o.get();
    return o;
  };
  pq::TWindowServices s = Services();
  s.Conversion.SystemFacts = &facts;
  s.CommandLineArguments = std::vector<std::string>{doc.string()};
  form = std::make_unique<pq::TFMain>(std::move(s));
  form->FormCreate();
  form->show();  // the first showing runs the command line
  QApplication::processEvents();
  ASSERT_NE(suite, nullptr);
  EXPECT_EQ(form->ExitStatus(), 0) << form->MemoMessages->toPlainText().toStdString();
  EXPECT_EQ(ReadAll(dir / "letter.pdf").substr(0, 5), "%PDF-");
  const auto& calls = suite->Calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Disconnect Word quit"), calls.end());
  EXPECT_FALSE(suite->Connected(pq::TDocumentMode::dmWord));
  // Fails once for each box and shows its text, which tells more than a wrong count would.
  for (const auto& [kind, text] : boxes) ADD_FAILURE() << text;
}

// A mistyped name with a display: the window is the user's, and its status line
// names the words that named no file.
TEST_F(WindowWorkflow, AMistypedNameIsShownInTheStatusLine) {
  const std::string missing = (dir / "nosuch.ps").string();
  pq::TWindowServices s = Services();
  s.Conversion.SystemFacts = &facts;
  // Neither word names a file, the second because it is not a known switch either. Both must come
  // back in the status line, each in quotes and in the order given.
  s.CommandLineArguments = std::vector<std::string>{missing, "/links"};
  s.DisplayPresent = true;
  form = std::make_unique<pq::TFMain>(std::move(s));
  form->FormCreate();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->ExitStatus(), 0);
  EXPECT_EQ(
      form->LblStatus->text().toStdString(),
      "Nothing was done with these arguments (no such file or switch): '" + missing + "' '/links'");
  for (const auto& [kind, text] : boxes) ADD_FAILURE() << text;
}

// A Letter document on an A4 default printer, with links: the window asks, and
// its answer decides. Ignore prints; OK shows how to change the printer's paper
// and prints nothing; Cancel prints nothing.
TEST_F(WindowWorkflow, PaperQuestionIsAnsweredInTheWindow) {
  const struct {
    TMsgAnswer Answer;
    bool Printed;
    bool Instructions;
  } Cases[] = {
      {TMsgAnswer::maIgnore, true, false},
      {TMsgAnswer::maOK, false, true},
      {TMsgAnswer::maCancel, false, false},
  };
  // The last two numbers are tenths of a millimetre: 2970 and 2100 are 297 and 210 mm, which the
  // question shows as A4 210 x 297 mm.
  spooler.Printers[1].Defaults = pq::platform::DeviceMode{"Pelquin Writer", 1, 9, 2970, 2100};
  spooler.Default = "Pelquin Writer";
  const fs::path doc = dir / "letter.docx";
  std::ofstream(doc) << "the user's letter";
  for (const auto& C : Cases) {
    const std::string name = C.Answer == TMsgAnswer::maIgnore ? "Ignore"
                             : C.Answer == TMsgAnswer::maOK   ? "OK"
                                                              : "Cancel";
    std::shared_ptr<pq::test::TFakeDocument> letter;
    // Replaced in each round so that it fills this round's letter, and ahead of Start, which
    // copies it.
    office = [&] {
      auto o = std::make_unique<pq::test::TFakeOfficeSuite>();
      pq::test::TFakeDocument d;
      d.FileName = doc.string();
      // In points, 72 to the inch: 612 x 792 is 8.5 x 11 inches, which does not match the
      // printer's A4 and so raises the question.
      d.Paper = pq::TDocumentPaper{612, 792, false, "Letter"};
      d.OwnedByUser = true;
      letter = o->AddOpen(d);
      return o;
    };
    // Start would build the new window before the old one is destroyed. Resetting first makes sure
    // that two never exist together.
    form.reset();
    Start();
    form->WordCmd->trigger();
    QApplication::processEvents();
    ASSERT_EQ(form->DocumentMode, pq::TDocumentMode::dmWord) << name;
    // The question depends on the links being asked for, so the box is ticked before the run.
    form->CBLinks->setChecked(true);
    answers = {C.Answer};

    EXPECT_EQ(form->CreatePDF(doc.string(), true), C.Printed)
        << name << ": " << form->MemoMessages->toPlainText().toStdString();
    ASSERT_GE(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].first, TMsgKind::mkOKCancelIgnore) << name;
    EXPECT_NE(boxes[0].second.find("A4 210 x 297 mm"), std::string::npos) << boxes[0].second;
    EXPECT_NE(boxes[0].second.find("Letter"), std::string::npos) << boxes[0].second;
    ASSERT_EQ(boxes.size(), C.Instructions ? 2u : 1u) << name;
    if (C.Instructions) {
      EXPECT_NE(boxes[1].second.find("right-click on:\n\r   Pelquin Writer\n\r"), std::string::npos)
          << boxes[1].second;
    }
    EXPECT_EQ(!letter->Prints.empty(), C.Printed) << name;
    EXPECT_EQ(fs::exists(dir / "letter.pdf"), C.Printed) << name;
    // Clears the folder for the next round. A PDF left here would make the next run ask about
    // overwriting, which would use up the one answer meant for the paper question.
    fs::remove(dir / "letter.pdf");
    fs::remove(dir / "letter.ps");
  }
}
