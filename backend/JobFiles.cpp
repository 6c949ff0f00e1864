// SPDX-License-Identifier: AGPL-3.0-or-later
#include "backend/JobFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pq::backend {

namespace {

// A failure that a later try meets again (a full disk may have room then).
bool Lasting(int Err) { return Err != ENOSPC && Err != EDQUOT && Err != EIO; }

// The length of the valid UTF-8 sequence at S[I], or 0.
std::size_t SequenceAt(std::string_view S, std::size_t I, char32_t& Code) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(S[k]); };
  const unsigned char c = b(I);
  std::size_t n = 0;
  if (c < 0x80) {
    Code = c;
    return 1;
  }
  // 0xc0 and 0xc1 could only begin overlong forms, so they are left out here and the check at the
  // end needs no case for two bytes.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
    Code = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    Code = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    Code = c & 0x07;
  } else {
    return 0;
  }
  if (I + n > S.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(I + k) & 0xc0) != 0x80) return 0;
    // Each following byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
    Code = (Code << 6) | (b(I + k) & 0x3f);
  }
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if ((n == 3 && Code < 0x800) || (n == 4 && (Code < 0x10000 || Code > 0x10ffff)) ||
      (Code >= 0xd800 && Code <= 0xdfff))
    return 0;
  return n;
}

bool EndsWithIgnoringCase(const std::string& S, const char* Tail) {
  const std::size_t n = std::strlen(Tail);
  // A name that is nothing but the extension does not match, so removing a tail never leaves an
  // empty string. Tail must be in lower case, since only S is lowered.
  if (S.size() <= n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(S[S.size() - n + i])) != Tail[i]) return false;
  return true;
}

std::string Trimmed(const std::string& S) {
  const std::size_t a = S.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return S.substr(a, S.find_last_not_of(' ') - a + 1);
}

// What applications name their documents: a job's title is often its file's name.
constexpr const char* kDocumentExtensions[] = {
    ".pdf",  ".ps",   ".eps",  ".txt",  ".text", ".md",   ".html", ".htm",  ".xhtml",
    ".svg",  ".odt",  ".ott",  ".fodt", ".ods",  ".ots",  ".fods", ".odp",  ".otp",
    ".fodp", ".odg",  ".fodg", ".doc",  ".docx", ".docm", ".dot",  ".dotx", ".rtf",
    ".xls",  ".xlsx", ".xlsm", ".xltx", ".ppt",  ".pptx", ".pptm", ".potx", ".png",
    ".jpg",  ".jpeg", ".gif",  ".tif",  ".tiff", ".bmp",  ".webp"};

std::string ErrnoText(int Err) { return std::strerror(Err); }

}  // namespace

std::string ValidUtf8(std::string_view Title) {
  std::string out;
  for (std::size_t i = 0; i < Title.size();) {
    char32_t code = 0;
    const std::size_t n = SequenceAt(Title, i, code);
    if (n == 0) {
      // U+FFFD stands for one bad byte; going on at the very next byte keeps a valid character
      // that follows a broken sequence.
      out += "\xef\xbf\xbd";
      ++i;
    } else {
      out.append(Title.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Turns a title into a single file name without ".pdf". The order matters: the extension goes
// before leading dots are replaced, and the length is cut last, on the final text. For example
// "../a.docx" becomes ".._a.docx", then ".._a", then "___a".
std::string PdfNameForTitle(std::string_view Title) {
  std::string name;
  for (std::size_t i = 0; i < Title.size();) {
    char32_t code = 0;
    const std::size_t n = SequenceAt(Title, i, code);
    const bool bad = n == 0 || code < 0x20 || code == 0x7f || (code >= 0x80 && code <= 0x9f) ||
                     code == '/' || code == '\\';
    if (bad)
      name += '_';
    else
      name.append(Title.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  name = Trimmed(name);
  for (const char* tail : kDocumentExtensions)
    if (EndsWithIgnoringCase(name, tail)) {
      // Only one extension is taken off, so "report.docx.pdf" keeps "report.docx"; the second trim
      // handles "report .pdf".
      name = Trimmed(name.substr(0, name.size() - std::strlen(tail)));
      break;
    }
  // Without leading dots the PDF is not hidden, and the name can be neither "." nor "..".
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  if (name.size() > kMaxNameBytes) {
    // name[cut] is the first byte dropped; while it is a continuation byte the cut moves back, so
    // no character is split.
    std::size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    name = Trimmed(name.substr(0, cut));
  }
  return name.empty() ? "Print job" : name;
}

std::string NumberedPdfName(const std::string& Name, int N) {
  return N <= 1 ? Name + ".pdf" : Name + " (" + std::to_string(N) + ").pdf";
}

std::string OutputFolderFor(const std::string& Setting, const std::string& Home) {
  // Only "~" alone or before a slash means the home: "~/Docs" gives Home + "/Docs", while "~bob"
  // is an ordinary folder name below the home.
  if (Setting.empty() || Setting == "~") return Setting.empty() ? Home + "/PDF" : Home;
  if (Setting.compare(0, 2, "~/") == 0) return Home + Setting.substr(1);
  if (Setting[0] == '/') return Setting;
  return Home + "/" + Setting;
}

// Makes the missing parents first by calling itself on the part before the last slash. On failure
// errno holds the reason, which PlacePdf reports.
bool MakeFolders(const std::string& Folder) {
  if (Folder.empty()) return false;
  struct stat st {};
  if (::stat(Folder.c_str(), &st) == 0) {
    // Not errno's leftover from an earlier call: the reason is this one.
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  const std::size_t slash = Folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(Folder.substr(0, slash)))
    return false;
  // EEXIST is accepted because another process may have made the folder since the stat above.
  return ::mkdir(Folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Copies Source to a temporary name in Folder, then links it to the first free numbered name, so a
// half-written PDF never appears under its final name. Path is set only on success; otherwise
// Error says why, and Refused tells the caller whether trying again is pointless.
TPlaced PlacePdf(const std::string& Source, const std::string& Folder, const std::string& Name,
                 uid_t Owner) {
  TPlaced r;
  struct stat st {};
  if (!MakeFolders(Folder)) {
    // Kept at once, because the stat below may change errno.
    const int err = errno;
    r.Refused = Lasting(err);
    r.Error = "the output folder " + Folder +
              (::stat(Folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
                   ? " is not a folder"
                   : " cannot be made: " + ErrnoText(err));
    return r;
  }
  // Later steps work relative to this descriptor, so they stay in the folder checked here even if
  // its path is renamed or replaced meanwhile.
  const int dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    const int err = errno;
    r.Refused = Lasting(err);
    r.Error =
        "the output folder " + Folder +
        (err == ENOTDIR ? std::string(" is not a folder") : " cannot be opened: " + ErrnoText(err));
    return r;
  }
  if (::fstat(dir, &st) != 0 || st.st_uid != Owner) {
    ::close(dir);
    r.Refused = true;
    r.Error = "the output folder " + Folder + " belongs to another user";
    return r;
  }
  // The source's folder may belong to the converting user: a link, a pipe or a
  // device put there in its place is not read.
  const int in = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat is {};
  if (in < 0 || ::fstat(in, &is) != 0 || !S_ISREG(is.st_mode)) {
    r.Error = "the PDF made cannot be read: " + ErrnoText(in < 0 ? errno : EINVAL);
    if (in >= 0) ::close(in);
    ::close(dir);
    return r;
  }
  // A hidden name of our own: the user's viewers do not list it.
  std::string part;
  int out = -1;
  // A name can be left over from a killed process that had the same id; only EEXIST is worth
  // another try.
  for (int i = 0; i < 100 && out < 0; ++i) {
    part = ".pelquin-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".part";
    out = ::openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  // From here err holds the first failure, and the later steps run only while it is 0.
  int err = out < 0 ? errno : 0;
  char buffer[1 << 16];
  while (err == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) err = errno;
      // A write may take only part of the buffer; the rest is written on the next round.
      if (w > 0) done += w;
    }
  }
  // The data is flushed before the final name exists, and close is checked too, since some file
  // systems report write errors only there.
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (out >= 0 && ::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err == 0) {
    for (int n = 1; n <= 9999; ++n) {
      const std::string name = NumberedPdfName(Name, n);
      // linkat fails when the name is taken, so an existing file is never overwritten, even when
      // two jobs finish together: with "Report.pdf" there, the next try is "Report (2).pdf".
      if (::linkat(dir, part.c_str(), dir, name.c_str(), 0) == 0) {
        r.Path = Folder + "/" + name;
        break;
      }
      if (errno != EEXIST) {
        err = errno;
        break;
      }
    }
    if (r.Path.empty() && err == 0) err = EEXIST;
  }
  // Needed after a success as well: the file then has two names, and removing this one leaves the
  // PDF under the other.
  if (out >= 0) ::unlinkat(dir, part.c_str(), 0);
  ::close(dir);
  if (r.Path.empty()) {
    r.Refused = Lasting(err);
    r.Error = "the PDF cannot be written into " + Folder + ": " + ErrnoText(err);
  }
  return r;
}

std::string PrintLogPath(const std::string& Home, const char* StateHome) {
  // A relative or empty StateHome is ignored, so the log does not depend on the current folder.
  const std::string state =
      StateHome && StateHome[0] == '/' ? std::string(StateHome) : Home + "/.local/state";
  return state + "/pelquin/print.log";
}

bool AppendLogLine(const std::string& LogPath, const std::string& Line) {
  const std::size_t slash = LogPath.find_last_of('/');
  if (slash == std::string::npos || !MakeFolders(LogPath.substr(0, slash))) return false;
  const int fd =
      ::open(LogPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (::gmtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string text = std::string(stamp) + " ";
  // Line breaks become spaces, so a title cannot start a log line of its own.
  for (char c : Line) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  // One write with O_APPEND: two jobs' lines never mix.
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the condition so that the descriptor is released even when the write
  // failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace pq::backend
