// SPDX-License-Identifier: AGPL-3.0-or-later
// The LibreOffice suite on the real LibreOffice: documents printed to a PDF
// and converted by the converter on the real Ghostscript give the same text
// and page sizes as LibreOffice's own PDF export, with marks honoured.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "OfficeSamples.h"
#include "RunProgram.h"
#include "engine/CPostScriptToPDF.h"
#include "office/PrintedPdf.h"
#include "pdfmarks/MarkBlock.h"

// POSIX leaves this declaration to the program. It stands outside namespace pq because inside it
// the name would mean another variable than the C library's.
extern char** environ;

namespace pq {
namespace {

using nlohmann::json;
using test::TSharedSuite;
using test::TTempFolder;

// The array ends with a null pointer, which stops the loop. The copy lets the tools run with the
// same environment as the test.
std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

// A tool's standard output (poppler's and qpdf's programs).
std::string Output(const std::vector<std::string>& Argv, const TTempFolder& Dir) {
  // Each call overwrites the same two files in the folder, so the text is read and returned at
  // once. A tool that fails is reported with its error output, but the test goes on with whatever
  // it printed.
  const std::string out = Dir.File("tool.out"), err = Dir.File("tool.err");
  const int rc = test::RunProgram(Argv, Environment(), out, err);
  EXPECT_EQ(rc, 0) << Argv[0] << ": " << test::ReadAll(err);
  return test::ReadAll(out);
}

std::vector<std::pair<double, double>> PageSizes(const std::string& Pdf, const TTempFolder& Dir) {
  // Given a page range, pdfinfo prints a size line for each page; without one it gives a single
  // line with no page number, which the pattern would not match. The end of 9999 just lies beyond
  // any sample. "Page 1 size: 595.28 x 841.89 pts" gives the pair 595.28 and 841.89.
  std::string info = Output({"/usr/bin/pdfinfo", "-f", "1", "-l", "9999", Pdf}, Dir);
  std::vector<std::pair<double, double>> sizes;
  std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
  for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it)
    sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return sizes;
}

std::string Text(const std::string& Pdf, const TTempFolder& Dir) {
  // The dash sends the text to standard output, where Output() picks it up.
  return Output({"/usr/bin/pdftotext", Pdf, "-"}, Dir);
}

// Messages and errors go into one string, so a failed conversion shows what was said on the way.
// The PostScript name must be set before the PDF name is asked for, since nothing here sets the
// PDF name itself.
std::string Convert(const std::string& Ps) {
  TPostScriptToPDF converter;
  std::string messages;
  converter.OnMessage = [&](TPostScriptToPDF*, const std::string& b, std::int32_t) {
    messages += b;
  };
  converter.OnError = [&](TPostScriptToPDF*, const std::string& b, std::int32_t) { messages += b; };
  EXPECT_TRUE(converter.FindGhostscript()) << "no Ghostscript library found";
  converter.SetPostScriptFileName(Ps);
  std::filesystem::remove(converter.PDFFileName());  // the converter does not replace a PDF
  EXPECT_TRUE(converter.Execute()) << messages;
  return converter.PDFFileName();
}

// The printed PDF as the job Ghostscript reads, converted.
std::string Convert(const std::string& Pdf, const TMarkBlock& Marks) {
  // The PostScript file lies beside the printed PDF under the same base name. It has to be
  // complete before the marks are put in front of it, and with no marks it is converted as
  // written.
  const std::string ps = std::filesystem::path(Pdf).replace_extension(".ps").string();
  WritePdfAsPostScript(Pdf, ps, 1, true);
  if (!Marks.Lines().empty()) PrependMarks(ps, Marks);
  return Convert(ps);
}

std::string PageText(const std::string& Pdf, int Page, const TTempFolder& Dir) {
  // The same number as first and last page limits the text to that one page.
  const std::string n = std::to_string(Page);
  return Output({"/usr/bin/pdftotext", "-f", n, "-l", n, Pdf, "-"}, Dir);
}

// The tests share one running suite, while each has a temporary folder of its own, so equal file
// names in two tests do not meet. Anything that counts documents or events must allow for what
// other tests left in the suite.
class LibreOfficeSuite : public ::testing::Test {
 protected:
  lo::TLibreOfficeSuite& Suite() { return TSharedSuite::Instance()->Suite(); }

  // Writes a sample and opens it in the kind's program.
  std::unique_ptr<IOfficeDocument> Open(TDocumentMode Kind, const std::string& Name,
                                        const std::string& Content) {
    const std::string file = dir_.File(Name);
    // The stream is a temporary and is closed at the end of this statement, so the content is on
    // disk before the suite opens it.
    std::ofstream(file, std::ios::binary) << Content;
    Suite().Connect(Kind);
    return Suite().Open(Kind, file);
  }

  // Only the target file is set. Whatever a test does not change shows how the request's defaults
  // print.
  TPrintRequest Request(const std::string& Name) {
    TPrintRequest r;
    r.PdfFile = dir_.File(Name);
    return r;
  }

  TTempFolder dir_{"pqdoc"};
};

// Three texts are compared: the printed PDF, the PDF converted from it, and LibreOffice's export
// as the reference. The mark put in front is then looked for in the converted file.
TEST_F(LibreOfficeSuite, WriterPrintedToPdfMatchesLibreOfficesOwnExport) {
  auto doc = Open(TDocumentMode::dmWord, "report.fodt", test::WriterSample(3));
  TPrintRequest print = Request("report.print.pdf");
  print.Printer = "Pelquin Writer";
  doc->Print(print);
  // The document is fetched a second time from the suite, so the printer is read through another
  // object than the one that printed.
  EXPECT_EQ(doc->Printer(), Suite().ActiveDocument(TDocumentMode::dmWord)->Printer());
  EXPECT_NE(doc->Printer(), "Pelquin Writer") << "the printer for the job stayed set";
  EXPECT_TRUE(doc->Saved()) << "the print left the document changed";
  TMarkBlock outline;
  // The mark points to page 2, not to the first page, so a destination that got lost on the way
  // would be noticed.
  outline.Add("[ /Title (Front mark) /Page 2 /OUT pdfmark");
  const std::string ours = Convert(print.PdfFile, outline);
  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);

  const std::string ourText = Text(ours, dir_);
  // The words with ligatures are checked by themselves, because two texts that had lost them in
  // the same way would still be equal.
  EXPECT_NE(ourText.find("ffi fi fl ff ffl"), std::string::npos) << ourText;
  EXPECT_EQ(ourText, Text(theirs, dir_));
  EXPECT_EQ(Text(print.PdfFile, dir_), Text(theirs, dir_));

  auto ourSizes = PageSizes(ours, dir_), theirSizes = PageSizes(theirs, dir_);
  ASSERT_EQ(ourSizes.size(), 3u);
  // The loop below uses one index for both lists, so a different number of pages must end the test
  // here.
  ASSERT_EQ(ourSizes.size(), theirSizes.size());
  for (std::size_t i = 0; i < ourSizes.size(); ++i) {
    EXPECT_NEAR(ourSizes[i].first, theirSizes[i].first, 0.5) << "page " << i + 1;
    EXPECT_NEAR(ourSizes[i].second, theirSizes[i].second, 0.5) << "page " << i + 1;
  }

  // qpdf reports an outline entry's destination as a page number counted from 1. The flag stays
  // false both when the title is missing and when it leads to another page.
  json pdf = json::parse(Output({"/usr/bin/qpdf", "--json", ours}, dir_));
  bool front = false;
  for (const json& o : pdf["outlines"])
    if (o["title"] == "Front mark") front = o["destpageposfrom1"] == 2;
  EXPECT_TRUE(front) << pdf["outlines"].dump();

  const TDocumentInfo info = doc->Info();
  EXPECT_EQ(info.Title, "Sample Report");
  EXPECT_EQ(info.Author, "Ann Author");
  EXPECT_EQ(info.Creator, "LibreOffice Writer " + Suite().Version(TDocumentMode::dmWord));
  EXPECT_EQ(info.Created, (TOfficeDateTime{2024, 5, 6, 7, 8, 9}));
}

// Characters without a glyph in any installed font (here Japanese and Chinese,
// unless a CJK font is installed, and U+F0001, which no font has) are drawn
// with one missing-glyph box whose text LibreOffice gives per character.
TEST_F(LibreOfficeSuite, TextWithoutGlyphsKeepsItsCharactersAndLigaturesStay) {
  // Each string becomes a paragraph of its own. The first two need characters that may have no
  // glyph, the last one holds ordinary letters that form ligatures.
  const std::string lines[] = {
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
      "\xE3\x83\x88 \xE4\xB8\x96\xE7\x95\x8C",  // 日本語のテキスト 世界
      "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C \xF3\xB0\x80\x81 "
      "\xF0\xA0\x80\x8B",  // 你好世界, U+F0001, U+2000B
      "office fluffy finish"};
  std::string body;
  for (const std::string& line : lines) body += "<text:p>" + line + "</text:p>";
  auto doc = Open(TDocumentMode::dmWord, "cjk.fodt",
                  std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
                      test::kOfficeNamespaces +
                      "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                      "<office:body><office:text>" +
                      body + "</office:text></office:body></office:document>");
  TPrintRequest print = Request("cjk.print.pdf");
  doc->Print(print);
  // Looking for the line with its line end shows that nothing was added behind the last character,
  // and the later comparison with the export covers the rest of the text.
  const std::string ours = Text(Convert(print.PdfFile, {}), dir_);
  for (const std::string& line : lines)
    EXPECT_NE(ours.find(line + "\n"), std::string::npos) << ours;

  const std::string theirs = dir_.File("export.pdf");
  Suite().ExportPdf(TDocumentMode::dmWord, theirs);
  EXPECT_EQ(ours, Text(theirs, dir_));
}

TEST_F(LibreOfficeSuite, CopiesCollatedOrPageByPage) {
  auto doc = Open(TDocumentMode::dmWord, "copies.fodt", test::WriterSample(2));
  // Two chapters of a page each, printed twice: collated the pages read 1, 2, 1, 2, otherwise 1,
  // 1, 2, 2. The number of pages alone could not tell the two apart.
  struct TCase {
    bool Collate;
    std::vector<int> Chapters;  // chapter on each page, in order
  } cases[] = {{true, {1, 2, 1, 2}}, {false, {1, 1, 2, 2}}};
  for (const TCase& c : cases) {
    TPrintRequest print = Request(c.Collate ? "collated.pdf" : "uncollated.pdf");
    print.Copies = 2;
    print.Collate = c.Collate;
    doc->Print(print);
    // The printed PDF holds the copies, and Ghostscript reads them all.
    for (const std::string& pdf : {print.PdfFile, Convert(print.PdfFile, {})}) {
      // The count comes first, so that no page is asked for that the PDF does not have.
      ASSERT_EQ(PageSizes(pdf, dir_).size(), c.Chapters.size()) << pdf;
      for (std::size_t page = 0; page < c.Chapters.size(); ++page)
        EXPECT_NE(PageText(pdf, static_cast<int>(page) + 1, dir_)
                      .find("Chapter " + std::to_string(c.Chapters[page])),
                  std::string::npos)
            << pdf << " collate " << c.Collate << " page " << page + 1;
    }
  }
}

TEST_F(LibreOfficeSuite, WriterPagesParitySelectionAndUnprintableContent) {
  auto doc = Open(TDocumentMode::dmWord, "range.fodt", test::WriterSample(4));
  TPrintRequest print = Request("range.pdf");
  print.Range = TPrintScope::psPages;
  // Writer gets its pages as text here, while the slides test further down uses the numbers From
  // and To.
  print.Pages = "2-3";
  doc->Print(print);
  const std::string text = Text(print.PdfFile, dir_);
  EXPECT_EQ(text.find("Chapter 1"), std::string::npos);
  EXPECT_NE(text.find("Chapter 2"), std::string::npos);
  EXPECT_NE(text.find("Chapter 3"), std::string::npos);
  EXPECT_EQ(text.find("Chapter 4"), std::string::npos);

  // Of four pages the odd ones are 1 and 3, the even ones 2 and 4. Both chapters are checked in
  // their place, so a wrong order fails as well.
  for (TPageParity parity : {TPageParity::ppOdd, TPageParity::ppEven}) {
    const bool odd = parity == TPageParity::ppOdd;
    TPrintRequest p = Request(odd ? "odd.pdf" : "even.pdf");
    p.Parity = parity;
    doc->Print(p);
    ASSERT_EQ(PageSizes(p.PdfFile, dir_).size(), 2u) << "odd " << odd;
    EXPECT_NE(PageText(p.PdfFile, 1, dir_).find(odd ? "Chapter 1" : "Chapter 2"),
              std::string::npos);
    EXPECT_NE(PageText(p.PdfFile, 2, dir_).find(odd ? "Chapter 3" : "Chapter 4"),
              std::string::npos);
  }

  // The selection, set and read back as positions in the text.
  doc->RestoreViewState({0, 0, 9});
  // Positions 0 to 9 span nine characters, the length of "Chapter 1". The state is kept and
  // compared again after the later prints, so it must be read before them.
  const TViewState view = doc->ViewState();
  EXPECT_EQ(view.SelectionStart, 0);
  EXPECT_EQ(view.SelectionEnd, 9);
  TPrintRequest selection = Request("selection.pdf");
  selection.Range = TPrintScope::psSelection;
  doc->Print(selection);
  const std::string selected = Text(selection.PdfFile, dir_);
  EXPECT_NE(selected.find("Chapter 1"), std::string::npos) << selected;
  EXPECT_EQ(selected.find("Chapter 2"), std::string::npos) << selected;
  // A print of the whole document leaves the user's selection as it was.
  doc->Print(Request("whole.pdf"));
  EXPECT_EQ(doc->ViewState(), view);

  // This kind of content cannot be printed. The error has to name it in quotes, and no file may be
  // left behind.
  TPrintRequest comments = Request("comments.pdf");
  comments.Content = TPrintContent::pcComments;
  try {
    doc->Print(comments);
    ADD_FAILURE() << "printing comments raised nothing";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Comments\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(comments.PdfFile));
}

// A printed PDF that does not fit fails the print, and nothing of it stays.
TEST_F(LibreOfficeSuite, PrintIntoAFullFileSystemFailsAndLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  auto doc = Open(TDocumentMode::dmWord, "full.fodt", test::WriterSample(4));
  TPrintRequest whole = Request("whole.pdf");
  // A print with enough room comes first: its size is the measure for the two file systems that
  // are too small.
  doc->Print(whole);
  const auto size = std::filesystem::file_size(whole.PdfFile);
  const std::filesystem::path full = dir_.Path() / "full";
  std::filesystem::create_directories(full);
  // Unmounts even when a failed assertion leaves the test early. It is a local variable, so it
  // goes before the fixture deletes the folder that holds the mount point. The lazy unmount works
  // even if something still has a file open there.
  struct TMount {
    std::string At;
    bool On = false;
    ~TMount() {
      if (On) ::umount2(At.c_str(), MNT_DETACH);
    }
  } mount{full.string()};
  // Too small for the suite's print, and for the copies beside it.
  for (const auto& [limit, copies] : {std::pair{size / 2, 1}, std::pair{size + 4096, 3}}) {
    // Half the size is too little for the print itself. The full size plus 4096 bytes holds one
    // print but not three copies, so the failure comes at a later step.
    SCOPED_TRACE("room for " + std::to_string(limit) + " bytes, copies " + std::to_string(copies));
    // The second round needs a fresh file system with another limit, so the first one is removed
    // before the next is mounted on the same folder.
    if (mount.On) ::umount2(mount.At.c_str(), MNT_DETACH);
    mount.On = ::mount("tmpfs", mount.At.c_str(), "tmpfs", 0,
                       ("size=" + std::to_string(limit) + ",mode=0700").c_str()) == 0;
    ASSERT_TRUE(mount.On);
    TPrintRequest print;
    print.PdfFile = (full / "print.pdf").string();
    print.Copies = copies;
    EXPECT_THROW(doc->Print(print), OfficeError);
    // The folder must be quite empty, which covers a partial PDF as well as any working file
    // beside it.
    EXPECT_TRUE(std::filesystem::is_empty(full));
  }
}

TEST_F(LibreOfficeSuite, DocumentInformationStylesPaperAndNames) {
  Suite().Connect(TDocumentMode::dmWord);
  // Events left over from earlier tests are thrown away before the document is opened, so that
  // what arrives afterwards belongs to this one.
  Suite().Events().Drain();
  auto doc = Open(TDocumentMode::dmWord, "info.fodt", test::WriterSample(1));
  // The suite reports the new document on its own thread; it waits in the queue.
  bool reported = false;
  // Waits up to 50 times 100 milliseconds, about five seconds, and stops as soon as the event is
  // seen. Drain() empties the queue, so the flag has to remember a match found among the events of
  // a round.
  for (int i = 0; i < 50 && !reported; ++i) {
    for (const TOfficeEvent& e : Suite().Events().Drain())
      reported |= e.Mode == TDocumentMode::dmWord && e.Kind == TOfficeEventKind::ekDocumentChange &&
                  e.Document == dir_.File("info.fodt");
    if (!reported) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(reported);
  const TDocumentInfo info = doc->Info();
  EXPECT_EQ(info.Title, "Sample Report");
  EXPECT_EQ(info.Subject, "Samples");
  EXPECT_EQ(info.Author, "Ann Author");
  EXPECT_EQ(info.Keywords, "alpha");
  // The creation time is optional and is read through below, so the test must stop here if there
  // is none.
  ASSERT_TRUE(info.Created);
  EXPECT_EQ(info.Created->Year, 2024);
  EXPECT_EQ(info.Created->Second, 9);
  EXPECT_EQ(doc->FileName(), dir_.File("info.fodt"));
  EXPECT_EQ(Suite().ActiveDocument(TDocumentMode::dmWord)->FileName(), dir_.File("info.fodt"));

  EXPECT_EQ(Suite().ProgramName(TDocumentMode::dmWord), "LibreOffice Writer");
  EXPECT_TRUE(
      std::regex_match(Suite().Version(TDocumentMode::dmWord), std::regex(R"(\d+\.\d+(\.\d+)*)")))
      << Suite().Version(TDocumentMode::dmWord);
  EXPECT_GE(Suite().DocumentCount(TDocumentMode::dmWord), 1);

  const TDocumentPaper paper = doc->Paper();
  // A4 is 210 by 297 millimetres, which is 595.3 by 841.9 points. The tolerance of one point
  // allows for rounding in the suite.
  EXPECT_NEAR(paper.Width, 595.3, 1);  // the suite's default paper here: A4
  EXPECT_NEAR(paper.Height, 841.9, 1);
  EXPECT_FALSE(paper.Landscape);
  EXPECT_EQ(paper.Name, "A4");

  const std::vector<TParagraphStyle> styles = doc->ParagraphStyles();
  // A style that is not found comes back as an empty one, so the comparison with "Heading 1" fails
  // with a message and nothing is read out of range.
  auto named = [&](const std::string& Name) {
    for (const TParagraphStyle& s : styles)
      if (s.Name == Name) return s;
    return TParagraphStyle{};
  };
  EXPECT_EQ(named("Heading 1"), (TParagraphStyle{"Heading 1", 1, 1}));
  EXPECT_EQ(named("Heading 9"), (TParagraphStyle{"Heading 9", 9, 9}));
  EXPECT_EQ(named("Text Body").HeadingLevel, 0);
  EXPECT_EQ(named("Text Body").OutlineLevel, 0);

  // Marked saved again, a changed document stays as it is.
  doc->SetSaved(false);
  EXPECT_FALSE(doc->Saved());
  doc->SetSaved(true);
  EXPECT_TRUE(doc->Saved());
}

TEST_F(LibreOfficeSuite, CalcActiveSheetOrWholeWorkbook) {
  // The sample has three sheets that take a page each, so the number of pages tells whether one
  // sheet or the whole workbook was printed.
  auto book = Open(TDocumentMode::dmExcel, "book.fods", test::CalcSample(3));
  TPrintRequest print = Request("sheet.pdf");
  print.Content = TPrintContent::pcActiveSheet;
  book->Print(print);
  EXPECT_EQ(PageSizes(print.PdfFile, dir_).size(), 1u);
  // The request is replaced as a whole, so no setting of the first print carries over.
  print = Request("book.pdf");
  print.Content = TPrintContent::pcWorkbook;
  book->Print(print);
  EXPECT_EQ(PageSizes(print.PdfFile, dir_).size(), 3u);
  EXPECT_EQ(book->Info().Title, "Sample Workbook");
  EXPECT_TRUE(book->Layout({}, {}).Pages.empty());
}

TEST_F(LibreOfficeSuite, ImpressSlidesNotesHandoutsTitlesAndWhatItCannotPrint) {
  auto slides = Open(TDocumentMode::dmPowerPoint, "slides.fodp", test::ImpressSample(7));
  struct TCase {
    TPrintContent Content;
    // From 0 means all slides; otherwise the range goes from From to To, both included. PerPage
    // matters only for handouts, so seven slides still take seven pages although it says 6.
    std::int32_t PerPage, From, To;
    // Handouts round up: seven slides make 2 pages at six to a page, 4 at two, 3 at three, 2 at
    // four and 1 at nine. Slides 2 to 3 at two to a page fit on one.
    std::size_t Pages;
    bool Portrait;
  } cases[] = {{TPrintContent::pcSlides, 6, 0, 0, 7, false},
               {TPrintContent::pcSlides, 6, 2, 3, 2, false},
               {TPrintContent::pcNotes, 6, 0, 0, 7, true},
               {TPrintContent::pcNotes, 6, 3, 3, 1, true},
               // Handouts of 6, 2, 3, 4 and 9 slides to a page.
               {TPrintContent::pcHandouts, 6, 0, 0, 2, true},
               {TPrintContent::pcHandouts, 2, 0, 0, 4, true},
               {TPrintContent::pcHandouts, 3, 0, 0, 3, true},
               {TPrintContent::pcHandouts, 4, 0, 0, 2, true},
               {TPrintContent::pcHandouts, 9, 0, 0, 1, true},
               {TPrintContent::pcHandouts, 2, 2, 3, 1, true}};
  int n = 0;
  for (const TCase& c : cases) {
    const std::string what = "case " + std::to_string(n);
    TPrintRequest print = Request("slides" + std::to_string(n++) + ".pdf");
    print.Content = c.Content;
    print.SlidesPerPage = c.PerPage;
    if (c.From > 0) {
      print.Range = TPrintScope::psPages;
      print.From = c.From;
      print.To = c.To;
    }
    slides->Print(print);
    const std::string& pdf = print.PdfFile;
    auto sizes = PageSizes(pdf, dir_);
    ASSERT_EQ(sizes.size(), c.Pages) << what;
    // Slides are wider than high, notes and handouts higher than wide, so the first page's shape
    // shows which of them was printed.
    EXPECT_EQ(sizes[0].first < sizes[0].second, c.Portrait) << what;
    // No working presentation with this name may remain beside the PDF, whatever kind of content
    // was asked for.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".handouts.odp")) << what;
    if (c.Content == TPrintContent::pcHandouts && c.PerPage == 6) {
      // Six to a page, row by row: the last page holds slide 7 alone, as text.
      const std::string first = PageText(pdf, 1, dir_), last = PageText(pdf, 2, dir_);
      for (int i = 1; i <= 6; ++i)
        EXPECT_NE(first.find("Slide " + std::to_string(i) + " title"), std::string::npos) << first;
      EXPECT_EQ(first.find("Slide 7 title"), std::string::npos) << first;
      EXPECT_NE(last.find("Slide 7 title"), std::string::npos) << last;
      EXPECT_EQ(last.find("Slide 6 title"), std::string::npos) << last;
    }
    // The range has to choose the slides before they are laid out on the page, so slide 1 must not
    // appear.
    if (c.Content == TPrintContent::pcHandouts && c.From == 2) {
      const std::string text = Text(pdf, dir_);
      EXPECT_NE(text.find("Slide 2 title"), std::string::npos) << text;
      EXPECT_NE(text.find("Slide 3 title"), std::string::npos) << text;
      EXPECT_EQ(text.find("Slide 1 title"), std::string::npos) << text;
    }
  }
  TPrintRequest outline = Request("refused.pdf");
  outline.Content = TPrintContent::pcOutline;
  EXPECT_THROW(slides->Print(outline), OfficeError);
  EXPECT_FALSE(std::filesystem::exists(outline.PdfFile));

  // The titles, an untitled slide's empty.
  std::vector<std::string> titles;
  // The sample fills the list with the titles it wrote, so the expected values cannot drift from
  // the document. Slides are numbered from 1, the list from 0.
  auto titled = Open(TDocumentMode::dmPowerPoint, "titled.fodp", test::PresentationSample(&titles));
  TLayoutRequest request;
  request.Slides = true;
  const TLayout layout = titled->Layout(request, {});
  ASSERT_EQ(layout.Slides.size(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i)
    EXPECT_EQ(layout.Slides[i], (TLayoutSlide{static_cast<std::int32_t>(i) + 1, titles[i]}));
  EXPECT_TRUE(titled->Layout({}, {}).Slides.empty()) << "slides read unasked";
}

TEST_F(LibreOfficeSuite, CorruptDocumentIsRefusedWithTheReason) {
  const std::string file = dir_.File("broken.docx");
  // The first four bytes are those of a ZIP file, as a real docx has, but no archive follows. The
  // file therefore looks right at first and fails only when it is read.
  std::ofstream(file, std::ios::binary) << "PK\x03\x04 this is not a document";
  Suite().Connect(TDocumentMode::dmWord);
  try {
    Suite().Open(TDocumentMode::dmWord, file);
    ADD_FAILURE() << "a corrupt file opened";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  EXPECT_THROW(Suite().Open(TDocumentMode::dmWord, dir_.File("missing.docx")), OfficeError);
}

TEST_F(LibreOfficeSuite, QuitAndCloseEndOnlyWhatThisProgramOpened) {
  // The shared suite must be running before the two objects below connect, or one of them would
  // start a suite itself.
  Suite().Connect(TDocumentMode::dmWord);  // the shared suite runs
  // The user's own document, opened by someone else on the same suite.
  lo::TLibreOfficeSuite user(TSharedSuite::Instance()->Options());
  const std::string mine = dir_.File("user.fodt");
  std::ofstream(mine, std::ios::binary) << test::WriterSample(1);
  user.Connect(TDocumentMode::dmWord);
  // The returned document object is dropped at once, yet the document stays open in the suite; the
  // counts below rely on that.
  user.Open(TDocumentMode::dmWord, mine);
  EXPECT_EQ(user.StartedProcess(), 0) << "a second suite was started";

  lo::TLibreOfficeSuite program(TSharedSuite::Instance()->Options());
  program.Connect(TDocumentMode::dmWord);
  // The user's document is already open and is part of this number, along with any that other
  // tests left.
  const int before = program.DocumentCount(TDocumentMode::dmWord);
  const std::string ours = dir_.File("ours.fodt"), closed = dir_.File("closed.fodt");
  for (const std::string& f : {ours, closed})
    std::ofstream(f, std::ios::binary) << test::WriterSample(1);
  program.Open(TDocumentMode::dmWord, ours);
  // Closing the user's document leaves it open; ours goes.
  program.Open(TDocumentMode::dmWord, mine)->Close();
  program.Open(TDocumentMode::dmWord, closed)->Close();
  // Two documents were opened and one of them closed, which leaves one more than before. The
  // user's document is still counted, although Close() was called on it.
  EXPECT_EQ(program.DocumentCount(TDocumentMode::dmWord), before + 1);
  // Here the disconnect also closes what this object opened, so the count falls back to the
  // earlier number and the user's document is the active one again.
  program.Disconnect(TDocumentMode::dmWord, true);
  EXPECT_FALSE(program.Connected(TDocumentMode::dmWord));
  EXPECT_EQ(user.DocumentCount(TDocumentMode::dmWord), before);
  EXPECT_EQ(user.ActiveDocument(TDocumentMode::dmWord)->FileName(), mine);
}

TEST(LibreOfficeConnection, MissingOrSilentSuiteGivesAClearError) {
  TTempFolder dir("pqlo");
  lo::TOfficeStartOptions missing = test::PrivateSuite(dir);
  // Nothing listens on this changed pipe name, so the connection can come only from starting the
  // program, and that path does not exist.
  missing.PipeName += "-missing";
  missing.Program = dir.File("no-soffice");
  lo::TLibreOfficeSuite office(missing);
  try {
    office.Connect(TDocumentMode::dmExcel);
    ADD_FAILURE() << "connected to nothing";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("not installed"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(office.Connected(TDocumentMode::dmExcel));
  // After the failed connect an attempt to open must raise the error as well, not act on a
  // half-made connection.
  EXPECT_THROW(office.Open(TDocumentMode::dmExcel, dir.File("book.ods")), OfficeError);

  lo::TOfficeStartOptions silent = test::PrivateSuite(dir);
  silent.PipeName += "-silent";
  // This program starts and ends at once without ever listening on the pipe. Connect() must then
  // give up with an error and not wait for ever.
  silent.Program = "/bin/true";
  lo::TLibreOfficeSuite quiet(silent);
  EXPECT_THROW(quiet.Connect(TDocumentMode::dmWord), OfficeError);
}

// The window's end on a suite the program started: the documents it opened
// close and the suite ends, unless the user's work is open in it (a document
// of the user's, or a change to one of ours). A suite it found running stays.
TEST(LibreOfficeRelease, TheStartedSuiteEndsUnlessTheUsersWorkIsOpenInIt) {
  TTempFolder dir("pqlo");
  lo::TOfficeStartOptions own = test::PrivateSuite(dir);
  // All the suites in this test share the one pipe name, so the first to connect starts a process
  // and the later ones find it. The name also keeps them away from the suite the other tests
  // share.
  own.PipeName += "-release";
  const std::string ours = dir.File("ours.fodt"), users = dir.File("users.fodt");
  for (const std::string& f : {ours, users})
    std::ofstream(f, std::ios::binary) << test::WriterSample(1);
  const struct {
    const char* Case;
    // Ends is true only when neither of the other two is: one document of the user's, or one
    // change to ours, is enough to keep the suite alive.
    bool UsersDocument, OursChanged, Ends;
  } Cases[] = {
      {"only ours", false, false, true},
      {"the user's document", true, false, false},
      {"ours changed", false, true, false},
  };
  constexpr TDocumentMode kWord = TDocumentMode::dmWord;
  for (const auto& C : Cases) {
    lo::TLibreOfficeSuite program(own);
    program.Connect(kWord);
    // The process number is noted now, because after the release the object reports 0 if the suite
    // has ended. It must be above 0, which proves that no suite of an earlier round was found.
    const int pid = program.StartedProcess();
    ASSERT_GT(pid, 0) << C.Case;
    auto doc = program.Open(kWord, ours);
    // Marking the document unsaved is enough to make it count as changed; its text need not be
    // touched.
    if (C.OursChanged) doc->SetSaved(false);
    lo::TLibreOfficeSuite user(own);
    user.Connect(kWord);
    if (C.UsersDocument) user.Open(kWord, users);

    program.Release();
    EXPECT_FALSE(program.Connected(kWord)) << C.Case;
    if (C.Ends) {
      EXPECT_EQ(program.StartedProcess(), 0) << C.Case;
      // Signal 0 sends nothing and only asks whether the process exists. An ended child that
      // nobody has waited for still exists in this sense, so the release must have collected it as
      // well.
      EXPECT_NE(kill(pid, 0), 0) << C.Case << ": the suite still runs";
    } else {
      EXPECT_EQ(program.StartedProcess(), pid) << C.Case;
      // Ours went unless it was changed; the user's stayed.
      EXPECT_EQ(user.DocumentCount(kWord), 1) << C.Case;
      EXPECT_EQ(user.ActiveDocument(kWord)->FileName(), C.UsersDocument ? users : ours) << C.Case;
      // The one document left is marked saved, so no unsaved change is open when the suite is
      // stopped below.
      user.ActiveDocument(kWord)->SetSaved(true);
    }
    // The next round must start its own suite, so nothing may be left on the pipe.
    program.StopStartedProcess();
  }

  // Attached to a suite that was running: it stays, and so does our document.
  lo::TLibreOfficeSuite running(own);
  // This object connects first and so owns the process; the second one only attaches, which the
  // zero below confirms.
  running.Connect(kWord);
  lo::TLibreOfficeSuite program(own);
  program.Connect(kWord);
  ASSERT_EQ(program.StartedProcess(), 0);
  program.Open(kWord, ours);
  program.Release();
  // The one document is ours. Unlike in the first rounds, the release leaves it open, because the
  // suite was not started by the object that was released.
  EXPECT_EQ(running.DocumentCount(kWord), 1);
  // The stop has to come from the object that started the process, since the other one has none of
  // its own to end.
  running.StopStartedProcess();
}

}  // namespace
}  // namespace pq
