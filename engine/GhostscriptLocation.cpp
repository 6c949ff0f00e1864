// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/GhostscriptLocation.h"

#include <sys/stat.h>

#include <array>
#include <charconv>

#include "platform/UserLocale.h"

namespace pq {

namespace {

// Reads text as a decimal number with the given separators counting as the decimal
// point: optional blanks around, optional sign, digits with at most one separator,
// optional exponent.
std::optional<double> ParseNumber(const std::string& text, char sep1, char sep2) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(" \t") + 1;
  std::string s;
  std::size_t i = b;
  if (text[i] == '+' || text[i] == '-') s += text[i++];
  bool digits = false, point = false;
  for (; i < e; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      s += c;
      digits = true;
    } else if ((c == sep1 || c == sep2) && !point) {
      s += '.';
      point = true;
    } else {
      // A second separator ends up here too, so "8.5.1" stops at its second dot and is refused by
      // the i != e test below.
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    s += 'e';
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) s += text[i++];
    bool expDigits = false;
    for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i) {
      s += text[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  const char* first = s.c_str();
  // from_chars accepts a leading "-" but not a "+".
  if (*first == '+') ++first;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, s.c_str() + s.size(), value);
  if (ec != std::errc() || ptr != s.c_str() + s.size()) return std::nullopt;
  return value;
}

// The chosen version key under one base key, or null when the attempt fails.
std::unique_ptr<platform::IRegistryKey> ChooseVersionKey(platform::IRegistry& registry,
                                                         platform::RegRoot root,
                                                         const std::string& base,
                                                         VersionNumberFormat format, char userSep) {
  std::vector<std::string> names;
  {
    // The names are copied out so that the base key can be let go at the end of this block, before
    // a version key is opened.
    auto key = registry.OpenKey(root, base, false);
    if (!key) return nullptr;
    names = key->SubKeyNames();
  }
  if (names.empty()) return nullptr;
  std::size_t best = 0;
  // The names are compared as numbers, so "10.0" beats "9.5" though it sorts lower as text. Only a
  // greater number replaces the choice: among equals, or when no name is a number, the first one
  // listed stays.
  double bestNumber = ReadVersionNumber(names[0], format, userSep);
  for (std::size_t i = 1; i < names.size(); ++i) {
    double n = ReadVersionNumber(names[i], format, userSep);
    if (n > bestNumber) {
      best = i;
      bestNumber = n;
    }
  }
  return registry.OpenKey(root, base + "\\" + names[best], false);
}

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name or
// a dangling link does not.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

double ReadVersionNumber(const std::string& name, VersionNumberFormat format,
                         char userDecimalSeparator) {
  std::optional<double> n;
  if (format == VersionNumberFormat::DotOnly) {
    n = ParseNumber(name, '.', '.');
  } else {
    // With "," as the user's separator, "8,53" is read here; "8.53" fails and is read by the
    // second try, which takes either sign.
    n = ParseNumber(name, userDecimalSeparator, userDecimalSeparator);
    if (!n) n = ParseNumber(name, '.', ',');
  }
  return n.value_or(0.0);
}

std::optional<std::string> SearchGhostscriptDll(platform::IRegistry& registry,
                                                VersionNumberFormat format,
                                                char userDecimalSeparator) {
  using platform::RegRoot;
  struct Attempt {
    RegRoot root;
    const char* base;
  };
  static constexpr std::array<Attempt, 4> kAttempts{{
      {RegRoot::CurrentUser, "\\Software\\AFPL Ghostscript"},
      {RegRoot::LocalMachine, "\\Software\\AFPL Ghostscript"},
      {RegRoot::CurrentUser, "\\Software\\Aladdin Ghostscript"},
      {RegRoot::LocalMachine, "\\Software\\Aladdin Ghostscript"},
  }};
  // The order outranks the version: a lower version under an earlier base key is taken without
  // looking at the later ones. An attempt is passed over when its base key does not open or has no
  // subkeys, or when the chosen subkey does not open.
  for (const auto& attempt : kAttempts) {
    auto key = ChooseVersionKey(registry, attempt.root, attempt.base, format, userDecimalSeparator);
    if (!key) continue;
    // The first version key found decides; a missing value does not send us on.
    auto dll = key->ReadString("GS_DLL");
    if (!dll || dll->empty()) return std::nullopt;
    return dll;
  }
  return std::nullopt;
}

std::optional<std::string> SearchGhostscriptDll(platform::IRegistry& registry,
                                                VersionNumberFormat format) {
  // ReadVersionNumber ignores the separator for DotOnly, so the locale is asked only for the other
  // format.
  const char sep = format == VersionNumberFormat::DotOnly ? '.' : platform::UserDecimalSeparator();
  return SearchGhostscriptDll(registry, format, sep);
}

std::string FolderOfFile(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  // Cutting before the last slash and then dropping further ones turns "/a//x" into "/a"; for "/x"
  // nothing is left and the result is "/".
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/";
}

bool CheckGhostscriptFolder(std::string& folder, platform::IRegistry& registry,
                            char userDecimalSeparator, const std::function<void()>& onSearchStart,
                            const std::function<void()>& onSearchEnd) {
  // An empty folder names no file: without this the current directory would be
  // looked at and "found" would come back without a folder.
  if (!folder.empty() && FileExists(folder + kGhostscriptCheckFile)) return true;
  // Emptied before the search, so the caller's old folder is gone when onSearchStart runs and
  // stays gone if nothing is found.
  folder.clear();
  if (onSearchStart) onSearchStart();
  auto dll =
      SearchGhostscriptDll(registry, VersionNumberFormat::UserThenBoth, userDecimalSeparator);
  // Comes before the test of dll so that a started search is reported as ended whether or not it
  // found something.
  if (onSearchEnd) onSearchEnd();
  if (!dll) return false;
  folder = FolderOfFile(*dll);
  return true;
}

bool CheckGhostscriptFolder(std::string& folder, platform::IRegistry& registry,
                            const std::function<void()>& onSearchStart,
                            const std::function<void()>& onSearchEnd) {
  return CheckGhostscriptFolder(folder, registry, platform::UserDecimalSeparator(), onSearchStart,
                                onSearchEnd);
}

}  // namespace pq
