// SPDX-License-Identifier: AGPL-3.0-or-later
// Writes pelquin.ini(5) from the key table: every key with its type, range,
// default and description, in the order the file holds them.
#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Product.h"
#include "settings/SettingKeys.h"

namespace {

// Text as roff reads it: backslashes doubled, a leading dot or quote kept as text.
std::string Roff(std::string_view Text) {
  std::string Out;
  for (char C : Text) {
    // Works character by character, so the backslash of an escape added here is not escaped again:
    // a-b becomes a\-b.
    if (C == '\\')
      Out += "\\e";
    else if (C == '-')
      Out += "\\-";
    else
      Out += C;
  }
  // A dot or quote starting a line would make roff read a request; the zero-width \& in front
  // prevents that, so .cfg becomes \&.cfg.
  if (!Out.empty() && (Out[0] == '.' || Out[0] == '\'')) Out.insert(0, "\\&");
  return Out;
}

std::string Number(double Value) {
  std::ostringstream S;
  S << Value;
  return S.str();
}

// What the key holds, as the manual's term line says it.
std::string Shape(const pq::TSettingKey& Key) {
  using pq::TSettingKind;
  const std::string Default = Number(Key.Default);
  switch (Key.Kind) {
    // A group number other than 0 marks one button of a radio group; each button is still its own
    // 0 or 1 key.
    case TSettingKind::skBool:
      return Key.Group != 0 ? "0 or 1, one of a group; default " + Default
                            : "0 or 1; default " + Default;
    case TSettingKind::skInteger:
      // INT_MIN as Low stands for no range, and High is then not looked at.
      if (Key.Low == INT_MIN) return "a whole number; default " + Default;
      return "a whole number from " + Number(Key.Low) + " to " + Number(Key.High) + "; default " +
             Default;
    case TSettingKind::skIndex:
      return "a list position; default " + Default;
    case TSettingKind::skReal:
      return "a number; default " + Default;
    // The wording is fixed here; the key's Default is not used for text.
    case TSettingKind::skText:
      return "text; default empty";
    case TSettingKind::skStyles:
      return "a count of entries";
    case TSettingKind::skVersion:
    case TSettingKind::skGhostDir:
    case TSettingKind::skPrinter:
      return "text";
  }
  // Reached only by a value outside the cases above. With no default label, a compiler can warn
  // when a new kind lacks its case.
  return {};
}

// Writes the page from top to bottom: fixed introduction, one subsection per table section, then
// fixed text again. The fixed text does not pass through Roff, so its backslashes and hyphens have
// to be escaped by hand.
void WriteManual(std::ostream& Out) {
  Out << ".\\\" Written by pq_ini_manual from settings/SettingKeys.h; edit that table.\n"
      << ".TH PELQUIN.INI 5 2027-01-05 \"" << pq::kProductName << ' ' << pq::kProductVersion
      << "\" \"File Formats\"\n"
      << ".SH NAME\npelquin.ini \\- settings of Pelquin Writer\n"
      << ".SH SYNOPSIS\n"
      << ".I $XDG_CONFIG_HOME/PDF/pelquin.ini\n.br\n.I ~/.config/PDF/pelquin.ini\n"
      << ".SH DESCRIPTION\n"
      << "The settings of the window's pages and the job options of every conversion. "
         "The window writes the file when it closes;\n"
      << ".BR pelquin (1)\nreads it, and reads a file named with\n.B /cfg\ninstead. "
         "The file has sections in brackets and lines\n.IB KEY = VALUE\n"
         "(a boolean is 1 or 0). A key that is missing takes its default, and a key the program "
         "does not know is "
         "kept as it is when the file is written again. "
         "A number that is out of range is brought within it; a list position outside the "
         "list counts as no choice.\n"
         ".PP\n.B Configuration\n"
         "applies its preset as the window's list does: it replaces Resolution and "
         "ASCII85Encode, which are read before it, and the job option keys after it then "
         "overwrite the preset. Of a group of radio buttons one key is 1. "
         "A key name that looks misspelt (Treshold) is spelt as the file has always held it.\n";
  // Sections in the order they first appear, each with its keys in reading order.
  std::vector<std::string_view> Sections;
  // The views borrow the table's own text. A name is added only when not yet in the list, which
  // keeps the order of first appearance.
  for (const pq::TSettingKey& Key : pq::kSettingKeys)
    if (std::find(Sections.begin(), Sections.end(), Key.Section) == Sections.end())
      Sections.emplace_back(Key.Section);
  // The whole table is scanned again for each section, so keys need not stand together: sections
  // A, B, A in the table still give one A heading with both its keys.
  for (const std::string_view Section : Sections) {
    Out << ".SS [" << Section << "]\n";
    // BR sets its arguments in bold and roman by turns. The shape is quoted so that its spaces do
    // not split it into several arguments.
    for (const pq::TSettingKey& Key : pq::kSettingKeys)
      if (Section == Key.Section)
        Out << ".TP\n.BR " << Key.Key << " \" (" << Roff(Shape(Key)) << ")\"\n"
            << Roff(Key.Doc) << "\n";
  }
  // These sections are typed here and do not come from kSettingKeys. A table section with one of
  // these names would be printed a second time.
  Out << ".SS [Unattended]\nKeys the command line reads; the window has no control for them.\n"
      << ".TP\n.BR WholeWorkbook \" (0 or 1; default 0)\"\n"
      << "A spreadsheet converted without the window prints every sheet of its workbook, "
         "not only the active one.\n"
      << ".SS [Watch]\nKeys of\n.BR pelquin \" \\-\\-watch\".\n"
      << ".TP\n.BR Folder1 \" ... \" Folder99 \" (text)\"\n"
      << "The folders watched when\n.B \\-\\-watch\nnames none (in the user's settings file).\n"
      << ".TP\n.BR Sources \" (move or delete; default move)\"\n"
      << "In a folder's own\n.IR folder.cfg :\nwhat becomes of a converted file's source.\n"
      << ".TP\n.BR Settle \" (milliseconds; default 2000)\"\n"
      << "In\n.IR folder.cfg :\nhow long a new file must stay unchanged before it is taken.\n"
      << ".SH EXAMPLES\nEvery sheet of a workbook, and screen-sized images:\n"
      << ".PP\n.nf\n.RS\n[Unattended]\nWholeWorkbook=1\n[General]\nConfiguration=2\n.RE\n.fi\n"
      << ".SH FILES\n.TP\n.I folder.cfg\n"
         "A watched folder's settings file, of this format; it gives that folder's job options.\n"
      << ".SH SEE ALSO\n.BR pelquin (1),\n.BR pelquin\\-backend (8)\n";
}

}  // namespace

// Exit status for the calling build step: 0 when written, 1 when the output failed, 2 for a wrong
// number of arguments.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pq_ini_manual OUTPUT\n";
    return 2;
  }
  // A failed open is not tested here: the stream stays in a failed state, the writes do nothing,
  // and the test after the close reports it.
  std::ofstream Out(argv[1], std::ios::trunc);
  WriteManual(Out);
  // Closing flushes the last buffered text, so an error such as a full disk may show only now; the
  // test must come after it.
  Out.close();
  if (!Out) {
    std::cerr << "pq_ini_manual: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
