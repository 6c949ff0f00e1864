// SPDX-License-Identifier: AGPL-3.0-or-later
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

// Turns each callback into one line of text, so a single comparison checks which calls were made,
// with what arguments and in what order. The Word, Excel and PowerPoint modes report success here,
// so these tests do not cover a program that refuses to start.
class RecordingHost : public pq::ICommandLineHost {
 public:
  std::vector<std::string> log;
  void SetPostScriptMode() override { log.push_back("mode ps"); }
  bool SetWordMode() override {
    log.push_back("mode doc");
    return true;
  }
  bool SetExcelMode() override {
    log.push_back("mode xls");
    return true;
  }
  bool SetPowerPointMode() override {
    log.push_back("mode ppt");
    return true;
  }
  void SetCommandLineMode(std::uint8_t m) override { log.push_back("clmode " + std::to_string(m)); }
  void LoadSettingsFile(const std::string& f) override { log.push_back("load " + f); }
  void ConvertFile(const std::string& f) override { log.push_back("convert " + f); }
  void ApplySwitch(TCommandLineSwitch s) override {
    log.push_back("switch " + std::to_string(static_cast<int>(s)));
  }
  void QuitOfficeApplication() override { log.push_back("quit"); }
  void ArgumentsUnused(const std::vector<std::string>& args) override {
    std::string line = "unused";
    // Brackets keep the argument borders visible: "[a b]" is one argument with a blank, "[a] [b]"
    // are two.
    for (const auto& a : args) line += " [" + a + "]";
    log.push_back(line);
  }
};

class CommandLineTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/pqclXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "My Documents");
    // Names with blanks are there for the cases that join split arguments. The content does not
    // matter to the recording host, only that the files exist.
    for (const char* name : {"a.ps", "s.cfg", "t.cfg", "My Documents/report.doc", "b c.ps"})
      std::ofstream(dir / name) << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(CommandLineTest, WalksTheArgumentsAsDocumented) {
  const std::string a = P("a.ps"), s = P("s.cfg"), t = P("t.cfg");
  // Taken from the enumeration, so the expected log does not depend on the order of its values.
  const int links = static_cast<int>(TCommandLineSwitch::clLinks);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // What RunCommandLine must return. In this table "quit" is expected exactly where this is
    // true.
    bool handled;
    std::vector<std::string> log;
  };
  // Each log opens with "clmode 0" and a mode; when arguments were given it also closes with
  // "clmode 0". The words doc, xls and ppt add clmode 1, 2 and 3, while ps adds none. In the /CFG
  // case the second settings file is converted like a document: s.cfg gives "load", t.cfg gives
  // "convert".
  const std::vector<Case> cases = {
      {"no arguments", {}, false, {"clmode 0", "mode ps"}},
      {"unquoted path with blanks is joined after the mode word",
       {"doc", P("My"), "Documents/report.doc"},
       true,
       {"clmode 0", "mode doc", "clmode 1", "convert " + P("My Documents/report.doc"), "quit",
        "clmode 0"}},
      {"a switch as argument 1, any case",
       {"/LiNkS", a},
       true,
       {"clmode 0", "mode ps", "switch " + std::to_string(links), "convert " + a, "quit",
        "clmode 0"}},
      {"settings before the file are loaded first",
       {"ps", "/cfg", s, a},
       true,
       {"clmode 0", "mode ps", "load " + s, "convert " + a, "quit", "clmode 0"}},
      {"settings after the file are loaded after it",
       {"ps", a, "/cfg", s},
       true,
       {"clmode 0", "mode ps", "convert " + a, "load " + s, "quit", "clmode 0"}},
      {"only the first settings file after /cfg is loaded",
       {"xls", "/cfg", s, "/CFG", t},
       true,
       {"clmode 0", "mode xls", "clmode 2", "load " + s, "convert " + t, "quit", "clmode 0"}},
      {"mode words are case-sensitive",
       {"DOC", a},
       false,
       {"clmode 0", "mode ps", "unused [DOC] [" + a + "]", "clmode 0"}},
      {"ppt word",
       {"ppt", P("b"), "c.ps"},
       true,
       {"clmode 0", "mode ppt", "clmode 3", "convert " + P("b c.ps"), "quit", "clmode 0"}},
      {"leftover words are handed back as given",
       {"ps", a, "nothing", "/bogus"},
       true,
       {"clmode 0", "mode ps", "convert " + a, "unused [nothing] [/bogus]", "quit", "clmode 0"}},
      {"a missing name swallows the files after it",
       {"missing.ps", a, "/links"},
       false,
       {"clmode 0", "mode ps", "unused [missing.ps] [" + a + "] [/links]", "clmode 0"}},
      {"a folder is no file",
       {"ps", dir.string()},
       false,
       {"clmode 0", "mode ps", "unused [" + dir.string() + "]", "clmode 0"}},
  };
  for (const Case& c : cases) {
    // A new host for each case, so its log starts empty.
    RecordingHost host;
    EXPECT_EQ(pq::RunCommandLine(c.args, host), c.handled) << c.what;
    EXPECT_EQ(host.log, c.log) << c.what;
  }
}

TEST_F(CommandLineTest, RelativeNamesBecomeFullPaths) {
  // The current folder belongs to the whole process, so it is put back before the log is read:
  // at() may throw, and TearDown deletes the folder.
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  RecordingHost host;
  // The two arguments join to "./My Documents/../a.ps", which must come out as the plain full path
  // of a.ps.
  EXPECT_TRUE(pq::RunCommandLine({"./My", "Documents/../a.ps"}, host));
  fs::current_path(old);
  // Entry 2 follows "clmode 0" and "mode ps".
  EXPECT_EQ(host.log.at(2), "convert " + P("a.ps"));
}

TEST(CommandLineSwitches, MatchIgnoringCaseOnlyWholeWords) {
  EXPECT_EQ(pq::MatchSwitch("/NoDocInfo"), TCommandLineSwitch::clNoDocInfo);
  EXPECT_EQ(pq::MatchSwitch("/BOOKMARKS"), TCommandLineSwitch::clBookmarks);
  EXPECT_EQ(pq::MatchSwitch("/cfg"), TCommandLineSwitch::clCfg);
  // A longer word, a missing slash and a dash instead of the slash must each give no match.
  EXPECT_FALSE(pq::MatchSwitch("/links2"));
  EXPECT_FALSE(pq::MatchSwitch("links"));
  EXPECT_FALSE(pq::MatchSwitch("-links"));
}

TEST(CommandLineInfo, HelpAndVersion) {
  std::ostringstream out;
  EXPECT_EQ(pq::HandleInfoOption({"--version"}, out), 0);
  EXPECT_EQ(out.str(),
            "Pelquin Writer\nVersion 3.02\n"
            "License: AGPL-3.0-or-later (GNU Affero General Public License, version 3 or later)\n");
  // Emptied so that the words below are found in the help text and not in what --version wrote.
  out.str("");
  EXPECT_EQ(pq::HandleInfoOption({"--help"}, out), 0);
  for (const char* word : {"doc", "xls", "ppt", "ps", "/cfg", "/nobookmarks", "/nolinks",
                           "/nodocinfo", "--timeout", "Exit status"})
    EXPECT_NE(out.str().find(word), std::string::npos) << word;
  // Behind a file name --help is not taken as an information option.
  EXPECT_FALSE(pq::HandleInfoOption({"a.ps", "--help"}, out));
  EXPECT_FALSE(pq::HandleInfoOption({}, out));
}

TEST_F(CommandLineTest, ExitStatus) {
  // hidesFile differs from missing only in also naming a.ps, which SetUp creates. That existing
  // file turns the expected status from 2 into 1, so this test needs the fixture's folder.
  const std::vector<std::string> none, missing{P("missing.ps")},
      hidesFile{P("missing.ps"), P("a.ps")};
  struct Case {
    const char* what;
    bool handled;
    pq::TCommandLineOutcome outcome;
    bool display;
    int status;
  };
  // As the cases use it, an outcome holds the converted count, the failed count and the words left
  // over. With nothing named, the display decides: 0 when the window can stay open, 2 without one.
  const Case cases[] = {
      {"all converted", true, {2, 0, none}, false, 0},
      {"one failed", true, {1, 1, none}, true, 1},
      {"nothing named, no display", false, {}, false, 2},
      {"nothing named, the window stays", false, {}, true, 0},
      {"settings loaded but nothing converted still counts as handled", true, {}, false, 0},
      {"words left after a conversion", true, {1, 0, missing}, true, 1},
      {"only a missing name", false, {0, 0, missing}, false, 2},
      {"an existing file swallowed by a missing name", false, {0, 0, hidesFile}, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pq::CommandLineExitStatus(c.handled, c.outcome, c.display), c.status) << c.what;
}

TEST(CommandLineInfo, TimeoutOptionIsTakenFromTheFront) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
    int seconds;
    bool error;
  };
  // The first row takes two words off the front and leaves "a.ps" with a limit of 30. Behind a
  // file name the option is left alone and the limit stays 0. Errors are a missing number, zero, a
  // negative number, trailing letters and a number too large for a 32-bit int.
  const Case cases[] = {
      {{"--timeout", "30", "a.ps"}, {"a.ps"}, 30, false},
      {{"a.ps", "--timeout", "30"}, {"a.ps", "--timeout", "30"}, 0, false},
      {{"--timeout"}, {"--timeout"}, 0, true},
      {{"--timeout", "0", "a.ps"}, {}, 0, true},
      {{"--timeout", "-5", "a.ps"}, {}, 0, true},
      {{"--timeout", "5s", "a.ps"}, {}, 0, true},
      {{"--timeout", "99999999999", "a.ps"}, {}, 0, true},
  };
  for (const Case& c : cases) {
    // A copy, because TakeRunOptions removes the options it takes from the list it is given.
    std::vector<std::string> args = c.args;
    pq::TRunOptions options;
    const std::string error = pq::TakeRunOptions(args, options);
    // An empty text means success; the wording of an error is only shown, not compared.
    EXPECT_EQ(!error.empty(), c.error) << c.args.size() << ": " << error;
    // After an error neither the remaining arguments nor the limit is checked, so the rest given
    // in those rows has no effect.
    if (c.error) continue;
    EXPECT_EQ(args, c.rest);
    EXPECT_EQ(options.TimeLimit, c.seconds);
  }
}

}  // namespace

namespace {

// The manual page's text of one section (from its .SH line to the next).
std::string ManualSection(const std::string& Page, const std::string& Name) {
  // The line breaks on both sides make the heading match as a whole line, so a longer heading that
  // starts with Name is not taken.
  const std::size_t At = Page.find("\n.SH " + Name + "\n");
  if (At == std::string::npos) return {};
  // The search starts one character on, or it would find this section's own heading again. The
  // last section has no successor and runs to the end of the page.
  const std::size_t End = Page.find("\n.SH ", At + 1);
  return Page.substr(At, End == std::string::npos ? std::string::npos : End - At);
}

// Writes a name as the manual's source does, each hyphen escaped: "--watch" becomes "\-\-watch".
std::string Roff(std::string_view Name) {
  std::string Text;
  for (char C : Name) Text += C == '-' ? std::string("\\-") : std::string(1, C);
  return Text;
}

// pelquin(1) names every switch and run option of the tables: in the synopsis
// (the first form, and the --watch form for the options offered there) and as
// a term of OPTIONS. A new row fails here until the manual has it.
TEST(CommandLineManual, NamesEveryOptionOfTheTables) {
  // PQ_SOURCE_DIR must be set. If the page cannot be opened the text stays empty, and the
  // assertions on the sections below fail.
  std::ifstream In(std::string(std::getenv("PQ_SOURCE_DIR")) + "/doc/man/pelquin.1");
  std::stringstream Page;
  Page << In.rdbuf();
  const std::string Synopsis = ManualSection(Page.str(), "SYNOPSIS");
  const std::string Options = ManualSection(Page.str(), "OPTIONS");
  ASSERT_FALSE(Synopsis.empty());
  ASSERT_FALSE(Options.empty());
  const std::size_t WatchForm = Synopsis.find(".B \\-\\-watch");
  ASSERT_NE(WatchForm, std::string::npos);
  // Forms are separated by .br, so the last one before --watch is where its form begins; what
  // stands before that is the first form.
  const std::size_t FormStart = Synopsis.rfind(".br", WatchForm);
  const std::string First = Synopsis.substr(0, FormStart);
  // If no .br follows, find gives npos and the length is still huge, so substr runs to the end of
  // the synopsis.
  const std::string Watch = Synopsis.substr(FormStart, Synopsis.find(".br", WatchForm) - FormStart);
  // The terms: the line after each .TP.
  std::vector<std::string> Terms;
  // ".TP" and its line break are four characters, so At + 4 is the start of the term's line.
  for (std::size_t At = Options.find(".TP\n"); At != std::string::npos;
       At = Options.find(".TP\n", At + 1))
    Terms.push_back(Options.substr(At + 4, Options.find('\n', At + 4) - At - 4));
  // Blanks around both sides make only whole words match: "/cfg" is found in "/cfg file", but not
  // in "/cfgs".
  auto IsTerm = [&](const std::string& Word) {
    for (const std::string& Term : Terms)
      if ((" " + Term + " ").find(" " + Word + " ") != std::string::npos) return true;
    return false;
  };
  for (const pq::TRunOptionInfo& O : pq::kRunOptions) {
    const std::string Name = Roff(O.Name);
    SCOPED_TRACE(std::string(O.Name));
    EXPECT_TRUE(IsTerm(Name));
    // The synopsis shows --watch after .B as the start of its own form, not in brackets as an
    // optional part, so the bracket checks do not apply.
    if (O.Name == "--watch") continue;
    EXPECT_NE(First.find("[ " + Name), std::string::npos);
    // Checks both directions: an option missing from the watch form fails, and so does one shown
    // there without WithWatch.
    EXPECT_EQ(Watch.find("[ " + Name) != std::string::npos, O.WithWatch);
  }
  for (const pq::TFileSwitchInfo& S : pq::kFileSwitches) {
    SCOPED_TRACE(std::string(S.Name));
    EXPECT_TRUE(IsTerm(std::string(S.Name)));
    // The name must lead to its switch and the switch back to the same name, so two rows cannot
    // share either one.
    EXPECT_EQ(pq::MatchSwitch(S.Name), S.Switch);
    EXPECT_EQ(pq::SwitchName(S.Switch), S.Name);
  }
}

}  // namespace
