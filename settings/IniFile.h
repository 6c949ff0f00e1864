// SPDX-License-Identifier: AGPL-3.0-or-later
// Windows-style initialisation files, read and written the way users' hand-edited
// settings files expect: every line we do not write stays where it is, in its order.
// Plain C++ on purpose (no Qt), so the fuzz target and the unit tests use it alone.
// Written here rather than taken from Debian: inih only reads, and SimpleIni
// rewrites the whole file on save (lines it cannot parse are lost, spacing and
// line ends change, and the last of two equal keys wins where Windows takes the
// first).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pq {

// A settings file could not be written. what() is the user's message.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest text a read returns (a 2048-byte buffer with its terminator).
inline constexpr std::size_t kIniMaxTextChars = 2047;

// Parsing and formatting of the simple value encodings. Exposed for the settings
// pages, which show and read the threshold reals in the same form.
std::optional<int> ParseIniInteger(std::string_view text);
// Reals use the user's decimal separator; an exponent is accepted, thousands
// separators are not.
std::optional<double> ParseRegionalReal(std::string_view text, char decimalSeparator);
// Up to 15 significant digits, no trailing zeros, no exponent for ordinary values.
std::string FormatRegionalReal(double value, char decimalSeparator);

class IniFile {
 public:
  IniFile() : IniFile(std::string_view{}) {}
  // Parses file content; CR LF and LF line ends are both accepted.
  explicit IniFile(std::string_view content);

  // Reads a file; a missing or unreadable file gives an empty one.
  static IniFile Load(const std::string& fileName);

  // Lookups are case-insensitive for sections and keys; when a section or a key
  // appears twice, the first one counts, for reading and for writing alike.
  // The value is trimmed, one pair of enclosing quotes is removed, and at most
  // kIniMaxTextChars characters are returned.
  std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& def) const;
  // Decimal, or hexadecimal after "0x"; anything else counts as missing.
  std::optional<int> ReadInteger(std::string_view section, std::string_view key) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // An integer; non-zero is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  double ReadFloat(std::string_view section, std::string_view key, double def,
                   char decimalSeparator) const;

  // Replaces the first line of the key in its section, or adds the key after the
  // section's last line; a section not yet in the file is appended at its end.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value,
                  char decimalSeparator);

  bool HasSection(std::string_view section) const;
  // Number of lines of the file as it stands.
  std::size_t LineCount() const;
  // The whole file, every line ended by CR LF.
  std::string Text() const;

  // Writes Text() to a new file beside fileName and renames it over fileName, so
  // the old file stays whole when anything fails. A read-only target, a missing
  // folder or a failed write throws SettingsError("Unable to write to <fileName>").
  void Save(const std::string& fileName) const;

 private:
  struct Section {
    std::string name;                // trimmed name between the brackets
    bool headed = false;             // false for the lines before the first header
    std::vector<std::string> lines;  // raw lines; lines[0] is the header when headed
    std::unordered_map<std::string, std::size_t> keys;  // lower-case key -> first line
  };

  const Section* FindSection(std::string_view section) const;
  Section* FindSection(std::string_view section);
  static void IndexLine(Section& s, std::size_t lineIndex);

  bool bom_ = false;
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> sectionIndex_;  // lower-case name -> first
};

}  // namespace pq
