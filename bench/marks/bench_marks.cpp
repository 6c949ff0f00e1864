// SPDX-License-Identifier: AGPL-3.0-or-later
// Writes a 1 GiB PostScript file in the temporary folder, then times a plain copy
// of it, PrependMarks and AppendMarks, and prints the times and the peak memory.
// The files are deleted afterwards.
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/MarkBlock.h"
#include "pdfmarks/OutlineMarks.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kSize = 1ull << 30;
// Five rounds, medians: the machine is shared and single figures swing.
constexpr int kRounds = 5;

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and processor time of one step. On a shared machine the wall
// clock also counts other programs' turns; the processor time does not.
struct Time {
  double wall = 0, cpu = 0;
};

// Each step starts with no dirty pages left by the one before, so that one
// step's write-back does not land on the next step's time.
Time Measure(const std::function<void()>& f) {
  ::sync();
  const double cpu = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  f();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuSeconds() - cpu};
}

double Seconds(const std::function<void()>& f) { return Measure(f).wall; }

// Text pages with binary image data between them, like a printed document.
void WriteDocument(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  std::string page =
      "%%Page: 1 1\n/Helvetica findfont 12 scalefont setfont\n72 720 moveto (Text) show\n";
  std::string image(64 * 1024, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7919 % 256);
  out << "%!PS-Adobe-3.0\n";
  std::uintmax_t written = 15;
  while (written < kSize) {
    std::string chunk =
        page + "%%BeginData: 65536 Binary Bytes\n" + image + "\n%%EndData\nshowpage\n";
    if (written + chunk.size() > kSize) chunk.resize(kSize - written);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += chunk.size();
  }
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A plain streaming copy, read and write of 1 MiB blocks.
void StreamCopy(const fs::path& from, const fs::path& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!in || !out) throw std::runtime_error("cannot copy");
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::string buf(1 << 20, '\0');
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
  std::fclose(in);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot copy");
}

Time Median(std::vector<Time> v) {
  Time m;
  std::sort(v.begin(), v.end(), [](const Time& a, const Time& b) { return a.wall < b.wall; });
  m.wall = v[v.size() / 2].wall;
  std::sort(v.begin(), v.end(), [](const Time& a, const Time& b) { return a.cpu < b.cpu; });
  m.cpu = v[v.size() / 2].cpu;
  return m;
}

void Print(const char* what, Time t, Time copy) {
  std::printf("%-28s wall %7.3f s (%.2f x copy)   processor %7.3f s (%.2f x copy)\n", what, t.wall,
              t.wall / copy.wall, t.cpu, t.cpu / copy.cpu);
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path dir =
      fs::path(tmp && *tmp ? tmp : "/tmp") / ("pq_bench_marks_" + std::to_string(getpid()));

  struct statvfs vfs {};
  fs::path probe = dir.parent_path();
  if (statvfs(probe.c_str(), &vfs) != 0) {
    std::perror("statvfs");
    return 1;
  }
  const std::uintmax_t freeBytes = static_cast<std::uintmax_t>(vfs.f_bavail) * vfs.f_frsize;
  // The file, two copies a round and one temporary rewrite, with room to spare.
  const std::uintmax_t needed = (2 * kRounds + 3) * kSize;
  if (freeBytes < needed) {
    std::printf("not enough free space in %s: %.1f GiB free, %.0f GiB needed\n", probe.c_str(),
                freeBytes / double(1ull << 30), needed / double(1ull << 30));
    return 1;
  }

  fs::create_directories(dir);
  const fs::path ps = dir / "document.ps";
  int rc = 0;
  try {
    std::printf("file: %s, %.0f MiB\n", ps.c_str(), kSize / 1048576.0);
    double tWrite = Seconds([&] { WriteDocument(ps); });
    std::printf("writing the file:         %7.3f s\n", tWrite);

    pq::TMarkBlock front;
    for (int i = 1; i <= 200; ++i)
      pq::WriteWordOutlineMark(front, "Heading " + std::to_string(i), i, 0);
    for (int i = 1; i <= 100; ++i)
      pq::WriteLinkMark(front, 72, 700, 144, 712, i, "[ 0 0 0 ]", "[ 0 0 1 ]",
                        pq::TLinkKind::lkWebAddress, "http://example.org/" + std::to_string(i));
    pq::TMarkBlock back;
    back.Add("[ /Title (Benchmark)");
    back.Add("/DOCINFO pdfmark");

    std::vector<Time> copyFile, stream, prepend, append;
    std::uintmax_t expected = kSize;
    char last = 0;
    {
      std::ifstream in(ps, std::ios::binary);
      in.seekg(-1, std::ios::end);
      in.get(last);
    }
    const bool needsBreak = last != '\r' && last != '\n';
    for (int round = 0; round < kRounds; ++round) {
      // Copies get names of their own and stay until the end: freeing 1 GiB
      // just before a timed step puts the file system's block release on it.
      const std::string n = std::to_string(round);
      copyFile.push_back(Measure([&] { fs::copy_file(ps, dir / ("copy" + n + ".ps")); }));
      stream.push_back(Measure([&] { StreamCopy(ps, dir / ("stream" + n + ".ps")); }));
      prepend.push_back(Measure([&] { pq::PrependMarks(ps.string(), front); }));
      append.push_back(Measure([&] { pq::AppendMarks(ps.string(), back); }));
      expected += front.Text().size() + back.Text().size() + (round == 0 && needsBreak ? 2 : 0);
    }
    if (fs::file_size(ps) != expected) {
      std::printf("wrong size after the marks: %ju, expected %ju\n", fs::file_size(ps), expected);
      rc = 1;
    }
    const Time tCopyFile = Median(copyFile), tStream = Median(stream);
    const Time tPrepend = Median(prepend), tAppend = Median(append);

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("rounds: %d\n", kRounds);
    for (int r = 0; r < kRounds; ++r)
      std::printf("  wall s: copy_file %.3f  read/write %.3f  prepend %.3f  append %.3f\n",
                  copyFile[r].wall, stream[r].wall, prepend[r].wall, append[r].wall);
    std::printf("medians, against std::filesystem::copy_file (the system's copy):\n");
    Print("copy (std::filesystem)", tCopyFile, tCopyFile);
    Print("copy (1 MiB read/write)", tStream, tCopyFile);
    Print(("PrependMarks, " + std::to_string(front.Text().size()) + " bytes").c_str(), tPrepend,
          tCopyFile);
    Print(("AppendMarks, " + std::to_string(back.Text().size()) + " bytes").c_str(), tAppend,
          tCopyFile);
    std::printf("peak memory (ru_maxrss):  %7.1f MiB\n", ru.ru_maxrss / 1024.0);
  } catch (const std::exception& e) {
    std::printf("failed: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
