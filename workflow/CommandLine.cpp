// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/DocumentMode.h"
#include "Product.h"

namespace pq {

namespace {

// Folds only the ASCII letters A to Z, so the result does not depend on the locale. The size test
// comes first because the loop indexes b with a's range.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Builds the help from the tables that TakeRunOptions and MatchSwitch search, so an entry added
// there shows up here too.
std::string UsageText() {
  auto Synopsis = [](bool Watch) {
    std::string Text;
    for (const TRunOptionInfo& O : kRunOptions) {
      // The second synopsis writes --watch itself, last, because TakeRunOptions stops reading
      // options there.
      if (O.Name == "--watch" || (Watch && !O.WithWatch)) continue;
      Text += " [" + std::string(O.Name) + (O.Value ? std::string(" ") + O.Value : "") + "]";
    }
    return Text;
  };
  // One option's line: its name padded to the help's column, the help's lines below.
  auto Entry = [](std::string Name, const char* Help) {
    constexpr std::size_t kColumn = 30;
    std::string Text = "  " + Name;
    // A 10-character name makes 12 with its indent and gets 18 blanks. From 28 characters on, a
    // single blank still keeps name and help apart.
    Text += std::string(Text.size() < kColumn ? kColumn - Text.size() : 1, ' ');
    for (const char* C = Help; *C != '\0'; ++C)
      Text += *C == '\n' ? "\n" + std::string(kColumn, ' ') : std::string(1, *C);
    return Text + "\n";
  };
  std::string Text =
      "Usage: pelquin" + Synopsis(false) +
      " [doc|xls|ppt|ps]\n"
      "               [SWITCH...] FILE... [SWITCH...] [FILE...]\n"
      "       pelquin" +
      Synopsis(true) +
      " --watch [FOLDER...]\n"
      "       pelquin --help | --version\n"
      "\n"
      "Converts each FILE to a PDF beside it (same name, extension .pdf) without any\n"
      "question, replacing an older PDF of that name, and exits. With no FILE that\n"
      "exists, the window opens instead.\n"
      "\n"
      "First word (exact case): doc Word, xls Excel, ppt PowerPoint, ps PostScript;\n"
      "any other first word is read as the start of a file name.\n"
      "\n"
      "Switches (any case) apply to the files that follow them:\n";
  for (std::size_t I = 0; I < std::size(kFileSwitches); ++I) {
    const TFileSwitchInfo& S = kFileSwitches[I];
    if (S.Help == nullptr) continue;
    std::string Names = std::string(S.Name) + (S.Value ? std::string(" ") + S.Value : "");
    // Entries without Help are further names of the entry before them, so their order in the table
    // matters: they join its line up to the next entry that has Help.
    for (std::size_t J = I + 1; J < std::size(kFileSwitches) && !kFileSwitches[J].Help; ++J)
      Names += ", " + std::string(kFileSwitches[J].Name);
    Text += Entry(Names, S.Help);
  }
  Text +=
      "\n"
      "A name with blanks may be passed unquoted: words are joined with blanks until\n"
      "they name an existing file. Words left at the end that name no file and no\n"
      "switch are reported.\n"
      "\n";
  for (const TRunOptionInfo& O : kRunOptions)
    Text += Entry(std::string(O.Name) + (O.Value ? std::string(" ") + O.Value : ""), O.Help);
  return Text +
         "\n"
         "Exit status: 0 every named file was converted, 1 a conversion failed or words\n"
         "were left unused, 2 no named file existed and there is no display.\n";
}

std::optional<TCommandLineSwitch> MatchSwitch(std::string_view text) {
  for (const TFileSwitchInfo& S : kFileSwitches)
    if (EqualsIgnoringCase(text, S.Name)) return S.Switch;
  return std::nullopt;
}

// The first entry for the switch wins, so a switch with several names is reported by the one
// listed first. A switch not in the table gives an empty view.
std::string_view SwitchName(TCommandLineSwitch option) {
  for (const TFileSwitchInfo& S : kFileSwitches)
    if (S.Switch == option) return S.Name;
  return {};
}

// The error_code overload makes a path that cannot be examined count as missing instead of
// throwing. Links are followed, and a folder is not a file here.
bool FileExistsAt(const std::string& name) {
  if (name.empty()) return false;
  std::error_code ec;
  auto status = std::filesystem::status(name, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Normalizing works on the text alone: "a/../b.ps" loses "a/.." without a look at the disk. If no
// absolute path can be formed, the name comes back as given.
std::string FullPathName(const std::string& name) {
  std::error_code ec;
  auto full = std::filesystem::absolute(name, ec);
  if (ec) return name;
  return full.lexically_normal().string();
}

bool RunCommandLine(const std::vector<std::string>& args, ICommandLineHost& host) {
  host.SetCommandLineMode(0);
  if (args.empty()) {
    host.SetPostScriptMode();
    return false;
  }
  std::size_t start = 1;
  const std::string& first = args[0];
  // Null when the first argument is no mode word; the switch below then falls back to PostScript.
  const TDocumentKind* kind = DocumentKindForWord(first);
  switch (kind ? kind->Mode : TDocumentMode::dmPostScript) {
    case TDocumentMode::dmWord:
      host.SetWordMode();
      break;
    case TDocumentMode::dmExcel:
      host.SetExcelMode();
      break;
    case TDocumentMode::dmPowerPoint:
      host.SetPowerPointMode();
      break;
    case TDocumentMode::dmPostScript:
      host.SetPostScriptMode();
      break;
  }
  // Without a mode word, scanning starts at index 0, so that argument is still tried as a file
  // name. The word ps is consumed, but the command line mode stays 0 as in the default case.
  if (!kind)
    start = 0;  // no word: the first file name
  else if (kind->Mode != TDocumentMode::dmPostScript)
    host.SetCommandLineMode(static_cast<int>(kind->Mode));

  // Words gather here until they name a file or a switch. With "my" and "file.ps", "my" matches
  // nothing, then "my file.ps" is tried. The shortest match wins, and a word that never matches
  // keeps all later ones joined to it; collectedFrom remembers where that run began.
  std::string collected;
  std::size_t collectedFrom = start;
  bool settingsExpected = false;
  bool noSettingsYet = true;
  bool handled = false;
  for (std::size_t i = start; i < args.size(); ++i) {
    if (collected.empty())
      collectedFrom = i;
    else
      collected += ' ';
    collected += args[i];
    // Files are tested before switches, so an existing file with a switch's name is taken as a
    // file.
    if (FileExistsAt(collected)) {
      const std::string full = FullPathName(collected);
      // Only the first file after clCfg is read as settings; every later one is converted, even
      // after another clCfg.
      if (settingsExpected && noSettingsYet) {
        host.LoadSettingsFile(full);
        noSettingsYet = false;
      } else {
        host.ConvertFile(full);
      }
      collected.clear();
      // A settings file counts as handled too, while a switch alone does not.
      handled = true;
    } else if (auto option = MatchSwitch(collected)) {
      if (*option == TCommandLineSwitch::clCfg)
        settingsExpected = true;
      else
        host.ApplySwitch(*option);
      collected.clear();
    }
  }
  if (!collected.empty())
    host.ArgumentsUnused({args.begin() + static_cast<std::ptrdiff_t>(collectedFrom), args.end()});
  if (handled) host.QuitOfficeApplication();
  host.SetCommandLineMode(0);
  return handled;
}

// Looks at the first argument only, in exact case. An empty result tells the caller to go on; a
// value is the exit status.
std::optional<int> HandleInfoOption(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "--help") {
    out << UsageText();
    return 0;
  }
  if (args[0] == "--version") {
    out << kProductName << "\nVersion " << kProductVersion << "\nLicense: " << kProductLicense
        << " (GNU Affero General Public License, version 3 or later)\n";
    return 0;
  }
  return std::nullopt;
}

// Takes options off the front of args until the first word that is none, leaving the rest for the
// caller. An empty result means success; on an error, the options read before it stay set and
// removed.
std::string TakeRunOptions(std::vector<std::string>& args, TRunOptions& options) {
  auto number = [](const std::string& text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops early, "0" and "-3" fail the last test, and a
    // number too large for int sets ec.
    return ec == std::errc() && end == text.data() + text.size() && value > 0;
  };
  while (!args.empty()) {
    const TRunOptionInfo* Option = nullptr;
    for (const TRunOptionInfo& O : kRunOptions)
      if (args[0] == O.Name) Option = &O;
    if (Option == nullptr) break;
    const std::string Name(Option->Name);
    if (Option->Flag != nullptr) {
      options.*Option->Flag = true;
      args.erase(args.begin());
      // What follows --watch stays in args, even if it looks like an option.
      if (Option->Flag == &TRunOptions::Watch) break;
      continue;
    }
    // An empty text value counts as missing; an empty number is refused by the parse below.
    if (args.size() < 2 || (Option->Text != nullptr && args[1].empty()))
      return "pelquin: " + Name + " needs a " + Option->Needs;
    if (Option->Text != nullptr)
      options.*Option->Text = args[1];
    else if (!number(args[1], options.*Option->Number))
      return "pelquin: " + Name + " takes a whole " + Option->Needs + " above 0, not '" + args[1] +
             "'";
    args.erase(args.begin(), args.begin() + 2);
  }
  return {};
}

// Tries each argument by itself, without the joining that RunCommandLine does.
bool AnyNamesAFile(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (FileExistsAt(arg)) return true;
  return false;
}

std::string UnusedArgumentsMessage(const std::vector<std::string>& args) {
  std::string text = "pelquin: nothing was done with these arguments (no such file or switch):";
  for (const std::string& arg : args) text += " '" + arg + "'";
  return text;
}

int CommandLineExitStatus(bool handled, const TCommandLineOutcome& outcome, bool hasDisplay) {
  if (outcome.Failed > 0) return 1;
  // With "missing.ps" and "a.ps", the joined name matches nothing and handled stays false, but
  // a.ps exists alone, so the status is 1. With "missing.ps" alone it is 2 without a display and 0
  // with one.
  if (!outcome.Unused.empty() && (handled || AnyNamesAFile(outcome.Unused))) return 1;
  if (!handled && !hasDisplay) return 2;
  return 0;
}

}  // namespace pq
