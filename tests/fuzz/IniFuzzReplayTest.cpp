// SPDX-License-Identifier: AGPL-3.0-or-later
// Runs the settings-file fuzz target over the stored corpus and over a corpus
// generated here by mutating typical files, so every build exercises it without
// libFuzzer.
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Defined in IniFuzzTarget.cpp with the C linkage libFuzzer looks for. It returns 0 when all its
// checks hold and aborts the process on the first that does not, so such a failure ends the whole
// test program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace std::string_literals;

int RunTarget(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Writes each key of kSettingKeys in the form its kind calls for, so the mutations also start from
// a complete file. Reals get a decimal comma.
std::string DefaultsFile() {
  pq::IniFile ini;
  for (const auto& k : pq::kSettingKeys) {
    if (k.Kind == pq::TSettingKind::skText || k.Kind == pq::TSettingKind::skGhostDir ||
        k.Kind == pq::TSettingKind::skPrinter)
      ini.WriteString(k.Section, k.Key, "");
    else if (k.Kind == pq::TSettingKind::skVersion)
      ini.WriteString(k.Section, k.Key, pq::kSettingsVersion);
    else if (k.Kind == pq::TSettingKind::skReal)
      ini.WriteFloat(k.Section, k.Key, k.Default, ',');
    else if (k.Kind == pq::TSettingKind::skStyles)
      pq::WriteStoredStyles(ini, {{"Heading 1", {1, true}}, {"Heading 2", {2, false}}});
    else
      ini.WriteInteger(k.Section, k.Key, static_cast<int>(k.Default));
  }
  return ini.Text();
}

// The seed with the byte-order mark needs its s suffix: it holds two zero bytes, and a plain
// literal would be cut off at the first.
std::vector<std::string> Seeds() {
  return {
      "",
      DefaultsFile(),
      "; settings copied from the old PC\r\n"
      "[Fonts]\r\nEmbedAll=0\r\nAlwaysEmbed=\"Arial,Tahoma\"\r\n"
      "[General]\r\nConfiguration=2\r\nResolution=1000\r\nMyOwnKey=hello\r\n\r\n"
      "[Styles]\r\nCount=3\r\nChecked_0=7\r\nLevel_0=0x3\r\nName_0=Heading 1\r\n"
      "[ColorImages]\r\nColorImageDownsampleTreshold=abc\r\n",
      "[Styles]\nCount=2147483647\nName_0=x\n",
      "[Styles]\nCount=0x7FFFFFFF\n[Styles]\nCount=1\n",
      "[General\nExecute=1\n[]\n=\n==\n[Display]]\nPage=0x\n",
      "\xEF\xBB\xBF[General]\r\r\nExecute=1\r\rGhostDir=/usr/lib/\n\0\0[Color]\n\xFF\xFE"s,
      "[ColorImages]\nColorImageDownsampleTreshold=1e308\nResolutionColor=99999999999\n"
      "[GrayImages]\nGrayImageDownsampleTreshold=-0,0000000000000000001\n"
      "[MonoImages]\nMonoImageDownsampleTreshold=4,94065645841247e-324\n",
      "[Fonts]\nNeverEmbed='\n" + std::string(5000, 'x') +
          "\n[Fonts]\nNeverEmbed=" + std::string(3000, 'y'),
  };
}

// The last token is built from a count and a character, because the literal "\0" would convert to
// an empty string.
const std::vector<std::string> kTokens = {
    "\r\n",
    "\n",
    "\r",
    "[",
    "]",
    "=",
    ";",
    "\"",
    "'",
    "0x",
    "-",
    ",",
    ".",
    "e",
    " ",
    "\t",
    "[General]",
    "[Styles]",
    "[Display]",
    "[ColorImages]",
    "Count=",
    "Checked_0=",
    "Level_1=",
    "Name_2=",
    "Configuration=",
    "Resolution=",
    "2147483647",
    "-2147483648",
    "0xFFFFFFFF",
    "1,5",
    "1.5",
    "abc",
    "\xC3\xA9",
    "\xEF\xBB\xBF",
    std::string(1, '\0'),
};

// Applies 1 to 8 random edits to its own copy, so the caller's seed stays as it was.
std::string Mutate(std::string s, std::mt19937& rng) {
  // Gives a number from 0 to n - 1. For n = 0 it returns 0, since n - 1 would wrap round to the
  // largest size.
  const auto pick = [&rng](std::size_t n) {
    return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0;
  };
  const int ops = 1 + static_cast<int>(pick(8));
  for (int i = 0; i < ops; ++i) {
    // Ranges from 0 to the size inclusive, so edits can also happen at the very end; insert, erase
    // and substr accept that position.
    const std::size_t at = pick(s.size() + 1);
    switch (pick(6)) {
      case 0:
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 1:
        s.insert(at, kTokens[pick(kTokens.size())]);
        break;
      case 2:
        // Takes out 0 to 15 characters; erase stops at the end of the text by itself.
        s.erase(at, pick(16));
        break;
      case 3: {  // repeat a stretch, as a duplicated line or section would
        const std::size_t len = pick(64);
        s.insert(at, s.substr(at, len));
        break;
      }
      case 4:
        // The 32 random bits are turned into an int, so negative numbers come up as well.
        s.insert(at, std::to_string(static_cast<int>(rng())));
        break;
      default:
        // Cuts the text off at the chosen place, which may leave it empty.
        s.resize(at);
    }
  }
  return s;
}

}  // namespace

TEST(IniFuzzReplay, StoredCorpus) {
  const std::filesystem::path dir = PQ_FUZZ_CORPUS_DIR;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(RunTarget(buf.str()), 0);
    ++files;
  }
  // An empty folder would otherwise pass without a single run.
  EXPECT_GT(files, 0);
}

TEST(IniFuzzReplay, GeneratedCorpus) {
  // The fixed seed repeats the same inputs on every run with the same standard library, so a
  // failure can be reproduced. Each of the 9 seeds runs once as it is and 600 times mutated, 5409
  // runs in all. Mutations start from the seed each time and do not build on each other.
  std::mt19937 rng(20260101);
  for (const std::string& seed : Seeds()) {
    EXPECT_EQ(RunTarget(seed), 0);
    for (int i = 0; i < 600; ++i) EXPECT_EQ(RunTarget(Mutate(seed, rng)), 0);
  }
}
