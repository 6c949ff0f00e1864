// SPDX-License-Identifier: AGPL-3.0-or-later
// The paper check on a document's paper: the tolerance, the answers to the
// warning and the one line of an unattended run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "office/PaperCheck.h"
#include "tests/support/MemoryPrintSpooler.h"

namespace pq {
namespace {

using platform::DeviceMode;

// Runs CheckPaperSize against printers held in memory and a question that records what it would
// have shown. A test sets the printer's settings and the answer, calls Check, and then looks at
// the result, which is true when the run may go on, and at the recorded texts.
DeviceMode Paper(std::int16_t Code, std::int16_t Width = 0, std::int16_t Length = 0) {
  DeviceMode dm;
  dm.dmPaperSize = Code;
  dm.dmPaperWidth = Width;
  dm.dmPaperLength = Length;
  return dm;
}

class DocumentPaperCheck : public ::testing::Test {
 protected:
  DocumentPaperCheck() {
    spooler_.Printers = {{"Office Default Printer", Paper(9)}, {"Pelquin Writer", Paper(9)}};
    spooler_.Default = "Office Default Printer";
    // The callback reads answer_ when it is asked, so a test can change the answer between two
    // checks.
    question_.Ask = [this](const std::string& w) {
      warnings_.push_back(w);
      return answer_;
    };
    question_.Show = [this](const std::string& t) { instructions_.push_back(t); };
  }
  // Printer 1 is the second in the list, "Pelquin Writer". The parameter hides the helper function
  // Paper inside this method.
  bool Check(const TDocumentPaper& Paper, bool Links = true, std::int32_t Printer = 1) {
    return CheckPaperSize(Paper, Links, Printer, spooler_, question_);
  }

  platform::MemoryPrintSpooler spooler_;
  TPaperQuestion question_;
  TPaperAnswer answer_ = TPaperAnswer::paCancel;
  std::vector<std::string> warnings_, instructions_;
};

// Letter in points, 8.5 x 72 by 11 x 72. Both printers start with A4, so this document raises the
// warning unless a test changes them.
const TDocumentPaper kLetter{612, 792, false, "Letter"};

TEST_F(DocumentPaperCheck, ToleranceOfOnePointBothWaysUpAndCustomPaper) {
  // Code 256 takes its size from the width and length in tenths of a millimetre: 2100 x 2970 is A4
  // and passes, 2159 x 2794 is Letter and asks.
  struct TCase {
    DeviceMode Printer;
    TDocumentPaper Document;
    bool Asks;
  } cases[] = {
      {Paper(9), {595.3, 841.9, false, "A4"}, false},  // A4 on A4
      {Paper(9), {841.9, 595.3, true, "A4"}, false},   // landscape A4 lies on the A4 sheet
      {Paper(9), {595.3, 841.9, true, "A4"}, false},   // given upright, turned or not
      {Paper(9), {596, 843, false, "A4"}, false},      // 1 point larger both ways
      {Paper(9), {597, 842, false, "A4"}, true},       // 2 points wider
      {Paper(1), {595.3, 841.9, false, "A4"}, true},   // A4 on Letter
      {Paper(256, 2100, 2970), {595, 842, false, "A4"}, false},
      {Paper(256, 2159, 2794), {595, 842, false, "A4"}, true},
  };
  for (const TCase& c : cases) {
    warnings_.clear();
    spooler_.Printers[1].Defaults = c.Printer;
    EXPECT_EQ(Check(c.Document), !c.Asks)
        << c.Document.Width << "x" << c.Document.Height << " on " << c.Printer.dmPaperSize;
    EXPECT_EQ(warnings_.size(), c.Asks ? 1u : 0u);
  }
  // Warnings are cleared before each case, so this reads the last one's; the last case must
  // therefore be one that asks.
  EXPECT_NE(warnings_.at(0).find("\n\r    Custom size\n\r"), std::string::npos);
}

TEST_F(DocumentPaperCheck, AnswersNameBothPapersAndThePrinter) {
  answer_ = TPaperAnswer::paCancel;
  EXPECT_FALSE(Check(kLetter));
  EXPECT_TRUE(instructions_.empty());
  // OK and Cancel both stop the run, but only OK shows the instructions; Ignore lets it go on.
  answer_ = TPaperAnswer::paOK;
  EXPECT_FALSE(Check(kLetter));
  ASSERT_EQ(instructions_.size(), 1u);
  EXPECT_EQ(instructions_[0], PaperInstructionsText("Pelquin Writer"));
  answer_ = TPaperAnswer::paIgnore;
  EXPECT_TRUE(Check(kLetter));
  ASSERT_EQ(warnings_.size(), 3u);
  EXPECT_EQ(warnings_[0], PaperWarningText("A4 210 x 297 mm", "Letter"));
  // The default printer by -1; a paper without a name is unknown.
  spooler_.Printers[0].Defaults = Paper(1);
  answer_ = TPaperAnswer::paCancel;
  // The default printer now holds Letter too, so nothing is asked and the Cancel answer does not
  // matter.
  EXPECT_TRUE(Check(kLetter, true, -1));
  EXPECT_FALSE(Check({595, 842, false, ""}, true, -1));
  EXPECT_EQ(warnings_.back(), PaperWarningText("Letter 8 1/2 x 11 in", "Unknown"));
}

TEST_F(DocumentPaperCheck, SkippedWithoutLinksOrPrinterSettingsAndUnattendedTells) {
  spooler_.Printers[1].Defaults = std::nullopt;  // settings cannot be read
  // The answer is still Cancel, so a true result proves that no question was asked.
  EXPECT_TRUE(Check(kLetter));
  spooler_.Printers[1].Defaults = Paper(9);
  EXPECT_TRUE(Check(kLetter, false));
  EXPECT_TRUE(warnings_.empty());

  std::ostringstream err;
  // This replaces the recording callbacks; the note goes to the stream and the run goes on.
  question_ = UnattendedPaperQuestion(err);
  EXPECT_TRUE(Check(kLetter));
  EXPECT_EQ(err.str(),
            "Note: the printer's default paper is A4 210 x 297 mm, the document's Letter; the PDF "
            "keeps the document's page sizes.\n");
}

}  // namespace
}  // namespace pq
