// SPDX-License-Identifier: AGPL-3.0-or-later
#include "settings/IniFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pq {

namespace {

// Reads INI text into sections that keep their lines as text, so that comments, blank lines and
// unknown entries survive a save. Beside the lines, each section maps lowercased keys to line
// numbers, and the file maps lowercased section names to sections; reads and writes go through
// these maps. Typed reads and writes are built on ReadString and WriteString with the number
// parsers and formatters. Changes stay in memory until Save writes the whole text to a temporary
// file and renames it over the target.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 sequences,
// must match exactly.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsHeader(std::string_view trimmed) { return !trimmed.empty() && trimmed.front() == '['; }

// Expects a line that passed IsHeader. "[ Main ] rest" gives "Main", and a missing bracket is
// tolerated: "[Main" gives "Main" too.
std::string_view HeaderName(std::string_view trimmed) {
  trimmed.remove_prefix(1);
  const auto close = trimmed.find(']');
  if (close != std::string_view::npos) trimmed = trimmed.substr(0, close);
  return Trim(trimmed);
}

// The key of a "key=value" line; empty for comments, blank lines and lines without '='.
std::string_view KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return {};
  // The first '=' divides, so "a=b=c" has the key "a" and the value "b=c".
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  return Trim(t.substr(0, eq));
}

// Meant for lines KeyOf found a key in, so an '=' is present. One pair of matching quotes is
// removed after trimming, which lets a quoted value keep its outer blanks; a lone quote stays as
// text.
std::string_view ValueOf(std::string_view line) {
  const std::string_view t = Trim(line);
  std::string_view v = Trim(t.substr(t.find('=') + 1));
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
    v = v.substr(1, v.size() - 2);
  return v;
}

// Cuts after kIniMaxTextChars characters; a UTF-8 sequence is never split.
std::string_view LimitText(std::string_view v) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut falls at
    // the start of the first character too many, so the one before it stays whole.
    if ((c & 0xC0) != 0x80) {
      if (chars == kIniMaxTextChars) return v.substr(0, i);
      ++chars;
    }
  }
  return v;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
  // A bare "0x" is too short for this branch and fails below, where the 'x' is left over.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view hex = text.substr(2);
    for (char c : hex)
      if (!IsHexDigit(c)) return std::nullopt;
    while (hex.size() > 1 && hex.front() == '0') hex.remove_prefix(1);
    // Leading zeros are already gone, so "0x00000000FF" still gives 255, while "0x100000000" has
    // nine digits and is refused.
    if (hex.size() > 8) return std::nullopt;
    std::uint32_t u = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), u, 16);
    // Hexadecimal covers all 32 bits, as the Windows reader does: 0xFFFFFFFF is -1.
    return static_cast<int>(static_cast<std::int32_t>(u));
  }
  if (!text.empty() && text.front() == '+') {
    // from_chars takes a '-' but no '+', so the plus is dropped here; without the next test "+-5"
    // would read as -5.
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The whole text must be used and fit an int: "12abc" stops early and "2147483648" is out of
  // range, and both give nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Rewrites the text with '.' as separator and leaves the rest to from_chars, which ignores the
// locale. With ',' as separator "1,5" becomes "1.5" and gives 1.5, while "1.5" is refused. Words
// such as "inf" and "nan" fail on their letters.
std::optional<double> ParseRegionalReal(std::string_view text, char decimalSeparator) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::string plain;
  plain.reserve(text.size());
  bool digits = false;
  for (char c : text) {
    if (c == decimalSeparator) {
      plain += '.';
    } else if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == 'e' || c == 'E' || c == '+' || c == '-') {
      plain += c;
    } else {
      return std::nullopt;  // a '.' where the user writes ',' is not a number either
    }
  }
  if (!digits) return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::string FormatRegionalReal(double value, char decimalSeparator) {
  char buf[64];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. A value that
  // needs more digits does not come back bit for bit.
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string out = ec == std::errc() ? std::string(buf, end) : std::string("0");
  for (char& c : out)
    if (c == '.') c = decimalSeparator;
  return out;
}

IniFile::IniFile(std::string_view content) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = true;
    content.remove_prefix(3);
  }
  // This section has no entry in sectionIndex_, so its keys cannot be read by name, but its lines
  // are still written back. It also means sections_.back() is valid from here on.
  sections_.emplace_back();  // lines before the first header
  std::size_t pos = 0;
  while (pos < content.size()) {
    auto nl = content.find('\n', pos);
    // A last line without a line break counts as a line; a line break at the very end adds no
    // empty line after it.
    if (nl == std::string_view::npos) nl = content.size();
    std::string_view line = content.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl + 1;

    const std::string_view t = Trim(line);
    if (IsHeader(t)) {
      Section s;
      s.name = std::string(HeaderName(t));
      s.headed = true;
      s.lines.emplace_back(line);
      // emplace keeps the first entry. A later section of the same name keeps its lines in the
      // text, but lookups do not reach its keys.
      sectionIndex_.emplace(Lower(s.name), sections_.size());
      sections_.push_back(std::move(s));
    } else {
      Section& s = sections_.back();
      s.lines.emplace_back(line);
      IndexLine(s, s.lines.size() - 1);
    }
  }
}

// A file that cannot be opened gives the same result as an empty one, so reads then return their
// defaults.
IniFile IniFile::Load(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return IniFile();
  std::ostringstream buf;
  buf << in.rdbuf();
  return IniFile(buf.str());
}

// The stored number is a position in s.lines, so lines in front of an indexed key must not be
// inserted or removed without updating the map.
void IniFile::IndexLine(Section& s, std::size_t lineIndex) {
  const std::string_view key = KeyOf(s.lines[lineIndex]);
  if (!key.empty()) s.keys.emplace(Lower(key), lineIndex);  // the first one stays
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
  // The index holds positions in sections_; they stay right because sections are only ever
  // appended here.
  const auto it = sectionIndex_.find(Lower(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::FindSection(std::string_view section) {
  const auto it = sectionIndex_.find(Lower(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::optional<std::string> IniFile::ReadString(std::string_view section,
                                               std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const auto it = s->keys.find(Lower(key));
  if (it == s->keys.end()) return std::nullopt;
  // A key with nothing after its '=' gives an empty string, not nullopt, so the caller's default
  // is not used for it.
  return std::string(LimitText(ValueOf(s->lines[it->second])));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& def) const {
  auto v = ReadString(section, key);
  return v ? std::move(*v) : def;
}

std::optional<int> IniFile::ReadInteger(std::string_view section, std::string_view key) const {
  const auto v = ReadString(section, key);
  // Text that is no integer counts as absent, so the overload with a default falls back to it.
  return v ? ParseIniInteger(*v) : std::nullopt;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  return ReadInteger(section, key).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const auto v = ReadInteger(section, key);
  // Any integer but 0 is true. Words such as "yes" are no integers and give def.
  return v ? *v != 0 : def;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def,
                          char decimalSeparator) const {
  const auto v = ReadString(section, key);
  if (!v) return def;
  return ParseRegionalReal(*v, decimalSeparator).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break inside a value would start lines of its own in the file.
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';

  Section* s = FindSection(section);
  if (!s) {
    // Keep a blank line between the last section and the new one.
    // (A headed section always has its header line, so only an empty file has
    // no last line.)
    Section& last = sections_.back();
    if (!last.lines.empty() && !Trim(last.lines.back()).empty()) last.lines.emplace_back();
    Section n;
    n.name = std::string(section);
    n.headed = true;
    n.lines.push_back("[" + n.name + "]");
    sectionIndex_.emplace(Lower(n.name), sections_.size());
    sections_.push_back(std::move(n));
    // Taken only after the push, which may move the sections.
    s = &sections_.back();
  }

  const auto it = s->keys.find(Lower(key));
  if (it != s->keys.end()) {
    std::string& line = s->lines[it->second];
    // KeyOf returns a view into this same line, so it is copied into a new string before the line
    // is overwritten. Quotes and indentation of the old line are not kept.
    line = std::string(KeyOf(line)) + "=" + v;  // the file's spelling of the key stays
    return;
  }
  // After the section's last non-blank line; the blank lines that follow it are
  // no keys, so no index moves.
  std::size_t at = s->lines.size();
  while (at > 0 && Trim(s->lines[at - 1]).empty()) --at;
  // For "[A]", "x=1" and a blank line, at is 2: the new key follows "x=1" and the blank line still
  // separates the next section. In a headed section the header stops the search, so at is at least
  // 1.
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + "=" + v);
  IndexLine(*s, at);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value,
                         char decimalSeparator) {
  // Must be read back with the same separator, or ReadFloat refuses the text and returns its
  // default.
  WriteString(section, key, FormatRegionalReal(value, decimalSeparator));
}

std::size_t IniFile::LineCount() const {
  std::size_t n = 0;
  for (const Section& s : sections_) n += s.lines.size();
  return n;
}

// Every line ends in CR LF, whatever the loaded text used, and the byte order mark returns only if
// there was one.
std::string IniFile::Text() const {
  std::string out;
  if (bom_) out = "\xEF\xBB\xBF";
  for (const Section& s : sections_)
    for (const std::string& line : s.lines) {
      out += line;
      out += "\r\n";
    }
  return out;
}

// Either the complete new text takes the target's name or SettingsError is thrown and the old file
// stays as it was.
void IniFile::Save(const std::string& fileName) const {
  const auto fail = [&fileName]() -> void {
    throw SettingsError("Unable to write to " + fileName);
  };
  if (fileName.empty()) fail();

  // Write through a link to the file it names, so the link stays a link.
  std::string target = fileName;
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(fileName.c_str(), nullptr);
    // realpath also fails for a link whose target does not exist, so such a link is an error and
    // no file is created.
    if (!real) fail();
    target = real;
    std::free(real);
  }

  // Fills st anew, now for the target rather than the link; the mode and owner used below come
  // from it.
  const bool exists = ::stat(target.c_str(), &st) == 0;
  mode_t mode = 0;
  if (exists) {
    // A read-only file stays unwritten, as it would on Windows, even for root.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      fail();
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp makes the file with mode 0600, so a new file's usual rights are worked out by hand:
    // a umask of 022 gives 0644.
    mode = 0666 & ~mask;
  }

  const auto slash = target.rfind('/');
  const std::string dir =
      slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary file lies beside the target, since rename cannot cross file systems: "/a/x.ini"
  // gives "/a/.x.ini.XXXXXX".
  std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail();

  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && exists) {
    // Keep the owner of a file that root saves for a user; not being able to is harmless.
    [[maybe_unused]] const int r = ::fchown(fd, st.st_uid, st.st_gid);
  }
  const std::string text = Text();
  std::size_t done = 0;
  while (ok && done < text.size()) {
    // write may take only part of the data; the loop goes on from done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that it runs even after an earlier failure.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    fail();
  }
}

}  // namespace pq
