// SPDX-License-Identifier: AGPL-3.0-or-later
#include "pdfmarks/MarkBlock.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/FileCopy.h"

namespace fs = std::filesystem;

namespace pq {

std::string TMarkBlock::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason(int err) { return err ? std::strerror(err) : "I/O error"; }

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int err) {
  throw PdfMarkError(what + " \"" + fileName + "\": " + Reason(err));
}

// The file that is really rewritten: a symbolic link stays a link to its
// rewritten target.
fs::path TargetOf(const std::string& fileName) {
  std::error_code ec;
  fs::path p(fileName);
  if (fs::is_symlink(fs::symlink_status(p, ec))) {
    fs::path target = fs::canonical(p, ec);
    if (!ec) return target;
  }
  return p;
}

// One rewrite of a file: the original opened for reading (and, to refuse files
// the user may not change, for writing too), and a new sibling file that
// replaces it on Commit. Anything not committed is removed.
class TRewrite {
 public:
  explicit TRewrite(const std::string& fileName) : name_(fileName), target_(TargetOf(fileName)) {
    errno = 0;
    src_.reset(std::fopen(target_.c_str(), "r+b"));
    if (!src_) Fail("Cannot open", name_, errno);
    std::setvbuf(src_.get(), nullptr, _IONBF, 0);
  }
  TRewrite(const TRewrite&) = delete;
  TRewrite& operator=(const TRewrite&) = delete;
  ~TRewrite() {
    if (dst_) {
      dst_.reset();
      std::error_code ec;
      fs::remove(tmp_, ec);
    }
  }

  void Begin() {
    fs::path dir = target_.parent_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && !dst_; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
      tmp_ = dir / (std::string(".pqmarks.") + suffix);
      errno = 0;
      dst_.reset(std::fopen(tmp_.c_str(), "wbx"));  // exclusive: never reuse a file
      if (!dst_ && errno != EEXIST) break;
    }
    if (!dst_) Fail("Cannot create a temporary file beside", name_, errno);
    std::setvbuf(dst_.get(), nullptr, _IONBF, 0);
    // The original's permission bits from the start, so that a private file's
    // content is never readable by others on the way; where that is refused
    // the new file keeps the default bits.
    std::error_code ec;
    fs::perms perms = fs::status(target_, ec).permissions();
    if (!ec && perms != fs::perms::unknown) fs::permissions(tmp_, perms, ec);
  }

  void Write(const std::string& bytes) {
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), dst_.get()) != bytes.size())
      Fail("Cannot write beside", name_, errno);
  }

  // Copies the whole original; returns its last byte, or -1 when it is empty.
  int CopyOriginal() {
    int last = -1;
    if (std::fseek(src_.get(), -1, SEEK_END) == 0) last = std::fgetc(src_.get());
    errno = 0;
    if (std::fseek(src_.get(), 0, SEEK_SET) != 0) Fail("Cannot read", name_, errno);
    if (std::error_code ec = platform::CopyToEnd(src_.get(), dst_.get()))
      throw PdfMarkError("Cannot copy \"" + name_ + "\": " + ec.message());
    return last;
  }

  void Commit() {
    std::error_code ec;
    errno = 0;
    int rc = std::fclose(dst_.release());
    if (rc != 0) {
      int err = errno;
      fs::remove(tmp_, ec);
      Fail("Cannot write beside", name_, err);
    }
    src_.reset();
    fs::rename(tmp_, target_, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(tmp_, ignored);
      throw PdfMarkError("Cannot replace \"" + name_ + "\": " + ec.message());
    }
  }

 private:
  std::string name_;
  fs::path target_;
  fs::path tmp_;
  FilePtr src_;
  FilePtr dst_;
};

}  // namespace

void PrependMarks(const std::string& fileName, const TMarkBlock& block) {
  TRewrite rewrite(fileName);
  if (block.Empty()) return;
  rewrite.Begin();
  rewrite.Write(block.Text());
  rewrite.CopyOriginal();
  rewrite.Commit();
}

void AppendMarks(const std::string& fileName, const TMarkBlock& block) {
  TRewrite rewrite(fileName);
  if (block.Empty()) return;
  rewrite.Begin();
  int last = rewrite.CopyOriginal();
  if (last != -1 && last != '\r' && last != '\n') rewrite.Write("\r\n");
  rewrite.Write(block.Text());
  rewrite.Commit();
}

std::string EscapePSString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// UTF-8 to UTF-16BE; a byte that does not start a valid sequence becomes U+FFFD.
std::string Utf16BE(std::string_view utf8) {
  iconv_t cd = iconv_open("UTF-16BE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw PdfMarkError("No UTF-8 to UTF-16 conversion available");
  // Each input byte yields at most two output bytes, replacements included.
  std::string out(2 * utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
    // EILSEQ or a truncated sequence at the end: replace one byte and go on.
    *o++ = static_cast<char>(0xFF);
    *o++ = static_cast<char>(0xFD);
    outLeft -= 2;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string PdfTextString(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string("(") + EscapePSString(utf8) + ")";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (char c : Utf16BE(utf8)) {
    auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  out += '>';
  return out;
}

std::string OneLineText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool blank = false;  // a blank is owed before the next kept character
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t code = b < 0x80 ? b : length == 1 ? 0xFFFD : b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0;
      if ((c & 0xC0) != 0x80) {
        // Not UTF-8: the byte stays, the conversion of the string replaces it.
        length = 1;
        code = 0xFFFD;
        break;
      }
      code = (code << 6) | (c & 0x3F);
    }
    const bool space =
        code <= 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
    const bool privateUse = (code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000;
    if (space) {
      blank = !out.empty();
    } else if (!privateUse) {
      if (blank) out += ' ';
      blank = false;
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string EscapeUriString(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[b >> 4];
      encoded += kHex[b & 0xF];
    }
  }
  return EscapePSString(encoded);
}

}  // namespace pq
