// SPDX-License-Identifier: AGPL-3.0-or-later
// The printing step with the real scans, as the window and the unattended run
// set them up, on the Office stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileText.h"
#include "tests/support/OfficeStandIn.h"
#include "tests/TempFolder.h"
#include "workflow/PrintScans.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

class PrintScans : public ::testing::Test {
 protected:
  PrintScans() {
    platform::DeviceMode a4;
    a4.dmPaperSize = 9;  // the document's paper: no question
    spooler_.Printers = {{"Pelquin Writer", a4}};
    TOfficeStandIn::TDocument doc;
    doc.FullName = dir_.File("report.docx");
    TOfficeStandIn::TParagraph title, body;
    title.Text = "Intro";
    title.Style = "Heading 1";
    body.Text = std::string(20, 'x');
    doc.Paragraphs = {title, body};
    doc.Hyperlinks = {{0, "https://example.org/", "", 10, 15}};
    // The second slide has no title at all, which the PowerPoint test expects to see as an entry
    // with an empty one.
    doc.Slides = {std::string("First"), std::nullopt};
    for (TDocumentMode m : {TDocumentMode::dmWord, TDocumentMode::dmPowerPoint}) {
      office_.Programs[m] = {std::string("11.0"), doc};
      office_.Programs[m].Connected = true;
    }
    options_.DocumentFile = dir_.File("report.docx");
    options_.PrinterIndex = 0;
    options_.PrinterName = "Pelquin Writer";
    options_.CommandLineRun = true;
    options_.ProcessLinks = options_.CreateBookmarks = true;
    options_.LinkAppearance = GetLinkAppearance(TLinkRectangle::lrThin, TLinkLineStyle::lsSolid, 5);
  }

  // The file's lines up to the opening view.
  std::vector<std::string> Front(TDocumentMode Mode) {
    options_.Mode = Mode;
    // The style list is built when the scan calls this function, so it uses the settings and the
    // active document of that moment.
    const TPrintScans scans = MakePrintScans(office_, {}, [this] {
      return DocumentStyleList(settings_, *office_.ActiveWordDocument());
    });
    EXPECT_TRUE(PrintToPostScript(options_, office_, spooler_, {}, {}, scans).Printed);
    const std::string text = test::ReadAll(dir_.File("report.ps"));
    std::vector<std::string> lines;
    // Splits at CR LF: the condition finds the end of the line and the step skips both bytes. Text
    // after the last CR LF is not returned.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      std::string line = text.substr(at, end - at);
      if (line.find("/DOCVIEW") != std::string::npos || line.find("/PageMode") != std::string::npos)
        break;
      lines.push_back(line);
    }
    return lines;
  }

  test::TTempFolder dir_{"pqscans"};
  TOfficeStandIn office_;
  platform::MemoryPrintSpooler spooler_;
  TPrintOptions options_;
  TSettings settings_ = DefaultSettings();
};

TEST_F(PrintScans, WordGetsItsOutlineInFrontOfItsLinks) {
  const std::vector<std::string> front = Front(TDocumentMode::dmWord);
  // Must stop the test here on a short result, since begin() + 9 would otherwise run past the end.
  // The nine lines are one outline entry and the eight lines of the link.
  ASSERT_GE(front.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(front.begin(), front.begin() + 9),
            (std::vector<std::string>{"[ /Title (Intro) /Page 1 /View [ /Fit ] /OUT pdfmark",
                                      "[ /Rect [ 92 760 117 770 ]", "  /Border [ 0 0 1 ]",
                                      "  /Color [ 1 0 0 ]", "  /H /I", "  /SrcPg 1",
                                      "  /Action << /Subtype /URI /URI (https://example.org/) >>",
                                      "  /Subtype /Link", "/ANN pdfmark"}));
}

TEST_F(PrintScans, PowerPointGetsOneEntryPerSlide) {
  const std::vector<std::string> front = Front(TDocumentMode::dmPowerPoint);
  ASSERT_GE(front.size(), 2u);
  // A slide without a title still gets its entry, so the entry for page 2 is not lost.
  EXPECT_EQ(std::vector<std::string>(front.begin(), front.begin() + 2),
            (std::vector<std::string>{"[  /Title (First) /Page 1 /View [ /Fit ] /OUT pdfmark",
                                      "[  /Title () /Page 2 /View [ /Fit ] /OUT pdfmark"}));
}

TEST_F(PrintScans, DocumentStyleListAddsTheBuiltInHeadingsAsThePageWould) {
  auto document = office_.ActiveWordDocument();
  settings_.Styles = {{"heading 2", {5, false}}, {"Custom", {2, true}}};
  // With the built-in headings off, the stored styles come back unchanged and in their order.
  settings_.BuiltInHeadings = false;
  EXPECT_EQ(DocumentStyleList(settings_, *document), settings_.Styles);

  settings_.BuiltInHeadings = true;
  TStyleList expected = settings_.Styles;
  // Level 2 is left out because "heading 2" is already stored, and it keeps its stored level 5.
  // The other eight follow the stored styles in rising order, which gives ten entries in all.
  for (int level : {1, 3, 4, 5, 6, 7, 8, 9})
    expected.emplace_back("Heading " + std::to_string(level), TStyleInfo{level, true});
  EXPECT_EQ(DocumentStyleList(settings_, *document), expected)
      << "a stored choice wins, whatever the case of its name";
}

}  // namespace
}  // namespace pq
