// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A job of the printer as the converter takes it: the kind of document CUPS
// handed over (PostScript as its filters made it, PDF and plain text as the
// application sent them), the options the job asked for, and the PostScript
// job that carries both to Ghostscript.
#include <cstdint>
#include <string>
#include <vector>

#include "office/PrintedPdf.h"

namespace pq {

enum class TPrintJobKind { PostScript, Pdf, Text, Unknown };

struct TPrintJobOptions {
  // A preset of the window (1 All-round, 2 Screen, 3 Printer, 4 Press); 0 the
  // user's own settings.
  int Preset = 0;
  // Applied to PDF and text jobs; CUPS's filters apply them to PostScript.
  std::int32_t Copies = 1;
  bool Collate = false;
  std::vector<TPageRange> Pages;  // empty: every page
  std::string Paper = "A4";       // a text job's page: one of the printer's sizes
  // CUPS's options of a layout of the pages ("number-up=2 ..."), which CUPS's
  // pdftopdf then makes (it drops links and outline); empty: the pages as they are.
  std::string Layout;
};

// The preset a printer option names ("User", "AllRound", "Screen", "Printer",
// "Press"); -1 for any other word.
int PresetNamed(const std::string& Name);

// "1-3,5,7-" as ranges; false when Text is no such list.
bool ParsePageRanges(const std::string& Text, std::vector<TPageRange>& Ranges);

// Reads --optimize NAME, --copies N, --pages RANGES, --paper SIZE, --layout
// OPTIONS and --collate; the
// complaint about the first word that is none of them, or empty.
std::string ParsePrintJobOptions(const std::vector<std::string>& Args, TPrintJobOptions& Options);

// The kind by the document's first bytes: a PDF header within the first
// kilobyte, PostScript's "%!", else text unless a NUL byte shows binary data.
TPrintJobKind PrintJobKind(const std::string& Document);

// The PostScript job to convert for Document, written beside it when it is no
// PostScript itself. Title becomes the PDF's title unless the document has its
// own; the job's user that CUPS's filters name in the DSC header (%%For) does
// not become the PDF's author. Throws std::runtime_error with the reason.
std::string PreparePrintJob(const std::string& Document, const std::string& Title,
                            const TPrintJobOptions& Options);

}  // namespace pq
