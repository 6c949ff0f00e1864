// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The paper size check before a Word document is printed: the document's paper
// against the default paper of the chosen printer, with the user deciding when
// they differ.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "core/OfficeDocument.h"
#include "platform/PrintSpooler.h"

namespace pq {

enum class TPaperAnswer : std::uint8_t { paOK, paCancel, paIgnore };

// The window's two message boxes; an unattended run answers without asking.
struct TPaperQuestion {
  // The warning, with the warning icon and OK, Cancel and Ignore; a box closed
  // otherwise counts as Cancel.
  std::function<TPaperAnswer(const std::string& Warning)> Ask;
  // The instructions, in a plain box with OK.
  std::function<void(const std::string& Instructions)> Show;
  // Without anybody to ask: told the two papers' names, and printing goes on.
  std::function<void(const std::string& PrinterPaper, const std::string& DocumentPaper)> Tell;
};

// Writes one line about the two papers to Err, so that the PDF is still made:
// the printed pages keep the document's own size and its links their place.
TPaperQuestion UnattendedPaperQuestion(std::ostream& Err);

std::string PaperWarningText(const std::string& PrinterPaper, const std::string& DocumentPaper);
std::string PaperInstructionsText(const std::string& PrinterName);

// True to go on printing: the document's first page against the default
// paper of the printer (PrinterIndex: the printer list's index, -1 the
// default), compared as the sheet it is printed on, within a point, and only
// when links are made. Otherwise Question tells or asks.
bool CheckPaperSize(const TDocumentPaper& Paper, bool ProcessLinks, std::int32_t PrinterIndex,
                    platform::IPrintSpooler& Spooler, const TPaperQuestion& Question);

}  // namespace pq
