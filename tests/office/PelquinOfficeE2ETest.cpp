// SPDX-License-Identifier: AGPL-3.0-or-later
// Office documents through the built program and the real LibreOffice: one
// private suite for the whole test program (PELQUIN_OFFICE_PIPE and
// PELQUIN_OFFICE_PROFILE lead pelquin to it), kept alive by a document of its
// own that every run must leave open.
#include <gtest/gtest.h>
#include <pwd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include "AsOtherUser.h"
#include "FileText.h"
#include "RunProgram.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "OfficeSamples.h"
#include "PdfOutline.h"
#include "engine/CPostScriptToPDF.h"
#include "office/libreoffice/LockFiles.h"
#include "office/libreoffice/UnoSession.h"
#include "engine/GhostscriptLocation.h"
#include "office/PaperCheck.h"
#include "platform/Registry.h"
#include "workflow/Conversion.h"
#include "workflow/OfficeJob.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::RunProgram;
using test::TSharedSuite;
using test::TTempFolder;

// Processes whose command line contains Text.
std::vector<pid_t> ProcessesMentioning(const std::string& Text) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = test::ReadAll(e.path() / "cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(Text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

using TResult = test::TPelquinRun;

// The suite's model of File, open in it; null when it is not open.
lo::Reference<lo::css::lang::XComponent> OpenModel(lo::TUnoSession& Session,
                                                   const std::string& File) {
  Session.Connect();
  for (const auto& doc : Session.OpenDocuments())
    if (lo::DocumentFile(doc) == File) return doc;
  return {};
}

// Each table of contents of Document: its levels and, level by level, the
// tokens its entries are made of (a linked table has TokenHyperlinkStart).
std::vector<std::string> ContentsFormats(const lo::Reference<lo::css::lang::XComponent>& Document) {
  namespace css = lo::css;
  std::vector<std::string> found;
  lo::Reference<css::text::XDocumentIndexesSupplier> supplier(Document, lo::UNO_QUERY_THROW);
  const lo::Reference<css::container::XIndexAccess> indexes = supplier->getDocumentIndexes();
  for (sal_Int32 i = 0; i < indexes->getCount(); ++i) {
    lo::Reference<css::lang::XServiceInfo> info(indexes->getByIndex(i), lo::UNO_QUERY_THROW);
    if (!info->supportsService("com.sun.star.text.ContentIndex")) continue;
    lo::Reference<css::beans::XPropertySet> index(info, lo::UNO_QUERY_THROW);
    std::string format = "levels ";
    format += std::to_string(index->getPropertyValue("Level").get<sal_Int16>());
    lo::Reference<css::container::XIndexAccess> levels(index->getPropertyValue("LevelFormat"),
                                                       lo::UNO_QUERY_THROW);
    for (sal_Int32 level = 1; level < levels->getCount(); ++level) {
      format.append("\n").append(std::to_string(level)).append(":");
      const auto tokens =
          levels->getByIndex(level).get<lo::Sequence<lo::Sequence<css::beans::PropertyValue>>>();
      for (const auto& token : tokens)
        for (const auto& p : token)
          if (p.Name == "TokenType") format.append(" ").append(lo::S(p.Value.get<lo::OUString>()));
    }
    found.push_back(format);
  }
  return found;
}

class PelquinOffice : public ::testing::Test {
 protected:
  static lo::TLibreOfficeSuite& Suite() { return TSharedSuite::Instance()->Suite(); }

  // The suite's own document: a run that ends the suite or closes it fails.
  static void SetUpTestSuite() {
    keeper_ = std::make_unique<TTempFolder>("pqkeep");
    const std::string file = keeper_->File("keeper.fodt");
    std::ofstream(file, std::ios::binary) << test::WriterSample(1);
    Suite().Connect(TDocumentMode::dmWord);
    Suite().Open(TDocumentMode::dmWord, file);
  }
  static void TearDownTestSuite() {
    Suite().Disconnect(TDocumentMode::dmWord, true);
    keeper_.reset();
  }

  void SetUp() override {
    for (const char* d : {"work", "config", "tmp", "home"}) fs::create_directories(dir_.Path() / d);
    // The first start writes the default settings with the current version.
    ASSERT_EQ(Pelquin({}).Status, 0);
  }
  void TearDown() override {
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "tmp")) << "a run left files in TMPDIR";
    // The suite and its own document survived every run.
    EXPECT_GE(Suite().DocumentCount(TDocumentMode::dmWord), 1);
  }

  std::string Work(const std::string& Name) const { return (dir_.Path() / "work" / Name).string(); }
  std::string Write(const std::string& Name, const std::string& Content) const {
    std::ofstream(Work(Name), std::ios::binary) << Content;
    return Work(Name);
  }

  void SetDeletePS(bool Delete) {
    const fs::path ini = dir_.Path() / "config" / "PDF" / "pelquin.ini";
    std::string text = test::ReadAll(ini);
    const auto at = text.find("DeletePS=");
    ASSERT_NE(at, std::string::npos) << text;
    text[at + 9] = Delete ? '1' : '0';
    test::WriteAll(ini, text);
  }

  TResult Pelquin(std::vector<std::string> Args) const {
    return test::RunPelquinOnSuite(std::move(Args), dir_.Path(), NoCups());
  }
  std::string NoCups() const { return "CUPS_SERVER=" + (dir_.Path() / "no-cups.sock").string(); }

  // pelquin on the shared suite without waiting; its output goes to Tag.out/.err.
  pid_t StartPelquin(std::vector<std::string> Args, const std::string& Tag,
                     std::vector<std::string> Env = {}) const {
    Args.insert(Args.begin(), test::PelquinProgram());
    if (Env.empty()) Env = test::PelquinOnSuiteEnvironment(dir_.Path(), NoCups());
    return test::StartProgram(Args, Env, dir_.Path() / (Tag + ".out"), dir_.Path() / (Tag + ".err"),
                              dir_.Path() / "work");
  }
  // A program of the suite (the user's, another run) with Doc open; it addresses
  // that document only.
  static std::unique_ptr<lo::TLibreOfficeSuite> ProgramWith(const std::string& Doc) {
    lo::TOfficeStartOptions own = TSharedSuite::Instance()->Options();
    own.OwnDocumentsOnly = true;
    auto office = std::make_unique<lo::TLibreOfficeSuite>(own);
    office->Connect(TDocumentMode::dmWord);
    office->Open(TDocumentMode::dmWord, Doc);
    return office;
  }
  TResult Wait(pid_t Pid, const std::string& Tag) const {
    TResult r;
    int st = 0;
    if (waitpid(Pid, &st, 0) == Pid)
      r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -100 - WTERMSIG(st);
    r.Err = test::ReadAll(dir_.Path() / (Tag + ".err"));
    return r;
  }
  // Waits until a run has printed into its job folder (the document is open).
  bool JobFolderAppears() const {
    for (int i = 0; i < 600; ++i) {
      for (const auto& e : fs::directory_iterator(dir_.Path() / "tmp"))
        if (e.path().filename().string().rfind("pqjob", 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // As nobody (when the tests run as root), a file of mode 000 is unreadable for
  // pelquin and for the suite it starts for itself on a pipe of its own; that
  // suite must be gone when the run ends.
  TResult PelquinAsOrdinaryUser(std::vector<std::string> Args) const {
    const char* build = std::getenv("PQ_BUILD_DIR");
    Args.insert(Args.begin(), std::string(build ? build : ".") + "/bin/pelquin");
    const fs::path root = dir_.Path();
    if (geteuid() == 0) {
      if (const std::string why = test::WhyOrdinaryUserCannotRunTheBuild(); !why.empty())
        ADD_FAILURE() << why;
      const std::string nobody = std::to_string(test::kNobody);
      Args.insert(Args.begin(), {"/usr/bin/setpriv", "--reuid=" + nobody, "--regid=" + nobody,
                                 "--clear-groups", "--"});
      for (auto it = fs::recursive_directory_iterator(root);
           it != fs::recursive_directory_iterator(); ++it)
        EXPECT_EQ(lchown(it->path().c_str(), test::kNobody, test::kNobody), 0) << it->path();
      EXPECT_EQ(lchown(root.c_str(), test::kNobody, test::kNobody), 0);
    }
    const std::string profile = (root / "home" / "profile").string();
    TResult r;
    r.Status = RunProgram(
        Args,
        {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
         "TMPDIR=" + (root / "tmp").string(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
         "CUPS_SERVER=" + (root / "no-cups.sock").string(),
         "PELQUIN_OFFICE_PIPE=pqtest-own-" + std::to_string(::getpid()),
         "PELQUIN_OFFICE_PROFILE=" + profile},
        root / "out.txt", root / "err.txt", root / "work");
    r.Out = test::ReadAll(root / "out.txt");
    r.Err = test::ReadAll(root / "err.txt");
    // The suite ends on its own a moment after pelquin has asked it to.
    for (int i = 0; i < 200 && !ProcessesMentioning(profile).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (pid_t pid : ProcessesMentioning(profile)) {
      ADD_FAILURE() << "the suite pelquin started is still running: " << pid;
      kill(pid, SIGKILL);
    }
    return r;
  }

  std::string Tool(const std::vector<std::string>& Argv) const {
    const fs::path out = dir_.Path() / "tool.out", err = dir_.Path() / "tool.err";
    EXPECT_EQ(RunProgram(Argv, {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"}, out, err), 0)
        << Argv[0] << ": " << test::ReadAll(err);
    return test::ReadAll(out);
  }
  std::vector<std::pair<double, double>> PageSizes(const std::string& Pdf) const {
    const std::string info = Tool({"/usr/bin/pdfinfo", "-f", "1", "-l", "9999", Pdf});
    std::vector<std::pair<double, double>> sizes;
    std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it)
      sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return sizes;
  }
  std::string Text(const std::string& Pdf) const { return Tool({"/usr/bin/pdftotext", Pdf, "-"}); }
  // The PDF's document information dictionary, as qpdf shows it ("u:" text).
  json Info(const std::string& Pdf) const {
    const json pdf = json::parse(Tool({"/usr/bin/qpdf", "--json", Pdf}));
    const std::string ref = pdf["qpdf"][1]["trailer"]["value"]["/Info"].get<std::string>();
    return pdf["qpdf"][1]["obj:" + ref]["value"];
  }
  // One entry of that dictionary; "(none)" when it is missing.
  static std::string Entry(const json& Info, const std::string& Key) {
    return Info.contains(Key) ? Info[Key].get<std::string>() : "(none)";
  }
  TResult PelquinWindow(const std::vector<std::string>& Args) const {
    std::vector<std::string> argv = Args;
    argv.insert(argv.begin(),
                (fs::path(test::PelquinProgram()).parent_path() / "pelquin-window").string());
    std::vector<std::string> env = test::PelquinOnSuiteEnvironment(dir_.Path(), NoCups());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    TResult r;
    r.Status = RunProgram(argv, env, dir_.Path() / "window.out", dir_.Path() / "window.err",
                          dir_.Path() / "work");
    r.Out = test::ReadAll(dir_.Path() / "window.out");
    r.Err = test::ReadAll(dir_.Path() / "window.err");
    return r;
  }

  static inline std::unique_ptr<TTempFolder> keeper_;
  TTempFolder dir_{"pqpof"};
};

TEST_F(PelquinOffice, EachKindConvertsAndThePostScriptFileGoesOrStaysByDeletePS) {
  const struct {
    const char* Word;  // mode word; none: the extension decides
    const char* Name;
    std::string Content;
    bool DeletePS;
    std::size_t Pages;
    const char* Text;
  } Cases[] = {
      {nullptr, "report.fodt", test::WriterSample(2), false, 2, "Chapter 2: efficient offices"},
      {"xls", "book.fods", test::CalcSample(3), true, 1, "Sheet 1"},
      {"ppt", "talk.fodp", test::ImpressSample(3), true, 3, "Slide 3 title"},
  };
  for (const auto& C : Cases) {
    SetDeletePS(C.DeletePS);
    const std::string doc = Write(C.Name, C.Content);
    std::vector<std::string> args;
    if (C.Word) args.push_back(C.Word);
    args.push_back(doc);
    const TResult r = Pelquin(args);
    ASSERT_EQ(r.Status, 0) << C.Name << "\n" << r.Err;
    const std::string pdf = fs::path(doc).replace_extension(".pdf").string();
    EXPECT_EQ(PageSizes(pdf).size(), C.Pages) << C.Name;
    EXPECT_NE(Text(pdf).find(C.Text), std::string::npos) << C.Name;
    EXPECT_EQ(fs::exists(fs::path(doc).replace_extension(".ps")), !C.DeletePS) << C.Name;
  }
}

// Several documents in one run, and in a batch, go through warm Ghostscripts:
// each PDF is the one the document gives alone (pages, text, outline, links).
TEST_F(PelquinOffice, DocumentsThroughAWarmGhostscriptGiveThePdfsTheyGiveAlone) {
  const std::string a = Write("a.fodt", test::WriterSample(2));
  const std::string b = Write("b.fodp", test::ImpressSample(3));
  const std::string ps = Work("c.ps");
  fs::copy_file(fs::path(std::getenv("PQ_SOURCE_DIR")) / "examples" / "hello.ps", ps);
  auto pdf = [](const std::string& Doc) {
    return fs::path(Doc).replace_extension(".pdf").string();
  };
  auto content = [&](const std::string& Doc) {
    const test::TPdfContent c = test::ReadPdfContent(pdf(Doc), dir_.Path());
    std::vector<std::pair<int, const test::TPdfOutlineItem*>> flat;
    test::Flatten(c.Outline, 1, flat);
    std::string shown = std::to_string(c.Pages.size());
    shown.append(" pages, ").append(std::to_string(c.Links.size())).append(" links\n");
    shown.append(Text(pdf(Doc)));
    for (const auto& [depth, item] : flat)
      shown.append("\n")
          .append(std::to_string(depth))
          .append(" ")
          .append(item->Title)
          .append(" p")
          .append(std::to_string(item->Page));
    return shown;
  };
  std::map<std::string, std::string> alone;
  for (const std::string& doc : {a, b, ps}) {
    ASSERT_EQ(Pelquin({doc}).Status, 0) << doc;
    alone[doc] = content(doc);
  }
  for (const char* jobs : {"1", "2"}) {
    for (const std::string& doc : {a, b, ps}) fs::remove(pdf(doc));
    const TResult r = Pelquin({"--jobs", jobs, a, b, ps});
    ASSERT_EQ(r.Status, 0) << "--jobs " << jobs << "\n" << r.Err;
    for (const std::string& doc : {a, b, ps}) EXPECT_EQ(content(doc), alone[doc]) << doc;
  }
}

// The window program with documents named runs without a screen and says nothing
// but what went wrong: the suite's late events about the documents it closed
// are no error.
TEST_F(PelquinOffice, WindowProgramConvertsDocumentsAndSaysNoFalseError) {
  const std::string letter = Write("letter.fodt", test::WriterSample(1));
  const std::string book = Write("book.fods", test::CalcSample(1));
  const std::string window =
      (fs::path(test::PelquinProgram()).parent_path() / "pelquin-window").string();
  const fs::path out = dir_.Path() / "window.out", err = dir_.Path() / "window.err";
  const int status =
      RunProgram({window, letter, book}, test::PelquinOnSuiteEnvironment(dir_.Path(), NoCups()),
                 out, err, dir_.Path() / "work");
  const std::string said = test::ReadAll(err);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said.find("not connected"), std::string::npos) << said;
  EXPECT_EQ(said.find("Lost connection"), std::string::npos) << said;
  for (const std::string& doc : {letter, book})
    EXPECT_EQ(PageSizes(fs::path(doc).replace_extension(".pdf").string()).size(), 1u) << doc;
}

// The window's workflow, as the unattended one, fills the PDF's information from
// each named document's own properties, whatever document the suite has in
// front (its own keeper).
TEST_F(PelquinOffice, BothProgramsFillDocumentInformationOfEachKind) {
  const struct {
    const char* Name;
    std::string Sample;
    const char* Title;
    const char* Author;
    const char* Subject;
    std::vector<std::string> Keywords;
    const char* KeywordsShown;
    const char* Program;  // the creator; the suite's own export names another
  } Cases[] = {
      {"letter.fodt",
       test::WriterSample(1),
       "Letter (draft) \\ caf\xC3\xA9",
       "Wanda Writer",
       "Letters",
       {"mail", "draft"},
       "mail, draft",
       "LibreOffice Writer"},
      {"ledger.fods",
       test::CalcSample(1),
       "Ledger 2024",
       "Carl Calc",
       "Accounts",
       {"money"},
       "money",
       "LibreOffice Calc"},
      {"pitch.fodp",
       test::ImpressSample(2),
       "Pitch Deck",
       "Ida Impress",
       "Sales",
       {"deck"},
       "deck",
       "LibreOffice Impress"},
  };
  const std::string version = Suite().Version(TDocumentMode::dmWord);
  std::vector<std::string> docs;
  for (const auto& C : Cases)
    docs.push_back(
        Write(C.Name, test::WithProperties(C.Sample, C.Title, C.Author, C.Subject, C.Keywords)));
  for (const bool window : {true, false}) {
    const char* program = window ? "pelquin-window" : "pelquin";
    for (const std::string& doc : docs) fs::remove(fs::path(doc).replace_extension(".pdf"));
    const TResult r = window ? PelquinWindow(docs) : Pelquin(docs);
    ASSERT_EQ(r.Status, 0) << program << "\n" << r.Err;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const auto& C = Cases[i];
      const json info = Info(fs::path(docs[i]).replace_extension(".pdf").string());
      EXPECT_EQ(Entry(info, "/Title"), std::string("u:") + C.Title) << program << " " << C.Name;
      EXPECT_EQ(Entry(info, "/Author"), std::string("u:") + C.Author) << program << " " << C.Name;
      EXPECT_EQ(Entry(info, "/Subject"), std::string("u:") + C.Subject) << program << " " << C.Name;
      EXPECT_EQ(Entry(info, "/Keywords"), std::string("u:") + C.KeywordsShown)
          << program << " " << C.Name;
      EXPECT_EQ(Entry(info, "/Creator"), std::string("u:") + C.Program + " " + version)
          << program << " " << C.Name;
    }
  }
}

// A PostScript file gets no marks of ours: its own DSC title and creator reach
// the PDF, from the command-line program and the window alike.
TEST_F(PelquinOffice, PostScriptTitleAndCreatorReachThePdfThroughBothPrograms) {
  const std::string ps = Write("note.ps",
                               "%!PS-Adobe-3.0\n%%Title: Field Note (v2)\n"
                               "%%Creator: Hand Set 1.0\n%%Pages: 1\n%%EndComments\n"
                               "/Helvetica findfont 20 scalefont setfont\n"
                               "72 700 moveto (Field note) show\nshowpage\n%%EOF\n");
  const std::string pdf = Work("note.pdf");
  for (const bool window : {false, true}) {
    fs::remove(pdf);
    const TResult r = window ? PelquinWindow({ps}) : Pelquin({ps});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const json info = Info(pdf);
    const char* program = window ? "pelquin-window" : "pelquin";
    EXPECT_EQ(Entry(info, "/Title"), std::string("u:Field Note (v2)")) << program;
    EXPECT_EQ(Entry(info, "/Creator"), std::string("u:Hand Set 1.0")) << program;
    EXPECT_FALSE(info.contains("/Subject")) << program << ": " << info.dump();
  }
}

// The text of our PDF is LibreOffice's own, word for word, with its page sizes
// and the document's information.
TEST_F(PelquinOffice, WordTextGateAndDocumentInformation) {
  const std::string doc = Write("gate.fodt", test::WriterSample(3));
  // No mode word: the extension chooses Word.
  const TResult r = Pelquin({"/docinfo", doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string ours = Work("gate.pdf");

  Suite().Open(TDocumentMode::dmWord, doc);
  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);
  const std::string ourText = Text(ours);
  EXPECT_NE(ourText.find("ffi fi fl ff ffl"), std::string::npos) << ourText;
  EXPECT_EQ(ourText, Text(theirs));
  const auto ourSizes = PageSizes(ours), theirSizes = PageSizes(theirs);
  ASSERT_EQ(ourSizes.size(), 3u);
  ASSERT_EQ(ourSizes.size(), theirSizes.size());
  for (std::size_t i = 0; i < ourSizes.size(); ++i) {
    EXPECT_NEAR(ourSizes[i].first, theirSizes[i].first, 0.5) << "page " << i + 1;
    EXPECT_NEAR(ourSizes[i].second, theirSizes[i].second, 0.5) << "page " << i + 1;
  }

  const json info = Info(ours);
  EXPECT_EQ(info["/Title"], "u:Sample Report");
  EXPECT_EQ(info["/Author"], "u:Ann Author");
  EXPECT_EQ(info["/Subject"], "u:Samples");
  EXPECT_EQ(info["/Creator"], "u:LibreOffice Writer " + Suite().Version(TDocumentMode::dmWord));
  EXPECT_EQ(info["/CreationDate"], "u:D:20240506070809");
}

TEST_F(PelquinOffice, UnopenableDocxExitsOneWithTheReasonAndLeavesNothing) {
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
    bool Unreadable;  // mode 000, the run as an ordinary user with a suite of its own
  } Cases[] = {
      {"noise.docx", std::string("\x01\x02 not a document at all \xff\xfe", 29), "not a document",
       false},
      {"cut.docx", std::string("PK\x03\x04\x14\x00\x06\x00 truncated", 18), "not a document",
       false},
      // LibreOffice would open it as a new, blank document.
      {"empty.docx", "", "empty", false},
      {"locked.docx", test::WriterSample(1), "cannot be read", true},
  };
  for (const auto& C : Cases) {
    const std::string doc = Write(C.Name, C.Bytes);
    TResult r;
    if (C.Unreadable) {
      fs::permissions(doc, fs::perms::none);
      r = PelquinAsOrdinaryUser({"doc", doc});
    } else {
      r = Pelquin({"doc", doc});
    }
    EXPECT_EQ(r.Status, 1) << C.Name << "\n" << r.Err;
    EXPECT_NE(r.Err.find("LibreOffice could not open " + doc + ": "), std::string::npos)
        << C.Name << "\n"
        << r.Err;
    EXPECT_NE(r.Err.find(C.Reason), std::string::npos) << C.Name << "\n" << r.Err;
    EXPECT_FALSE(fs::exists(fs::path(doc).replace_extension(".pdf"))) << C.Name;
    EXPECT_FALSE(fs::exists(fs::path(doc).replace_extension(".ps"))) << C.Name;
  }
}

// The Printing page is not on the command line: these choices run the same
// workflow code that pelquin runs, with the page's values set.
class NoFeedback final : public IRunFeedback {
 public:
  void ShowError(const std::string& Text) override { Errors += Text; }
  bool AskYesNo(const std::string&) override { return true; }
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void ClearMessages() override {}
  std::string Errors;
};

// The Office job pelquin runs, with Settings, on a suite of its own on the
// shared LibreOffice; false (and a failure with the errors) when it made no PDF.
bool RunJob(const TSettings& Settings, TDocumentMode Kind, const std::string& Doc,
            const std::string& Pdf) {
  lo::TLibreOfficeSuite office(TSharedSuite::Instance()->Options());
  office.Connect(Kind);
  TOfficeJobRequest request = OfficeJobRequestFromSettings(Settings, Kind, Doc, Pdf, true, 10);
  std::ostringstream paper;
  request.Paper = UnattendedPaperQuestion(paper);
  platform::MemoryPrintSpooler spooler;
  TPostScriptToPDF converter;
  NoFeedback feedback;
  const TConversionServices services;
  TOfficeJobContext context{office, spooler, converter, feedback, services, {}};
  const bool produced = RunOfficeJob(request, Settings, context).Produced;
  office.Disconnect(Kind, true);
  EXPECT_TRUE(produced) << feedback.Errors << paper.str();
  return produced;
}

TEST_F(PelquinOffice, PrintingPageChoicesReachTheSuite) {
  const struct {
    const char* Case;
    TDocumentMode Mode;
    const char* Name;
    std::string Content;
    int PrintWhat, PageRange, SlidesPerPage;
    std::size_t Pages;
    std::vector<const char*> Present, Absent;
  } Cases[] = {
      {"active sheet",
       TDocumentMode::dmExcel,
       "a.fods",
       test::CalcSample(3),
       0,
       0,
       0,
       1,
       {"Sheet 1"},
       {"Sheet 2"}},
      {"entire workbook",
       TDocumentMode::dmExcel,
       "b.fods",
       test::CalcSample(3),
       1,
       0,
       0,
       3,
       {"Sheet 1", "Sheet 3"},
       {}},
      {"pages 2-3",
       TDocumentMode::dmWord,
       "c.fodt",
       test::WriterSample(4),
       0,
       3,
       0,
       2,
       {"Chapter 2", "Chapter 3"},
       {"Chapter 1", "Chapter 4"}},
      // Handouts, six slides to a page: seven slides give two pages.
      {"handouts of 6",
       TDocumentMode::dmPowerPoint,
       "d.fodp",
       test::ImpressSample(7),
       1,
       0,
       3,
       2,
       {"Slide 1 title", "Slide 7 title"},
       {}},
  };
  for (const auto& C : Cases) {
    TSettings S = DefaultSettings();
    S.Configuration = 1;
    ApplyDefaults(S);
    ASSERT_TRUE(CheckGhostscriptFolder(S.GhostDir, platform::SystemRegistry()));
    S.PrintWhat = C.PrintWhat;
    S.PageRange = C.PageRange;
    S.SlidesPerPage = C.SlidesPerPage;
    S.Pages = "2-3";
    const std::string doc = Write(C.Name, C.Content);
    const std::string pdf = fs::path(doc).replace_extension(".pdf").string();

    EXPECT_TRUE(RunJob(S, C.Mode, doc, pdf)) << C.Case;

    EXPECT_EQ(PageSizes(pdf).size(), C.Pages) << C.Case;
    const std::string text = Text(pdf);
    for (const char* t : C.Present)
      EXPECT_NE(text.find(t), std::string::npos) << C.Case << ": " << t;
    for (const char* t : C.Absent)
      EXPECT_EQ(text.find(t), std::string::npos) << C.Case << ": " << t;
  }
}

// Links to places in a presentation stay in the PDF, as page links or not at
// all; no address of the user's folder nor of the job's reaches it; web and
// relative file links stay as written. Slides and handouts alike.
TEST_F(PelquinOffice, PresentationLinksStayInTheDocumentAndRelative) {
  const test::TSlideLinks L;
  fs::create_directories(dir_.Path() / "work" / "sub");
  Write(L.File, "%PDF-1.4\n");
  const std::string doc = Write("deck.fodp", test::LinkedSlidesSample(L));
  // The links of Pdf, all on its first page: "page N" or "uri ADDRESS".
  const auto Links = [&](const std::string& Pdf) {
    std::multiset<std::string> links;
    for (const test::TPdfLink& l : test::ReadPdfContent(Pdf, dir_.Path()).Links) {
      EXPECT_EQ(l.Page, 1) << Pdf;
      links.insert(l.Kind == test::TPdfLinkKind::Page  ? "page " + std::to_string(l.TargetPage)
                   : l.Kind == test::TPdfLinkKind::URI ? "uri " + l.Target
                                                       : "other " + l.Target);
    }
    const std::string dump = Tool({"/usr/bin/qpdf", "--json", Pdf});
    EXPECT_EQ(dump.find("file:"), std::string::npos) << Pdf << "\n" << dump;
    EXPECT_EQ(dump.find(dir_.Path().string()), std::string::npos) << Pdf << "\n" << dump;
    return links;
  };

  const TResult r = Pelquin({"ppt", doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Links(Work("deck.pdf")),
            (std::multiset<std::string>{"page 2", "page 3", "uri " + L.Web, "uri " + L.File}));

  // Handouts come from a copy of the slides in the job's folder; their pages
  // are not slides, so a slide's name finds none of them.
  TSettings S = DefaultSettings();
  S.Configuration = 1;
  ApplyDefaults(S);
  ASSERT_TRUE(CheckGhostscriptFolder(S.GhostDir, platform::SystemRegistry()));
  S.PrintWhat = 1;
  S.SlidesPerPage = 2;
  const std::string handouts = Work("handouts.pdf");
  EXPECT_TRUE(RunJob(S, TDocumentMode::dmPowerPoint, doc, handouts));
  EXPECT_EQ(Links(handouts), (std::multiset<std::string>{"uri " + L.Web, "uri " + L.File}));
}

// Sample text with Tag in place of From, so that each document can be told apart.
std::string Tagged(std::string Sample, const std::string& From, const std::string& Tag) {
  for (auto at = Sample.find(From); at != std::string::npos; at = Sample.find(From, at + 1))
    Sample.replace(at, From.size(), Tag);
  return Sample;
}

// Runs at once on one suite each print their own document, never another run's
// (nor the one in front).
TEST_F(PelquinOffice, ConcurrentRunsEachPrintTheirOwnDocument) {
  SetDeletePS(true);
  struct TDoc {
    std::string Name, Content, Tag;
  };
  std::vector<TDoc> docs;
  for (int i = 1; i <= 4; ++i) {
    const std::string tag = "writer" + std::to_string(i) + "x";
    docs.push_back({"w" + std::to_string(i) + ".fodt",
                    Tagged(test::WriterSample(1 + i % 2), "efficient offices", tag), tag});
  }
  for (int i = 1; i <= 2; ++i) {
    const std::string calc = "calc" + std::to_string(i) + "x";
    const std::string impress = "impress" + std::to_string(i) + "x";
    docs.push_back(
        {"c" + std::to_string(i) + ".fods", Tagged(test::CalcSample(2), "Sheet 1", calc), calc});
    docs.push_back({"p" + std::to_string(i) + ".fodp",
                    Tagged(test::ImpressSample(2), "Slide 1 title", impress), impress});
  }
  for (int round = 1; round <= 2; ++round) {
    for (std::size_t group = 0; group < docs.size(); group += 4) {
      std::vector<std::pair<pid_t, std::size_t>> runs;
      for (std::size_t i = group; i < std::min(group + 4, docs.size()); ++i) {
        const std::string doc = Write(docs[i].Name, docs[i].Content);
        fs::remove(fs::path(doc).replace_extension(".pdf"));
        runs.emplace_back(StartPelquin({doc}, docs[i].Tag), i);
      }
      for (const auto& [pid, i] : runs) {
        const TResult r = Wait(pid, docs[i].Tag);
        ASSERT_EQ(r.Status, 0) << "round " << round << " " << docs[i].Name << "\n" << r.Err;
        const std::string text = Text(Work(fs::path(docs[i].Name).replace_extension(".pdf")));
        for (const TDoc& other : docs)
          EXPECT_EQ(text.find(other.Tag) != std::string::npos, other.Tag == docs[i].Tag)
              << "round " << round << ": " << docs[i].Name << " and " << other.Tag << "\n"
              << text;
      }
    }
  }
}

TEST_F(PelquinOffice, TheNamedDocumentIsPrintedNotTheOneInFront) {
  const std::string mine = Write("mine.fodt", Tagged(test::WriterSample(1), "efficient", "named"));
  const std::string front =
      Write("front.fodt", Tagged(test::WriterSample(1), "efficient", "infront"));
  auto user_ = ProgramWith(front);
  lo::TLibreOfficeSuite& user = *user_;
  const TResult r = Pelquin({mine});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string text = Text(Work("mine.pdf"));
  EXPECT_NE(text.find("named"), std::string::npos) << text;
  EXPECT_EQ(text.find("infront"), std::string::npos) << text;
  user.Disconnect(TDocumentMode::dmWord, true);
}

// What another program brings to the front later does not change which
// document a run works on.
TEST_F(PelquinOffice, ARunKeepsToItsDocumentWhateverComesToTheFront) {
  const std::string mine = Write("keep.fodt", test::WriterSample(1));
  const std::string later = Write("later.fodt", test::WriterSample(1));
  auto run_ = ProgramWith(mine);
  lo::TLibreOfficeSuite& run = *run_;
  lo::TLibreOfficeSuite user(TSharedSuite::Instance()->Options());
  user.Connect(TDocumentMode::dmWord);
  user.Open(TDocumentMode::dmWord, later);
  ASSERT_EQ(user.ActiveDocument(TDocumentMode::dmWord)->FileName(), later)
      << "the later one is in front";
  EXPECT_EQ(run.ActiveDocument(TDocumentMode::dmWord)->FileName(), mine);
  user.Disconnect(TDocumentMode::dmWord, true);
  run.Disconnect(TDocumentMode::dmWord, true);
}

// Files beside the document that are not the run's own are never written
// through, replaced or removed; a kept PostScript file takes a free name and
// the document's rights.
TEST_F(PelquinOffice, FilesBesideTheDocumentSurvive) {
  const std::string doc = Write("report.fodt", test::WriterSample(1));
  fs::permissions(doc, static_cast<fs::perms>(0600));
  const std::string victim = Write("victim.txt", "precious");
  const std::map<std::string, std::string> users = {{"report.ps", "%!PS hand-written\n"},
                                                    {"report.ps.print.pdf", "%PDF- mine\n"}};
  for (const auto& [name, text] : users) Write(name, text);
  for (const char* planted : {"report.ps.part", "report.print.pdf", "report.ps.print.pdf.part"})
    fs::create_symlink(victim, Work(planted));

  for (bool deletePS : {true, false}) {
    SetDeletePS(deletePS);
    const TResult r = Pelquin({doc});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(Text(Work("report.pdf")).find("efficient offices"), std::string::npos);
    for (const auto& [name, text] : users) EXPECT_EQ(test::ReadAll(Work(name)), text) << name;
    EXPECT_EQ(test::ReadAll(victim), "precious");
  }
  // Kept: under the next free name, as the document's rights allow.
  EXPECT_TRUE(fs::exists(Work("report (2).ps")));
  EXPECT_EQ(fs::status(Work("report (2).ps")).permissions(), static_cast<fs::perms>(0600));
  EXPECT_FALSE(fs::exists(Work(".~lock.report.fodt#")));
}

// A name that is not UTF-8 opens that file, not the one whose name has U+FFFD.
TEST_F(PelquinOffice, ANameThatIsNotUtf8OpensThatFile) {
  const std::string latin1 =
      Write("caf\xE9.fodt", Tagged(test::WriterSample(1), "efficient", "bytes"));
  Write("caf\xEF\xBF\xBD.fodt", Tagged(test::WriterSample(1), "efficient", "replaced"));
  const TResult r = Pelquin({latin1});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string text = Text(Work("caf\xE9.pdf"));
  EXPECT_NE(text.find("bytes offices"), std::string::npos) << text;
  EXPECT_EQ(text.find("replaced"), std::string::npos) << text;
}

// A document open in the suite (the user's) is printed as it stands and left
// as it was: its table of contents keeps its entries' make-up (no links), it
// stays unmodified.
TEST_F(PelquinOffice, AnOpenDocumentIsLeftAsItWas) {
  const std::string doc = Write("open.fodt", test::ReportSample(nullptr, true));
  auto user_ = ProgramWith(doc);
  lo::TLibreOfficeSuite& user = *user_;
  auto document = user.ActiveDocument(TDocumentMode::dmWord);
  ASSERT_TRUE(document->Saved());
  lo::TUnoSession session(TSharedSuite::Instance()->Options());
  const auto model = OpenModel(session, doc);
  ASSERT_TRUE(model.is()) << "the user's document is not open";
  const std::vector<std::string> before = ContentsFormats(model);
  const int open = user.DocumentCount(TDocumentMode::dmWord);
  // The sample's tables make levels 1 to 3; the levels past them keep
  // LibreOffice's defaults, links and all.
  const auto Linked = [](const std::string& Format) {
    return Format.substr(0, Format.find("\n4:")).find("TokenHyperlinkStart") != std::string::npos;
  };
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(before[0].rfind("levels 3", 0), 0u) << before[0];
  ASSERT_FALSE(Linked(before[0])) << "the sample's first table has no links\n" << before[0];
  ASSERT_TRUE(Linked(before[1])) << "its second has\n" << before[1];

  const TResult r = Pelquin({"/links", doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ContentsFormats(model), before);
  EXPECT_TRUE(document->Saved());
  EXPECT_EQ(user.DocumentCount(TDocumentMode::dmWord), open) << "still open";
  user.Disconnect(TDocumentMode::dmWord, true);
}

// The layout pass changes the user's document on the way (a table of contents
// gets its links and loses them again): none of that may reach its undo history.
TEST_F(PelquinOffice, AnOpenDocumentKeepsItsUndoHistory) {
  const std::string doc = Write("undo.fodt", test::ReportSample(nullptr, true));
  auto user_ = ProgramWith(doc);
  lo::TLibreOfficeSuite& user = *user_;
  auto document = user.ActiveDocument(TDocumentMode::dmWord);
  lo::TUnoSession session(TSharedSuite::Instance()->Options());
  // The user's edit, as typing it makes one.
  lo::Reference<lo::css::text::XTextDocument> text(OpenModel(session, doc), lo::UNO_QUERY_THROW);
  text->getText()->insertString(text->getText()->getStart(), lo::U("Draft "), false);
  const std::vector<std::string> before = user.UndoTitles(TDocumentMode::dmWord);
  ASSERT_FALSE(before.empty()) << "the user's edit is in the history";
  TViewState selected = document->ViewState();
  selected.SelectionStart = 2;
  selected.SelectionEnd = 9;
  document->RestoreViewState(selected);
  ASSERT_EQ(document->ViewState(), selected);

  const TResult r = Pelquin({"/links", "/bookmarks", doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(user.UndoTitles(TDocumentMode::dmWord), before);
  // The whole document is printed, not the selection, which stays as it was.
  const std::string printed = Text(Work("undo.pdf"));
  EXPECT_NE(printed.find("Draft"), std::string::npos) << "printed as it stands";
  EXPECT_NE(printed.find("Preface"), std::string::npos) << printed.substr(0, 200);
  const TViewState after = document->ViewState();
  EXPECT_EQ(after.SelectionStart, 2);
  EXPECT_EQ(after.SelectionEnd, 9);
  user.Disconnect(TDocumentMode::dmWord, true);
}

// An open document without changes that its file has overtaken is read anew.
TEST_F(PelquinOffice, AnOpenDocumentOlderThanItsFileIsReadAnew) {
  const std::string doc = Write("moved.fodt", Tagged(test::WriterSample(1), "efficient", "before"));
  auto user_ = ProgramWith(doc);
  lo::TLibreOfficeSuite& user = *user_;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("moved.fodt", Tagged(test::WriterSample(1), "efficient", "after"));
  const TResult r = Pelquin({doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string text = Text(Work("moved.pdf"));
  EXPECT_NE(text.find("after offices"), std::string::npos) << text;
  EXPECT_EQ(text.find("before offices"), std::string::npos) << text;
  user.Disconnect(TDocumentMode::dmWord, true);
}

// Killed outright, a run leaves its document open in the suite; the next run
// reads the file as it now is, and removes the folder the killed one left.
TEST_F(PelquinOffice, AfterAKillTheNextRunReadsTheFileAnew) {
  const std::string doc = Write("kill.fodt", Tagged(test::WriterSample(30), "efficient", "old"));
  const pid_t pid = StartPelquin({doc}, "killed");
  ASSERT_TRUE(JobFolderAppears());
  kill(pid, SIGKILL);
  Wait(pid, "killed");
  Write("kill.fodt", Tagged(test::WriterSample(1), "efficient", "new"));
  const TResult r = Pelquin({doc});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string text = Text(Work("kill.pdf"));
  EXPECT_NE(text.find("new offices"), std::string::npos) << text;
  EXPECT_EQ(text.find("old offices"), std::string::npos) << text;
  EXPECT_EQ(PageSizes(Work("kill.pdf")).size(), 1u);
}

// SIGTERM: the suite the run started goes, so do its files; the next run
// prints the document as it now is.
// A run on a suite of its own (which it starts), on its own pipe.
std::vector<std::string> OwnSuiteEnvironment(const fs::path& Dir, const std::string& Pipe,
                                             const std::string& Cups) {
  std::vector<std::string> env = test::PelquinOnSuiteEnvironment(Dir, Cups);
  for (std::string& e : env) {
    if (e.rfind("PELQUIN_OFFICE_PIPE=", 0) == 0) e = "PELQUIN_OFFICE_PIPE=" + Pipe;
    if (e.rfind("PELQUIN_OFFICE_PROFILE=", 0) == 0)
      e = "PELQUIN_OFFICE_PROFILE=" + (Dir / "home" / "own-profile").string();
  }
  return env;
}

// The suite a run started on Pipe ends with the run: fails for (and ends) any
// process of it still there after a while.
void ExpectSuiteGone(const std::string& Pipe) {
  for (int i = 0; i < 100 && !ProcessesMentioning(Pipe).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (pid_t left : ProcessesMentioning(Pipe)) {
    ADD_FAILURE() << "the run's suite is still running: " << left;
    kill(left, SIGKILL);
  }
}

TEST_F(PelquinOffice, SigtermEndsTheRunsOwnSuiteAndLeavesNothing) {
  const std::string doc = Write("term.fodt", Tagged(test::WriterSample(30), "efficient", "old"));
  const std::string pipe = "pqtest-term-" + std::to_string(::getpid());
  const pid_t pid = StartPelquin({doc}, "term", OwnSuiteEnvironment(dir_.Path(), pipe, NoCups()));
  ASSERT_TRUE(JobFolderAppears());
  kill(pid, SIGTERM);
  const TResult r = Wait(pid, "term");
  EXPECT_EQ(r.Status, 128 + SIGTERM) << r.Err;
  ExpectSuiteGone(pipe);
  // Nothing of the run's own; what a suite ended in the middle of its work may
  // leave of its own temporary files is LibreOffice's, and goes here.
  for (const auto& e : fs::directory_iterator(dir_.Path() / "tmp")) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name.rfind("pqjob", 0), 0u) << "left in TMPDIR: " << e.path();
    EXPECT_NE(name.rfind(".pqpart", 0), 0u) << "left in TMPDIR: " << e.path();
    fs::remove_all(e.path());
  }
  const fs::path socket = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe;
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the suite's pipe stayed behind";
  fs::remove(socket);
  EXPECT_FALSE(fs::exists(Work("term.ps")));
  EXPECT_FALSE(fs::exists(Work("term.pdf")));
  EXPECT_FALSE(fs::exists(Work(".~lock.term.fodt#")));
}

// The sockets in /tmp that the processes of a pipe's suite have open.
std::set<std::string> SuiteSockets(const std::string& Pipe) {
  std::set<std::string> inodes, paths;
  for (pid_t pid : ProcessesMentioning(Pipe)) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      const std::string target = fs::read_symlink(e.path(), ec).string();
      if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::ifstream unix("/proc/net/unix");
  std::string line;
  while (std::getline(unix, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (inodes.count(inode) && path.rfind("/tmp/OSL_PIPE_", 0) == 0) paths.insert(path);
  }
  return paths;
}

// SIGTERM while the suite the run started is still loading a large document:
// the load never returns, and the lock file it made beside the document goes
// with the suite. Another user's suite's lock on a document stays.
TEST_F(PelquinOffice, SigtermDuringALoadLeavesNoLockFileBesideTheDocument) {
  std::string big = test::WriterSample(1);
  std::string lines;
  for (int i = 0; i < 30000; ++i) lines += "<text:p>Line " + std::to_string(i) + "</text:p>";
  big.insert(big.find("</office:text>"), lines);
  const std::string doc = Write("big.fodt", big);
  const fs::path lock = Work(".~lock.big.fodt#");
  const std::string pipe = "pqtest-load-" + std::to_string(::getpid());
  const pid_t pid = StartPelquin({doc}, "load", OwnSuiteEnvironment(dir_.Path(), pipe, NoCups()));
  for (int i = 0; i < 1200 && !fs::exists(lock); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(lock)) << "the suite never opened the document";
  const std::set<std::string> sockets = SuiteSockets(pipe);
  EXPECT_FALSE(sockets.empty());
  kill(pid, SIGTERM);
  const TResult r = Wait(pid, "load");
  EXPECT_EQ(r.Status, 128 + SIGTERM) << r.Err;
  ExpectSuiteGone(pipe);
  EXPECT_FALSE(fs::exists(lock)) << "the document stays locked for its user";
  // Its pipes go with it, LibreOffice's own instance pipe too.
  for (const std::string& socket : sockets)
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket << " stayed behind";
  EXPECT_FALSE(fs::exists(Work("big.pdf")));
  for (const auto& e : fs::directory_iterator(dir_.Path() / "tmp")) fs::remove_all(e.path());
  fs::remove("/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe);
}

TEST(LockFiles, OnlyALockOfThisUsersSuiteOnThisComputerIsRemoved) {
  test::TTempFolder dir("pqlock");
  const std::string doc = (dir.Path() / "a.odt").string();
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  const std::string host = name;
  const std::string user = ::getpwuid(::geteuid())->pw_name;
  const std::string profile = "file:///home/x/profile";
  const struct {
    std::string text;
    bool removed;
  } cases[] = {
      {"Ann,\\\\" + user + "," + host + ",05.01.2027 00:30," + profile + ";", false},
      {"Ann," + user + "," + host + ",05.01.2027 00:30," + profile + ";", true},
      {"Ann\\, Author," + user + "," + host + ",05.01.2027 00:30," + profile + ";", true},
      {"," + user + ",otherhost,05.01.2027 00:30," + profile + ";", false},
      {",someoneelse," + host + ",05.01.2027 00:30," + profile + ";", false},
      {"," + user + "," + host + ",05.01.2027 00:30,file:///home/x/other;", false},
      {"garbage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteAll(dir.Path() / ".~lock.a.odt#", c.text);
    lo::RemoveOwnLockFile(doc, profile);
    EXPECT_EQ(c.removed, !fs::exists(dir.Path() / ".~lock.a.odt#"));
  }
  // A link in the lock's place is never followed nor removed.
  fs::remove(dir.Path() / ".~lock.a.odt#");
  test::WriteAll(dir.Path() / "target", "," + user + "," + host + ",t," + profile + ";");
  fs::create_symlink(dir.Path() / "target", dir.Path() / ".~lock.a.odt#");
  lo::RemoveOwnLockFile(doc, profile);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / ".~lock.a.odt#"));
}

// A suite that does not answer: the run ends within its time limit.
TEST_F(PelquinOffice, AStoppedSuiteEndsTheRunWithinItsTimeLimit) {
  test::TTempFolder scratch("pqstop");
  lo::TOfficeStartOptions options = test::PrivateSuite(scratch);
  options.PipeName += "-stopped";
  lo::TLibreOfficeSuite stopped(options);
  stopped.Connect(TDocumentMode::dmWord);
  ASSERT_GT(stopped.StartedProcess(), 0);
  ASSERT_EQ(kill(stopped.StartedProcess(), SIGSTOP), 0);
  std::vector<std::string> env = test::PelquinOnSuiteEnvironment(dir_.Path(), NoCups());
  for (std::string& e : env)
    if (e.rfind("PELQUIN_OFFICE_PIPE=", 0) == 0) e = "PELQUIN_OFFICE_PIPE=" + options.PipeName;
  const std::string doc = Write("late.fodt", test::WriterSample(1));
  const auto began = std::chrono::steady_clock::now();
  const TResult r = Wait(StartPelquin({"--timeout", "5", doc}, "late", env), "late");
  const auto took = std::chrono::steady_clock::now() - began;
  kill(stopped.StartedProcess(), SIGCONT);
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("did not answer within 5 seconds"), std::string::npos) << r.Err;
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_FALSE(fs::exists(Work("late.pdf")));
  stopped.StopStartedProcess();
}

// The built programs on a suite of their own: Suite names its pipe and profile.
class PelquinOwnSuite : public PelquinOffice {
 protected:
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = test::PelquinOnSuiteEnvironment(dir_.Path(), NoCups());
    for (std::string& e : env) {
      if (e.rfind("PELQUIN_OFFICE_PIPE=", 0) == 0) e = "PELQUIN_OFFICE_PIPE=" + Suite.PipeName;
      if (e.rfind("PELQUIN_OFFICE_PROFILE=", 0) == 0)
        e = "PELQUIN_OFFICE_PROFILE=" + Suite.UserInstallation;
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
  }
  int Run(const std::string& Program, const std::vector<std::string>& Args) const {
    std::vector<std::string> argv = {
        (fs::path(test::PelquinProgram()).parent_path() / Program).string()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    return RunProgram(argv, Environment(), dir_.Path() / "own.out", dir_.Path() / "own.err",
                      dir_.Path() / "work");
  }
  // Fails for every process of the pipe still running after a while, and ends it.
  void ExpectNoSuiteLeft(const std::string& When) const {
    for (int i = 0; i < 100 && !ProcessesMentioning(Suite.PipeName).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<pid_t> left = ProcessesMentioning(Suite.PipeName);
    for (pid_t pid : left)
      ADD_FAILURE() << When << ": a suite of the pipe is still running: " << pid;
    if (left.empty()) return;
    // Asked to end, it takes its sockets in /tmp with it; killed, it would not.
    try {
      lo::TLibreOfficeSuite stray(Suite);
      stray.Connect(TDocumentMode::dmWord);
      stray.Disconnect(TDocumentMode::dmWord, true);
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (pid_t pid : left) kill(pid, SIGKILL);
    for (pid_t pid : left)
      for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // What a killed suite leaves: its pipe, and its files in TMPDIR.
    std::error_code ec;
    fs::remove("/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + Suite.PipeName, ec);
    for (const auto& e : fs::directory_iterator(dir_.Path() / "tmp")) fs::remove_all(e.path());
  }

  test::TTempFolder scratch_{"pqown"};
  lo::TOfficeStartOptions Suite = [this] {
    lo::TOfficeStartOptions o = test::PrivateSuite(scratch_);
    o.PipeName += "-own";
    return o;
  }();
};

// The window attached to PowerPoint: at its end the suite it started goes, and
// a suite that was running already stays.
TEST_F(PelquinOwnSuite, TheWindowEndsTheSuiteItStartedAndNoOther) {
  ASSERT_TRUE(ProcessesMentioning(Suite.PipeName).empty());
  Run("pelquin-window", {"ppt"});
  // The window did start a suite: its profile was made.
  EXPECT_TRUE(fs::exists(fs::path(Suite.UserInstallation) / "user" / "registrymodifications.xcu"))
      << test::ReadAll(dir_.Path() / "own.err");
  ExpectNoSuiteLeft("the window started it");

  lo::TLibreOfficeSuite running(Suite);
  running.Connect(TDocumentMode::dmPowerPoint);
  ASSERT_GT(running.StartedProcess(), 0);
  Run("pelquin-window", {"ppt"});
  EXPECT_EQ(waitpid(running.StartedProcess(), nullptr, WNOHANG), 0)
      << "the suite that was running was ended";
  EXPECT_NO_THROW(running.DocumentCount(TDocumentMode::dmPowerPoint));
  running.StopStartedProcess();
  ExpectNoSuiteLeft("the test's own");
}

// Documents opened for a conversion stay out of the suite's recent documents;
// what the user opened before stays in them.
TEST_F(PelquinOwnSuite, AConvertedDocumentStaysOutOfTheRecentDocuments) {
  const std::string converted = Write("converted.fodt", test::WriterSample(1));
  const std::string users = Write("users.fodt", test::WriterSample(1));
  const fs::path settings = fs::path(Suite.UserInstallation) / "user" / "registrymodifications.xcu";
  {
    // The profile, made by a first start.
    lo::TLibreOfficeSuite first(Suite);
    first.Connect(TDocumentMode::dmWord);
    first.StopStartedProcess();
  }
  // The user's recent document, as LibreOffice keeps it.
  const std::string list =
      "/org.openoffice.Office.Histories/Histories/"
      "org.openoffice.Office.Histories:HistoryInfo['PickList']";
  std::string xcu = test::ReadAll(settings);
  const auto end = xcu.rfind("</oor:items>");
  ASSERT_NE(end, std::string::npos) << xcu;
  xcu.insert(end, "<item oor:path=\"" + list + "/ItemList\"><node oor:name=\"file://" + users +
                      "\" oor:op=\"replace\"><prop oor:name=\"Title\" oor:op=\"fuse\"><value>users"
                      "</value></prop></node></item>\n<item oor:path=\"" +
                      list +
                      "/OrderList\"><node oor:name=\"0\" oor:op=\"replace\"><prop "
                      "oor:name=\"HistoryItemRef\" oor:op=\"fuse\"><value>file://" +
                      users + "</value></prop></node></item>\n");
  test::WriteAll(settings, xcu);

  lo::TLibreOfficeSuite suite(Suite);
  suite.Connect(TDocumentMode::dmWord);
  ASSERT_GT(suite.StartedProcess(), 0);
  EXPECT_EQ(Run("pelquin", {converted}), 0) << test::ReadAll(dir_.Path() / "own.err");
  EXPECT_TRUE(fs::exists(Work("converted.pdf")));
  // Ending writes the suite's settings out.
  suite.StopStartedProcess();
  ExpectNoSuiteLeft("the test's own");
  xcu = test::ReadAll(settings);
  EXPECT_NE(xcu.find("oor:name=\"file://" + users + "\""), std::string::npos) << xcu;
  EXPECT_EQ(xcu.find(converted), std::string::npos) << xcu;
}

}  // namespace
}  // namespace pq
