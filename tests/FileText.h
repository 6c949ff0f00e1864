// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Whole files as strings, for tests that set up inputs and look at results.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pq::test {

// The file's bytes; a missing or unreadable file reads as "".
inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

}  // namespace pq::test
