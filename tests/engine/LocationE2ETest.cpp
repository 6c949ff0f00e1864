// SPDX-License-Identifier: AGPL-3.0-or-later
// On this machine, with no settings at all, the Ghostscript check finds the installed
// library through the registry's Linux view, and the converter runs with that folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/CPostScriptToPDF.h"
#include "engine/GhostscriptLocation.h"
#include "platform/Registry.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) {
    status = -1;
    return out;
  }
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
  status = ::pclose(p);
  return out;
}

class LocationE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pq-loc-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(LocationE2E, CheckFindsInstalledGhostscriptAndConverterConverts) {
  std::string folder;  // no settings: nothing named yet
  int searches = 0;
  ASSERT_TRUE(CheckGhostscriptFolder(folder, platform::SystemRegistry(), [&] { ++searches; }));
  EXPECT_EQ(searches, 1);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(folder[folder.size() - 2], '/');
  EXPECT_TRUE(fs::is_regular_file(folder + kGhostscriptCheckFile)) << folder;
  // Reading the registry writes no store.
  EXPECT_TRUE(fs::is_empty(dir_ / "config"));

  // A second check with the found folder finds the library without a search.
  EXPECT_TRUE(CheckGhostscriptFolder(folder, platform::SystemRegistry(), [&] { ++searches; }));
  EXPECT_EQ(searches, 1);

  // The converter's own search lands on the same folder.
  TPostScriptToPDF finder;
  finder.SetGhostScriptPath((dir_ / "none").string());
  finder.SetAutoFindGSPath(true);
  EXPECT_EQ(finder.GhostScriptPath(), folder);
  EXPECT_TRUE(fs::is_regular_file(finder.GhostScriptPath() + finder.GhostScriptDll()));

  const char* sourceDir = std::getenv("PQ_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr) << "run through ctest";
  const fs::path source = fs::path(sourceDir) / "examples" / "hello.ps";
  ASSERT_TRUE(fs::exists(source)) << source;
  fs::copy_file(source, dir_ / "hello.ps");
  TPostScriptToPDF converter;
  converter.SetGhostScriptPath(folder);
  converter.SetPostScriptFileName((dir_ / "hello.ps").string());
  converter.SetPDFFileName((dir_ / "hello.pdf").string());
  ASSERT_TRUE(converter.Execute());
  ASSERT_TRUE(fs::exists(dir_ / "hello.pdf"));

  int status = 0;
  std::string out = RunCommand("qpdf --check '" + (dir_ / "hello.pdf").string() + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
  out = RunCommand("qpdf --show-npages '" + (dir_ / "hello.pdf").string() + "'", status);
  EXPECT_EQ(out, "1\n");
}

}  // namespace
}  // namespace pq
