// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/DscPages.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>

namespace pq {

namespace {

// Finds an announced page count by scanning a block at the file's start and, when that block
// defers with "(atend)", one at its end. ReadPart loads a block and FindPages scans it;
// AnnouncedPages takes the first usable comment of the head but the last one of the tail.
constexpr std::streamoff kHeadBytes = 256 * 1024;
constexpr std::streamoff kTailBytes = 64 * 1024;
constexpr char kPages[] = "%%Pages:";

enum class TPages { tpNone, tpAtEnd, tpCount };

// The first "%%Pages:" comment at the start of a line of Text.
TPages FindPages(const std::string& Text, std::int32_t& Count, bool Last) {
  TPages Found = TPages::tpNone;
  for (std::size_t At = Text.find(kPages); At != std::string::npos;
       At = Text.find(kPages, At + 1)) {
    // A match inside a line does not count: in "%%%Pages: 3" it starts at the second "%" and is
    // passed over.
    if (At > 0 && Text[At - 1] != '\n' && Text[At - 1] != '\r') continue;
    std::size_t P = At + sizeof kPages - 1;
    while (P < Text.size() && (Text[P] == ' ' || Text[P] == '\t')) ++P;
    if (Text.compare(P, 7, "(atend)") == 0) {
      Found = TPages::tpAtEnd;
    } else {
      std::int32_t N = 0;
      const auto [End, Error] = std::from_chars(Text.data() + P, Text.data() + Text.size(), N);
      // A zero, negative, overflowing or missing number leaves Count and Found as an earlier match
      // set them.
      if (Error != std::errc() || End == Text.data() + P || N <= 0) continue;
      Count = N;
      Found = TPages::tpCount;
    }
    if (!Last) return Found;
  }
  return Found;
}

std::string ReadPart(std::ifstream& In, std::streamoff From, std::streamoff Size) {
  std::string Text(static_cast<std::size_t>(Size), '\0');
  // A short read sets failbit, and with it still set the next seekg and read would do nothing.
  In.clear();
  In.seekg(From);
  In.read(Text.data(), Size);
  Text.resize(static_cast<std::size_t>(In.gcount()));
  return Text;
}

}  // namespace

std::int32_t AnnouncedPages(const std::string& PostScriptFile) {
  std::ifstream In(PostScriptFile, std::ios::binary);
  if (!In) return 0;
  In.seekg(0, std::ios::end);
  const std::streamoff Size = In.tellg();
  if (Size <= 0) return 0;
  std::int32_t Count = 0;
  const std::string Head = ReadPart(In, 0, std::min(Size, kHeadBytes));
  switch (FindPages(Head, Count, false)) {
    case TPages::tpCount:
      return Count;
    case TPages::tpNone:
      return 0;
    case TPages::tpAtEnd:
      break;
  }
  // In a file of 64 KiB or less the tail is the whole file, so the header's "(atend)" is met
  // again; taking the last match lets the trailer's count replace it.
  const std::streamoff From = Size > kTailBytes ? Size - kTailBytes : 0;
  Count = 0;
  return FindPages(ReadPart(In, From, Size - From), Count, true) == TPages::tpCount ? Count : 0;
}

}  // namespace pq
