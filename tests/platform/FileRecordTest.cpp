// SPDX-License-Identifier: AGPL-3.0-or-later
// The check of a file against its build record: only the whole file with the
// recorded size and checksum passes; damage, a missing or malformed record and
// unreadable files do not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/FileRecord.h"
#include "tests/RunProgram.h"
#include "tests/TempFolder.h"

namespace pq::platform {
namespace {

namespace fs = std::filesystem;

// SHA-256 of "abc" (FIPS 180-2's first example).
constexpr char kAbcSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

void Write(const fs::path& p, const std::string& Bytes) {
  std::ofstream(p, std::ios::binary) << Bytes;
}

TEST(FileRecord, OnlyTheWholeRecordedFilePasses) {
  test::TTempFolder dir("pqrecord");
  const fs::path file = dir.Path() / "lib.so";
  const std::string whole = std::string("3 ") + kAbcSha256 + "\n";
  struct TCase {
    const char* What;
    std::string Content;                // the file's bytes
    std::optional<std::string> Record;  // the record's text; nullopt: none
    bool Passes;
  };
  const TCase cases[] = {
      {"whole", "abc", whole, true},
      {"record without line end", "abc", whole.substr(0, whole.size() - 1), true},
      {"no record", "abc", std::nullopt, false},
      {"truncated", "ab", whole, false},
      {"one byte flipped", "abd", whole, false},
      {"grown", "abcd", whole, false},
      {"empty record", "abc", "", false},
      {"half-written record", "abc", whole.substr(0, 40), false},
      {"upper-case checksum", "abc",
       "3 BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n", false},
      {"size missing", "abc", std::string(kAbcSha256) + "\n", false},
      {"size not a number", "abc", std::string("3x ") + kAbcSha256 + "\n", false},
      {"more after the checksum", "abc", std::string("3 ") + kAbcSha256 + "0\n", false},
      {"two lines", "abc", whole + whole, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Write(file, c.Content);
    fs::remove(dir.Path() / "lib.so.record");
    if (c.Record) Write(dir.Path() / "lib.so.record", *c.Record);
    EXPECT_EQ(c.Passes, MatchesBuildRecord(file.string()));
  }
  // A record beside no file, or beside a folder.
  Write(dir.Path() / "gone.so.record", whole);
  EXPECT_FALSE(MatchesBuildRecord((dir.Path() / "gone.so").string()));
  fs::create_directory(dir.Path() / "folder.so");
  Write(dir.Path() / "folder.so.record", std::string("0 ") + kAbcSha256 + "\n");
  EXPECT_FALSE(MatchesBuildRecord((dir.Path() / "folder.so").string()));
}

// The record the build writes (cmake/RecordFile.cmake) is the one read here.
TEST(FileRecord, TheBuildsRecordIsAccepted) {
  test::TTempFolder dir("pqrecord");
  const fs::path file = dir.Path() / "lib.so";
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  Write(file, bytes);
  const char* source = std::getenv("PQ_SOURCE_DIR");
  ASSERT_NE(nullptr, source);
  ASSERT_EQ(0, test::RunProgram({PQ_CMAKE, "-DFILE=" + file.string(), "-P",
                                 std::string(source) + "/cmake/RecordFile.cmake"},
                                {}, dir.Path() / "out.txt", dir.Path() / "err.txt"));
  EXPECT_TRUE(MatchesBuildRecord(file.string()));
  bytes[123456] ^= 1;
  Write(file, bytes);
  EXPECT_FALSE(MatchesBuildRecord(file.string()));
}

}  // namespace
}  // namespace pq::platform
