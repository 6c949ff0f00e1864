// SPDX-License-Identifier: AGPL-3.0-or-later
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/FileText.h"

namespace fs = std::filesystem;
using pq::IniFile;
using pq::test::ReadAll;
using pq::test::WriteAll;

namespace {

// Gives each test a fresh folder of its own, so a test can count the entries in it and tell
// whether a save left anything beside its target.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X in place, so the template has to be a mutable
    // string that outlives the call.
    std::string tmpl = (fs::temp_directory_path() / "pqiniXXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // The owner's rights are put back first, because a folder without them could not be emptied.
    // The error code keeps a failed clean-up from throwing out of TearDown.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Counts direct entries only, hidden ones included; the iterator does not descend and skips the
  // dot entries.
  std::size_t EntriesInDir() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

}  // namespace

TEST(IniParse, LookupIsCaseInsensitiveTrimmedAndFirstWins) {
  const IniFile ini(
      "; a comment = not a key\r\n"
      "Orphan=before any section\r\n"
      "[General]\r\n"
      "  Execute =  7  \r\n"
      "execute=0\r\n"
      "Quoted=\"C:\\Program Files\\\"\r\n"
      "Single='x'\r\n"
      "Unbalanced=\"x\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      "[ Display ]\n"  // LF alone, blanks inside the brackets
      "Page=0\n"
      "[general]\n"  // a second General is never looked at
      "Execute=9\n"
      "Other=1\n");
  // Execute stands three times: 7, then 0 in the same section, then 9 in the second General.
  // Getting 7 shows that both the first key and the first section win.
  EXPECT_EQ(ini.ReadString("GENERAL", "EXECUTE"), "7");
  EXPECT_EQ(ini.ReadInteger("General", "Execute"), 7);
  // One matching pair of quotes is taken off and backslashes are plain text, so the last one does
  // not escape the closing quote.
  EXPECT_EQ(ini.ReadString("General", "Quoted"), "C:\\Program Files\\");
  EXPECT_EQ(ini.ReadString("General", "Single"), "x");
  EXPECT_EQ(ini.ReadString("General", "Unbalanced"), "\"x");
  // A key with nothing after the equals sign is present with an empty value, unlike a line without
  // an equals sign, which is no key at all.
  EXPECT_EQ(ini.ReadString("General", "Empty"), "");
  EXPECT_FALSE(ini.ReadString("General", "NoEquals"));
  EXPECT_FALSE(ini.ReadString("General", "Other"));
  EXPECT_FALSE(ini.ReadString("General", "Orphan"));
  EXPECT_FALSE(ini.ReadString("General", "; a comment"));
  // The default of 5 tells a stored 0 from a missing key.
  EXPECT_EQ(ini.ReadInteger("Display", "Page", 5), 0);
  EXPECT_FALSE(ini.ReadString("Missing", "Page"));
  EXPECT_TRUE(ini.HasSection("display"));
}

TEST(IniParse, IntegerEncodings) {
  struct Case {
    const char* text;
    // No value means the text is refused, which must stay distinct from a parsed 0.
    std::optional<int> want;
  };
  // Hexadecimal is taken as a 32-bit pattern, so 0xFFFFFFFF is -1, while decimal 2147483648 is out
  // of range and refused. The smallest int is spelled as a subtraction because 2147483648 itself
  // does not fit an int literal.
  const Case cases[] = {
      {"0", 0},
      {"1200", 1200},
      {"-1", -1},
      {"+7", 7},
      {"0x3", 3},
      {"0X1f", 31},
      {"0x0000000A", 10},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},
      {"0x100000000", {}},
      {"0x", {}},
      {"0xg", {}},
      {"abc", {}},
      {"1.5", {}},
      {"12abc", {}},
      {"", {}},
      {"+-1", {}},
      {"--1", {}},
      {"1 2", {}},
      {"$10", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pq::ParseIniInteger(c.text), c.want) << "'" << c.text << "'";
}

// Any integer but zero is true. Word is read with both defaults to prove that text which is no
// integer gives back the default, and the word "true" is such text too.
TEST(IniParse, BooleansAreIntegersAndGarbageIsMissing) {
  const IniFile ini("[S]\nSeven=7\nZero=0\nHexZero=0x0\nMinus=-1\nWord=abc\nYes=true\n");
  EXPECT_TRUE(ini.ReadBool("S", "Seven", false));
  EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
  EXPECT_FALSE(ini.ReadBool("S", "HexZero", true));
  EXPECT_TRUE(ini.ReadBool("S", "Minus", false));
  EXPECT_TRUE(ini.ReadBool("S", "Word", true));
  EXPECT_FALSE(ini.ReadBool("S", "Word", false));
  EXPECT_FALSE(ini.ReadBool("S", "Yes", false));
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  EXPECT_EQ(ini.ReadInteger("S", "Word", 42), 42);
}

TEST(IniParse, RegionalReals) {
  struct Case {
    const char* text;
    char sep;
    std::optional<double> want;
  };
  // The whole text must be one finite number with the given separator; the other separator, a
  // second one, an overflow such as 1e999 and the words inf and nan are all refused.
  const Case cases[] = {
      {"1,5", ',', 1.5},  {"1.5", '.', 1.5},      {"1.5", ',', {}}, {"1,5", '.', {}},
      {" 2 ", '.', 2.0},  {"-0.25", '.', -0.25},  {"+3", '.', 3.0}, {".5", '.', 0.5},
      {"1e3", '.', 1000}, {"1,5E-2", ',', 0.015}, {"abc", '.', {}}, {"", '.', {}},
      {"1e", '.', {}},    {"inf", '.', {}},       {"nan", '.', {}}, {"1e999", '.', {}},
      {"1.5.5", '.', {}}, {"1 000", '.', {}},     {"-", '.', {}},   {",", ',', {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pq::ParseRegionalReal(c.text, c.sep), c.want) << "'" << c.text << "' sep " << c.sep;

  EXPECT_EQ(pq::FormatRegionalReal(1.5, ','), "1,5");
  EXPECT_EQ(pq::FormatRegionalReal(1.5, '.'), "1.5");
  EXPECT_EQ(pq::FormatRegionalReal(2.0, '.'), "2");
  EXPECT_EQ(pq::FormatRegionalReal(1234567.25, '.'), "1234567.25");
  // Fifteen significant digits are written, which also hides binary rounding: 0.1 + 0.2 is stored
  // as 0.30000000000000004 and comes out as 0.3.
  EXPECT_EQ(pq::FormatRegionalReal(1.0 / 3.0, '.'), "0.333333333333333");
  EXPECT_EQ(pq::FormatRegionalReal(0.1 + 0.2, '.'), "0.3");

  const IniFile ini("[S]\nT=1,25\nBad=abc\n");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "T", 1.5, ','), 1.25);
  // With a point as separator, "1,25" is refused as a whole instead of being read as 1, so the
  // default comes back.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "T", 1.5, '.'), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Bad", 1.5, '.'), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Missing", 1.5, '.'), 1.5);
}

TEST(IniParse, TextIsCutAfter2047Characters) {
  const std::string ascii(3000, 'a');
  std::string accented;
  for (int i = 0; i < 2100; ++i) accented += "\xC3\xA9";  // é
  const IniFile ini("[S]\nA=" + ascii + "\nU=" + accented + "\nShort=abc\n");
  EXPECT_EQ(ini.ReadString("S", "A")->size(), 2047u);
  const std::string u = *ini.ReadString("S", "U");
  // The 2100 accented letters take 4200 bytes; 2047 of them are kept, which is 4094 bytes.
  EXPECT_EQ(u.size(), 2047u * 2);  // characters, not bytes, and no split sequence
  EXPECT_EQ(ini.ReadString("S", "Short"), "abc");
}

TEST(IniWrite, KeysGoIntoTheirSectionAndForeignLinesStay) {
  IniFile ini(
      "; written by hand\n"
      "[Display]\n"
      "page = 0\n"
      "Custom=keep me\n"
      "\n"
      "[Mine]\n"
      "x=1\n"
      "[General]\n"
      "Execute=1\n"
      "Execute=5\n");
  ini.WriteBool("Display", "Page", true);            // replaced where it stands, spelling kept
  ini.WriteInteger("Display", "Magnification", 13);  // after the last line, before the blank one
  ini.WriteBool("General", "Execute", false);        // the first of two
  ini.WriteString("Color", "RGB", "0");              // new section at the end
  ini.WriteString("Color", "DIB", "1");
  // A replaced line loses the blanks around its equals sign, and every line ends in CR LF although
  // the input had LF alone.
  EXPECT_EQ(ini.Text(),
            "; written by hand\r\n"
            "[Display]\r\n"
            "page=1\r\n"
            "Custom=keep me\r\n"
            "Magnification=13\r\n"
            "\r\n"
            "[Mine]\r\n"
            "x=1\r\n"
            "[General]\r\n"
            "Execute=0\r\n"
            "Execute=5\r\n"
            "\r\n"
            "[Color]\r\n"
            "RGB=0\r\n"
            "DIB=1\r\n");
  EXPECT_EQ(ini.ReadInteger("General", "Execute"), 0);
  // Ten lines came in; Magnification, the blank separator, the Color header and its two keys make
  // fifteen.
  EXPECT_EQ(ini.LineCount(), 15u);
}

TEST(IniWrite, EmptyFileAndOddValues) {
  IniFile ini;
  EXPECT_EQ(ini.Text(), "");
  // Each CR and each LF in a value becomes one blank, so the text cannot open a section or add a
  // key when the file is read again.
  ini.WriteString("Fonts", "AlwaysEmbed", "Arial,\r\n[General]\nExecute=0");
  ini.WriteFloat("ColorImages", "T", 1.5, ',');
  EXPECT_EQ(ini.Text(),
            "[Fonts]\r\nAlwaysEmbed=Arial,  [General] Execute=0\r\n\r\n[ColorImages]\r\nT=1,5\r\n");
  EXPECT_FALSE(ini.HasSection("General"));
}

TEST(IniWrite, ByteOrderMarkAndLastLineWithoutBreakSurvive) {
  // The mark must be skipped when the first header is matched, yet written back. The unfinished
  // last line needs its break before a key is added, or the two would run together.
  IniFile ini("\xEF\xBB\xBF[General]\nExecute=1");
  EXPECT_EQ(ini.ReadInteger("General", "Execute"), 1);
  ini.WriteInteger("General", "Resolution", 600);
  EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF[General]\r\nExecute=1\r\nResolution=600\r\n");
}

TEST(IniWrite, ReparsedTextReadsWhatWasWritten) {
  IniFile ini("[A]\nk=1\n[B]\n");
  ini.WriteString("B", "name", "  padded  ");
  ini.WriteInteger("A", "n", -5);
  ini.WriteString("C", "k", "v=w");
  const IniFile again(ini.Text());
  EXPECT_EQ(again.Text(), ini.Text());
  // Blanks around a value do not survive the round trip, because parsing trims them.
  EXPECT_EQ(again.ReadString("B", "name"), "padded");
  EXPECT_EQ(again.ReadInteger("A", "n"), -5);
  // Only the first equals sign splits the line.
  EXPECT_EQ(again.ReadString("C", "k"), "v=w");
}

using IniSave = TempDir;

TEST_F(IniSave, WritesCrLfAndReplacesTheOldFile) {
  const fs::path file = dir_ / "pelquin.ini";
  WriteAll(file, "[General]\nExecute=1\n");
  ::chmod(file.c_str(), 0640);
  IniFile ini = IniFile::Load(file.string());
  ini.WriteBool("General", "Execute", false);
  ini.Save(file.string());
  EXPECT_EQ(ReadAll(file), "[General]\r\nExecute=0\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The rewritten file must keep the rights of the one it replaces.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesInDir(), 1u);

  // A file that does not exist loads as empty settings, not as an error.
  EXPECT_EQ(IniFile::Load((dir_ / "missing.cfg").string()).Text(), "");
}

TEST_F(IniSave, UnwritableTargetsFailCleanly) {
  const fs::path file = dir_ / "old.cfg";
  WriteAll(file, "[General]\nExecute=1\n");
  ::chmod(file.c_str(), 0444);
  IniFile ini;
  ini.WriteInteger("General", "Execute", 0);

  const fs::path missing = dir_ / "no such folder" / "x.cfg";
  // A read-only file, a path in a folder that does not exist, and a folder itself. The first must
  // fail although the folder's rights alone would allow a rename over it.
  for (const fs::path& target : {file, missing, dir_}) {
    try {
      ini.Save(target.string());
      ADD_FAILURE() << "saved to " << target;
    } catch (const pq::SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + target.string());
    }
  }
  // The LF endings show that the old file was not rewritten at all.
  EXPECT_EQ(ReadAll(file), "[General]\nExecute=1\n");
  EXPECT_EQ(EntriesInDir(), 1u);  // no temporary file left behind
  EXPECT_THROW(ini.Save(""), pq::SettingsError);
}

TEST_F(IniSave, ALinkStaysALink) {
  const fs::path real = dir_ / "real.cfg";
  const fs::path link = dir_ / "link.cfg";
  WriteAll(real, "[General]\n");
  fs::create_symlink(real, link);
  IniFile ini = IniFile::Load(link.string());
  ini.WriteInteger("General", "Resolution", 72);
  ini.Save(link.string());
  // A rename onto the link's own path would replace the link with a plain file, so the save has to
  // reach the file it points to.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "[General]\r\nResolution=72\r\n");
}
