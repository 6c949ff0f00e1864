// SPDX-License-Identifier: AGPL-3.0-or-later
// A printer job's kind, options and the PostScript job made of it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/FileText.h"
#include "tests/TempFolder.h"
#include "workflow/PrintJob.h"

namespace pq {
namespace {

using R = std::vector<TPageRange>;
// Checks how a print job is read and made ready for conversion. The parsers for page ranges,
// options and preset names work on strings alone; the kind test and the preparation work on files
// that the fixture writes into its own temporary folder. Preparing a PostScript job changes that
// file in place, so its test reads the same path back afterwards.
constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();

TEST(PrintJob, ReadsPageRanges) {
  struct Case {
    std::string Text;
    bool Ok;
    R Ranges;
  };
  // An open end becomes kEnd ("7-" gives 7 to kEnd), an open start becomes 1 ("-4" gives 1 to 4)
  // and a single page is a range of one. One bad part refuses the whole text, and 9999999999 is
  // refused because it exceeds the 32-bit maximum.
  const Case cases[] = {
      {"1", true, {{1, 1}}},     {"1-3,5,7-", true, {{1, 3}, {5, 5}, {7, kEnd}}},
      {"-4", true, {{1, 4}}},    {"3-2", false, {}},
      {"0", false, {}},          {"", false, {}},
      {"1,", false, {}},         {"-", false, {}},
      {"1-2-3", false, {}},      {"a", false, {}},
      {"9999999999", false, {}},
  };
  for (const Case& c : cases) {
    R got;
    EXPECT_EQ(ParsePageRanges(c.Text, got), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(got, c.Ranges) << c.Text;
    }
  }
}

TEST(PrintJob, ReadsTheJobsOptionsAndRefusesOthers) {
  TPrintJobOptions o;
  // An empty string means success; otherwise the returned text is the complaint.
  EXPECT_EQ(ParsePrintJobOptions({"--optimize", "Screen", "--copies", "2", "--collate", "--pages",
                                  "2-3", "--paper", "Letter"},
                                 o),
            "");
  EXPECT_EQ(o.Preset, 2);
  EXPECT_EQ(o.Copies, 2);
  EXPECT_TRUE(o.Collate);
  EXPECT_EQ(o.Pages, (R{{2, 3}}));
  EXPECT_EQ(o.Paper, "Letter");
  EXPECT_EQ(ParsePrintJobOptions({"--layout", "number-up=2 media=A4"}, o), "");
  EXPECT_EQ(o.Layout, "number-up=2 media=A4");
  // "Letterhead" shows that a paper name must match whole, not just begin with a known one. Each
  // case fills a fresh options object, so no value from an earlier case carries over.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--optimize", "Fast"},
                                             {"--optimize"},
                                             {"--copies", "0"},
                                             {"--copies", "x"},
                                             {"--pages", "x"},
                                             {"--paper", "Letterhead"},
                                             {"--layout", "number-up=2;rm"},
                                             {"--layout", "evil=1"},
                                             {"--layout", ""},
                                             {"--title", "x"}}) {
    TPrintJobOptions other;
    EXPECT_NE(ParsePrintJobOptions(bad, other), "") << bad[0];
  }
  EXPECT_EQ(PresetNamed("User"), 0);
  EXPECT_EQ(PresetNamed("Press"), 4);
  // Preset names match by exact case. Index 0 is a real preset, so -1 is the answer for an unknown
  // name.
  EXPECT_EQ(PresetNamed("press"), -1);
}

class PrintJobFiles : public ::testing::Test {
 protected:
  test::TTempFolder Temp{"pqprintjob"};
  std::string Write(const std::string& Name, const std::string& Bytes) {
    test::WriteAll(Temp.File(Name), Bytes);
    return Temp.File(Name);
  }
};

TEST_F(PrintJobFiles, TellsTheKindByTheFirstBytes) {
  struct Case {
    std::string Bytes;
    TPrintJobKind Kind;
  };
  // A Ctrl+D byte before "%!PS" and 100 spaces before "%PDF" do not hide the kind. The PNG case
  // gives its length, 10, because the string would otherwise end at its first NUL.
  const Case cases[] = {
      {"%!PS-Adobe-3.0\n", TPrintJobKind::PostScript},
      {"\x04%!PS\n", TPrintJobKind::PostScript},
      {"%PDF-1.7\n", TPrintJobKind::Pdf},
      {std::string(100, ' ') + "%PDF-1.4\n", TPrintJobKind::Pdf},  // a prefix before the header
      {"Quarterly report\n", TPrintJobKind::Text},
      {"\xd0\x9f\xd1\x80\xd0\xb8\n", TPrintJobKind::Text},
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), TPrintJobKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintJobKind(Write("job", c.Bytes)), c.Kind) << c.Bytes;
  EXPECT_THROW(PrintJobKind(Temp.File("missing")), std::runtime_error);
  EXPECT_THROW(PreparePrintJob(Write("job", std::string("\0\1\2", 3)), "T", {}),
               std::runtime_error);
}

// PostScript stays the job itself: its %%For (CUPS's job user) becomes a
// plain comment in place, the job's title follows the document, unless the
// document gives a title of its own.
TEST_F(PrintJobFiles, PostScriptKeepsItsBytesButTheJobsUser) {
  const std::string head = "%!PS-Adobe-3.0\n%%Title: page\n%%For: (root)\n%%EndComments\n";
  const std::string body = "%%For: (in the body)\nshowpage\n";
  const std::string job = Write("job.ps", head + body);
  EXPECT_EQ(PreparePrintJob(job, "Report", {}), job);
  const std::string text = test::ReadAll(job);
  // "%%For" becomes "% For", one byte for one byte, so the old length still marks where the
  // appended title begins. The second %%For stays because it comes after %%EndComments.
  EXPECT_EQ(text.substr(0, head.size() + body.size()),
            "%!PS-Adobe-3.0\n%%Title: page\n% For: (root)\n%%EndComments\n" + body);
  // The %%Title comment in the header does not count as a title of the document's own; only the
  // pdfmark in the next case does.
  EXPECT_NE(text.find("/Title (Report) /DOCINFO pdfmark"), std::string::npos) << text;

  const std::string own = Write("own.ps", "%!PS\n[ /Title (Mine) /DOCINFO pdfmark\nshowpage\n");
  PreparePrintJob(own, "Report", {});
  EXPECT_EQ(test::ReadAll(own), "%!PS\n[ /Title (Mine) /DOCINFO pdfmark\nshowpage\n");
}

}  // namespace
}  // namespace pq
