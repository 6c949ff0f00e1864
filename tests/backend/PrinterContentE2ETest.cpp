// SPDX-License-Identifier: AGPL-3.0-or-later
// What the "Pelquin Writer" printer keeps of a job, on a private CUPS server
// with the built backend: a Writer document printed by LibreOffice itself, PDF
// jobs with their links, outline and information, text jobs in three scripts,
// and the print dialog's choice of a preset.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/PrintSpooler.h"
#include "tests/FileText.h"
#include "tests/PdfOutline.h"
#include "tests/PrivateCups.h"
#include "tests/backend/PrinterCase.h"
#include "tests/RunProgram.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::gCups;
using test::TRun;

// As root (the backend converts root's jobs as nobody), against the private server.
TRun RunRoot(std::vector<std::string> Argv, std::vector<std::string> Env = {}) {
  return test::RunAs(test::kRoot, std::move(Argv), std::move(Env));
}

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TPrinterEnvironment);

fs::path Home() { return gCups->Homes() / "root"; }
fs::path Output() { return Home() / "PDF"; }

// Prints File with lp and the given options as root; the job's id, or 0.
int Print(const std::string& Title, const fs::path& File, std::vector<std::string> Options = {}) {
  return test::Print(test::kRoot, Title, File, std::move(Options));
}

// The queue has no job left (it ended each one), within a minute.
bool AwaitIdleQueue() {
  for (auto until = std::chrono::steady_clock::now() + 60s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
    if (RunRoot({"/usr/bin/lpstat", "-o", "Pelquin_Writer"}).Out.empty()) return true;
  return false;
}

// Prints and waits; the PDF the job should give.
fs::path PrintAndAwait(const std::string& Title, const fs::path& File, const std::string& Pdf,
                       std::vector<std::string> Options = {}) {
  const int id = Print(Title, File, std::move(Options));
  EXPECT_GT(id, 0) << File;
  EXPECT_TRUE(AwaitIdleQueue());
  const fs::path pdf = Output() / Pdf;
  EXPECT_TRUE(fs::exists(pdf))
      << Title << ": "
      << RunRoot({"/usr/bin/lpstat", "-W", "completed", "-l", "-o", "Pelquin_Writer"}).Out;
  return pdf;
}

std::string Words(const std::string& Text) {
  std::string out;
  std::istringstream in(Text);
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string PdfText(const fs::path& Pdf, std::vector<std::string> Pages = {}) {
  std::vector<std::string> argv = {"/usr/bin/pdftotext"};
  argv.insert(argv.end(), Pages.begin(), Pages.end());
  argv.insert(argv.end(), {Pdf.string(), "-"});
  return Words(RunRoot(argv).Out);
}

// One line of pdfinfo ("Author"), or empty when the PDF has none.
std::string Info(const fs::path& Pdf, const std::string& Key) {
  std::istringstream in(RunRoot({"/usr/bin/pdfinfo", Pdf.string()}).Out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(Key + ":", 0) == 0) {
      const std::size_t at = line.find_first_not_of(' ', Key.size() + 1);
      return at == std::string::npos ? std::string() : line.substr(at);
    }
  return {};
}

int Pages(const fs::path& Pdf) {
  const std::string pages = Info(Pdf, "Pages");
  return pages.empty() ? 0 : std::stoi(pages);
}

// The outline as (depth, title, page) in order, and the web links' addresses.
std::vector<std::tuple<int, std::string, int>> Outline(const fs::path& Pdf) {
  const test::TPdfContent c = test::ReadPdfContent(Pdf.string(), gCups->Home());
  std::vector<std::pair<int, const test::TPdfOutlineItem*>> flat;
  test::Flatten(c.Outline, 1, flat);
  std::vector<std::tuple<int, std::string, int>> out;
  for (const auto& [depth, item] : flat) out.emplace_back(depth, item->Title, item->Page);
  return out;
}
std::multiset<std::string> WebLinks(const fs::path& Pdf) {
  std::multiset<std::string> out;
  for (const test::TPdfLink& l : test::ReadPdfContent(Pdf.string(), gCups->Home()).Links)
    if (l.Kind == test::TPdfLinkKind::URI) out.insert(l.Target);
  return out;
}

// A Writer document: four chapters, each on a page of its own, two with a
// part below them, two web links, a title and an author.
constexpr char kChapters[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>Print Test</dc:title><meta:initial-creator>Ada Lovelace</meta:initial-creator>
  <dc:creator>Ada Lovelace</dc:creator></office:meta>
 <office:automatic-styles><style:style style:name="Break" style:family="paragraph">
  <style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Chapter One</text:h>
  <text:p>The first chapter visits <text:a xlink:type="simple" xlink:href="https://example.org/first">the first site</text:a> today.</text:p>
  <text:h text:outline-level="2">Part One A</text:h><text:p>Some words of the first part.</text:p>
  <text:h text:style-name="Break" text:outline-level="1">Chapter Two</text:h>
  <text:p>The second chapter names <text:a xlink:type="simple" xlink:href="https://example.com/second?a=1">another site</text:a>.</text:p>
  <text:h text:style-name="Break" text:outline-level="1">Chapter Three</text:h><text:p>Office fixtures, efficient fields.</text:p>
  <text:h text:outline-level="2">Part Three A</text:h><text:p>More words.</text:p>
  <text:h text:style-name="Break" text:outline-level="1">Chapter Four</text:h><text:p>The last words.</text:p>
 </office:text></office:body></office:document>
)";

class PrinterContent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the printer's jobs change users: needs root";
    fs::remove_all(Home());
    fs::create_directories(Home());
    fs::permissions(Home(), fs::perms::owner_all);
  }
  static bool HaveOffice() { return fs::exists("/usr/bin/soffice"); }
  // LibreOffice on a private profile, printing to the private server.
  static TRun Office(std::vector<std::string> Args) {
    Args.insert(Args.begin(),
                {"/usr/bin/soffice", "--headless", "--norestore",
                 "-env:UserInstallation=file://" + (gCups->Home() / "office").string()});
    return RunRoot(Args, {"HOME=" + gCups->Home().string()});
  }
  // "Print Test.odt" made from the fixture, and LibreOffice's own export of it.
  static const fs::path& Documents() {
    static const fs::path folder = [] {
      const fs::path d = gCups->Home() / "documents";
      fs::create_directories(d / "export");
      test::WriteAll(d / "Print Test.fodt", kChapters);
      Office({"--convert-to", "odt", "--outdir", d.string(), (d / "Print Test.fodt").string()});
      Office({"--convert-to", "pdf", "--outdir", (d / "export").string(),
              (d / "Print Test.odt").string()});
      fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
      return d;
    }();
    return folder;
  }
  static fs::path Export() { return Documents() / "export" / "Print Test.pdf"; }
};

// LibreOffice prints a PDF of its own to the queue (its job title is the
// file's name): the PDF's text is that of LibreOffice's export, word for word,
// ligatures as letters. LibreOffice's print job holds no links and no outline
// (its export does: see the PDF job below); the name loses ".odt".
TEST_F(PrinterContent, WriterPrintsTheTextOfItsOwnExport) {
  if (!HaveOffice()) GTEST_SKIP() << "no LibreOffice";
  ASSERT_TRUE(fs::exists(Export())) << Documents();
  const std::string exported = PdfText(Export());
  ASSERT_NE(exported.find("Office fixtures, efficient fields."), std::string::npos) << exported;
  const TRun r = Office({"--pt", "Pelquin_Writer", (Documents() / "Print Test.odt").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  ASSERT_TRUE(AwaitIdleQueue());
  const fs::path pdf = Output() / "Print Test.pdf";
  ASSERT_TRUE(fs::exists(pdf))
      << RunRoot({"/usr/bin/lpstat", "-W", "completed", "-l", "-o", "Pelquin_Writer"}).Out;
  EXPECT_EQ(PdfText(pdf), exported);
  EXPECT_EQ(Pages(pdf), 4);
  EXPECT_EQ(Info(pdf, "Author").find("root"), std::string::npos) << Info(pdf, "Author");
  EXPECT_EQ(Info(pdf, "Title"), "Print Test.odt");  // the job's: LibreOffice's print job has none
}

// A PDF job keeps its web links, its outline (order, levels, pages), its text
// and its document information; a page range and copies are the job's.
TEST_F(PrinterContent, PdfJobsKeepTheirLinksOutlineAndInformation) {
  if (!HaveOffice()) GTEST_SKIP() << "no LibreOffice";
  ASSERT_TRUE(fs::exists(Export())) << Documents();
  const auto outline = Outline(Export());
  const std::vector<std::tuple<int, std::string, int>> chapters = {
      {1, "Chapter One", 1},   {2, "Part One A", 1},   {1, "Chapter Two", 2},
      {1, "Chapter Three", 3}, {2, "Part Three A", 3}, {1, "Chapter Four", 4}};
  ASSERT_EQ(outline, chapters);
  const std::multiset<std::string> links = {"https://example.org/first",
                                            "https://example.com/second?a=1"};
  ASSERT_EQ(WebLinks(Export()), links);

  const fs::path pdf = PrintAndAwait("Print Test.pdf", Export(), "Print Test.pdf");
  EXPECT_EQ(Outline(pdf), chapters);
  EXPECT_EQ(WebLinks(pdf), links);
  EXPECT_EQ(PdfText(pdf), PdfText(Export()));
  EXPECT_EQ(Info(pdf, "Title"), "Print Test");
  EXPECT_EQ(Info(pdf, "Author"), "Ada Lovelace");

  // Pages 2 and 3: their text and links, no outline pointing elsewhere.
  const fs::path part = PrintAndAwait("Part", Export(), "Part.pdf", {"-P", "2-3"});
  EXPECT_EQ(Pages(part), 2);
  EXPECT_EQ(PdfText(part), PdfText(Export(), {"-f", "2", "-l", "3"}));
  EXPECT_TRUE(Outline(part).empty());
  EXPECT_EQ(WebLinks(part), std::multiset<std::string>{"https://example.com/second?a=1"});
  // Two copies, collated: the document twice in its order.
  const fs::path copies =
      PrintAndAwait("Copies", Export(), "Copies.pdf", {"-n", "2", "-o", "collate=true"});
  EXPECT_EQ(Pages(copies), 8);
  EXPECT_EQ(PdfText(copies, {"-f", "5", "-l", "8"}), PdfText(Export()));
  // Two pages to a sheet, as CUPS's pdftopdf lays them out (without links then).
  const fs::path twoUp = PrintAndAwait("Two up", Export(), "Two up.pdf", {"-o", "number-up=2"});
  EXPECT_EQ(Pages(twoUp), 2);
  EXPECT_EQ(Info(twoUp, "Page size").substr(0, 13), "595 x 842 pts");  // A4 sheets
  for (const char* words : {"Chapter One", "Part Three A", "The last words."})
    EXPECT_NE(PdfText(twoUp).find(words), std::string::npos) << words;

  // A PostScript job: the job's user that CUPS's filters name is no author.
  const fs::path ps = gCups->Home() / "page.ps";
  test::WriteAll(ps,
                 "%!PS-Adobe-3.0\n%%Title: page\n%%EndComments\n/Helvetica findfont 20 "
                 "scalefont setfont 72 700 moveto (PostScript words) show showpage\n");
  ::chmod(ps.c_str(), 0644);
  const fs::path fromPs = PrintAndAwait("page.ps", ps, "page.pdf");
  EXPECT_EQ(PdfText(fromPs), "PostScript words");
  EXPECT_EQ(Info(fromPs, "Author"), "");
  EXPECT_EQ(Info(fromPs, "Title"), "page.ps");
}

// A UTF-8 text job in three scripts (and Chinese where a font has it) reads
// back word for word, on pages whose text keeps the margins; a form feed
// starts a page, a long line wraps.
TEST_F(PrinterContent, TextJobsReadBackWordForWordInsideTheMargins) {
  std::string text =
      "Quarterly report: caf\xc3\xa9 na\xc3\xafve\n"
      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80\n"  // Привет мир
      "\xce\x93\xce\xb5\xce\xb9\xce\xac \xcf\x83\xce\xbf\xcf\x85\n"  // Γειά σου
      "\tindented " +
      std::string(300, 'w') + " tail\n\fSecond page\n";
  const bool chinese = !RunRoot({"/usr/bin/fc-list", ":lang=zh-cn", "family"}).Out.empty();
  if (chinese) text += "\xe4\xb8\xad\xe6\x96\x87 \xe6\xb5\x8b\xe8\xaf\x95\n";  // 中文 测试
  const fs::path file = gCups->Home() / "report.txt";
  test::WriteAll(file, text);
  ::chmod(file.c_str(), 0644);
  const fs::path pdf = PrintAndAwait("report.txt", file, "report.pdf");
  EXPECT_EQ(Pages(pdf), 2);
  std::string expected = Words(text);
  // The long word is cut at the margin.
  const std::string got = PdfText(pdf);
  std::string joined = got;
  joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
  expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
  EXPECT_EQ(joined, expected) << got;
  EXPECT_NE(got.find("Quarterly report: caf\xc3\xa9 na\xc3\xafve"), std::string::npos) << got;
  if (!chinese) std::cout << "no font for Chinese: that line was left out\n";
  // Every word inside 2 cm of each edge.
  const std::string boxes = RunRoot({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"}).Out;
  const std::regex word(
      R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)")re");
  int words = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it, ++words) {
    const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]), x1 = std::stod((*it)[3]),
                 y1 = std::stod((*it)[4]);
    EXPECT_GE(x0, 56) << it->str();
    EXPECT_GE(y0, 56) << it->str();
    EXPECT_LE(x1, 595 - 56) << it->str();
    EXPECT_LE(y1, 842 - 56) << it->str();
  }
  EXPECT_GE(words, 10);
  EXPECT_EQ(Info(pdf, "Title"), "report.txt");
  EXPECT_EQ(Info(pdf, "Page size").substr(0, 13), "595 x 842 pts");
  // The job's paper, as the dialog chose it.
  const fs::path letter = PrintAndAwait("letter.txt", file, "letter.pdf", {"-o", "media=Letter"});
  EXPECT_EQ(Info(letter, "Page size").substr(0, 13), "612 x 792 pts");
  std::string wider = PdfText(letter);  // its long line is cut elsewhere
  wider.erase(std::remove(wider.begin(), wider.end(), ' '), wider.end());
  EXPECT_EQ(wider, joined);
}

// The print dialog's "Optimize PDF for": Screen downsamples a 300 dpi image to
// the Screen preset's 72 dpi, whatever the user's settings say; those (150
// dpi here) hold by default, for "User" and for any word that is no choice.
TEST_F(PrinterContent, TheDialogsPresetSetsTheImageResolution) {
  const fs::path ps = gCups->Home() / "photo.ps", pdf = gCups->Home() / "photo.pdf";
  test::WriteAll(ps,
                 "%!PS\n72 500 translate 144 144 scale /row 1800 string def\n"
                 "600 600 8 [600 0 0 -600 0 600] { 0 1 1799 { row exch rand 255 and put } for "
                 "row } false 3 colorimage showpage\n");
  ASSERT_EQ(RunRoot({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                     "-sOutputFile=" + pdf.string(), ps.string()})
                .Status,
            0);
  ::chmod(pdf.c_str(), 0644);
  auto ppi = [](const fs::path& Pdf) {
    std::istringstream in(RunRoot({"/usr/bin/pdfimages", "-list", Pdf.string()}).Out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<std::string> f;
    if (std::getline(in, line))
      for (std::istringstream l(line); l >> line;) f.push_back(line);
    return f.size() > 12 ? std::stoi(f[12]) : 0;
  };
  ASSERT_EQ(ppi(pdf), 300);
  ::chmod(ps.c_str(), 0644);
  struct Case {
    fs::path File;
    std::vector<std::string> Options;
    std::string Name;
    int Ppi;
  };
  const Case cases[] = {{pdf, {"-o", "PelquinOptimize=Screen"}, "Screen.pdf", 72},
                        {ps, {"-o", "PelquinOptimize=Screen"}, "Screen PostScript.pdf", 72},
                        {pdf, {}, "User.pdf", 150},
                        {pdf, {"-o", "PelquinOptimize=User"}, "User again.pdf", 150},
                        {pdf, {"-o", "PelquinOptimize=../x"}, "Odd.pdf", 150}};
  // The user's own settings downsample colour images to 150 dpi.
  fs::create_directories(Home() / ".config" / "PDF");
  test::WriteAll(Home() / ".config" / "PDF" / "pelquin.ini",
                 "[General]\nConfiguration=0\n[ColorImages]\nDownsampleColor=1\n"
                 "ResolutionColor=150\n");
  for (const Case& c : cases) {
    const fs::path out = PrintAndAwait(c.Name, c.File, c.Name, c.Options);
    EXPECT_EQ(ppi(out), c.Ppi) << c.Name;
  }
}

// Jobs that give no PDF say why, and the queue goes on.
TEST_F(PrinterContent, UnreadableJobsSayWhy) {
  const fs::path folder = gCups->Home() / "unreadable";
  fs::create_directories(folder);
  test::WriteAll(folder / "broken.pdf", "%PDF-1.4\ngarbage\n%%EOF\n");
  test::WriteAll(folder / "binary.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const fs::path plain = folder / "plain.pdf", locked = folder / "locked.pdf";
  test::WriteAll(folder / "page.ps",
                 "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto "
                 "(Secret) show showpage\n");
  ASSERT_EQ(RunRoot({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                     "-sOutputFile=" + plain.string(), (folder / "page.ps").string()})
                .Status,
            0);
  ASSERT_EQ(RunRoot({"/usr/bin/qpdf", "--encrypt", "user", "owner", "256", "--", plain.string(),
                     locked.string()})
                .Status,
            0);
  test::WriteAll(folder / "broken.ps", "%!PS\nfoo\nshowpage\n");
  for (const auto& e : fs::directory_iterator(folder)) ::chmod(e.path().c_str(), 0644);
  ::chmod(folder.c_str(), 0755);
  struct Case {
    std::string File;
    std::vector<std::string> Options;
    std::string Reason;
  };
  const Case cases[] = {
      {"broken.pdf", {}, "No PDF made: Ghostscript: "},
      // Ghostscript's error with its command, in one line.
      {"broken.ps", {}, "No PDF made: Ghostscript: /undefined in foo (a name that is not defined)"},
      {"locked.pdf", {}, "No PDF made: the PDF job opens only with a password"},
      {"binary.bin", {"-o", "raw"}, "No PDF made: the job is neither PostScript nor PDF nor text"},
  };
  for (const Case& c : cases) {
    const int id = Print(c.File, folder / c.File, c.Options);
    ASSERT_GT(id, 0) << c.File;
    ASSERT_TRUE(AwaitIdleQueue());
    const std::string jobs =
        RunRoot({"/usr/bin/lpstat", "-W", "completed", "-l", "-o", "Pelquin_Writer"}).Out;
    const std::string name = "Pelquin_Writer-" + std::to_string(id) + " ";
    const std::size_t at = jobs.find(name);
    ASSERT_NE(at, std::string::npos) << jobs;
    const std::string job = jobs.substr(at, jobs.find("\nPelquin_Writer-", at) - at);
    EXPECT_NE(job.find("Status: " + c.Reason), std::string::npos) << job;
  }
  EXPECT_FALSE(fs::exists(Output()) && !fs::is_empty(Output()));
  EXPECT_EQ(PdfText(PrintAndAwait("plain.pdf", plain, "plain.pdf")), "Secret");
}

}  // namespace
}  // namespace pq
