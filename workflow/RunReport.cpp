// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/RunReport.h"

#include <array>
#include <string_view>
#include <utility>

namespace pq {

namespace {

// Ghostscript's error names in words (PostScript Language Reference, 3.11).
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kErrorWords{{
    {"configurationerror", "the device cannot do what was asked"},
    {"dictfull", "a dictionary is full"},
    {"dictstackoverflow", "too many dictionaries were opened"},
    {"dictstackunderflow", "a dictionary was closed that was not opened"},
    {"execstackoverflow", "the program nests too deeply"},
    {"interrupt", "the job was interrupted"},
    {"invalidaccess", "the program touched something it may not change"},
    {"invalidexit", "an exit outside a loop"},
    {"invalidfileaccess", "a file access that Ghostscript's safety refuses"},
    {"invalidfont", "a damaged or unusable font"},
    {"invalidrestore", "a restore out of order"},
    {"ioerror", "reading or writing a file failed"},
    {"limitcheck", "a limit of the interpreter was exceeded"},
    {"nocurrentpoint", "a drawing command without a current point"},
    {"rangecheck", "a value out of range"},
    {"stackoverflow", "the operand stack overflowed"},
    {"stackunderflow", "a command found too few operands"},
    {"syntaxerror", "the PostScript is malformed (an unclosed string or bracket, say)"},
    {"timeout", "the job ran out of time"},
    {"typecheck", "a command got an operand of the wrong type"},
    {"undefined", "a name that is not defined"},
    {"undefinedfilename", "a file it names does not exist"},
    {"undefinedresource", "a font or resource that is not available"},
    {"undefinedresult", "a calculation without a result (a division by zero, say)"},
    {"unmatchedmark", "a closing bracket without its opening one"},
    {"VMerror", "Ghostscript ran out of memory"},
}};

// The result is a view into Text, not a copy, so the string behind it must outlive it. Text that
// is empty or all blanks gives an empty view.
std::string_view Trimmed(std::string_view Text) {
  const std::size_t First = Text.find_first_not_of(" \t\r\n");
  if (First == std::string_view::npos) return {};
  const std::size_t Last = Text.find_last_not_of(" \t\r\n");
  return Text.substr(First, Last - First + 1);
}

std::string Plural(int Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

}  // namespace

// Chunks are appended with nothing put between them, so a line split over two callbacks comes out
// whole: "Error: /undef" and "ined in foo" give "Error: /undefined in foo". GhostscriptReason and
// NoPdfMadeText cut lines at "\n" alone, hence the carriage returns go here.
std::string GhostscriptText(const std::vector<std::string>& Chunks) {
  std::string Text;
  for (const std::string& Chunk : Chunks)
    for (std::size_t I = 0; I < Chunk.size(); ++I) {
      if (Chunk[I] == '\r') {
        if (I + 1 < Chunk.size() && Chunk[I + 1] == '\n') continue;
        Text += '\n';
      } else {
        Text += Chunk[I];
      }
    }
  return Text;
}

// Tries the error name first, then the two markers, and stops at the first one found. The leading
// "/" matters to RunPrintJob, which takes a result that begins with it for a named error.
std::string GhostscriptReason(const std::string& Text) {
  // "Error: /undefined in foo", the name and the command on one line.
  const std::size_t At = Text.find("Error: /");
  if (At != std::string::npos) {
    std::string_view Line(Text);
    // 8 is the length of "Error: /", so the view starts at the name. From "Error: /typecheck in
    // --run--" come the name "typecheck" and the command "--run--", and the result is "/typecheck
    // in --run-- (a command got an operand of the wrong type)".
    Line = Line.substr(At + 8);
    Line = Line.substr(0, Line.find('\n'));
    // When the line ends with the name there is no blank: NameEnd is npos, the name takes the
    // whole line and no " in " part is added.
    const std::size_t NameEnd = Line.find_first_of(" \t");
    const std::string_view Name = Line.substr(0, NameEnd);
    // Built by appending: GCC 12 at -O3 takes "/" + string for an overlapping copy.
    std::string Reason(1, '/');
    Reason.append(Name);
    if (NameEnd != std::string_view::npos) {
      std::string_view Rest = Trimmed(Line.substr(NameEnd));
      if (Rest.substr(0, 3) == "in ") Rest = Trimmed(Rest.substr(3));
      if (!Rest.empty()) Reason += " in " + std::string(Rest);
    }
    // A name that is not in the table keeps its bare form, without words in brackets.
    for (const auto& [Key, Words] : kErrorWords)
      if (Key == Name) Reason += " (" + std::string(Words) + ")";
    return Reason;
  }
  // Without an error name: the end Ghostscript reports, or its first complaint.
  for (std::string_view Marker : {"Unrecoverable error", "**** "}) {
    // The order of the markers decides, not their place in the text: "Unrecoverable error" near
    // the end wins over a "**** " line above it.
    const std::size_t Found = Text.find(Marker);
    if (Found == std::string::npos) continue;
    std::string_view Line = std::string_view(Text).substr(Found);
    Line = Trimmed(Line.substr(0, Line.find('\n')));
    if (Marker == std::string_view("**** ")) Line = Trimmed(Line.substr(5));
    std::string Reason(Line);
    // The reason continues a sentence, so "Unrecoverable error" loses its capital; a line found by
    // "**** " keeps its own.
    if (!Reason.empty() && Reason[0] >= 'A' && Reason[0] <= 'Z' &&
        Marker != std::string_view("**** "))
      Reason[0] = static_cast<char>(Reason[0] - 'A' + 'a');
    return Reason;
  }
  return {};
}

std::string FailureLine(const std::string& File, const std::vector<std::string>& Errors,
                        const std::string& Reason) {
  // ReasonFor in the unattended run cuts these same words off again, so both must change together.
  // With no message and no reason the line ends after the file name, and ReasonFor then uses its
  // own words.
  std::string Line = "pelquin: no PDF was made from " + File;
  std::string Why;
  for (const std::string& Error : Errors) {
    std::string_view Text = Trimmed(Error);
    // 9 is the length of "pelquin: ", which Say puts before the messages it keeps; the finished
    // line carries it once, at its start.
    if (Text.substr(0, 9) == "pelquin: ") Text = Text.substr(9);
    // Drops repeats and messages that are part of what is already collected. The test goes one
    // way: a longer message that follows its own shorter form is still added.
    if (Text.empty() || Why.find(Text) != std::string::npos) continue;
    // The converter's general words give way to Ghostscript's own reason.
    if (!Reason.empty() && Text.substr(0, 29) == "Ghostscript could not convert") continue;
    Why += (Why.empty() ? "" : "; ") + std::string(Text);
  }
  if (!Reason.empty() && Why.find(Reason) == std::string::npos)
    Why += (Why.empty() ? "" : "; ") + std::string("Ghostscript: ") + Reason;
  if (!Why.empty()) Line += ": " + Why;
  // One line, whatever the messages held.
  for (char& C : Line)
    if (C == '\n' || C == '\r') C = ' ';
  return Line;
}

std::string ShownName(const std::string& File, const std::string& Folder) {
  // Compares characters, not resolved paths. With the folder "/home/a", "/home/a/b.ps" becomes
  // "b.ps", while "/home/ab/c.ps" stays whole because a "b" stands where the "/" must be.
  if (!Folder.empty() && File.size() > Folder.size() + 1 &&
      File.compare(0, Folder.size(), Folder) == 0 && File[Folder.size()] == '/')
    return File.substr(Folder.size() + 1);
  return File;
}

std::string SummaryLine(int Made, const std::vector<std::string>& Failed, bool Stopped,
                        int NotConverted) {
  std::string Line = "pelquin: ";
  if (Stopped) Line += "stopped; ";
  Line += Plural(Made, "PDF made", "PDFs made");
  if (!Failed.empty()) {
    Line += ", " + std::to_string(Failed.size()) + " failed: ";
    for (std::size_t I = 0; I < Failed.size(); ++I) Line += (I ? ", " : "") + Failed[I];
  }
  // Ten files of which four are done, one of them failed, give "pelquin: stopped; 3 PDFs made, 1
  // failed: b.ps; 6 files not converted".
  if (Stopped && NotConverted > 0)
    Line += "; " + Plural(NotConverted, "file", "files") + " not converted";
  return Line;
}

void TProgressLine::SetFile(int Done, int Total, const std::string& Name) {
  FDone = Done;
  FTotal = Total;
  FName = Name;
  // The page counts belong to one file; left standing, they would appear beside the next name
  // until its first page is done.
  FPages = FAnnounced = 0;
  Show();
}

void TProgressLine::SetPages(int Done, int Announced) {
  FPages = Done;
  FAnnounced = Announced;
  Show();
}

std::string TProgressLine::Text() const {
  std::string Line = "pelquin: ";
  if (FTotal > 1) Line += std::to_string(FDone) + " of " + std::to_string(FTotal) + " done";
  if (!FName.empty()) Line += (FTotal > 1 ? ", " : "") + FName;
  if (FPages > 0) {
    Line += ", page " + std::to_string(FPages);
    // A count below the page reached cannot be right and is left out: page 5 of an announced 3
    // shows as "page 5". This covers 0 as well.
    if (FAnnounced >= FPages) Line += " of " + std::to_string(FAnnounced);
  }
  return Line;
}

void TProgressLine::Show() {
  if (!FEnabled) return;
  // Written over from its start; the rest of a longer line before is erased.
  FOut << "\r" << Text() << "\033[K";
  // The line has no line end that could push it out of a buffer, so it is flushed by hand.
  FOut.flush();
  FShown = true;
}

void TProgressLine::Clear() {
  // Writes the erasing sequence only while a line is on the screen, so repeated calls add nothing
  // to the output. The file and page values stay, and the next SetPages shows them again.
  if (!FEnabled || !FShown) return;
  FOut << "\r\033[K";
  FOut.flush();
  FShown = false;
}

}  // namespace pq
