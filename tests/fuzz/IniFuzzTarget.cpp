// SPDX-License-Identifier: AGPL-3.0-or-later
// Fuzz target for settings files: whatever the bytes, reading every key as the
// main window does, then saving, must neither crash nor lose a line we do not own,
// and the saved file must read back what was written.
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace {

#define PQ_FUZZ_CHECK(cond)                                                         \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

using Value = std::variant<bool, int, double, std::string>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a byte-order mark is no line
  while (pos < text.size()) {
    const auto end = text.find("\r\n", pos);
    PQ_FUZZ_CHECK(end != std::string::npos);  // every line ends with CR LF
    out.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

std::string LowerKeyOf(std::string_view line) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  if (line.empty() || line.front() == ';' || line.front() == '[') return {};
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  line = line.substr(0, eq);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  std::string k(line);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// Keys whose lines a save may rewrite.
bool Owned(const std::string& lowerKey) {
  static const std::unordered_set<std::string> keys = [] {
    std::unordered_set<std::string> s;
    for (const auto& k : pq::kSettingKeys) {
      std::string n = k.Key;
      for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      s.insert(n);
    }
    return s;
  }();
  if (keys.count(lowerKey)) return true;
  for (const char* p : {"checked_", "level_", "name_"})
    if (lowerKey.rfind(p, 0) == 0) return true;
  return false;
}

// What a load reads: the stored value or the key's default.
std::vector<Value> ReadAll(const pq::IniFile& ini, char sep) {
  std::vector<Value> v;
  for (const auto& k : pq::kSettingKeys) {
    switch (k.Kind) {
      case pq::TSettingKind::skBool:
        v.emplace_back(ini.ReadBool(k.Section, k.Key, k.Default != 0));
        break;
      case pq::TSettingKind::skInteger:
      case pq::TSettingKind::skIndex:
      case pq::TSettingKind::skStyles:
        v.emplace_back(ini.ReadInteger(k.Section, k.Key, static_cast<int>(k.Default)));
        break;
      case pq::TSettingKind::skReal: {
        const double d = ini.ReadFloat(k.Section, k.Key, k.Default, sep);
        // The field shows the text; a save parses it again.
        const auto again = pq::ParseRegionalReal(pq::FormatRegionalReal(d, sep), sep);
        PQ_FUZZ_CHECK(again.has_value());
        v.emplace_back(*again);
        break;
      }
      default:
        v.emplace_back(ini.ReadString(k.Section, k.Key, ""));
    }
  }
  return v;
}

void WriteAll(pq::IniFile& ini, const std::vector<Value>& v, const pq::TStyleList& styles,
              char sep) {
  std::size_t i = 0;
  for (const auto& k : pq::kSettingKeys) {
    const Value& x = v[i++];
    if (k.Kind == pq::TSettingKind::skStyles)
      pq::WriteStoredStyles(ini, styles);
    else if (auto b = std::get_if<bool>(&x))
      ini.WriteBool(k.Section, k.Key, *b);
    else if (auto n = std::get_if<int>(&x))
      ini.WriteInteger(k.Section, k.Key, *n);
    else if (auto d = std::get_if<double>(&x))
      ini.WriteFloat(k.Section, k.Key, *d, sep);
    else
      ini.WriteString(k.Section, k.Key, std::get<std::string>(x));
  }
}

// What a read of a written text gives: a lone CR is written as a space, and a
// read trims blanks and takes off one pair of enclosing quotes, as Windows does.
std::string Expected(std::string s) {
  for (char& c : s)
    if (c == '\r') c = ' ';
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t lead = 0;
  while (lead < s.size() && blank(s[lead])) ++lead;
  s.erase(0, lead);
  if (s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '\''))
    s = s.substr(1, s.size() - 2);
  return s;
}

bool SameValue(const Value& read, const Value& written) {
  const auto* a = std::get_if<std::string>(&read);
  const auto* b = std::get_if<std::string>(&written);
  return a && b ? *a == Expected(*b) : read == written;
}

// A text that reads back as itself.
bool Stable(const Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return !s || Expected(*s) == *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const char sep = (size % 2) ? ',' : '.';

  pq::IniFile ini(input);
  const std::string before = ini.Text();
  PQ_FUZZ_CHECK(pq::IniFile(before).Text() == before);  // parsing what we write is stable

  const std::vector<Value> values = ReadAll(ini, sep);
  const pq::TStyleList styles = pq::ReadStoredStyles(ini);
  PQ_FUZZ_CHECK(styles.size() <= ini.LineCount());

  WriteAll(ini, values, styles, sep);
  const std::string saved = ini.Text();

  // Every line we do not own is still there, in its order.
  const std::vector<std::string> oldLines = Lines(before);
  const std::vector<std::string> newLines = Lines(saved);
  std::size_t j = 0;
  for (const std::string& line : oldLines) {
    if (Owned(LowerKeyOf(line))) continue;
    while (j < newLines.size() && newLines[j] != line) ++j;
    PQ_FUZZ_CHECK(j < newLines.size());
    ++j;
  }

  // The saved file reads back what was written, and saving it again changes nothing.
  pq::IniFile reread(saved);
  const std::vector<Value> again = ReadAll(reread, sep);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (pq::kSettingKeys[i].Kind == pq::TSettingKind::skStyles) continue;  // Count is checked below
    PQ_FUZZ_CHECK(SameValue(again[i], values[i]));
  }
  const pq::TStyleList stylesAgain = pq::ReadStoredStyles(reread);
  PQ_FUZZ_CHECK(stylesAgain.size() == styles.size());
  bool stable = std::all_of(values.begin(), values.end(), Stable);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    PQ_FUZZ_CHECK(stylesAgain[i].second.Checked == styles[i].second.Checked);
    PQ_FUZZ_CHECK(stylesAgain[i].second.Level == styles[i].second.Level);
    PQ_FUZZ_CHECK(stylesAgain[i].first == Expected(styles[i].first));
    stable = stable && Stable(styles[i].first);
  }
  WriteAll(reread, again, stylesAgain, sep);
  PQ_FUZZ_CHECK(!stable || reread.Text() == saved);
  return 0;
}
