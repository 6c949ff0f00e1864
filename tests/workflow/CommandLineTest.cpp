// The command-line walk against a recording host and real files in a private folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "workflow/CommandLine.h"

namespace fs = std::filesystem;
using pq::TCommandLineSwitch;

namespace {

class RecordingHost : public pq::ICommandLineHost {
 public:
  std::vector<std::string> log;
  void SetPostScriptMode() override { log.push_back("mode ps"); }
  bool SetWordMode() override { log.push_back("mode doc"); return true; }
  bool SetExcelMode() override { log.push_back("mode xls"); return true; }
  bool SetPowerPointMode() override { log.push_back("mode ppt"); return true; }
  void SetCommandLineMode(std::uint8_t m) override { log.push_back("clmode " + std::to_string(m)); }
  void LoadSettingsFile(const std::string& f) override { log.push_back("load " + f); }
  void ConvertFile(const std::string& f) override { log.push_back("convert " + f); }
  void ApplySwitch(TCommandLineSwitch s) override {
    log.push_back("switch " + std::to_string(static_cast<int>(s)));
  }
  void QuitOfficeApplication() override { log.push_back("quit"); }
};

class CommandLineTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/pqclXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "My Documents");
    for (const char* name : {"a.ps", "s.cfg", "t.cfg", "My Documents/report.doc", "b c.ps"})
      std::ofstream(dir / name) << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(CommandLineTest, WalksTheArgumentsAsDocumented) {
  const std::string a = P("a.ps"), s = P("s.cfg"), t = P("t.cfg");
  const int links = static_cast<int>(TCommandLineSwitch::clLinks);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool handled;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, false, {"clmode 0", "mode ps"}},
      {"unquoted path with blanks is joined after the mode word",
       {"doc", P("My"), "Documents/report.doc"}, true,
       {"clmode 0", "mode doc", "clmode 1", "convert " + P("My Documents/report.doc"), "quit",
        "clmode 0"}},
      {"a switch as argument 1, any case",
       {"/LiNkS", a}, true,
       {"clmode 0", "mode ps", "switch " + std::to_string(links), "convert " + a, "quit",
        "clmode 0"}},
      {"settings before the file are loaded first",
       {"ps", "/cfg", s, a}, true,
       {"clmode 0", "mode ps", "load " + s, "convert " + a, "quit", "clmode 0"}},
      {"settings after the file are loaded after it",
       {"ps", a, "/cfg", s}, true,
       {"clmode 0", "mode ps", "convert " + a, "load " + s, "quit", "clmode 0"}},
      {"only the first settings file after /cfg is loaded",
       {"xls", "/cfg", s, "/CFG", t}, true,
       {"clmode 0", "mode xls", "clmode 2", "load " + s, "convert " + t, "quit", "clmode 0"}},
      {"mode words are case-sensitive", {"DOC", a}, false, {"clmode 0", "mode ps", "clmode 0"}},
      {"ppt word", {"ppt", P("b"), "c.ps"}, true,
       {"clmode 0", "mode ppt", "clmode 3", "convert " + P("b c.ps"), "quit", "clmode 0"}},
      {"leftover text is dropped without a message", {"ps", a, "nothing", "/bogus"}, true,
       {"clmode 0", "mode ps", "convert " + a, "quit", "clmode 0"}},
      {"a folder is no file", {"ps", dir.string()}, false, {"clmode 0", "mode ps", "clmode 0"}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    EXPECT_EQ(pq::RunCommandLine(c.args, host), c.handled) << c.what;
    EXPECT_EQ(host.log, c.log) << c.what;
  }
}

TEST_F(CommandLineTest, RelativeNamesBecomeFullPaths) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  RecordingHost host;
  EXPECT_TRUE(pq::RunCommandLine({"./My", "Documents/../a.ps"}, host));
  fs::current_path(old);
  EXPECT_EQ(host.log.at(2), "convert " + P("a.ps"));
}

TEST(CommandLineSwitches, MatchIgnoringCaseOnlyWholeWords) {
  EXPECT_EQ(pq::MatchSwitch("/NoDocInfo"), TCommandLineSwitch::clNoDocInfo);
  EXPECT_EQ(pq::MatchSwitch("/BOOKMARKS"), TCommandLineSwitch::clBookmarks);
  EXPECT_EQ(pq::MatchSwitch("/cfg"), TCommandLineSwitch::clCfg);
  EXPECT_FALSE(pq::MatchSwitch("/links2"));
  EXPECT_FALSE(pq::MatchSwitch("links"));
  EXPECT_FALSE(pq::MatchSwitch("-links"));
}

TEST(CommandLineInfo, HelpAndVersion) {
  std::ostringstream out;
  EXPECT_EQ(pq::HandleInfoOption({"--version"}, out), 0);
  EXPECT_EQ(out.str(), "Pelquin Writer 3.02\n");
  out.str("");
  EXPECT_EQ(pq::HandleInfoOption({"--help"}, out), 0);
  for (const char* word : {"doc", "xls", "ppt", "ps", "/cfg", "/nobookmarks", "/nolinks",
                           "/nodocinfo", "Exit status"})
    EXPECT_NE(out.str().find(word), std::string::npos) << word;
  EXPECT_FALSE(pq::HandleInfoOption({"a.ps", "--help"}, out));
  EXPECT_FALSE(pq::HandleInfoOption({}, out));
}

TEST(CommandLineInfo, ExitStatus) {
  EXPECT_EQ(pq::CommandLineExitStatus(true, {2, 0}, false), 0);
  EXPECT_EQ(pq::CommandLineExitStatus(true, {1, 1}, true), 1);
  EXPECT_EQ(pq::CommandLineExitStatus(false, {}, false), 2);
  EXPECT_EQ(pq::CommandLineExitStatus(false, {}, true), 0);
  // Settings loaded but nothing converted still counts as handled.
  EXPECT_EQ(pq::CommandLineExitStatus(true, {}, false), 0);
}

}  // namespace
