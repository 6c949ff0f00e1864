// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PaperCheck.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "office/PaperInfo.h"

namespace pq {

namespace {

// Decides whether printing may go on when the document's paper and the printer's default paper may
// differ. CheckPaperSize turns the page upright, rounds it to whole points and passes it to
// CheckPaper, which fetches the printer's paper in the same unit and compares the two. Sizes that
// agree end there with true. Otherwise the callbacks of TPaperQuestion settle it: Tell comes
// before Ask, and Show follows only an OK. The two text functions just build the strings for those
// callbacks, and nothing is kept between calls.
constexpr char kNl[] = "\n\r";  // LF CR, in this order, as the messages have always had

const char* const kWordPaperNames[] = {"10x14",
                                       "11x17",
                                       "Letter",
                                       "Letter Small",
                                       "Legal",
                                       "Executive",
                                       "A3",
                                       "A4",
                                       "A4 Small",
                                       "A5",
                                       "B4",
                                       "B5",
                                       "CSheet",
                                       "DSheet",
                                       "ESheet",
                                       "Fanfold Legal German",
                                       "Fanfold Std German",
                                       "Fanfold US",
                                       "Folio",
                                       "Ledger",
                                       "Note",
                                       "Quarto",
                                       "Statement",
                                       "Tabloid",
                                       "Envelope 9",
                                       "Envelope 10",
                                       "Envelope 11",
                                       "Envelope 12",
                                       "Envelope 14",
                                       "Envelope B4",
                                       "Envelope B5",
                                       "Envelope B6",
                                       "Envelope C3",
                                       "Envelope C4",
                                       "Envelope C5",
                                       "Envelope C6",
                                       "Envelope C65",
                                       "Envelope DL",
                                       "Envelope Italy",
                                       "Envelope Monarch",
                                       "Envelope Personal",
                                       "Custom"};

// Follows the index rules of GetPrinterDeviceMode, but gives an empty string where that one
// returns false. The printer list is read afresh here, so a printer removed while the warning was
// open can yield an empty name or the name of its successor in the list.
std::string PrinterNameAt(platform::IPrintSpooler& Spooler, std::int32_t PrinterIndex) {
  if (PrinterIndex == -1) return Spooler.DefaultPrinter().value_or("");
  std::vector<std::string> names = Spooler.PrinterNames();
  if (PrinterIndex < 0 || static_cast<std::size_t>(PrinterIndex) >= names.size()) return {};
  return names[static_cast<std::size_t>(PrinterIndex)];
}

}  // namespace

// Sets only Tell, which CheckPaper tests first, so a mismatch is reported and the result is still
// true. The lambda holds Err by reference: the stream must outlive the returned question and its
// copies.
TPaperQuestion UnattendedPaperQuestion(std::ostream& Err) {
  TPaperQuestion q;
  q.Tell = [&Err](const std::string& PrinterPaper, const std::string& DocumentPaper) {
    Err << "Note: the printer's default paper is " << PrinterPaper << ", the document's "
        << DocumentPaper << "; the PDF keeps the document's page sizes.\n";
    // Flushed at once, so the note is out before the caller goes on to print.
    Err.flush();
  };
  return q;
}

// Both names go in as passed. The first piece is made a std::string because two character arrays
// can't be joined with +; a doubled kNl leaves an empty line.
std::string PaperWarningText(const std::string& PrinterPaper, const std::string& DocumentPaper) {
  std::string t = std::string("The default paper size of the selected printer") + kNl +
                  "is not equal to the paper size of the document" + kNl + "you are converting!" +
                  kNl + kNl + "The default paper size of the printer is currently set to:" + kNl +
                  "    ";
  t += PrinterPaper + kNl + "The paper size of the document is:" + kNl + "    " + DocumentPaper +
       kNl + kNl + "This means that links will NOT be placed correctly" + kNl +
       "in the PDF document. You should do one of the following:" + kNl + kNl +
       "- Press <OK>, to get information on how to change the default" + kNl +
       "paper size of the printer. Make the changes and try again." + kNl + kNl +
       "- Press <Cancel>, change the default paper size of the printer" + kNl + "and try again." +
       kNl + kNl + "- Press <Ignore> to create the PDF file anyway, but the links will NOT" + kNl +
       "be placed properly, and margins, images etc. might be distorted - " + kNl +
       "uncheck \"Process Links\" to create the PDF file without links.";
  return t;
}

// An empty PrinterName is accepted and leaves just the indent on its line.
std::string PaperInstructionsText(const std::string& PrinterName) {
  std::string t = std::string("To change the default paper size of the printer, open the") + kNl +
                  "Printers folder (Start|Settings|Printers menu) and right-click on:" + kNl +
                  "   ";
  t += PrinterName + kNl + kNl +
       "Select the \"Properties\" menu and you will see the configuration" + kNl +
       "dialog of the printer." + kNl + kNl +
       "The next choice depends on your operating system:" + kNl + kNl + "Windows XP" + kNl +
       "  Select the \"Printing preferences\" button" + kNl +
       "  and click the <Advanced> button. You should now" + kNl +
       "  be able to change the default paper size" + kNl + kNl + "Windows 2000,NT" + kNl +
       "  I think it's similar to XP" + kNl + kNl + "Windows ME,98,95" + kNl +
       "  I think it depends on the driver you have installed - " + kNl +
       "  you should propably look for a page called \"Paper\"";
  return t;
}

namespace {

// DocumentPaper is asked only when the papers differ.
template <class TName>
bool CheckPaper(std::int32_t DocumentWidth, std::int32_t DocumentHeight, bool ProcessLinks,
                std::int32_t PrinterIndex, platform::IPrintSpooler& Spooler,
                const TPaperQuestion& Question, TName DocumentPaper) {
  // The paper matters only for placing links, so without them the spooler isn't even queried.
  if (!ProcessLinks) return true;
  platform::DeviceMode dm;
  // With no settings to compare against, printing goes on instead of being blocked: this covers a
  // missing default printer and an index outside the list.
  if (!GetPrinterDeviceMode(Spooler, PrinterIndex, dm)) return true;
  std::int32_t width = 0, height = 0;
  DevicePaperPoints(dm, width, height);
  // Both sides are already rounded, so a point of slack absorbs rounding differences. A4 gives 595
  // x 842: a document of 596 x 841 passes, while Letter at 612 x 792 is 17 and 50 points off and
  // counts as different.
  if (std::abs(DocumentHeight - height) <= 1 && std::abs(DocumentWidth - width) <= 1) return true;
  // Tested before Ask: when both are set, Ask is never called.
  if (Question.Tell) {
    Question.Tell(GetPaperName(dm.dmPaperSize), DocumentPaper());
    return true;
  }

  // Without Ask the answer is Cancel, so a question with no callbacks at all stops the printing on
  // a mismatch.
  const TPaperAnswer answer =
      Question.Ask ? Question.Ask(PaperWarningText(GetPaperName(dm.dmPaperSize), DocumentPaper()))
                   : TPaperAnswer::paCancel;
  if (answer == TPaperAnswer::paIgnore) return true;
  // OK doesn't mean go on: it shows how to change the printer's paper and then falls through to
  // false like Cancel, since the change has to be made before a new try.
  if (answer == TPaperAnswer::paOK && Question.Show)
    Question.Show(PaperInstructionsText(PrinterNameAt(Spooler, PrinterIndex)));
  return false;
}

}  // namespace

bool CheckPaperSize(const TDocumentPaper& Paper, bool ProcessLinks, std::int32_t PrinterIndex,
                    platform::IPrintSpooler& Spooler, const TPaperQuestion& Question) {
  // A landscape page lies on the printer's upright sheet.
  const std::int32_t width = RoundPoints(std::min(Paper.Width, Paper.Height));
  // Sorting the two sides makes the orientation irrelevant: a landscape A4 page of 841.9 x 595.3
  // becomes 595 wide and 842 high, the same as a portrait one.
  const std::int32_t height = RoundPoints(std::max(Paper.Width, Paper.Height));
  // The lambda refers to Paper without copying it, which holds because CheckPaper calls it only
  // before returning.
  return CheckPaper(width, height, ProcessLinks, PrinterIndex, Spooler, Question,
                    [&] { return Paper.Name.empty() ? std::string("Unknown") : Paper.Name; });
}

}  // namespace pq
