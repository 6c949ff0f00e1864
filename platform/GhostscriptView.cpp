// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/GhostscriptView.h"

#include <glob.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace pq::platform {

namespace fs = std::filesystem;

namespace {

#ifndef PQ_MULTIARCH
// Finds Ghostscript libraries in the folders the dynamic linker would search and presents them as
// registry nodes. LinkerLibraryFolders gathers the folders through ReadConf,
// FindGhostscriptLibraries picks one file per version from them, and GhostscriptSoftwareNode turns
// that list into a tree. Folder order matters between the first two steps, since it decides which
// file stands for a version; the final list is sorted by version instead. Unreadable configuration
// files and folders that cannot be opened add nothing.
#define PQ_MULTIARCH ""
#endif

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Appends to out in reading order, so the folders of an included file land where its include line
// stands. seen holds file names as spelled and is shared by the whole recursion, so a file named
// twice the same way is read once; the depth limit stops loops whose spelling keeps changing.
void ReadConf(const std::string& file, std::vector<std::string>& out, std::set<std::string>& seen,
              int depth) {
  if (depth > 8 || !seen.insert(file).second) return;  // include loops
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Cut before trimming, so a line holding only a comment becomes empty and is skipped.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // The blank after the word is required, so "included" is not taken for an include line.
    if (line.rfind("include", 0) == 0 && line.size() > 7 && (line[7] == ' ' || line[7] == '\t')) {
      std::string rest = Trim(line.substr(7));
      std::size_t pos = 0;
      while (pos < rest.size()) {
        std::size_t end = rest.find_first_of(" \t", pos);
        if (end == std::string::npos) end = rest.size();
        std::string pattern = rest.substr(pos, end - pos);
        pos = rest.find_first_not_of(" \t", end);
        if (pos == std::string::npos) pos = rest.size();
        if (pattern.empty()) continue;
        // Relative patterns are taken from the including file's folder, as ldconfig does.
        if (pattern[0] != '/') pattern = (fs::path(file).parent_path() / pattern).string();
        glob_t g{};
        // glob sorts its matches, which keeps the folder order the same from run to run. A pattern
        // without matches returns nonzero and is passed over.
        if (::glob(pattern.c_str(), 0, nullptr, &g) == 0) {
          for (std::size_t i = 0; i < g.gl_pathc; ++i)
            ReadConf(g.gl_pathv[i], out, seen, depth + 1);
        }
        ::globfree(&g);
      }
    } else if (line.rfind("hwcap", 0) == 0) {
      continue;
    } else {
      // Old syntax allowed "dir=TYPE" and several folders separated by blanks, ":" or ",".
      std::size_t pos = 0;
      while (pos < line.size()) {
        std::size_t end = line.find_first_of(" \t:,", pos);
        if (end == std::string::npos) end = line.size();
        std::string dir = line.substr(pos, end - pos);
        // "=" is not a separator, so it is still in the word: "/opt/a=libc6,/opt/b" gives "/opt/a"
        // and "/opt/b".
        if (auto eq = dir.find('='); eq != std::string::npos) dir.erase(eq);
        // Drops relative names and the empty words between neighbouring separators.
        if (!dir.empty() && dir[0] == '/') out.push_back(dir);
        pos = end + 1;
      }
    }
  }
}

// "libgs.so.10" -> "10", "libgs.so.10.00" -> "10.00"; empty for other names.
std::string VersionOf(const std::string& fileName) {
  static const std::string prefix = "libgs.so.";
  if (fileName.rfind(prefix, 0) != 0) return {};
  std::string v = fileName.substr(prefix.size());
  auto digits = [](const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto dot = v.find('.');
  if (dot == std::string::npos) return digits(v) ? v : std::string();
  // Only the first dot splits, so the rest must be all digits: "10.00" passes, while "10.00.1" and
  // "10." give an empty string.
  return digits(v.substr(0, dot)) && digits(v.substr(dot + 1)) ? v : std::string();
}

// Orders versions by major, then minor, with a bare major before any major.minor.
bool VersionLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& v) {
    auto dot = v.find('.');
    std::string major = v.substr(0, dot);
    std::string minor = dot == std::string::npos ? std::string() : v.substr(dot + 1);
    return std::pair(major, minor);
  };
  auto [am, an] = split(a);
  auto [bm, bn] = split(b);
  // Compares digit strings as numbers without converting them, so no length can overflow. Leading
  // zeros go first, then the longer string is the greater: "9" is less than "10" though it sorts
  // after it as text.
  auto numLess = [](const std::string& x, const std::string& y) {
    std::string xs = x.substr(std::min(x.find_first_not_of('0'), x.size()));
    std::string ys = y.substr(std::min(y.find_first_not_of('0'), y.size()));
    if (xs.size() != ys.size()) return xs.size() < ys.size();
    return xs < ys;
  };
  // Majors that differ only in leading zeros, such as "09" and "9", are less in neither direction
  // and fall through to the minor part.
  if (am != bm && (numLess(am, bm) || numLess(bm, am))) return numLess(am, bm);
  if (an.empty() != bn.empty()) return an.empty();
  return an < bn;
}

}  // namespace

std::vector<std::string> LinkerLibraryFolders(const std::string& confFile) {
  std::vector<std::string> dirs;
  std::set<std::string> seenConf;
  ReadConf(confFile, dirs, seenConf, 0);
  const std::string arch = PQ_MULTIARCH;
  if (!arch.empty()) {
    dirs.push_back("/lib/" + arch);
    dirs.push_back("/usr/lib/" + arch);
  }
  for (const char* d : {"/lib", "/usr/lib", "/usr/local/lib"}) dirs.push_back(d);

  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const auto& d : dirs) {
    std::error_code ec;
    // Resolving links lets the set below spot one folder under two names: where /lib links to
    // /usr/lib, only /usr/lib is kept, at the place of the first. A folder that does not exist
    // sets ec and is dropped.
    fs::path real = fs::canonical(d, ec);
    if (ec || !fs::is_directory(real, ec)) continue;
    if (seen.insert(real.string()).second) result.push_back(real.string());
  }
  return result;
}

std::vector<GhostscriptLibrary> FindGhostscriptLibraries(const std::vector<std::string>& folders) {
  std::vector<GhostscriptLibrary> libs;
  for (const auto& folder : folders) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    std::vector<GhostscriptLibrary> here;
    for (const auto& entry : it) {
      std::string name = entry.path().filename().string();
      std::string version = VersionOf(name);
      if (version.empty()) continue;
      std::error_code fec;
      if (!fs::is_regular_file(entry.path(), fec)) continue;  // also drops broken links
      // Looks only at earlier folders. Within one folder a version belongs to exactly one file
      // name, so here cannot hold it twice.
      bool known = std::any_of(libs.begin(), libs.end(),
                               [&](const auto& l) { return l.version == version; });
      if (!known) here.push_back({version, (fs::path(folder) / name).string()});
    }
    libs.insert(libs.end(), here.begin(), here.end());
  }
  // Directory entries come in no fixed order, so the sort is what makes the list repeatable. Being
  // stable, it keeps folder order between versions that rank equal.
  std::stable_sort(libs.begin(), libs.end(),
                   [](const auto& a, const auto& b) { return VersionLess(a.version, b.version); });
  return libs;
}

std::shared_ptr<RegNode> GhostscriptSoftwareNode(const std::vector<GhostscriptLibrary>& libs) {
  if (libs.empty()) return nullptr;
  auto afpl = std::make_shared<RegNode>();
  afpl->name = "AFPL Ghostscript";
  // Set on this node and again on each version node below, so each carries its own mark.
  afpl->readOnly = true;
  for (const auto& lib : libs) {
    auto v = afpl->AddChild(lib.version);
    v->readOnly = true;
    v->SetValue("GS_DLL", lib.path);
  }
  return afpl;
}

}  // namespace pq::platform
