// SPDX-License-Identifier: AGPL-3.0-or-later
// Converts a generated 40-page Writer document (headings, a table, pictures)
// the program's way (the suite's print to a PDF, marks, Ghostscript) and
// by LibreOffice's own PDF export, on the same warm private suite, and prints
// the median times, the split of the program's way and the ratio. The same
// document also goes through `pelquin doc FILE` (beside this program in the
// build's bin folder) on that warm suite, loading included.
//   bench_office [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LibreOfficeFixture.h"
#include "RunProgram.h"
#include "OfficeSamples.h"
#include "engine/CPostScriptToPDF.h"
#include "office/PrintedPdf.h"
#include "pdfmarks/DocMarks.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Sorts its own copy, so the caller's values keep the order of the rounds. The list must not be
// empty; with an even number of values the upper of the two middle ones is returned.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each. Missing bytes
// at the end count as zero bits and show as "=": the single byte "M" (0x4D) gives indexes 19 and
// 16, so "TQ==".
std::string Base64(const std::string& in) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // The cast to unsigned char matters: a negative char would be sign-extended and set bits that
    // belong to the other bytes.
    unsigned n = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += i + 1 < in.size() ? k[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[n & 63] : '=';
  }
  return out;
}

// 40 pages: a heading, text, a table and a picture on each.
std::string Document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">";
  for (int i = 0; i < 40; ++i)
    svg += "<rect x=\"" + std::to_string(i * 10) + "\" y=\"" + std::to_string(i * 5) +
           "\" width=\"30\" height=\"20\" fill=\"rgb(" + std::to_string(i * 6) + ",90,200)\"/>";
  svg += "</svg>";
  // Encoded once and embedded again on every page, so the document carries the full picture data
  // forty times.
  const std::string picture = Base64(svg);
  std::string body;
  for (int page = 1; page <= 40; ++page) {
    // Every third section is a level 2 heading. From the second section on, the PB style starts a
    // new page, which is what ties sections to pages; the first one opens the document and needs
    // no break.
    body += std::string("<text:h text:outline-level=\"") + (page % 3 == 0 ? "2" : "1") + "\"" +
            (page > 1 ? " text:style-name=\"PB\"" : "") + ">Section " + std::to_string(page) +
            ": efficient office affairs</text:h>";
    // The accented and Greek letters are written as UTF-8 bytes, the encoding that the XML
    // declaration names.
    for (int p = 0; p < 4; ++p)
      body +=
          "<text:p>The official staff affirmed the difficult affinity of caf\xC3\xA9 "
          "na\xC3\xAFvet\xC3\xA9 and "
          "\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
          "words, paragraph " +
          std::to_string(p + 1) + " of page " + std::to_string(page) +
          ", long enough to wrap over more than one line of the page.</text:p>";
    body += "<table:table table:name=\"T" + std::to_string(page) +
            "\"><table:table-column table:number-columns-repeated=\"3\"/>";
    for (int r = 0; r < 4; ++r) {
      body += "<table:table-row>";
      for (int c = 0; c < 3; ++c)
        body += "<table:table-cell><text:p>Row " + std::to_string(r) + " col " + std::to_string(c) +
                "</text:p></table:table-cell>";
      body += "</table:table-row>";
    }
    // The frame of 8 by 4 cm keeps the 400 to 200 proportion of the drawing.
    body +=
        "</table:table><text:p><draw:frame svg:width=\"8cm\" svg:height=\"4cm\" "
        "text:anchor-type=\"as-char\"><draw:image><office:binary-data>" +
        picture + "</office:binary-data></draw:image></draw:frame></text:p>";
  }
  // The namespace constant is followed directly by another attribute, so it has to end in white
  // space.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         pq::test::kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">" +
         pq::test::Meta("Benchmark", "Bench Author") +
         "<office:automatic-styles><style:style style:name=\"PB\" style:family=\"paragraph\">"
         "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
         "</office:automatic-styles><office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

}  // namespace

// pelquin beside this program.
std::string Pelquin() {
  // On Linux this link leads to the running executable, so the program is found whatever the
  // current folder is. A failure throws, and main calls this only inside its try block.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pelquin").string();
}

int main(int argc, char** argv) {
  using namespace pq;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  test::TTempFolder dir("pqbench");
  const std::string doc = dir.File("bench.fodt");
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is copied and before the suite loads it.
  std::ofstream(doc, std::ios::binary) << Document();

  lo::TLibreOfficeSuite office(test::PrivateSuite(dir));
  std::vector<double> print, wrap, marks, gs, total, exportMs, cli;
  // pelquin's own settings, and the way to this suite.
  const test::TTempFolder config("pqbenchcfg");
  // Made from the same folder as the options of the suite object above; its pipe name and profile
  // go into the environment below, so that pelquin talks to that suite.
  const lo::TOfficeStartOptions suite = test::PrivateSuite(dir);
  // The home and settings folders point into a temporary folder, so the user's own settings
  // neither affect the run nor get changed. CUPS_SERVER names a socket path there that this
  // program does not create, which keeps the machine's own print server out.
  const std::vector<std::string> env = {"HOME=" + config.Path().string(),
                                        "XDG_CONFIG_HOME=" + config.Path().string(),
                                        "TMPDIR=" + config.Path().string(),
                                        "PATH=/usr/bin:/bin",
                                        "LC_ALL=C.UTF-8",
                                        "CUPS_SERVER=" + config.File("no-cups.sock"),
                                        "PELQUIN_OFFICE_PIPE=" + suite.PipeName,
                                        "PELQUIN_OFFICE_PROFILE=" + suite.UserInstallation};
  const std::string cliDoc = dir.File("cli.fodt");
  // pelquin gets a file of its own, because bench.fodt stays open in the suite during all rounds.
  std::filesystem::copy_file(doc, cliDoc);
  // Puts the program's path before the arguments and waits for the exit code. Any code but 0
  // becomes an exception carrying the program's error output, which ends the benchmark through the
  // catch below.
  auto RunPelquin = [&](std::vector<std::string> args) {
    args.insert(args.begin(), Pelquin());
    const std::string err = config.File("pelquin.err");
    if (test::RunProgram(args, env, config.File("pelquin.out"), err) != 0) {
      std::ifstream in(err);
      throw std::runtime_error("pelquin failed: " +
                               std::string(std::istreambuf_iterator<char>(in), {}));
    }
  };
  int pages = 0;
  try {
    auto t0 = Clock::now();
    office.Connect(TDocumentMode::dmWord);
    // Held inside the try block, so the document is released before StopStartedProcess is called,
    // after a failure as well.
    std::unique_ptr<IOfficeDocument> document = office.Open(TDocumentMode::dmWord, doc);
    std::printf("suite start and load: %.0f ms\n", Ms(t0));
    RunPelquin({});  // the first start after setup writes pelquin's settings

    // The loop makes one turn more than asked for. The first is not recorded and serves to print
    // the page counts.
    for (int r = 0; r <= rounds; ++r) {  // round 0 warms the suite and Ghostscript
      const std::string printed = dir.File("bench.print.pdf"), ps = dir.File("bench.ps"),
                        pdf = dir.File("bench.pdf");
      // Removes the results of the round before, so that an old file cannot pass for a new one.
      for (const std::string& f : {printed, pdf}) std::filesystem::remove(f);
      // The print to a PDF, the marks, then Ghostscript on the printed PDF as
      // a PostScript job with the marks before it.
      auto a = Clock::now();
      TPrintRequest request;
      request.PdfFile = printed;
      request.Printer = "Pelquin Writer";
      document->Print(request);
      const double tPrint = Ms(a);
      a = Clock::now();
      // The document information is added line by line to the view block, so one PrependMarks call
      // puts everything in place.
      TMarkBlock block = DocViewBlock(842, {});
      const TMarkBlock info = DocInfoBlock(document->Info());
      for (const std::string& line : info.Lines()) block.Add(line);
      const double tMarks = Ms(a);
      a = Clock::now();
      // The PostScript file has to be written first, since PrependMarks changes an existing file.
      WritePdfAsPostScript(printed, ps, 1, true);
      PrependMarks(ps, block);
      const double tWrap = Ms(a);
      a = Clock::now();
      // A new converter each round, so the search for Ghostscript is part of the measured time.
      TPostScriptToPDF converter;
      if (!converter.FindGhostscript()) throw std::runtime_error("no Ghostscript");
      converter.SetPostScriptFileName(ps);
      if (!converter.Execute()) throw std::runtime_error("conversion failed");
      const double tGs = Ms(a);
      const double tTotal = tPrint + tMarks + tWrap + tGs;

      a = Clock::now();
      const std::string own = dir.File("own.pdf");
      office.ExportPdf(TDocumentMode::dmWord, own);
      const double tExport = Ms(a);

      // The program as a script runs it; the bench document stays open in the
      // suite, so the suite stays warm between the runs.
      a = Clock::now();
      RunPelquin({"doc", cliDoc});
      const double tCli = Ms(a);
      if (r == 0) {
        const std::string count =
            "pdfinfo '" + pdf + "' | grep -E '^Pages:' ; pdfinfo '" + own + "' | grep -E '^Pages:'";
        std::printf("pages, ours and LibreOffice's:\n");
        // The shell's commands write to the same output by themselves. Without the flush, the
        // heading could come out after their lines when the output goes to a file or a pipe.
        std::fflush(stdout);
        // This receives the status of the shell command, not a number of pages; the counts are
        // printed by pdfinfo itself.
        pages = std::system(count.c_str());
        // Skips the lines that record the times, so each list ends up with exactly the number of
        // rounds asked for.
        continue;
      }
      print.push_back(tPrint);
      wrap.push_back(tWrap);
      marks.push_back(tMarks);
      gs.push_back(tGs);
      total.push_back(tTotal);
      exportMs.push_back(tExport);
      cli.push_back(tCli);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_office: %s\n", e.what());
    office.StopStartedProcess();
    return 1;
  }
  office.StopStartedProcess();
  (void)pages;
  // Each median is taken on its own, so the stages need not add up to the whole. Stages of 10, 20,
  // 30 and 30, 10, 5 ms have medians 20 and 10, but the median of their sums 40, 30, 35 is 35.
  const double ours = Median(total), theirs = Median(exportMs);
  std::printf("rounds: %d (medians, ms)\n", rounds);
  std::printf("  printing (the suite's print to a PDF file):      %8.1f\n", Median(print));
  std::printf("  the PDF as a PostScript job, with the marks:     %8.1f\n", Median(wrap));
  std::printf("  marks (view + document information):             %8.1f\n", Median(marks));
  std::printf("  Ghostscript (converter):                         %8.1f\n", Median(gs));
  std::printf("  program's way, whole:                            %8.1f\n", ours);
  std::printf("  LibreOffice's own PDF export:                    %8.1f\n", theirs);
  std::printf("  ratio (goal at most 2.0):                        %8.2f\n", ours / theirs);
  std::printf("  pelquin doc FILE (process, load, print, convert): %8.1f\n", Median(cli));
  // This ratio includes starting the process and loading the document, while the export works on a
  // document that is already loaded.
  std::printf("  ratio of pelquin doc to the export:              %8.2f\n", Median(cli) / theirs);
  return 0;
}
