// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// One private LibreOffice per test program: a headless soffice with a profile
// in a temporary folder, listening on a pipe of the test's own, stopped by its
// process id at the end. Nothing is left in the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "Product.h"
#include "tests/FileText.h"
#include "tests/RunProgram.h"
#include "tests/TempFolder.h"
#include "office/libreoffice/LibreOfficeSuite.h"

namespace pq::test {

inline lo::TOfficeStartOptions PrivateSuite(const TTempFolder& Scratch) {
  lo::TOfficeStartOptions o;
  o.PipeName = "pqtest-" + std::to_string(::getpid());
  o.Program = std::string(kLibreOfficeProgram) + "/soffice.bin";
  o.UserInstallation = Scratch.File("profile");
  o.Headless = true;
  return o;
}

// The suite shared by every case of one test program.
class TSharedSuite : public ::testing::Environment {
 public:
  static TSharedSuite*& Instance() {
    static TSharedSuite* instance = nullptr;
    return instance;
  }
  void SetUp() override {
    scratch_ = std::make_unique<TTempFolder>("pqlo");
    options_ = PrivateSuite(*scratch_);
    // The suite (and every case) keeps its temporary files in the scratch
    // folder: LibreOffice leaves some behind when it is ended.
    const std::string tmp = scratch_->File("tmp");
    std::filesystem::create_directories(tmp);
    // As /tmp is: cases that run as another user make their folders there.
    std::filesystem::permissions(scratch_->Path(), std::filesystem::perms(0711));
    std::filesystem::permissions(tmp, std::filesystem::perms(01777));
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    if (suite_) suite_->StopStartedProcess();
    suite_.reset();
    scratch_.reset();
  }
  // The private LibreOffice, started by the first case that asks for it.
  lo::TLibreOfficeSuite& Suite() {
    if (!suite_) suite_ = std::make_unique<lo::TLibreOfficeSuite>(options_);
    return *suite_;
  }
  const lo::TOfficeStartOptions& Options() const { return options_; }

 private:
  std::unique_ptr<TTempFolder> scratch_;
  lo::TOfficeStartOptions options_;
  std::unique_ptr<lo::TLibreOfficeSuite> suite_;
};

struct TPelquinRun {
  int Status = -1;
  std::string Out, Err;
};

// The environment of the built pelquin on the shared suite: its home,
// settings and temporary files below Root; CupsServer is the CUPS_SERVER=...
// entry that leads it to a print server (or to none).
inline std::vector<std::string> PelquinOnSuiteEnvironment(const std::filesystem::path& Root,
                                                          const std::string& CupsServer) {
  const lo::TOfficeStartOptions& suite = TSharedSuite::Instance()->Options();
  return {"HOME=" + (Root / "home").string(),
          "XDG_CONFIG_HOME=" + (Root / "config").string(),
          "TMPDIR=" + (Root / "tmp").string(),
          "PATH=/usr/bin:/bin",
          "LC_ALL=C.UTF-8",
          CupsServer,
          "PELQUIN_OFFICE_PIPE=" + suite.PipeName,
          "PELQUIN_OFFICE_PROFILE=" + suite.UserInstallation};
}

inline std::string PelquinProgram() {
  const char* build = std::getenv("PQ_BUILD_DIR");
  return std::string(build ? build : ".") + "/bin/pelquin";
}

// The built pelquin on the shared suite, started in Root/work.
inline TPelquinRun RunPelquinOnSuite(std::vector<std::string> Args,
                                     const std::filesystem::path& Root,
                                     const std::string& CupsServer) {
  Args.insert(Args.begin(), PelquinProgram());
  TPelquinRun r;
  r.Status = RunProgram(Args, PelquinOnSuiteEnvironment(Root, CupsServer), Root / "out.txt",
                        Root / "err.txt", Root / "work");
  r.Out = ReadAll(Root / "out.txt");
  r.Err = ReadAll(Root / "err.txt");
  return r;
}

}  // namespace pq::test
