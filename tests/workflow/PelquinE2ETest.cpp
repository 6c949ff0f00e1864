// SPDX-License-Identifier: AGPL-3.0-or-later
// The built program, run as a script would run it, with the real Ghostscript.
// Every case runs in a private home, config folder and temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/FileText.h"
#include "tests/RunProgram.h"

namespace fs = std::filesystem;
using pq::test::ReadAll;

namespace {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs a program with exactly these arguments and variables; output is captured in
// files of the case's own folder.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const fs::path& captureDir, const fs::path& folder) {
  const fs::path out = captureDir / "stdout.txt", err = captureDir / "stderr.txt";
  const int status = pq::test::RunProgram(argv, env, out, err, folder);
  return {status, ReadAll(out), ReadAll(err)};
}

std::string Shell(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

bool QpdfCheckPasses(const fs::path& pdf) {
  return std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

int PageCount(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

class PelquinRun : public ::testing::Test {
 protected:
  fs::path root, work, config, tmp;
  std::string program;

  void SetUp() override {
    const char* build = std::getenv("PQ_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    program = std::string(build) + "/bin/pelquin";
    ASSERT_TRUE(fs::exists(program)) << program;
    char tmpl[] = "/tmp/pqe2eXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    work = root / "work";
    config = root / "config";
    tmp = root / "tmp";
    for (const auto& d : {work, config, tmp, root / "home"}) fs::create_directories(d);
  }

  void TearDown() override {
    // No run leaves a temporary file behind.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << "left in TMPDIR: " << (left.empty() ? "" : left.front());
    fs::remove_all(root);
  }

  // Runs in the case's work folder.
  RunResult Pelquin(std::vector<std::string> args) {
    args.insert(args.begin(), program);
    // No DISPLAY: the program must get along without one by itself.
    return RunProgram(
        args,
        {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + config.string(),
         "TMPDIR=" + tmp.string(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
         // The first start installs the Office buttons: on a suite of the case's own.
         "PELQUIN_OFFICE_PIPE=pqtest-" + root.filename().string(),
         "PELQUIN_OFFICE_PROFILE=" + (root / "office").string(),
         // A print server that is not there: the first start never reaches the system's.
         "CUPS_SERVER=" + (root / "no-cups.sock").string(),
         // The first start's Office add-ins go to a suite of this case's own: cases
         // side by side on the user's pipe would end each other's suite.
         "PELQUIN_OFFICE_PIPE=pqtest-" + root.filename().string(),
         "PELQUIN_OFFICE_PROFILE=" + (root / "office").string()},
        root, work);
  }

  fs::path Settings() const { return config / "PDF" / "pelquin.ini"; }

  // The first start after setup: writes the defaults with the current version.
  void FirstStart() {
    const RunResult r = Pelquin({});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(ReadAll(Settings()).find("Version=3.02"), std::string::npos);
  }

  fs::path Sample(const char* name, const fs::path& to) {
    const char* src = std::getenv("PQ_SOURCE_DIR");
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(src) / "examples" / name, to, fs::copy_options::overwrite_existing);
    return to;
  }
};

TEST_F(PelquinRun, InfoOptions) {
  RunResult r = Pelquin({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Pelquin Writer");
  EXPECT_NE(r.out.find("\nVersion 3.02\nLicense: AGPL-3.0-or-later"), std::string::npos) << r.out;
  r = Pelquin({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("/nodocinfo"), std::string::npos);
  EXPECT_FALSE(fs::exists(Settings())) << "no start-up for the info options";
}

TEST_F(PelquinRun, ConvertsNamedFilesBesideThemAndExitsZero) {
  FirstStart();
  const fs::path one = Sample("hello.ps", work / "hello.ps");
  // A folder name that is no UTF-8 (Ghostscript would drop the byte), with a
  // percent sign and a quote.
  const fs::path sub = work / "sub\xe9 100% \"q\"";
  const fs::path three = Sample("pages.ps", sub / "pages.ps");
  // A relative name is taken from the current folder, where the run starts.
  const RunResult r = Pelquin({"hello.ps", three.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(QpdfCheckPasses(work / "hello.pdf"));
  ASSERT_TRUE(QpdfCheckPasses(sub / "pages.pdf"));
  EXPECT_EQ(PageCount(work / "hello.pdf"), 1);
  EXPECT_EQ(PageCount(sub / "pages.pdf"), 3);
  // The source stays: in the PostScript mode the file to convert is never deleted.
  EXPECT_TRUE(fs::exists(one));
}

TEST_F(PelquinRun, CommandLineForms) {
  FirstStart();
  const fs::path blanks = Sample("hello.ps", work / "my docs" / "a  b.ps");
  const fs::path a = Sample("hello.ps", work / "a.ps");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    fs::path pdf;  // made by the run
  };
  const Case cases[] = {
      {"a path with blanks passed unquoted in pieces is joined",
       {(work / "my").string(), "docs/a", "", "b.ps"},
       0,
       work / "my docs" / "a  b.pdf"},
      {"a switch before the file, any case", {"/LINKS", a.string()}, 0, work / "a.pdf"},
      {"the ps word", {"ps", "/nodocinfo", a.string()}, 0, work / "a.pdf"},
  };
  for (const Case& c : cases) {
    const RunResult r = Pelquin(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_TRUE(QpdfCheckPasses(c.pdf)) << c.what;
    fs::remove(c.pdf);
  }
}

TEST_F(PelquinRun, NothingToConvertWithoutADisplayExitsTwo) {
  FirstStart();
  std::ofstream(work / "a.doc") << "not a document";
  // Mode words are case-sensitive: "DOC" is the start of a file name, which hides
  // the existing file after it; that is a failure the caller must see.
  RunResult r = Pelquin({"DOC", (work / "a.doc").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(fs::exists(work / "a.pdf"));
  r = Pelquin({(work / "missing.ps").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no named file exists"), std::string::npos) << r.err;
  r = Pelquin({});
  EXPECT_EQ(r.status, 2);
}

TEST_F(PelquinRun, SettingsFileBeforeTheFileIsUsedAfterItIsNot) {
  FirstStart();
  const fs::path a = Sample("hello.ps", work / "a.ps");
  // Compatibility index 0 is PDF 1.2; the defaults make PDF 1.4.
  std::ofstream(work / "s.cfg") << "[General]\r\nCompatibility=0\r\n";
  const std::string before = ReadAll(Settings());

  RunResult r = Pelquin({"ps", "/cfg", (work / "s.cfg").string(), a.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work / "a.pdf").substr(0, 8), "%PDF-1.2");

  r = Pelquin({"ps", a.string(), "/cfg", (work / "s.cfg").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work / "a.pdf").substr(0, 8), "%PDF-1.4");

  // A settings file without a version does not reset the user's defaults at exit.
  const std::string after = ReadAll(Settings());
  EXPECT_NE(after.find("Version=3.02"), std::string::npos);
  EXPECT_EQ(after.find("Compatibility=0"), std::string::npos);
  EXPECT_EQ(after.size(), before.size()) << after;
}

TEST_F(PelquinRun, ExistingPdfIsReplacedWithoutAQuestion) {
  FirstStart();
  const fs::path a = Sample("pages.ps", work / "a.ps");
  std::ofstream(work / "a.pdf") << "old";
  const RunResult r = Pelquin({a.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("overwrite"), std::string::npos) << r.err;
  EXPECT_EQ(PageCount(work / "a.pdf"), 3);
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2)
      << "no set-aside copy of the old PDF remains";
}

TEST_F(PelquinRun, CorruptPostScriptFailsAndKeepsAnOlderPdf) {
  FirstStart();
  std::ofstream(work / "bad.ps") << "%!PS\n/x { 1 0 div } def x\nshowpage\n(unclosed\n";
  RunResult r = Pelquin({(work / "bad.ps").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(fs::exists(work / "bad.pdf"));
  // Ghostscript's own words reach the caller.
  EXPECT_NE(r.err.find("undefinedresult"), std::string::npos) << r.err;

  std::ofstream(work / "bad.pdf") << "older PDF";
  const fs::path good = Sample("hello.ps", work / "good.ps");
  r = Pelquin({(work / "bad.ps").string(), good.string()});
  EXPECT_EQ(r.status, 1) << "one failure fails the run";
  EXPECT_EQ(ReadAll(work / "bad.pdf"), "older PDF");
  EXPECT_TRUE(QpdfCheckPasses(work / "good.pdf")) << "the other file is still converted";
}

TEST_F(PelquinRun, AnOlderSettingsVersionMakesAFirstRun) {
  fs::create_directories(Settings().parent_path());
  std::ofstream(Settings()) << "[Initialize]\r\nVersion=3.01\r\n";
  const fs::path a = Sample("hello.ps", work / "a.ps");
  RunResult r = Pelquin({a.string()});
  EXPECT_EQ(r.status, 1) << "the named file was not converted";
  EXPECT_FALSE(fs::exists(work / "a.pdf"));
  const std::string ini = ReadAll(Settings());
  EXPECT_NE(ini.find("Version=3.02"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PSPrinter="), std::string::npos) << ini;
  // The next start is an ordinary one.
  r = Pelquin({a.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(QpdfCheckPasses(work / "a.pdf"));
}

}  // namespace

namespace {

class PelquinArchive : public PelquinRun {
 protected:
  // Settings of this version: no first start (nor its Office add-ins) runs.
  void Ready() {
    fs::create_directories(Settings().parent_path());
    std::ofstream(Settings(), std::ios::binary) << "[Initialize]\r\nVersion=3.02\r\n";
  }
  fs::path Cfg(const std::string& Text) {
    const fs::path cfg = work / "archive.cfg";
    std::ofstream(cfg, std::ios::binary) << Text;
    return cfg;
  }
  fs::path PasswordFile(const std::string& Name, const std::string& Password, fs::perms Rights) {
    const fs::path file = work / Name;
    std::ofstream(file) << Password << "\n";
    fs::permissions(file, Rights);
    return file;
  }
};

TEST_F(PelquinArchive, SettingsFileMakesAPdfAThatPassesQpdf) {
  Ready();
  Sample("hello.ps", work / "hello.ps");
  const fs::path cfg = Cfg("[Standards]\r\nPDFA=2\r\n");
  const RunResult r = Pelquin({"/cfg", cfg.string(), "hello.ps"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(QpdfCheckPasses(work / "hello.pdf"));
  EXPECT_NE(Shell("pdfinfo -meta '" + (work / "hello.pdf").string() + "'").find("pdfaid:part='2'"),
            std::string::npos);
}

TEST_F(PelquinArchive, PasswordFilesEncryptAndLooseOnesAreRefused) {
  Ready();
  Sample("hello.ps", work / "hello.ps");
  const fs::path cfg = Cfg("[Security]\r\nEncrypt=1\r\nAllowPrint=0\r\n");
  const fs::path user =
      PasswordFile("user.pw", "let me in", fs::perms::owner_read | fs::perms::owner_write);
  RunResult r = Pelquin({"--user-password-file", user.string(), "/cfg", cfg.string(), "hello.ps"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = "'" + (work / "hello.pdf").string() + "'";
  EXPECT_NE(std::system(("pdftotext " + pdf + " - >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system(("pdftotext -upw 'let me in' " + pdf + " - >/dev/null 2>&1").c_str()), 0);
  // The owner password was made at random and said once.
  const std::string said = "its owner password, made at random, is ";
  const auto at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << r.err;
  const std::string owner = r.err.substr(at + said.size(), 48);
  EXPECT_NE(Shell("qpdf --show-encryption --password=" + owner + " " + pdf)
                .find("print high resolution: not allowed"),
            std::string::npos);

  // A password file others may read: no PDF, the reason named.
  fs::remove(work / "hello.pdf");
  fs::permissions(user, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  r = Pelquin({"--user-password-file", user.string(), "/cfg", cfg.string(), "hello.ps"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("may be read or changed by others"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / "hello.pdf"));

  // PDF/A and encryption together: refused with a clear message.
  r = Pelquin(
      {"/cfg", Cfg("[Standards]\r\nPDFA=1\r\n[Security]\r\nEncrypt=1\r\n").string(), "hello.ps"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("PDF/A-1b does not allow encryption"), std::string::npos) << r.err;
}

}  // namespace
