// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/FinishedPdf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace pq {

namespace {

// Judges a finished PDF by at most its last 1024 bytes and the 32 bytes they point at.
// FinishedPdfProblem works back from "%%EOF" to the last "startxref", reads the offset between
// them, and lets StartsCrossReference look at what stands there. ReadAt passes explicit offsets to
// pread, so the descriptor's own file position does not move.
bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0'; }

bool ReadAt(int Fd, std::string& Out, off_t At, std::size_t Length) {
  Out.assign(Length, '\0');
  std::size_t done = 0;
  while (done < Length) {
    const ssize_t n = ::pread(Fd, Out.data() + done, Length - done, At + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // After an error or the end of the file Out keeps just the bytes that did arrive, so a caller
  // may still look at them.
  Out.resize(done);
  return done == Length;
}

// "xref" or "N G obj": the start of a cross-reference table or stream object.
bool StartsCrossReference(const std::string& s) {
  if (s.rfind("xref", 0) == 0) return true;
  std::size_t i = 0;
  for (int number = 0; number < 2; ++number) {
    const std::size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == digits) return false;
    const std::size_t blanks = i;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == blanks) return false;
  }
  return s.compare(i, 3, "obj") == 0;
}

}  // namespace

std::string FinishedPdfProblem(int Fd) {
  struct stat st {};
  if (::fstat(Fd, &st) != 0) return std::generic_category().message(errno);
  constexpr off_t kTail = 1024;
  const off_t from = st.st_size > kTail ? st.st_size - kTail : 0;
  std::string tail;
  if (!ReadAt(Fd, tail, from, static_cast<std::size_t>(st.st_size - from)))
    return "it cannot be read back";
  const std::string incomplete = "it is incomplete (no trailer at its end)";
  std::size_t end = tail.size();
  while (end > 0 && IsBlank(tail[end - 1])) --end;
  if (end < 5 || tail.compare(end - 5, 5, "%%EOF") != 0) return incomplete;
  const std::size_t key = tail.rfind("startxref", end);
  if (key == std::string::npos) return incomplete;
  std::size_t i = key + 9;
  while (i < end && IsBlank(tail[i])) ++i;
  long long offset = 0;
  const std::size_t digits = i;
  // The bound on offset stops the loop before it can overflow: in a file of 1000 bytes "99999"
  // stops at 9999, and the digit left over fails the test below.
  while (i < end && std::isdigit(static_cast<unsigned char>(tail[i])) && offset < st.st_size)
    offset = offset * 10 + (tail[i++] - '0');
  while (i < end && IsBlank(tail[i])) ++i;
  if (i == digits || i != end - 5 || offset >= st.st_size) return incomplete;
  std::string head;
  // The result is ignored because a table near the file's end may have fewer than 32 bytes after
  // its offset.
  ReadAt(Fd, head, static_cast<off_t>(offset), 32);
  if (!StartsCrossReference(head)) return incomplete;
  return {};
}

}  // namespace pq
