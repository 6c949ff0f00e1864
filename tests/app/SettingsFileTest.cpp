// SPDX-License-Identifier: AGPL-3.0-or-later
// Loading and saving settings files through the main window, and the four
// settings commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/FMain.h"
#include "app/PageHelpers.h"
#include "settings/IniFile.h"
#include "app/MessageBox.h"
#include "settings/SettingKeys.h"
#include "engine/GhostscriptLocation.h"
#include "platform/UserLocale.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace pq {
namespace {

// Returns the first listed folder that holds kGhostscriptCheckFile, with its closing slash, or an
// empty string when none does. One test compares the result with the saved GhostDir, so the exact
// spelling matters.
std::string GhostscriptLibraryFolder() {
  for (const char* Dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/",
                          "/usr/lib64/", "/usr/lib/", "/usr/local/lib/"})
    if (fs::exists(std::string(Dir) + kGhostscriptCheckFile)) return Dir;
  return {};
}

// Formats a number the way the window shows it for the current user. The expected texts then hold
// in any locale: 1.5 becomes "1.5" with a decimal point and "1,5" with a decimal comma.
std::string Threshold(double Value) {
  return FormatRegionalReal(Value, platform::UserDecimalSeparator());
}

// A control's value as the settings file writes it.
std::string ControlValue(TFMain& W, const TSettingKey& Key) {
  // The control is found by its object name, which must equal the name in the key table. If there
  // is none, all the casts below give null and the function returns a text naming the missing
  // control, so a comparison fails with a readable message.
  QWidget* C = W.findChild<QWidget*>(QLatin1String(Key.Control));
  // QAbstractButton covers check boxes and radio buttons alike.
  if (auto* B = qobject_cast<QAbstractButton*>(C)) return B->isChecked() ? "1" : "0";
  if (auto* S = qobject_cast<QSpinBox*>(C)) return std::to_string(S->value());
  if (auto* L = qobject_cast<QComboBox*>(C)) return std::to_string(L->currentIndex());
  if (auto* E = qobject_cast<QLineEdit*>(C)) return E->text().toStdString();
  return "(no control " + std::string(Key.Control) + ")";
}

// The counterpart of ControlValue for a control at its default, in the same spelling. Real numbers
// take the regional separator, texts start empty, and the other kinds are written as whole
// numbers, so a switch that is on by default gives "1".
std::string DefaultText(const TSettingKey& Key) {
  switch (Key.Kind) {
    case TSettingKind::skReal:
      return Threshold(Key.Default);
    case TSettingKind::skText:
      return "";
    default:
      return std::to_string(static_cast<int>(Key.Default));
  }
}

// A text as a read of the written file returns it: as on Windows, blanks around
// it and one pair of enclosing quotes are not kept.
std::string AsReadBack(const std::string& Text) {
  // The text is placed in a file of one key and parsed by the real reader, so the expectation
  // follows the reader's own trimming rules. A text of two blanks, for instance, comes back empty.
  const IniFile Ini("[S]\r\nK=" + Text + "\r\n");
  return *Ini.ReadString("S", "K");
}

// Depends on the order of TSettingKind: kinds declared before skBool are left out of the control
// checks. Control must not be null; an empty name marks a key without a control.
bool IsControlKey(const TSettingKey& Key) {
  return Key.Kind >= TSettingKind::skBool && *Key.Control != '\0';
}

// Gives each test its own window and temporary folder and replaces everything that would wait for
// a user. Message boxes are recorded in Messages, and file dialogs are answered from DialogAnswer,
// so a test sets that member before it runs a command.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is in place before the window is built, so a message shown during construction is
    // recorded as well. It captures the fixture and must be removed before the fixture goes away.
    SetMessageBoxHook([this](TMsgKind, const QString& Text) {
      Messages.push_back(Text.toStdString());
      return TMsgAnswer::maOK;
    });
    TWindowServices Services;
    // Stands in for running the dialog. The dialog is only remembered, so that a test can inspect
    // its filters and options, and the answer is the path the user would have picked.
    Services.RunSettingsDialog = [this](QFileDialog* Dialog) {
      LastDialog = Dialog;
      ++DialogRuns;
      return DialogAnswer;
    };
    W = std::make_unique<TFMain>(std::move(Services));
    // The save checks for Ghostscript first; point it at the installed library
    // so that no search runs.
    W->EditConverterPath->setText(QString::fromStdString(GhostscriptLibraryFolder()));
  }

  // The window goes first, while the hook still catches any message it may show on closing. Then
  // the hook is cleared, because it refers to this fixture.
  void TearDown() override {
    W.reset();
    SetMessageBoxHook(nullptr);
  }

  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
  // Written in binary mode so that the CR LF in the test texts reaches the file unchanged; Read
  // does the same for comparisons byte by byte.
  void Write(const std::string& Name, const std::string& Text) const {
    std::ofstream Out(Path(Name), std::ios::binary);
    Out << Text;
  }
  std::string Read(const std::string& Name) const {
    std::ifstream In(Path(Name), std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  // Loads into the same window each time. What a load leaves alone, such as earlier style entries
  // or a printer the file does not mention, carries over from one call to the next within a test.
  void Load(const std::string& Text) {
    Write("in.cfg", Text);
    W->LoadSettings(Path("in.cfg"));
  }
  // The window's settings file as SaveSettings writes it, read back.
  IniFile Saved(const std::string& Name = "out.cfg") {
    // Repeated calls with the same name save over the earlier file, which SaveSettings updates and
    // does not start afresh.
    W->SaveSettings(Path(Name));
    return IniFile::Load(Path(Name));
  }

  test::TTempFolder Temp;
  // Initialised from Temp, so it has to stay declared after it.
  const fs::path Dir = Temp.Path();
  std::unique_ptr<TFMain> W;
  std::vector<std::string> Messages;
  std::string DialogAnswer;  // empty: Cancel
  // Borrowed from the window, and null until the first dialog runs.
  QFileDialog* LastDialog = nullptr;
  int DialogRuns = 0;
};

// Controls, flag and version are first moved off their defaults, because a load that skipped one
// of them would otherwise go unnoticed in a new window.
TEST_F(SettingsFileTest, EmptyFileGivesExactlyTheDefaultsAndAllRound) {
  // Move some controls away from their defaults first.
  W->CBEmbedAll->setChecked(false);
  W->EditResolution->setValue(600);
  W->CBLineColor->setCurrentIndex(3);
  W->EditAlwaysEmbed->setText(QStringLiteral("Arial"));
  W->EditColorImageDT->setText(QStringLiteral("9"));
  ui::SetRadioChecked(W->RBThickRect, true);
  W->EditDisplayPage->setValue(5);
  W->Modified = true;
  W->SettingsVersion = "old";

  Load("");
  // Goes through the key table, so a new key that has a control is checked here without further
  // work.
  for (const TSettingKey& Key : kSettingKeys) {
    if (IsControlKey(Key)) {
      EXPECT_EQ(ControlValue(*W, Key), DefaultText(Key)) << Key.Key;
    }
  }
  EXPECT_EQ(W->CBConfiguration->currentText(), QStringLiteral("All-round"));
  EXPECT_EQ(W->EditDisplayPage->value(), 1);
  EXPECT_FALSE(W->GBLineStyle->isEnabled());  // "Invisible rectangle" chosen
  EXPECT_EQ(W->SettingsVersion, "");
  EXPECT_TRUE(W->StyleList.empty());
  EXPECT_FALSE(W->Modified);
}

// The file's own values are read first and the preset is applied afterwards. The resolution 1000
// belongs to neither preset used here, so the result shows which step had the last word: 600 from
// preset 2, 1200 from the default preset, and 1000 only under Custom.
TEST_F(SettingsFileTest, PresetOrderEffects) {
  struct Case {
    const char* File;
    int Resolution;
  };
  const Case Cases[] = {
      {"[General]\r\nResolution=1000\r\nConfiguration=2\r\n", 600},   // the preset replaces it
      {"[General]\r\nResolution=1000\r\nConfiguration=0\r\n", 1000},  // Custom keeps it
      {"[General]\r\nResolution=1000\r\n", 1200},                     // All-round by default
  };
  for (const Case& C : Cases) {
    Load(C.File);
    EXPECT_EQ(W->EditResolution->value(), C.Resolution) << C.File;
  }
}

TEST_F(SettingsFileTest, OpenedScreenFileKeepsScreenUnlessAValueDiffers) {
  W->CBConfiguration->setCurrentIndex(2);
  // The handler is called directly, as a choice by the user would, so that the preset's values are
  // in the controls before the save.
  W->CBConfigurationChange();
  W->SaveSettings(Path("screen.cfg"));

  // Elsewhere first, so that the load changes controls as a user would.
  W->CBConfiguration->setCurrentIndex(4);
  W->CBConfigurationChange();
  DialogAnswer = Path("screen.cfg");
  W->OpenCmdExecute();
  EXPECT_EQ(W->CBConfiguration->currentText(), QStringLiteral("Screen"));
  EXPECT_EQ(W->EditResolution->value(), 600);
  EXPECT_FALSE(W->CBEmbedAll->isChecked());
  EXPECT_FALSE(W->Modified);
  EXPECT_EQ(W->SettingsFileName, Path("screen.cfg"));
  EXPECT_EQ(W->windowTitle().toStdString(), "Pelquin Writer - [" + Path("screen.cfg") + "]");
  ASSERT_NE(LastDialog, nullptr);
  EXPECT_EQ(LastDialog, W->OpenDialog);
  EXPECT_EQ(LastDialog->defaultSuffix(), QStringLiteral("cfg"));
  EXPECT_EQ(LastDialog->nameFilters(), QStringList{QStringLiteral("Pelquin settings (*.cfg)")});

  IniFile Ini = IniFile::Load(Path("screen.cfg"));
  // The file still names the Screen preset, but one value no longer fits it. Opening it must keep
  // the differing value and show "Custom", and this switch during the load must not count as a
  // change by the user.
  Ini.WriteBool("General", "DetectBlends", false);
  Ini.Save(Path("screen.cfg"));
  W->OpenCmdExecute();
  EXPECT_EQ(W->CBConfiguration->currentText(), QStringLiteral("Custom"));
  EXPECT_FALSE(W->CBDetectBlends->isChecked());
  EXPECT_FALSE(W->Modified);
}

TEST_F(SettingsFileTest, ListsRadioButtonsAndSpinRanges) {
  // Index 9 lies outside the colour list, which leaves nothing selected. With all three buttons at
  // 0 none is checked, and the line style group is enabled because "Invisible rectangle" is not
  // chosen.
  Load("[Display]\r\nLineColor=9\r\nNoRect=0\r\nThinRect=0\r\nThickRect=0\r\n");
  EXPECT_EQ(W->CBLineColor->currentIndex(), -1);
  EXPECT_FALSE(W->RBNoRect->isChecked());
  EXPECT_FALSE(W->RBThinRect->isChecked());
  EXPECT_FALSE(W->RBThickRect->isChecked());
  EXPECT_TRUE(W->GBLineStyle->isEnabled());

  // Two buttons of one group are both stored as 1. They exclude each other and are set in file key
  // order, so the later one, ThinRect, stays checked.
  Load("[Display]\r\nNoRect=1\r\nThinRect=1\r\nMagnification=-1\r\n");
  EXPECT_FALSE(W->RBNoRect->isChecked());
  EXPECT_TRUE(W->RBThinRect->isChecked());
  EXPECT_FALSE(W->RBThickRect->isChecked());
  EXPECT_TRUE(W->GBLineStyle->isEnabled());
  EXPECT_EQ(W->CBMagnification->currentIndex(), -1);

  // Spin boxes pull values into their range: 10 becomes 72 and 5000 becomes 2400, while 500 fits
  // the subset limit. Configuration=0 is needed here, as a preset would replace the resolution.
  Load(
      "[General]\r\nConfiguration=0\r\nResolution=10\r\n"
      "[ColorImages]\r\nResolutionColor=5000\r\n[Fonts]\r\nEditMaxSubset=500\r\n");
  EXPECT_EQ(W->EditResolution->value(), 72);
  EXPECT_EQ(W->EditResolutionColor->value(), 2400);
  EXPECT_EQ(W->EditMaxSubset->value(), 500);
}

TEST_F(SettingsFileTest, OddValuesAndStyleEntries) {
  // An entry present before the load shows that loading appends: one existing entry and two from
  // the file make three.
  W->StyleList.push_back({"Existing", TStyleInfo{4, true}});
  // Count=2 decides how many entries are read, so Name_2 is ignored. Any non-zero Checked counts
  // as on, and 0x3 is read as hexadecimal 3. The second entry has no Checked or Level line and
  // gets false and 1.
  Load(
      "[Styles]\r\nCount=2\r\nChecked_0=7\r\nLevel_0=0x3\r\nName_0=Heading 1\r\nName_1=Quote\r\n"
      "Name_2=Beyond the count\r\n"
      "[ColorImages]\r\nColorImageDownsampleTreshold=abc\r\n"
      "[GrayImages]\r\nGrayImageDownsampleTreshold=2\r\n"
      "[Advanced]\r\nDSCComments=0\r\nDocInfo=abc\r\n");
  ASSERT_EQ(W->StyleList.size(), 3u);
  EXPECT_EQ(W->StyleList[0].first, "Existing");
  EXPECT_EQ(W->StyleList[1].first, "Heading 1");
  EXPECT_TRUE(W->StyleList[1].second.Checked);
  EXPECT_EQ(W->StyleList[1].second.Level, 3);
  EXPECT_EQ(W->StyleList[2].first, "Quote");
  EXPECT_FALSE(W->StyleList[2].second.Checked);
  EXPECT_EQ(W->StyleList[2].second.Level, 1);
  EXPECT_EQ(W->EditColorImageDT->text().toStdString(), Threshold(1.5));
  EXPECT_EQ(W->EditGrayImageDT->text().toStdString(), Threshold(2));
  EXPECT_TRUE(W->CBDocInfo->isChecked());   // not an integer: the default
  EXPECT_FALSE(W->CBDocInfo->isEnabled());  // the DSC rule ran after DSCComments
}

TEST_F(SettingsFileTest, PrinterVersionAndGhostscriptFolder) {
  W->CBPrinters->clear();
  W->CBPrinters->addItems({QStringLiteral("Pelquin Writer"), QStringLiteral("HP LaserJet")});
  W->CBPrinters->setCurrentIndex(1);
  const QString FolderText = W->EditConverterPath->text();
  // A known folder is set so that the first load, which has no GhostDir, can be seen to leave it
  // alone. The next load replaces it without touching the path shown in the edit field.
  W->GhostscriptFolder = "/usr/known/";

  Load("[Initialize]\r\nVersion=3.01\r\n");
  EXPECT_EQ(W->CBPrinters->currentIndex(), 1);  // missing key: the chosen printer stays
  EXPECT_EQ(W->SettingsVersion, "3.01");
  EXPECT_EQ(W->GhostscriptFolder, "/usr/known/");

  Load("[General]\r\nPSPrinter=hp laserjet\r\nGhostDir=/opt/gs/\r\n");
  EXPECT_EQ(W->CBPrinters->currentIndex(), -1);  // only the exact name counts
  EXPECT_EQ(W->GhostscriptFolder, "/opt/gs/");
  EXPECT_EQ(W->EditConverterPath->text(), FolderText);

  Load("[General]\r\nPSPrinter=Pelquin Writer\r\n");
  EXPECT_EQ(W->CBPrinters->currentIndex(), 0);

  // The save writes its own version 3.02 and not the one loaded. GhostDir comes from the folder in
  // the edit field, although a load had set GhostscriptFolder to /opt/gs/.
  const IniFile Ini = Saved();
  EXPECT_EQ(Ini.ReadString("Initialize", "Version"), "3.02");
  EXPECT_EQ(Ini.ReadString("General", "PSPrinter"), "Pelquin Writer");
  EXPECT_EQ(Ini.ReadString("General", "GhostDir"), GhostscriptLibraryFolder());
  W->CBPrinters->setCurrentIndex(-1);
  EXPECT_EQ(Saved().ReadString("General", "PSPrinter"), "");
}

TEST_F(SettingsFileTest, FreshFileHasEveryKeyInOrderAndSavesAreRepeatable) {
  Load("");
  W->Modified = true;
  W->SaveSettings(Path("a.cfg"));
  EXPECT_FALSE(W->Modified);
  const std::string First = Read("a.cfg");
  // The first save creates the file and this one updates it. Equal bytes show that updating adds
  // no lines and moves none.
  W->SaveSettings(Path("a.cfg"));
  EXPECT_EQ(Read("a.cfg"), First);

  // Sections in the order they first appear, keys in table order within each;
  // every line ends in CR LF.
  std::vector<std::string> Sections;
  for (const TSettingKey& Key : kSettingKeys)
    if (std::find(Sections.begin(), Sections.end(), Key.Section) == Sections.end())
      Sections.push_back(Key.Section);
  // The values are taken from the saved file itself, so the comparison below is about layout
  // alone: section order, key order, the blank line between sections and the line ends.
  const IniFile One(First);
  std::string Expected;
  for (const std::string& Section : Sections) {
    if (!Expected.empty()) Expected += "\r\n";
    Expected += "[" + Section + "]\r\n";
    for (const TSettingKey& Key : kSettingKeys) {
      if (Section != Key.Section) continue;
      Expected += std::string(Key.Key) + "=" + *One.ReadString(Key.Section, Key.Key) + "\r\n";
    }
  }
  EXPECT_EQ(First, Expected);
  EXPECT_NE(First.find("[General]\r\nGhostDir="), std::string::npos);
  EXPECT_NE(First.find("IncludeDocInfo=1\r\nResolution=1200\r\n"), std::string::npos);

  // Loading what was saved and saving again changes nothing either.
  W->LoadSettings(Path("a.cfg"));
  // b.cfg is a new file, so its contents come entirely from what the window loaded, not from lines
  // already standing there.
  W->SaveSettings(Path("b.cfg"));
  EXPECT_EQ(Read("b.cfg"), First);
}

TEST_F(SettingsFileTest, ShrunkStyleListKeepsTheOldEntriesInTheFile) {
  // Twelve entries give numbers of two digits as well, so Name_10 and Name_11 take part beside
  // Name_1.
  std::string File = "[Styles]\r\nCount=12\r\n";
  for (int N = 0; N < 12; ++N)
    File += "Checked_" + std::to_string(N) + "=1\r\nLevel_" + std::to_string(N) + "=2\r\nName_" +
            std::to_string(N) + "=Style " + std::to_string(N) + "\r\n";
  Write("styles.cfg", File);
  W->LoadSettings(Path("styles.cfg"));
  ASSERT_EQ(W->StyleList.size(), 12u);
  // Leaves entries 0 to 8. The save lowers Count to 9 and updates these, while the lines numbered
  // 9 to 11 stay in the file; readers go by Count and therefore get nine styles.
  W->StyleList.resize(9);
  W->StyleList[0].second.Level = 5;

  W->SaveSettings(Path("styles.cfg"));
  const IniFile Ini = IniFile::Load(Path("styles.cfg"));
  EXPECT_EQ(Ini.ReadInteger("Styles", "Count"), 9);
  EXPECT_EQ(Ini.ReadInteger("Styles", "Level_0"), 5);
  EXPECT_EQ(Ini.ReadString("Styles", "Name_11"), "Style 11");
  EXPECT_EQ(ReadStoredStyles(Ini).size(), 9u);
}

TEST_F(SettingsFileTest, ArchiveAndProtectionShowOnTheirPageAndPasswordFilesSurviveASave) {
  Load(
      "[Standards]\r\nPDFA=2\r\n[Security]\r\nEncrypt=1\r\nAllowCopy=0\r\n"
      "UserPasswordFile=/home/ann/.pdfpass\r\nOwnerPasswordFile=/home/ann/.owner\r\n");
  EXPECT_EQ(W->CBPdfA->currentText(), QStringLiteral("PDF/A-2b"));
  EXPECT_TRUE(W->CBEncrypt->isChecked());
  EXPECT_FALSE(W->CBAllowCopy->isChecked());
  EXPECT_TRUE(W->CBAllowPrint->isEnabled());
  // out.cfg does not exist yet, so the password file paths can only have come from the window.
  // They are not lines preserved from an older file.
  const IniFile Out = Saved();
  EXPECT_EQ(Out.ReadString("Standards", "PDFA", ""), "2");
  EXPECT_EQ(Out.ReadString("Security", "UserPasswordFile", ""), "/home/ann/.pdfpass");
  EXPECT_EQ(Out.ReadString("Security", "OwnerPasswordFile", ""), "/home/ann/.owner");
  // Permissions mean nothing without encryption.
  W->CBEncrypt->setChecked(false);
  EXPECT_FALSE(W->CBAllowPrint->isEnabled());
}

TEST_F(SettingsFileTest, HandWrittenWindowsFileKeepsEveryForeignLine) {
  const std::string Original =
      "; Pelquin Writer settings, copied from the office PC\r\n"
      "[Fonts]\r\n"
      "AlwaysEmbed=Arial\r\n"
      "EmbedAll=0\r\n"
      "MyFontNote=keep this\r\n"
      "\r\n"
      "[Extra]\r\n"
      "Anything=goes\r\n"
      "; trailing comment\r\n"
      "\r\n"
      "[General]\r\n"
      "Configuration=0\r\n"
      "Resolution=600\r\n"
      "UnknownKey=1\r\n";
  Write("hand.cfg", Original);
  W->LoadSettings(Path("hand.cfg"));
  EXPECT_EQ(W->EditResolution->value(), 600);
  EXPECT_FALSE(W->CBEmbedAll->isChecked());
  W->SaveSettings(Path("hand.cfg"));

  const std::string After = Read("hand.cfg");
  // The search position moves forward with each match, so the loop checks the order of the lines
  // as well as their presence. The sections the file lacked are expected after its own last line.
  std::size_t At = 0;
  for (const char* Line :
       {"; Pelquin Writer settings, copied from the office PC\r\n", "[Fonts]\r\n",
        "AlwaysEmbed=Arial\r\n", "EmbedAll=0\r\n", "MyFontNote=keep this\r\n", "[Extra]\r\n",
        "Anything=goes\r\n", "; trailing comment\r\n", "[General]\r\n", "Configuration=0\r\n",
        "Resolution=600\r\n", "UnknownKey=1\r\n", "[Initialize]\r\n", "[Styles]\r\n",
        "[Advanced]\r\n"}) {
    const std::size_t Found = After.find(Line, At);
    ASSERT_NE(Found, std::string::npos) << Line;
    At = Found + 1;
  }
  // The keys we own join their sections where those stand.
  EXPECT_NE(After.find("MyFontNote=keep this\r\nSubset=1\r\nEditMaxSubset=100\r\n"),
            std::string::npos);
  // New keys follow the last line of their section, whether or not that line is a key the program
  // knows.
  EXPECT_NE(After.find("UnknownKey=1\r\nGhostDir="), std::string::npos);
  // No line break other than CR LF.
  for (std::size_t I = 0; I < After.size(); ++I) {
    if (After[I] == '\n') {
      ASSERT_TRUE(I > 0 && After[I - 1] == '\r');
    }
  }
}

TEST_F(SettingsFileTest, BadThresholdStopsTheSaveBeforeAnythingIsWritten) {
  W->SaveSettings(Path("keep.cfg"));
  const std::string Before = Read("keep.cfg");
  // Flipped so that a save which wrote some keys before it reached the bad number would leave a
  // visible difference in the file.
  W->CBEmbedAll->setChecked(!W->CBEmbedAll->isChecked());
  W->EditGrayImageDT->setText(QStringLiteral("abc"));
  W->Modified = true;
  // Reaching the line after the save means that nothing was thrown, which is reported as a
  // failure. The message must quote the text as it was typed.
  try {
    W->SaveSettings(Path("keep.cfg"));
    ADD_FAILURE() << "saved";
  } catch (const SettingsError& E) {
    EXPECT_STREQ(E.what(), "'abc' is not a valid floating point value");
  }
  EXPECT_EQ(Read("keep.cfg"), Before);
  EXPECT_TRUE(W->Modified);
}

TEST_F(SettingsFileTest, SaveWithoutAFileBehavesAsSaveAs) {
  W->Modified = true;
  const QString Caption = W->windowTitle();
  // DialogAnswer is still empty, which counts as Cancel. The call returns false and leaves flag,
  // caption and file name untouched.
  EXPECT_FALSE(W->SaveCurrentSettings());  // cancelled
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_TRUE(W->Modified);
  EXPECT_EQ(W->windowTitle(), Caption);
  EXPECT_TRUE(W->SettingsFileName.empty());
  ASSERT_EQ(LastDialog, W->SaveDialog);
  EXPECT_EQ(LastDialog->defaultSuffix(), QStringLiteral("cfg"));
  EXPECT_EQ(LastDialog->nameFilters(), QStringList{QStringLiteral("Pelquin settings (*.cfg)")});
  EXPECT_EQ(LastDialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(LastDialog->testOption(QFileDialog::DontConfirmOverwrite));

  // A remembered name whose file is gone asks again.
  W->SettingsFileName = Path("gone.cfg");
  DialogAnswer = Path("chosen.cfg");
  EXPECT_TRUE(W->SaveCurrentSettings());
  EXPECT_EQ(DialogRuns, 2);
  EXPECT_EQ(W->SettingsFileName, Path("chosen.cfg"));
  EXPECT_TRUE(fs::exists(Path("chosen.cfg")));
  EXPECT_FALSE(fs::exists(Path("gone.cfg")));
  EXPECT_FALSE(W->Modified);
  EXPECT_EQ(W->windowTitle().toStdString(), "Pelquin Writer - [" + Path("chosen.cfg") + "]");

  // Now the file exists: Save writes it without asking, caption unchanged.
  W->setWindowTitle(QStringLiteral("other"));
  W->EditResolution->setValue(2400);
  EXPECT_TRUE(W->SaveCurrentSettings());
  EXPECT_EQ(DialogRuns, 2);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("other"));
  EXPECT_EQ(IniFile::Load(Path("chosen.cfg")).ReadInteger("General", "Resolution"), 2400);
}

TEST_F(SettingsFileTest, UnwritableTargetKeepsModifiedAndCaption) {
  W->Modified = true;
  // The folder does not exist, so the file cannot be created. By then the chosen path is already
  // the current file name, while the flag and the caption change only after a successful write.
  DialogAnswer = Path("no such folder/x.cfg");
  try {
    W->SaveSettingsAs();
    ADD_FAILURE() << "saved";
  } catch (const SettingsError& E) {
    EXPECT_EQ(std::string(E.what()), "Unable to write to " + Path("no such folder/x.cfg"));
  }
  EXPECT_TRUE(W->Modified);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Pelquin Writer"));
  EXPECT_EQ(W->SettingsFileName, Path("no such folder/x.cfg"));
}

TEST_F(SettingsFileTest, SaveAsDefaultLeavesTheSettingsFileName) {
  W->DefaultSettingsFileName = Path("pelquin.ini");
  DialogAnswer = Path("mine.cfg");
  W->OpenCmdExecute();  // a missing file loads as the defaults
  // Creates the file that was opened by name only. SaveCmdExecute further down finds it and writes
  // to it without running the dialog.
  W->SaveSettings(Path("mine.cfg"));

  W->EditResolution->setValue(300);
  W->SaveAsDefaultExecute();
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Pelquin Writer"));
  EXPECT_EQ(W->SettingsFileName, Path("mine.cfg"));
  EXPECT_EQ(IniFile::Load(Path("pelquin.ini")).ReadInteger("General", "Resolution"), 300);

  // Differs from the 300 stored as the default, so the two reads below show which file the command
  // wrote. Saving as default must not have redirected later saves.
  W->EditResolution->setValue(4000);
  W->SaveCmdExecute();
  EXPECT_EQ(IniFile::Load(Path("mine.cfg")).ReadInteger("General", "Resolution"), 4000);
  EXPECT_EQ(IniFile::Load(Path("pelquin.ini")).ReadInteger("General", "Resolution"), 300);
}

TEST_F(SettingsFileTest, OpenCancelledChangesNothing) {
  W->SettingsFileName = Path("before.cfg");
  W->EditResolution->setValue(300);
  W->OpenCmdExecute();
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_EQ(W->SettingsFileName, Path("before.cfg"));
  EXPECT_EQ(W->EditResolution->value(), 300);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Pelquin Writer"));

  // Without a display nobody can answer the real dialog: it counts as Cancel
  // instead of waiting for ever.
  TFMain Plain;
  Plain.SettingsFileName = Path("before.cfg");
  // Stops the test here if dialogs could appear, since the next calls would then wait for a user.
  ASSERT_TRUE(MessageBoxesSuppressed());
  Plain.OpenCmdExecute();
  EXPECT_FALSE(Plain.SaveSettingsAs());
  EXPECT_EQ(Plain.SettingsFileName, Path("before.cfg"));
}

TEST_F(SettingsFileTest, ToolbarCommandsReportErrorsInTheErrorBox) {
  W->SettingsFileName = Path("keep.cfg");
  W->SaveSettings(Path("keep.cfg"));
  const std::string Before = Read("keep.cfg");

  W->EditMonoImageDT->setText(QStringLiteral("1.5.5"));
  // Triggering the action goes through the toolbar path, which turns the SettingsError into a
  // message box. A direct call of SaveSettings would throw it to the test.
  W->SaveCmd->trigger();
  // An assertion and not an expectation, because the next line reads the first element.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "'1.5.5' is not a valid floating point value");
  EXPECT_EQ(Read("keep.cfg"), Before);

  W->EditMonoImageDT->setText(QString::fromStdString(Threshold(3)));
  DialogAnswer = Path("missing/x.cfg");
  W->SaveAsCmd->trigger();
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "Unable to write to " + Path("missing/x.cfg"));

  DialogAnswer = Path("keep.cfg");
  // An unsaved 7 in the field shows that the open really reads the file, which brings back 1.5.
  W->EditMonoImageDT->setText(QStringLiteral("7"));
  W->OpenCmd->trigger();
  EXPECT_EQ(W->EditMonoImageDT->text().toStdString(), Threshold(1.5));
  EXPECT_EQ(W->windowTitle().toStdString(), "Pelquin Writer - [" + Path("keep.cfg") + "]");

  W->DefaultSettingsFileName = Path("pelquin.ini");
  W->SaveAsDefault->trigger();
  EXPECT_TRUE(fs::exists(Path("pelquin.ini")));
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Pelquin Writer"));
  EXPECT_EQ(Messages.size(), 2u);
}

// Thresholds follow the user's number format, here one with a decimal comma.
TEST_F(SettingsFileTest, ThresholdsUseTheRegionalDecimalSeparator) {
  // The locale is built inside the temporary folder, so nothing is installed on the system, and
  // the test is skipped where the tools for it are missing.
  const std::string Locales = Path("locales");
  const std::string Make =
      "localedef -i de_DE -f UTF-8 '" + Locales + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(("mkdir -p '" + Locales + "' && " + Make).c_str()) != 0)
    GTEST_SKIP() << "cannot build a decimal-comma locale here (localedef, locales)";
  ::setenv("LOCPATH", Locales.c_str(), 1);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The destructor removes both variables on any way out of the test, including the early return
  // of a failed assertion, so that tests run later in this process do not see the decimal comma.
  struct Restore {
    ~Restore() {
      ::unsetenv("LC_ALL");
      ::unsetenv("LOCPATH");
    }
  } RestoreEnvironment;
  // Confirms that the new environment took effect; otherwise the expectations below would say
  // nothing about commas.
  ASSERT_EQ(platform::UserDecimalSeparator(), ',');

  // With a decimal comma "2,25" is a number and "2.25" is not, so the second threshold falls back
  // to its default of 1.5, shown as "1,5".
  Load(
      "[General]\r\nConfiguration=0\r\n"
      "[ColorImages]\r\nColorImageDownsampleTreshold=2,25\r\n"
      "[GrayImages]\r\nGrayImageDownsampleTreshold=2.25\r\n");
  EXPECT_EQ(W->EditColorImageDT->text(), QStringLiteral("2,25"));
  EXPECT_EQ(W->EditGrayImageDT->text(), QStringLiteral("1,5"));

  // Saving parses the text and formats it anew, which drops the trailing zeros: "0,100" is stored
  // as "0,1".
  W->EditMonoImageDT->setText(QStringLiteral("0,100"));
  W->SaveSettings(Path("comma.cfg"));
  const std::string Text = Read("comma.cfg");
  EXPECT_NE(Text.find("ColorImageDownsampleTreshold=2,25\r\n"), std::string::npos);
  EXPECT_NE(Text.find("GrayImageDownsampleTreshold=1,5\r\n"), std::string::npos);
  EXPECT_NE(Text.find("MonoImageDownsampleTreshold=0,1\r\n"), std::string::npos);

  W->EditMonoImageDT->setText(QStringLiteral("1.5"));
  EXPECT_THROW(W->SaveSettings(Path("comma.cfg")), SettingsError);
  EXPECT_EQ(Read("comma.cfg"), Text);
}

// Whatever a file holds, it loads, and what the window then saves loads into
// another window as the same settings.
TEST_F(SettingsFileTest, AnyFileLoadsAndItsSaveLoadsTheSame) {
  std::vector<std::string> Inputs;
  // The sample files are found through PQ_SOURCE_DIR, which has to be set when the test runs.
  const fs::path Corpus = fs::path(std::getenv("PQ_SOURCE_DIR")) / "tests/fuzz/corpus";
  for (const auto& Entry : fs::directory_iterator(Corpus)) {
    std::ifstream In(Entry.path(), std::ios::binary);
    std::ostringstream Buf;
    Buf << In.rdbuf();
    Inputs.push_back(Buf.str());
  }
  ASSERT_FALSE(Inputs.empty());
  // Damaged copies of the first files: cut short, bytes overwritten, lines doubled.
  const std::size_t Seeds = Inputs.size();
  for (std::size_t I = 0; I < Seeds; ++I) {
    // A copy, because push_back may move the elements of the list and leave a reference dangling.
    const std::string Seed = Inputs[I];
    // A sample of 100 bytes is cut to 7 and to 60 bytes here. The loop below takes positions 3, 44
    // and 85 and adds two inputs for each, so such a sample yields eight more in total.
    for (std::size_t Cut = 7; Cut < Seed.size(); Cut += 53) Inputs.push_back(Seed.substr(0, Cut));
    for (std::size_t At = 3; At < Seed.size(); At += 41) {
      std::string Damaged = Seed;
      // The mask is not zero, so the byte is certain to change.
      Damaged[At] = static_cast<char>(Damaged[At] ^ 0x5A);
      Inputs.push_back(Damaged);
      // Repeats the stretch from the middle to the current position. At 44, the first 44 bytes are
      // followed by everything from byte 22 on, so bytes 22 to 43 occur twice.
      Inputs.push_back(Seed.substr(0, At) + Seed.substr(At / 2));
    }
  }

  TFMain Other;
  Other.EditConverterPath->setText(W->EditConverterPath->text());
  for (std::size_t I = 0; I < Inputs.size(); ++I) {
    SCOPED_TRACE("input " + std::to_string(I));
    // Both windows are reused for all inputs and loading appends styles, so each list is emptied
    // before its load.
    W->StyleList.clear();
    Load(Inputs[I]);
    EXPECT_FALSE(W->Modified);
    // The file stays from one input to the next, so each save after the first also has to cope
    // with lines left by the input before.
    W->SaveSettings(Path("again.cfg"));

    Other.StyleList.clear();
    Other.LoadSettings(Path("again.cfg"));
    for (const TSettingKey& Key : kSettingKeys) {
      if (IsControlKey(Key)) {
        // Texts are compared in the form a read returns them, since blanks at the ends and one
        // pair of quotes do not survive the file.
        ASSERT_EQ(ControlValue(Other, Key), AsReadBack(ControlValue(*W, Key))) << Key.Key;
      }
    }
    // Equal sizes are asserted first because the loop indexes both lists by the same number.
    ASSERT_EQ(Other.StyleList.size(), W->StyleList.size());
    for (std::size_t N = 0; N < W->StyleList.size(); ++N) {
      EXPECT_EQ(Other.StyleList[N].first, AsReadBack(W->StyleList[N].first));
      EXPECT_EQ(Other.StyleList[N].second.Level, W->StyleList[N].second.Level);
      EXPECT_EQ(Other.StyleList[N].second.Checked, W->StyleList[N].second.Checked);
    }
  }
}

}  // namespace
}  // namespace pq
