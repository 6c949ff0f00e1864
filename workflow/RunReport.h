// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What a run of the command line says on standard error besides its files'
// results: Ghostscript's messages made into a reason, the line of one failed
// file, the progress line on a terminal and the summary of several files.
#include <ostream>
#include <string>
#include <vector>

namespace pq {

// Ghostscript's messages as its callbacks gave them, joined into one text with
// "\n" line ends (a callback may end in the middle of a line).
std::string GhostscriptText(const std::vector<std::string>& Chunks);

// The reason in Ghostscript's text, in words: the error and the offending
// command ("/undefined in foo: a name that is not defined"), else the end it
// reports ("unrecoverable error, exit code 1"); empty when it says neither.
std::string GhostscriptReason(const std::string& Text);

// "pelquin: no PDF was made from FILE: WHY" in one line; Errors are the run's
// own messages (the first ones say most), Reason Ghostscript's.
std::string FailureLine(const std::string& File, const std::vector<std::string>& Errors,
                        const std::string& Reason);

// The name of a file as a summary shows it: relative to Folder when inside it.
std::string ShownName(const std::string& File, const std::string& Folder);

// "pelquin: 198 PDFs made, 2 failed: a.ps, b.docx"; after a signal Stopped says
// how many files were not converted.
std::string SummaryLine(int Made, const std::vector<std::string>& Failed, bool Stopped = false,
                        int NotConverted = 0);

// One line that is written over on a terminal: "pelquin: 3 of 200 done, a.ps,
// page 12 of 300". Nothing at all when disabled.
class TProgressLine {
 public:
  TProgressLine(std::ostream& Out, bool Enabled) : FOut(Out), FEnabled(Enabled) {}
  bool Enabled() const { return FEnabled; }
  // Total 0 or 1: no count of files is shown.
  void SetFile(int Done, int Total, const std::string& Name);
  // Pages done of Announced (0: the file announced none).
  void SetPages(int Done, int Announced);
  // The line taken away, so that other lines start on a clean line.
  void Clear();
  // The text the line shows now.
  std::string Text() const;

 private:
  void Show();

  std::ostream& FOut;
  bool FEnabled;
  bool FShown = false;
  int FDone = 0, FTotal = 0, FPages = 0, FAnnounced = 0;
  std::string FName;
};

}  // namespace pq
