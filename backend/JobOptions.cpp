// SPDX-License-Identifier: AGPL-3.0-or-later
#include "backend/JobOptions.h"

#include <cctype>

namespace pq::backend {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 can be.
bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) !=
        std::tolower(static_cast<unsigned char>(B[i])))
      return false;
  return true;
}

// Max bounds the length, not the value: with 9 the number still fits a 32-bit int. An empty string
// fails, so a missing option never counts as a number.
bool Digits(std::string_view S, std::size_t Max) {
  if (S.empty() || S.size() > Max) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1-3,5,7-": digits, dashes and commas in that shape only.
bool PageRanges(std::string_view S) {
  if (S.empty() || S.size() > 200) return false;
  std::size_t at = 0;
  // The <= lets a trailing comma be seen: for "1," the second round starts at 2, the string's
  // size, and its empty part is refused. Without a further comma, at becomes size + 1 and the loop
  // ends.
  while (at <= S.size()) {
    std::size_t end = S.find(',', at);
    if (end == std::string_view::npos) end = S.size();
    const std::string_view part = S.substr(at, end - at);
    const std::size_t dash = part.find('-');
    // Without a dash this is the whole part, as substr takes npos as its length. "-5" leaves it
    // empty and is refused.
    const std::string_view first = part.substr(0, dash);
    if (!Digits(first, 9)) return false;
    if (dash != std::string_view::npos) {
      // Everything after the first dash, so "1-2-3" gives "2-3" and fails on its second dash.
      // Empty is the open range "7-".
      const std::string_view last = part.substr(dash + 1);
      if (!last.empty() && !Digits(last, 9)) return false;
    }
    at = end + 1;
  }
  return true;
}

// The printer's page sizes, by their names in the printer description and in IPP.
struct TPaper {
  const char* Name;
  // Only matched against the job's value; the conversion is given Name.
  const char* Ipp;
};
constexpr TPaper kPapers[] = {
    {"A4", "iso_a4_210x297mm"},       {"A3", "iso_a3_297x420mm"},
    {"A5", "iso_a5_148x210mm"},       {"B5", "jis_b5_182x257mm"},
    {"Letter", "na_letter_8.5x11in"}, {"Legal", "na_legal_8.5x14in"},
    {"Tabloid", "na_ledger_11x17in"}, {"Executive", "na_executive_7.25x10.5in"},
};

// The options of a layout that CUPS's pdftopdf makes, each with the words its
// value may hold.
constexpr const char* kLayoutOptions[] = {"number-up",     "number-up-layout",
                                          "page-border",   "page-set",
                                          "mirror",        "outputorder",
                                          "fit-to-page",   "fitplot",
                                          "print-scaling", "orientation-requested",
                                          "landscape",     "media",
                                          "PageSize",      "page-ranges"};

// Blanks, quotes and "=" are refused because the values are joined with blanks into one option
// string, where they could end a value early or start another option.
bool LayoutValue(std::string_view S) {
  if (S.empty() || S.size() > 40) return false;
  for (char c : S)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' &&
        c != ',')
      return false;
  return true;
}

bool Yes(const std::string& V) { return SameName(V, "true") || SameName(V, "yes") || V == "on"; }

// Only a layout that pages need asks for pdftopdf: it drops links and outline.
bool NeedsLayout(std::string_view Options) {
  // An absent number-up and "1" both leave the pages as they are. Options such as page-border or
  // media ask for no layout by themselves.
  const std::string up = JobOption(Options, "number-up"), set = JobOption(Options, "page-set");
  return (!up.empty() && up != "1") || SameName(set, "odd") || SameName(set, "even") ||
         Yes(JobOption(Options, "mirror")) ||
         SameName(JobOption(Options, "outputorder"), "reverse") ||
         Yes(JobOption(Options, "fit-to-page")) || Yes(JobOption(Options, "fitplot"));
}

}  // namespace

// Reads the string once from the left and returns at the first match, whether plain or with "no":
// in "nocollate collate=true", collate is "false".
std::string JobOption(std::string_view Options, std::string_view Name) {
  std::size_t at = 0;
  while (at < Options.size()) {
    while (at < Options.size() && std::isspace(static_cast<unsigned char>(Options[at]))) ++at;
    const std::size_t nameStart = at;
    while (at < Options.size() && Options[at] != '=' &&
           !std::isspace(static_cast<unsigned char>(Options[at])))
      ++at;
    const std::string_view name = Options.substr(nameStart, at - nameStart);
    std::string value;
    if (at < Options.size() && Options[at] == '=') {
      ++at;
      char quote = 0;
      // Quotes may open and close inside a value: a='x y'z gives "x yz". A backslash takes the
      // next character as it is, within quotes too; an unclosed quote runs to the end of the
      // string.
      while (at < Options.size()) {
        const char c = Options[at];
        if (quote) {
          if (c == quote) {
            quote = 0;
          } else if (c == '\\' && at + 1 < Options.size()) {
            value += Options[++at];
          } else {
            value += c;
          }
        } else if (c == '\'' || c == '"') {
          quote = c;
        } else if (c == '\\' && at + 1 < Options.size()) {
          value += Options[++at];
        } else if (std::isspace(static_cast<unsigned char>(c))) {
          break;
        } else {
          value += c;
        }
        ++at;
      }
    }
    // The scan has moved past the value by now, so the character behind the name is looked up
    // again. It tells "a=", whose value is empty, from "a" alone, which is "true".
    const std::size_t after = nameStart + name.size();
    const bool alone = after >= Options.size() || Options[after] != '=';
    if (!name.empty() && SameName(name, Name)) return alone ? "true" : value;
    // A name alone is a choice set, "no" and the name one taken back.
    if (alone && name.size() == Name.size() + 2 && SameName(name.substr(0, 2), "no") &&
        SameName(name.substr(2), Name))
      return "false";
  }
  return {};
}

std::vector<std::string> ConversionArguments(std::string_view Copies, std::string_view Options) {
  std::vector<std::string> args;
  const std::string preset = JobOption(Options, "PelquinOptimize");
  // The preset must match one of these words exactly, case included; anything else adds no
  // argument.
  for (const char* choice : {"AllRound", "Screen", "Printer", "Press"})
    if (preset == choice) args.insert(args.end(), {"--optimize", preset});
  if (Digits(Copies, 4) && Copies != "0" && Copies != "1")
    args.insert(args.end(), {"--copies", std::string(Copies)});
  const std::string collate = JobOption(Options, "collate");
  if (SameName(collate, "true") ||
      JobOption(Options, "multiple-document-handling") == "separate-documents-collated-copies")
    args.emplace_back("--collate");
  std::string paper = JobOption(Options, "PageSize");
  // media counts only when PageSize is absent or empty.
  if (paper.empty()) paper = JobOption(Options, "media");
  paper = paper.substr(0, paper.find(','));  // "A4,tray-1": the size
  // Either spelling gives the printer's own name: "iso_a4_210x297mm" becomes "--paper A4". An
  // unknown size adds nothing.
  for (const TPaper& p : kPapers)
    if (SameName(paper, p.Name) || SameName(paper, p.Ipp))
      args.insert(args.end(), {"--paper", p.Name});
  const std::string pages = JobOption(Options, "page-ranges");
  if (PageRanges(pages)) args.insert(args.end(), {"--pages", pages});
  if (NeedsLayout(Options)) {
    std::string layout;
    // The order is that of the table, not of the job: "media=A4 number-up=2" becomes "number-up=2
    // media=A4". A bare "landscape" is written out as "landscape=true".
    for (const char* name : kLayoutOptions) {
      const std::string value = JobOption(Options, name);
      if (!LayoutValue(value)) continue;
      // Appended piece by piece: GCC 12 at -O3 takes "..." + string for an overlapping copy.
      if (!layout.empty()) layout += ' ';
      layout.append(name).append("=").append(value);
    }
    // The whole layout is one argument, blanks included.
    args.insert(args.end(), {"--layout", layout});
  }
  return args;
}

}  // namespace pq::backend
