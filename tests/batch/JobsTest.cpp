// SPDX-License-Identifier: AGPL-3.0-or-later
// A command line cut into runs of one file each: every run gets the kind word,
// the switches and the settings file that applied to its file, in their order.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/Jobs.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;
using pq::batch::SplitCommandLine;
using Args = std::vector<std::string>;

namespace {

class SplitTest : public ::testing::Test {
 protected:
  pq::test::TTempFolder dir_;
  std::string File(const std::string& Name) {
    const fs::path P = dir_.Path() / Name;
    pq::test::WriteAll(P, "%!PS\n");
    return P.string();
  }
};

TEST_F(SplitTest, EachFileGetsWhatAppliedToIt) {
  const std::string a = File("a.ps"), b = File("b.ps"), cfg = File("s.ini"), c = File("c.docx");
  struct Case {
    const char* what;
    Args args;
    std::vector<Args> runs;
  };
  const Case cases[] = {
      {"plain files", {a, b}, {{a}, {b}}},
      {"a switch applies to the files after it", {a, "/LINKS", b}, {{a}, {"/links", b}}},
      {"the kind word goes to every run",
       {"ps", a, "/nodocinfo", b},
       {{"ps", a}, {"ps", "/nodocinfo", b}}},
      {"the settings file is loaded where it stood",
       {"/links", "/cfg", cfg, a, "/cfg", b},
       {{"/links", "/cfg", cfg, a}, {"/links", "/cfg", cfg, b}}},
      {"a file right after /cfg is the settings, not converted", {"/cfg", a, b}, {{"/cfg", a, b}}},
  };
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.what);
    const auto split = SplitCommandLine(c0.args);
    ASSERT_EQ(split.Jobs.size(), c0.runs.size());
    for (std::size_t i = 0; i < c0.runs.size(); ++i) EXPECT_EQ(split.Jobs[i].Args, c0.runs[i]);
    EXPECT_TRUE(split.Unused.empty());
  }
  // The kind: the word when there is one, else the extension.
  EXPECT_EQ(SplitCommandLine({a, c}).Jobs[1].Kind, pq::TDocumentMode::dmWord);
  EXPECT_EQ(SplitCommandLine({"doc", a}).Jobs[0].Kind, pq::TDocumentMode::dmWord);
}

TEST_F(SplitTest, NamesWithBlanksAndUnusedWords) {
  const std::string spaced = File("my file.ps"), a = File("a.ps");
  const fs::path base = dir_.Path();
  const auto split = SplitCommandLine({(base / "my").string(), "file.ps", a, "left", "over"});
  ASSERT_EQ(split.Jobs.size(), 2u);
  EXPECT_EQ(split.Jobs[0].File, spaced);
  EXPECT_EQ(split.Jobs[0].Args, Args{spaced});
  EXPECT_EQ(split.Unused, (Args{"left", "over"}));
}

}  // namespace
