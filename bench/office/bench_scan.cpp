// SPDX-License-Identifier: AGPL-3.0-or-later
// The layout pass and its marks (headings to an outline, links to link
// annotations, slide titles) as the program runs them, inside the suite from
// our component: a generated 100-page Writer document (200 headings, 300
// hyperlinks, a table of contents), the long document of about 800 pages
// (2,500 headings, 15,000 links) and a 100-slide presentation, each against
// LibreOffice's own PDF export of it in the same run. One last pass reads the
// 100-page document across the pipe.
//   bench_scan [passes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "LibreOfficeFixture.h"
#include "LinkSamples.h"
#include "LongDocument.h"
#include "office/marks/LayoutMarks.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pq;

// The steady clock never runs backwards, so a change of the system time during a pass cannot give
// a negative or stretched duration.
double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Takes its own copy of the values, so sorting leaves the caller's order alone. An even count
// gives the upper of the two middle values, not their mean: of 4 values it returns the third
// smallest. The vector must hold at least one value.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Builds the flat ODF text as one string. The table of contents goes in with an empty index body,
// so the source itself holds no entries for it.
std::string Document() {
  std::string body =
      "<text:table-of-content text:name=\"Contents\"><text:table-of-content-source "
      "text:outline-level=\"3\"><text:index-title-template>Contents</text:index-title-template>"
      "</text:table-of-content-source><text:index-body/></text:table-of-content>";
  int links = 0;
  for (int h = 0; h < 200; ++h) {
    // Levels cycle 1, 2, 3 through the headings: h = 0, 1, 2, 3 gives 1, 2, 3, 1. The style name
    // is written with _20_, ODF's encoding of a space, and the choices in main name these styles
    // "Heading 1" to "Heading 3".
    const int level = 1 + h % 3;
    body += "<text:h text:style-name=\"Heading_20_" + std::to_string(level) +
            "\" text:outline-level=\"" + std::to_string(level) + "\">Heading number " +
            std::to_string(h) + "</text:h>";
    for (int p = 0; p < 5; ++p) {
      std::string text =
          "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
          "incididunt ut labore et dolore magna aliqua. ";
      // Paragraph 1 of each heading gets a link, which makes 200, and paragraph 3 under even h
      // adds 100. The sum meets the limit of 300 exactly, so changing the number of headings or
      // this pattern also changes the link count.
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

// Each page holds one frame of class "title" with the text "Slide n", counted from 1. The names
// AL1T0, pr1 and Default used by the pages must match the layout, style and master page defined
// around them below.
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

// Results of one document. The vectors hold milliseconds, one entry per kept pass and in step with
// each other; the counts are overwritten by each pass, so they show the last one.
struct TTimes {
  std::vector<double> Pass, Marks, Export;
  std::size_t Headings = 0, Links = 0, Slides = 0, Lines = 0;
};

// One pass of the layout and its marks on Document, then the export.
void Measure(lo::TLibreOfficeSuite& Suite, IOfficeDocument& Document, const TMarkChoices& Choices,
             const std::string& Export, TTimes& Times, bool Keep) {
  // The timer restarts before each of the three stages, so layout, marks and export are timed
  // apart. The marks are computed from the layout just returned and must come after it.
  int steps = 0;
  TProgressEvents progress;
  progress.Start = [](const std::string&, std::int32_t) {};
  progress.Step = [&] { ++steps; };
  auto a = Clock::now();
  const TLayout layout = Document.Layout(LayoutRequestFor(Document.Kind(), Choices), progress);
  const double pass = Ms(a);
  a = Clock::now();
  const TMarkBlock marks = LayoutMarks(Document.Kind(), layout, Choices);
  const double markMs = Ms(a);
  a = Clock::now();
  // The export is given the kind and the target path but no document, so main closes one document
  // before it opens the next in the same suite. Each pass writes to the same path.
  Suite.ExportPdf(Document.Kind(), Export);
  const double exportMs = Ms(a);
  Times.Headings = layout.Headings.size();
  Times.Links = layout.Links.size();
  Times.Slides = layout.Slides.size();
  Times.Lines = marks.Lines().size();
  // A pass that is not kept does the full work and still sets the counts; just its times are
  // dropped.
  if (!Keep) return;
  Times.Pass.push_back(pass);
  Times.Marks.push_back(markMs);
  Times.Export.push_back(exportMs);
}

void Report(const char* What, const TTimes& T) {
  // Our side is the sum of two medians, which need not come from the same pass. A ratio below 1
  // means that pass and marks took less time than the export: 40 + 10 against 200 gives 0.25.
  const double ours = Median(T.Pass) + Median(T.Marks), theirs = Median(T.Export);
  std::printf("%s: %zu headings, %zu links, %zu slides, %zu mark lines\n", What, T.Headings,
              T.Links, T.Slides, T.Lines);
  std::printf("  layout pass:                    %9.1f\n", Median(T.Pass));
  std::printf("  marks:                          %9.1f\n", Median(T.Marks));
  std::printf("  LibreOffice's own PDF export:   %9.1f\n", theirs);
  std::printf("  ratio, pass and marks to export:%9.2f\n", ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument there are 5 passes. Zero, a negative number or text that atoi reads as 0
  // becomes 1, so Median gets a value to return.
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  test::TTempFolder dir("pqbench");
  const std::string doc = dir.File("scan.fodt"), slides = dir.File("slides.fodp"),
                    longDoc = dir.File("long.fodt"), across = dir.File("across.fodt");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next line copies it.
  std::ofstream(doc, std::ios::binary) << Document();
  // The suite that works across the pipe opens this copy, with the same content under a path of
  // its own.
  std::filesystem::copy_file(doc, across);
  std::ofstream(slides, std::ios::binary) << Presentation(100);
  // Filled by the generator and printed at the end beside the counts that the layout found, so
  // that the two can be compared.
  bench::TLongDocumentCounts counts;
  std::ofstream(longDoc, std::ios::binary) << bench::LongTextDocument({}, &counts);

  TMarkChoices text;
  text.Bookmarks = true;
  text.Links = true;
  // Maps each heading style of the generated text to its outline level. The presentation gets no
  // such map, as its choices ask for bookmarks alone.
  text.Styles = {{"Heading 1", 1, true}, {"Heading 2", 2, true}, {"Heading 3", 3, true}};
  text.Appearance = {"[0 0 0]", ""};
  TMarkChoices titles;
  titles.Bookmarks = true;
  // Declared outside the try block so that the handler below can still stop its process.
  lo::TLibreOfficeSuite suite(test::PrivateSuite(dir));
  TTimes hundred, long800, deck, pipe;
  try {
    // Both kinds are connected before a timer runs, so this cost stays out of the figures.
    suite.Connect(TDocumentMode::dmWord);
    suite.Connect(TDocumentMode::dmPowerPoint);
    const std::string pdf = dir.File("export.pdf");
    {
      auto d = suite.Open(TDocumentMode::dmWord, doc);
      // The choices are shared by the three text documents, so the file name must be set to the
      // one just opened before Measure uses it.
      text.DocumentFile = doc;
      // Pass 0 runs but its times are not kept: with 5 passes the loop measures 6 times and keeps
      // 5.
      for (int p = 0; p <= passes; ++p) Measure(suite, *d, text, pdf, hundred, p > 0);
      d->Close();
    }
    {
      auto d = suite.Open(TDocumentMode::dmWord, longDoc);
      text.DocumentFile = longDoc;
      // The long document once after a first pass, which lays it out.
      for (int p = 0; p <= 1; ++p) Measure(suite, *d, text, pdf, long800, p > 0);
      d->Close();
    }
    {
      auto d = suite.Open(TDocumentMode::dmPowerPoint, slides);
      for (int p = 0; p <= passes; ++p) Measure(suite, *d, titles, pdf, deck, p > 0);
      d->Close();
    }
    {
      // Without the component: the same pass across the pipe.
      lo::TOfficeStartOptions options = test::PrivateSuite(dir);
      // Nothing here creates this folder, so the suite finds no component in it.
      options.ScanComponentFolder = dir.File("no-component");
      lo::TLibreOfficeSuite piped(options);
      piped.Connect(TDocumentMode::dmWord);
      auto d = piped.Open(TDocumentMode::dmWord, across);
      text.DocumentFile = across;
      // A single pass, kept although no warm-up precedes it, so its time includes what a first
      // layout costs.
      Measure(piped, *d, text, pdf, pipe, true);
      d->Close();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_scan: %s\n", e.what());
    // A failure anywhere above ends the run without a report, since the figures are printed after
    // the try block.
    suite.StopStartedProcess();
    return 1;
  }
  suite.StopStartedProcess();
  // The number applies to the 100-page document and the slides. The long document and the pipe
  // keep one pass each, whatever the argument, and the median of one value is that value.
  std::printf("passes: %d (medians, ms)\n", passes);
  Report("100-page document", hundred);
  Report("long document", long800);
  std::printf("  (it holds %d headings and %d links)\n", counts.Headings, counts.Links());
  Report("100 slides", deck);
  Report("100-page document across the pipe, once", pipe);
  return 0;
}
