// SPDX-License-Identifier: AGPL-3.0-or-later
// Every include from one production folder into another points down the layer
// order, and that order is the one CMakeLists.txt adds the folders in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/FileText.h"

namespace fs = std::filesystem;

namespace {

// Bottom first: a folder may include only folders before it.
const std::vector<std::string> kLayers = {
    "core",     "platform", "bridge", "engine", "pdfmarks", "office",    "typeset", "install",
    "settings", "workflow", "batch",  "app",    "cli",      "uninstall", "closer",
};

// Never included from production code.
const std::set<std::string> kTestOnly = {"tests", "bench"};

fs::path SourceDir() {
  const char* dir = std::getenv("PQ_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

int LayerOf(const std::string& folder) {
  auto it = std::find(kLayers.begin(), kLayers.end(), folder);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool IsSource(const fs::path& file) {
  const std::string name = file.filename().string();
  for (const char* ext : {".h", ".cpp", ".c", ".h.in"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
      return true;
  }
  return false;
}

struct TEdge {
  std::string From, To, Where;
};

// Every `#include "folder/..."` of the production folders whose first part names
// a layer or a test folder.
std::vector<TEdge> IncludeEdges(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
  std::vector<TEdge> edges;
  for (const std::string& folder : kLayers) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string to = m[1];
        if (LayerOf(to) < 0 && !kTestOnly.count(to)) continue;
        edges.push_back(
            {folder, to, fs::relative(entry.path(), root).string() + ":" + std::to_string(number)});
      }
    }
  }
  return edges;
}

TEST(IncludeEdgesTest, IncludesPointDownTheLayers) {
  const fs::path root = SourceDir();
  ASSERT_FALSE(root.empty()) << "PQ_SOURCE_DIR is not set";
  for (const std::string& folder : kLayers)
    ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;

  const std::vector<TEdge> edges = IncludeEdges(root);
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::string> wrong;
  for (const TEdge& e : edges) {
    seen.insert({e.From, e.To});
    if (e.From == e.To) continue;
    if (kTestOnly.count(e.To) || LayerOf(e.To) > LayerOf(e.From))
      wrong.push_back(e.Where + ": " + e.From + " includes " + e.To);
  }
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string text;
    for (const std::string& w : wrong) text += w + "\n";
    return text;
  }();
  // The scan read the tree: the edges every layer stands on are there.
  EXPECT_TRUE(seen.count({"workflow", "settings"}));
  EXPECT_TRUE(seen.count({"settings", "engine"}));
  EXPECT_TRUE(seen.count({"office", "pdfmarks"}));
  EXPECT_TRUE(seen.count({"pdfmarks", "core"}));
}

// "Order matters: a module may only use modules added before it."
TEST(IncludeEdgesTest, CMakeAddsTheFoldersInLayerOrder) {
  const fs::path root = SourceDir();
  ASSERT_FALSE(root.empty()) << "PQ_SOURCE_DIR is not set";
  const std::string text = pq::test::ReadAll(root / "CMakeLists.txt");
  ASSERT_FALSE(text.empty());
  static const std::regex kAdd(R"(add_subdirectory\(\s*([A-Za-z_]+)\s*\))");
  std::vector<std::string> added;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kAdd); it != std::sregex_iterator();
       ++it) {
    const std::string folder = (*it)[1];
    if (LayerOf(folder) >= 0) added.push_back(folder);
  }
  EXPECT_EQ(added, kLayers);
}

}  // namespace
