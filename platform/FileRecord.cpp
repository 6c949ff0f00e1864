// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/FileRecord.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

namespace pq::platform {

namespace {

// Checks a file against the size and hash kept in a record beside it. MatchesBuildRecord parses
// the record, compares the size from fstat, and only when that fits reads the file to hash it. A
// failure at any step ends as false.
struct TRecord {
  std::uint64_t Size = 0;
  std::string Sha256;  // 64 lower-case hex digits
};

std::optional<TRecord> ReadRecord(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  // A valid record has at most 19 + 1 + 64 characters and a line feed, so 200 bytes are enough to
  // also notice one that is too long.
  std::string text(200, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t blank = text.find(' ');
  // Up to 19 digits cannot overflow 64 bits, and a missing blank gives npos, which is greater than
  // 19 too.
  if (blank == 0 || blank > 19 || text.size() != blank + 1 + 64) return std::nullopt;
  TRecord r;
  for (std::size_t i = 0; i < blank; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    r.Size = r.Size * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  r.Sha256 = text.substr(blank + 1);
  for (char c : r.Sha256)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return r;
}

// The SHA-256 of exactly Size bytes of the open file; nothing when it holds
// fewer or more (a file still being written) or cannot be read.
std::optional<std::string> Sha256Of(int Fd, std::uint64_t Size) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  std::vector<std::uint8_t> buf(1 << 16);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(Fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Stops a file that keeps growing from being read without end.
    if (total > Size) return std::nullopt;
    sha256_update(&ctx, static_cast<std::size_t>(n), buf.data());
  }
  if (total != Size) return std::nullopt;
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace

bool MatchesBuildRecord(const std::string& File) {
  const std::optional<TRecord> record = ReadRecord(File + kRecordSuffix);
  if (!record) return false;
  const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Asks the open descriptor, so the size and the hash concern the same file even if the name is
  // replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) == record->Size;
  // An empty optional from Sha256Of never equals a string, so a read error gives false.
  if (ok) ok = Sha256Of(fd, record->Size) == record->Sha256;
  ::close(fd);
  return ok;
}

}  // namespace pq::platform
