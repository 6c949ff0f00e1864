// SPDX-License-Identifier: AGPL-3.0-or-later
// The LibreOffice adapter on the real suite: documents printed to PostScript
// and converted by the converter on the real Ghostscript give the same text
// and page sizes as LibreOffice's own PDF export, with marks honoured.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "OfficeSamples.h"
#include "RunProgram.h"
#include "engine/CPostScriptToPDF.h"
#include "office/printing/PrintToPostScript.h"
#include "pdfmarks/MarkBlock.h"
#include "tests/support/MemoryPrintSpooler.h"

extern char** environ;

namespace pq {
namespace {

using nlohmann::json;
using test::TSharedSuite;
using test::TTempFolder;

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

// A tool's standard output (poppler's and qpdf's programs).
std::string Output(const std::vector<std::string>& Argv, const TTempFolder& Dir) {
  const std::string out = Dir.File("tool.out"), err = Dir.File("tool.err");
  const int rc = test::RunProgram(Argv, Environment(), out, err);
  EXPECT_EQ(rc, 0) << Argv[0] << ": " << test::ReadAll(err);
  return test::ReadAll(out);
}

std::vector<std::pair<double, double>> PageSizes(const std::string& Pdf, const TTempFolder& Dir) {
  std::string info = Output({"/usr/bin/pdfinfo", "-f", "1", "-l", "9999", Pdf}, Dir);
  std::vector<std::pair<double, double>> sizes;
  std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
  for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it)
    sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return sizes;
}

std::string Text(const std::string& Pdf, const TTempFolder& Dir) {
  return Output({"/usr/bin/pdftotext", Pdf, "-"}, Dir);
}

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

class LibreOfficeSuite : public ::testing::Test {
 protected:
  lo::TLibreOfficeAutomation& Office() { return TSharedSuite::Instance()->Office(); }

  // Writes a sample and opens it in the mode's program.
  void Open(TDocumentMode Mode, const std::string& Name, const std::string& Content) {
    const std::string file = dir_.File(Name);
    std::ofstream(file, std::ios::binary) << Content;
    Office().Connect(Mode);
    Office().Application(Mode).Open(file);
  }

  TTempFolder dir_{"pqdoc"};
};

TEST_F(LibreOfficeSuite, WriterPrintedToPostScriptMatchesLibreOfficesOwnExport) {
  Open(TDocumentMode::dmWord, "report.fodt", test::WriterSample(3));
  // The whole printing step, as a command-line run makes it.
  platform::MemoryPrintSpooler spooler;
  spooler.Printers = {{"Pelquin Writer", platform::DeviceModeForPaperSize(21000, 29700)}};
  TPrintOptions options;
  options.Mode = TDocumentMode::dmWord;
  options.DocumentFile = dir_.File("report.fodt");
  options.PrinterIndex = 0;
  options.PrinterName = "Pelquin Writer";
  options.CommandLineRun = true;
  options.CreateBookmarks = true;
  TPrintScans scans;
  scans.WordHeadings = [](const std::string& ps) {
    TMarkBlock outline;
    outline.Add("[ /Title (Front mark) /Page 2 /OUT pdfmark");
    PrependMarks(ps, outline);
  };
  TPrintResult printed = PrintToPostScript(options, Office(), spooler, {}, {}, scans);
  const std::string ps = dir_.File("report.ps");
  ASSERT_TRUE(printed.Printed);
  ASSERT_EQ(printed.PostScriptFile, ps);
  EXPECT_FALSE(std::filesystem::exists(ps + ".print.pdf")) << "the printed PDF stayed behind";

  const std::string ours = Convert(ps);
  const std::string theirs = dir_.File("export.pdf");
  Office().ExportPdf(TDocumentMode::dmWord, theirs);

  const std::string ourText = Text(ours, dir_);
  EXPECT_NE(ourText.find("ffi fi fl ff ffl"), std::string::npos) << ourText;
  EXPECT_EQ(ourText, Text(theirs, dir_));

  auto ourSizes = PageSizes(ours, dir_), theirSizes = PageSizes(theirs, dir_);
  ASSERT_EQ(ourSizes.size(), 3u);
  ASSERT_EQ(ourSizes.size(), theirSizes.size());
  for (std::size_t i = 0; i < ourSizes.size(); ++i) {
    EXPECT_NEAR(ourSizes[i].first, theirSizes[i].first, 0.5) << "page " << i + 1;
    EXPECT_NEAR(ourSizes[i].second, theirSizes[i].second, 0.5) << "page " << i + 1;
  }

  json pdf = json::parse(Output({"/usr/bin/qpdf", "--json", ours}, dir_));
  bool front = false;
  for (const json& o : pdf["outlines"])
    if (o["title"] == "Front mark") front = o["destpageposfrom1"] == 2;
  EXPECT_TRUE(front) << pdf["outlines"].dump();
  std::string infoRef = pdf["qpdf"][1]["trailer"]["value"]["/Info"].get<std::string>();
  json infoDict = pdf["qpdf"][1]["obj:" + infoRef]["value"];
  EXPECT_EQ(infoDict["/Title"], "u:Sample Report");
  EXPECT_EQ(infoDict["/Author"], "u:Ann Author");
  EXPECT_EQ(infoDict["/Creator"],
            "u:LibreOffice Writer " + Office().Application(TDocumentMode::dmWord).Version());
  EXPECT_EQ(infoDict["/CreationDate"], "u:D:20240506070809");
}

// Characters without a glyph in any installed font (here Japanese and Chinese,
// unless a CJK font is installed, and U+F0001, which no font has) are drawn
// with one missing-glyph box whose text LibreOffice gives per character.
TEST_F(LibreOfficeSuite, TextWithoutGlyphsKeepsItsCharactersAndLigaturesStay) {
  const std::string lines[] = {
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
      "\xE3\x83\x88 \xE4\xB8\x96\xE7\x95\x8C",  // 日本語のテキスト 世界
      "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C \xF3\xB0\x80\x81 "
      "\xF0\xA0\x80\x8B",  // 你好世界, U+F0001, U+2000B
      "office fluffy finish"};
  std::string body;
  for (const std::string& line : lines) body += "<text:p>" + line + "</text:p>";
  Open(TDocumentMode::dmWord, "cjk.fodt",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
           test::kOfficeNamespaces +
           "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:body><office:text>" +
           body + "</office:text></office:body></office:document>");
  const std::string ps = dir_.File("cjk.ps");
  TWordPrintOut print;
  print.OutputFileName = ps;
  print.PrintToFile = true;
  Office().ActiveWordDocument()->PrintOut(print);
  const std::string ours = Text(Convert(ps), dir_);
  for (const std::string& line : lines)
    EXPECT_NE(ours.find(line + "\n"), std::string::npos) << ours;

  const std::string theirs = dir_.File("export.pdf");
  Office().ExportPdf(TDocumentMode::dmWord, theirs);
  EXPECT_EQ(ours, Text(theirs, dir_));
}

TEST_F(LibreOfficeSuite, CopiesReachTheJobCollatedOrPageByPage) {
  Open(TDocumentMode::dmWord, "copies.fodt", test::WriterSample(2));
  auto doc = Office().ActiveWordDocument();
  struct TCase {
    bool Collate;
    std::vector<int> Chapters;  // chapter on each page, in order
  } cases[] = {{true, {1, 2, 1, 2}}, {false, {1, 1, 2, 2}}};
  for (const TCase& c : cases) {
    const std::string ps = dir_.File(c.Collate ? "collated.ps" : "uncollated.ps");
    TWordPrintOut print;
    print.OutputFileName = ps;
    print.PrintToFile = true;
    print.Copies = 2;
    print.Collate = c.Collate;
    doc->PrintOut(print);
    const std::string pdf = Convert(ps);
    for (std::size_t page = 0; page < c.Chapters.size(); ++page) {
      const std::string n = std::to_string(page + 1);
      std::string text = Output({"/usr/bin/pdftotext", "-f", n, "-l", n, pdf, "-"}, dir_);
      EXPECT_NE(text.find("Chapter " + std::to_string(c.Chapters[page])), std::string::npos)
          << "collate " << c.Collate << " page " << n;
    }
    EXPECT_EQ(PageSizes(pdf, dir_).size(), c.Chapters.size());
  }
}

TEST_F(LibreOfficeSuite, WordPageRangeAndUnprintableItem) {
  Open(TDocumentMode::dmWord, "range.fodt", test::WriterSample(4));
  auto doc = Office().ActiveWordDocument();
  const std::string ps = dir_.File("range.ps");
  TWordPrintOut print;
  print.Range = wdPrintRangeOfPages;
  print.Pages = "2-3";
  print.OutputFileName = ps;
  print.PrintToFile = true;
  doc->PrintOut(print);
  const std::string text = Text(Convert(ps), dir_);
  EXPECT_EQ(text.find("Chapter 1"), std::string::npos);
  EXPECT_NE(text.find("Chapter 2"), std::string::npos);
  EXPECT_NE(text.find("Chapter 3"), std::string::npos);
  EXPECT_EQ(text.find("Chapter 4"), std::string::npos);

  // Odd and even pages.
  for (std::int32_t type : {1, 2}) {
    std::filesystem::remove(ps);
    print.Range = wdPrintAllDocument;
    print.PageType = type;
    doc->PrintOut(print);
    const std::string pdf = Convert(ps);
    const std::string first = type == 1 ? "Chapter 1" : "Chapter 2";
    const std::string second = type == 1 ? "Chapter 3" : "Chapter 4";
    ASSERT_EQ(PageSizes(pdf, dir_).size(), 2u) << "page type " << type;
    EXPECT_NE(Output({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf, "-"}, dir_).find(first),
              std::string::npos);
    EXPECT_NE(Output({"/usr/bin/pdftotext", "-f", "2", "-l", "2", pdf, "-"}, dir_).find(second),
              std::string::npos);
  }

  // The selection, set and read as Word's positions.
  auto selection = Office().WordSelection();
  selection->SetStart(0);
  selection->SetEnd(9);
  EXPECT_EQ(selection->Start(), 0);
  EXPECT_EQ(selection->End(), 9);
  EXPECT_EQ(selection->Text(), "Chapter 1");
  std::filesystem::remove(ps);
  print.Range = wdPrintSelection;
  print.PageType = 0;
  doc->PrintOut(print);
  const std::string selected = Text(Convert(ps), dir_);
  EXPECT_NE(selected.find("Chapter 1"), std::string::npos) << selected;
  EXPECT_EQ(selected.find("Chapter 2"), std::string::npos) << selected;

  std::filesystem::remove(ps);
  print.Item = 2;
  try {
    doc->PrintOut(print);
    ADD_FAILURE() << "printing comments raised nothing";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Comments\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(ps));
}

TEST_F(LibreOfficeSuite, DocumentInformationPageSetupAndNames) {
  Office().Connect(TDocumentMode::dmWord);
  Office().Events().Drain();
  Open(TDocumentMode::dmWord, "info.fodt", test::WriterSample(1));
  // The suite reports the new document on its own thread; it waits in the queue.
  bool reported = false;
  for (int i = 0; i < 50 && !reported; ++i) {
    for (const TOfficeEvent& e : Office().Events().Drain())
      reported |= e.Mode == TDocumentMode::dmWord && e.Kind == TOfficeEventKind::ekDocumentChange &&
                  e.Document == dir_.File("info.fodt");
    if (!reported) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(reported);
  auto doc = Office().ActiveWordDocument();
  EXPECT_EQ(doc->BuiltInDocumentPropertyText(1), "Sample Report");
  EXPECT_EQ(doc->BuiltInDocumentPropertyText(2), "Samples");
  EXPECT_EQ(doc->BuiltInDocumentPropertyText(3), "Ann Author");
  EXPECT_EQ(doc->BuiltInDocumentPropertyText(4), "alpha");
  TOfficeDateTime created = doc->BuiltInDocumentPropertyDate(11);
  EXPECT_EQ(created.Year, 2024);
  EXPECT_EQ(created.Second, 9);
  EXPECT_THROW(doc->BuiltInDocumentPropertyDate(1), OfficeError);
  EXPECT_EQ(doc->FullName(), dir_.File("info.fodt"));

  IOfficeApplication& word = Office().Application(TDocumentMode::dmWord);
  EXPECT_EQ(word.Name(), "LibreOffice Writer");
  EXPECT_TRUE(std::regex_match(word.Version(), std::regex(R"(\d+\.\d+(\.\d+)*)")))
      << word.Version();
  EXPECT_GE(word.DocumentsCount(), 1);

  TWordPageSetup setup = doc->FirstSectionPageSetup();
  EXPECT_NEAR(setup.PageWidth, 595.3, 1);  // the suite's default paper here: A4
  EXPECT_NEAR(setup.PageHeight, 841.9, 1);
  EXPECT_EQ(setup.Orientation, 0);
  EXPECT_EQ(setup.PaperSize, 7);
  EXPECT_EQ(doc->StyleNameLocal(-2), "Heading 1");
}

TEST_F(LibreOfficeSuite, CalcActiveSheetOrWholeWorkbook) {
  Open(TDocumentMode::dmExcel, "book.fods", test::CalcSample(3));
  auto book = Office().ActiveWorkbook();
  TExcelPrintOut print;
  print.PrintToFile = true;
  print.PrToFileName = dir_.File("sheet.ps");
  book->PrintOutActiveSheet(print);
  EXPECT_EQ(PageSizes(Convert(*print.PrToFileName), dir_).size(), 1u);
  print.PrToFileName = dir_.File("book.ps");
  book->PrintOut(print);
  EXPECT_EQ(PageSizes(Convert(*print.PrToFileName), dir_).size(), 3u);
}

TEST_F(LibreOfficeSuite, ImpressSlidesNotesHandoutsAndWhatItCannotPrint) {
  Open(TDocumentMode::dmPowerPoint, "slides.fodp", test::ImpressSample(7));
  auto slides = Office().ActivePresentation();
  EXPECT_EQ(slides->SlidesCount(), 7);
  struct TCase {
    std::int32_t OutputType, RangeType, From, To;
    std::size_t Pages;
    bool Portrait;
  } cases[] = {{1, 1, -1, -1, 7, false},
               {1, 4, 2, 3, 2, false},
               {5, 1, -1, -1, 7, true},
               {5, 4, 3, 3, 1, true},
               // Handouts of 6, 2, 3, 4 and 9 slides to a page.
               {4, 1, -1, -1, 2, true},
               {2, 1, -1, -1, 4, true},
               {3, 1, -1, -1, 3, true},
               {8, 1, -1, -1, 2, true},
               {9, 1, -1, -1, 1, true},
               {2, 4, 2, 3, 1, true}};
  for (const TCase& c : cases) {
    TPowerPointPrintOptions options = slides->PrintOptions();
    options.OutputType = c.OutputType;
    options.RangeType = c.RangeType;
    slides->SetPrintOptions(options);
    const std::string ps =
        dir_.File("slides" + std::to_string(c.OutputType) + "-" + std::to_string(c.From) + ".ps");
    slides->PrintOut(c.From, c.To, ps, 1, true);
    const std::string pdf = Convert(ps);
    auto sizes = PageSizes(pdf, dir_);
    ASSERT_EQ(sizes.size(), c.Pages) << "output type " << c.OutputType;
    EXPECT_EQ(sizes[0].first < sizes[0].second, c.Portrait) << "output type " << c.OutputType;
    EXPECT_FALSE(std::filesystem::exists(ps + ".print.pdf"));
    EXPECT_FALSE(std::filesystem::exists(ps + ".handouts.odp"));
    if (c.OutputType == 4) {
      // Six to a page, row by row: the last page holds slide 7 alone, as text.
      const std::string first = Output({"/usr/bin/pdftotext", "-l", "1", pdf, "-"}, dir_);
      const std::string last = Output({"/usr/bin/pdftotext", "-f", "2", pdf, "-"}, dir_);
      for (int i = 1; i <= 6; ++i)
        EXPECT_NE(first.find("Slide " + std::to_string(i) + " title"), std::string::npos) << first;
      EXPECT_EQ(first.find("Slide 7 title"), std::string::npos) << first;
      EXPECT_NE(last.find("Slide 7 title"), std::string::npos) << last;
      EXPECT_EQ(last.find("Slide 6 title"), std::string::npos) << last;
    }
    if (c.OutputType == 2 && c.RangeType == 4) {
      const std::string text = Text(pdf, dir_);
      EXPECT_NE(text.find("Slide 2 title"), std::string::npos) << text;
      EXPECT_NE(text.find("Slide 3 title"), std::string::npos) << text;
      EXPECT_EQ(text.find("Slide 1 title"), std::string::npos) << text;
    }
  }
  {
    const std::int32_t type = 6;
    TPowerPointPrintOptions options = slides->PrintOptions();
    options.OutputType = type;
    slides->SetPrintOptions(options);
    const std::string ps = dir_.File("refused.ps");
    EXPECT_THROW(slides->PrintOut(-1, -1, ps, 1, true), OfficeError);
    EXPECT_FALSE(std::filesystem::exists(ps));
  }
}

TEST_F(LibreOfficeSuite, CorruptDocumentIsRefusedWithTheReason) {
  const std::string file = dir_.File("broken.docx");
  std::ofstream(file, std::ios::binary) << "PK\x03\x04 this is not a document";
  Office().Connect(TDocumentMode::dmWord);
  try {
    Office().Application(TDocumentMode::dmWord).Open(file);
    ADD_FAILURE() << "a corrupt file opened";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  EXPECT_THROW(Office().Application(TDocumentMode::dmWord).Open(dir_.File("missing.docx")),
               OfficeError);
}

TEST_F(LibreOfficeSuite, QuitClosesOnlyWhatThisProgramOpened) {
  Office().Connect(TDocumentMode::dmWord);  // the shared suite runs
  // The user's own document, opened by someone else on the same suite.
  lo::TLibreOfficeAutomation user(TSharedSuite::Instance()->Options());
  const std::string mine = dir_.File("user.fodt");
  std::ofstream(mine, std::ios::binary) << test::WriterSample(1);
  user.Connect(TDocumentMode::dmWord);
  user.Application(TDocumentMode::dmWord).Open(mine);
  EXPECT_EQ(user.StartedProcess(), 0) << "a second suite was started";

  lo::TLibreOfficeAutomation program(TSharedSuite::Instance()->Options());
  program.Connect(TDocumentMode::dmWord);
  IOfficeApplication& word = program.Application(TDocumentMode::dmWord);
  const int before = word.DocumentsCount();
  const std::string ours = dir_.File("ours.fodt");
  std::ofstream(ours, std::ios::binary) << test::WriterSample(1);
  word.Open(ours);
  word.Open(mine);  // already open: handed back, still the user's
  EXPECT_EQ(word.DocumentsCount(), before + 1);
  word.Quit();
  EXPECT_EQ(user.Application(TDocumentMode::dmWord).DocumentsCount(), before);
  EXPECT_EQ(user.ActiveWordDocument()->FullName(), mine);
}

TEST(LibreOfficeConnection, MissingOrSilentSuiteGivesAClearError) {
  TTempFolder dir("pqlo");
  lo::TOfficeStartOptions missing = test::PrivateSuite(dir);
  missing.PipeName += "-missing";
  missing.Program = dir.File("no-soffice");
  lo::TLibreOfficeAutomation office(missing);
  try {
    office.Connect(TDocumentMode::dmExcel);
    ADD_FAILURE() << "connected to nothing";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("not installed"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(office.Connected(TDocumentMode::dmExcel));

  lo::TOfficeStartOptions silent = test::PrivateSuite(dir);
  silent.PipeName += "-silent";
  silent.Program = "/bin/true";
  lo::TLibreOfficeAutomation quiet(silent);
  EXPECT_THROW(quiet.Connect(TDocumentMode::dmWord), OfficeError);
}

// The window's end on a suite the program started: the documents it opened
// close and the suite ends, unless the user's work is open in it (a document
// of the user's, or a change to one of ours). A suite it found running stays.
TEST(LibreOfficeRelease, TheStartedSuiteEndsUnlessTheUsersWorkIsOpenInIt) {
  TTempFolder dir("pqlo");
  lo::TOfficeStartOptions own = test::PrivateSuite(dir);
  own.PipeName += "-release";
  const std::string ours = dir.File("ours.fodt"), users = dir.File("users.fodt");
  for (const std::string& f : {ours, users})
    std::ofstream(f, std::ios::binary) << test::WriterSample(1);
  const struct {
    const char* Case;
    bool UsersDocument, OursChanged, Ends;
  } Cases[] = {
      {"only ours", false, false, true},
      {"the user's document", true, false, false},
      {"ours changed", false, true, false},
  };
  for (const auto& C : Cases) {
    lo::TLibreOfficeAutomation program(own);
    program.Connect(TDocumentMode::dmWord);
    const int pid = program.StartedProcess();
    ASSERT_GT(pid, 0) << C.Case;
    program.Application(TDocumentMode::dmWord).Open(ours);
    if (C.OursChanged) program.ActiveWordDocument()->SetSaved(false);
    lo::TLibreOfficeAutomation user(own);
    user.Connect(TDocumentMode::dmWord);
    if (C.UsersDocument) user.Application(TDocumentMode::dmWord).Open(users);

    program.Release();
    EXPECT_FALSE(program.Connected(TDocumentMode::dmWord)) << C.Case;
    if (C.Ends) {
      EXPECT_EQ(program.StartedProcess(), 0) << C.Case;
      EXPECT_NE(kill(pid, 0), 0) << C.Case << ": the suite still runs";
    } else {
      EXPECT_EQ(program.StartedProcess(), pid) << C.Case;
      // Ours went unless it was changed; the user's stayed.
      EXPECT_EQ(user.Application(TDocumentMode::dmWord).DocumentsCount(), 1) << C.Case;
      EXPECT_EQ(user.ActiveWordDocument()->FullName(), C.UsersDocument ? users : ours) << C.Case;
      user.ActiveWordDocument()->SetSaved(true);
    }
    program.StopStartedProcess();
  }

  // Attached to a suite that was running: it stays, and so does our document.
  lo::TLibreOfficeAutomation running(own);
  running.Connect(TDocumentMode::dmWord);
  lo::TLibreOfficeAutomation program(own);
  program.Connect(TDocumentMode::dmWord);
  ASSERT_EQ(program.StartedProcess(), 0);
  program.Application(TDocumentMode::dmWord).Open(ours);
  program.Release();
  EXPECT_EQ(running.Application(TDocumentMode::dmWord).DocumentsCount(), 1);
  running.StopStartedProcess();
}

}  // namespace
}  // namespace pq
