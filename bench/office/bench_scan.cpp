// SPDX-License-Identifier: AGPL-3.0-or-later
// The three scans (Word links, Word headings, slide titles) through the
// LibreOffice adapter: a generated 100-page Writer document (200 headings,
// 300 hyperlinks, a table of contents) and a 100-slide presentation, per pass,
// against LibreOffice's own PDF export of the same documents in the same run.
// The scans run as the program runs them (inside the suite when it can), with
// a progress bar's events counted; one last pass runs them across the pipe.
//   bench_scan [passes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "office/scanning/ScanMarks.h"
#include "office/scanning/SlideTitles.h"
#include "office/scanning/WordHeadings.h"
#include "office/scanning/WordLinks.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pq;

double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Document() {
  std::string body =
      "<text:table-of-content text:name=\"Contents\"><text:table-of-content-source "
      "text:outline-level=\"3\"><text:index-title-template>Contents</text:index-title-template>"
      "</text:table-of-content-source><text:index-body/></text:table-of-content>";
  int links = 0;
  for (int h = 0; h < 200; ++h) {
    const int level = 1 + h % 3;
    body += "<text:h text:style-name=\"Heading_20_" + std::to_string(level) +
            "\" text:outline-level=\"" + std::to_string(level) + "\">Heading number " +
            std::to_string(h) + "</text:h>";
    for (int p = 0; p < 5; ++p) {
      std::string text =
          "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
          "incididunt ut labore et dolore magna aliqua. ";
      if (links < 300 && (p == 1 || (p == 3 && h % 2 == 0))) {
        text += "See <text:a xlink:type=\"simple\" xlink:href=\"https://example.com/" +
                std::to_string(links) + "\">link number " + std::to_string(links) +
                "</text:a> for more. ";
        ++links;
      }
      text += "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris.";
      body += "<text:p>" + text + "</text:p>";
    }
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         test::kOfficeNamespaces +
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">" +
         test::Meta("Benchmark", "Bench Author") + "<office:styles>" + test::HeadingStyles() +
         "</office:styles><office:body><office:text>" + body +
         "</office:text></office:body></office:document>";
}

std::string Presentation(int Slides) {
  std::string body;
  for (int i = 1; i <= Slides; ++i)
    body += "<draw:page draw:name=\"page" + std::to_string(i) +
            "\" draw:master-page-name=\"Default\" "
            "presentation:presentation-page-layout-name=\"AL1T0\"><draw:frame "
            "presentation:style-name=\"pr1\" draw:layer=\"layout\" presentation:class=\"title\" "
            "svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
            "<text:p>Slide " +
            std::to_string(i) + "</text:p></draw:text-box></draw:frame></draw:page>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
         test::kOfficeNamespaces +
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">" +
         "<office:automatic-styles><style:style style:name=\"pr1\" "
         "style:family=\"presentation\"/></office:automatic-styles><office:styles>"
         "<style:presentation-page-layout style:name=\"AL1T0\"><presentation:placeholder "
         "presentation:object=\"title\" svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
         "svg:height=\"3cm\"/></style:presentation-page-layout></office:styles>"
         "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>"
         "<office:body><office:presentation>" +
         body + "</office:presentation></office:body></office:document>";
}

// The marks a scan put in front of the PostScript file: outline entries and
// link annotations.
std::pair<int, int> Marks(const std::string& Ps) {
  const std::string text = test::ReadAll(Ps);
  int outline = 0, links = 0;
  for (std::size_t at = 0; (at = text.find("/OUT pdfmark", at)) != std::string::npos; ++at)
    ++outline;
  for (const char* mark : {"/ANN pdfmark", "/LNK pdfmark"})
    for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; ++at) ++links;
  return {outline, links};
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  test::TTempFolder dir("pqbench");
  const std::string doc = dir.File("scan.fodt"), slides = dir.File("slides.fodp");
  std::ofstream(doc, std::ios::binary) << Document();
  std::ofstream(slides, std::ios::binary) << Presentation(100);

  lo::TLibreOfficeAutomation office(test::PrivateSuite(dir));
  std::vector<double> links, headings, exportMs, titles, slidesExport;
  int annotations = 0, outline = 0, slideMarks = 0;
  const std::string ps = dir.File("scan.ps");
  const std::vector<THeadingStyle> styles = {
      {"Heading 1", 1, true}, {"Heading 2", 2, true}, {"Heading 3", 3, true}};
  int starts = 0, steps = 0;
  TProgressEvents progress;
  progress.Start = [&](const std::string&, std::int32_t) { ++starts; };
  progress.Step = [&] { ++steps; };
  const TScanRequest linkScan = test::A4LinkScan();
  TScanRequest headingScan;
  headingScan.Styles = styles;
  std::string inSuiteLinks, inSuiteHeadings;
  try {
    auto t0 = Clock::now();
    office.Connect(TDocumentMode::dmWord);
    office.Connect(TDocumentMode::dmPowerPoint);
    office.Application(TDocumentMode::dmPowerPoint).Open(slides);
    office.Application(TDocumentMode::dmWord).Open(doc);
    std::printf("suite start and load: %.0f ms\n", Ms(t0));
    for (int pass = 0; pass <= passes; ++pass) {  // pass 0 warms up
      test::WriteAll(ps, "%!PS\n");
      auto a = Clock::now();
      ScanWordLinks(office, progress, ps, linkScan.PaperHeight, linkScan.PaperWidth, linkScan.Color,
                    linkScan.Border);
      const double tLinks = Ms(a);
      const int linkMarks = Marks(ps).second;
      inSuiteLinks = test::ReadAll(ps);
      test::WriteAll(ps, "%!PS\n");
      a = Clock::now();
      ScanWordHeadings(office, progress, styles, ps);
      const double tHeadings = Ms(a);
      const int outlineMarks = Marks(ps).first;
      inSuiteHeadings = test::ReadAll(ps);
      a = Clock::now();
      office.ExportPdf(TDocumentMode::dmWord, dir.File("own.pdf"));
      const double tExport = Ms(a);

      test::WriteAll(ps, "%!PS\n");
      a = Clock::now();
      ScanSlideTitles(office, progress, ps);
      const double tTitles = Ms(a);
      const int titleMarks = Marks(ps).first;
      a = Clock::now();
      office.ExportPdf(TDocumentMode::dmPowerPoint, dir.File("slides.pdf"));
      const double tSlidesExport = Ms(a);

      std::printf(
          "pass %d: links %.0f ms (%d annotations), headings %.0f ms (%d entries), "
          "LibreOffice's export %.0f ms; slide titles %.0f ms (%d entries), export %.0f ms\n",
          pass, tLinks, linkMarks, tHeadings, outlineMarks, tExport, tTitles, titleMarks,
          tSlidesExport);
      std::fflush(stdout);
      if (pass == 0) continue;
      annotations = linkMarks;
      outline = outlineMarks;
      slideMarks = titleMarks;
      links.push_back(tLinks);
      headings.push_back(tHeadings);
      exportMs.push_back(tExport);
      titles.push_back(tTitles);
      slidesExport.push_back(tSlidesExport);
    }
    // Across the pipe, the way the scans ran before they could run inside the suite.
    auto a = Clock::now();
    const std::string pipeLinks = ScanMarks(office, linkScan, progress).Text();
    const double tPipeLinks = Ms(a);
    a = Clock::now();
    const std::string pipeHeadings = ScanMarks(office, headingScan, progress).Text();
    // The PostScript file held "%!PS\n" before the marks were put in front.
    const bool same =
        inSuiteLinks == pipeLinks + "%!PS\n" && inSuiteHeadings == pipeHeadings + "%!PS\n";
    std::printf("across the pipe: links %.0f ms, headings %.0f ms; the same marks: %s\n",
                tPipeLinks, Ms(a), same ? "yes" : "NO");
    std::printf("progress events: %d starts, %d steps\n", starts, steps);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_scan: %s\n", e.what());
    office.StopStartedProcess();
    return 1;
  }
  office.StopStartedProcess();
  const double scans = Median(links) + Median(headings);
  std::printf("median of %d passes:\n", passes);
  std::printf("  link scan              %8.0f ms  (%d annotations)\n", Median(links), annotations);
  std::printf("  heading scan           %8.0f ms  (%d outline entries)\n", Median(headings),
              outline);
  std::printf("  both                   %8.0f ms\n", scans);
  std::printf("  LibreOffice's export   %8.0f ms\n", Median(exportMs));
  std::printf("  ratio                  %8.2f  (goal: at most 1)\n", scans / Median(exportMs));
  std::printf("  slide titles (100)     %8.0f ms (%d entries), their export %.0f ms\n",
              Median(titles), slideMarks, Median(slidesExport));
  return 0;
}
