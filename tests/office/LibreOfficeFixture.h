#pragma once
// One private LibreOffice per test program: a headless soffice with a profile
// in a temporary folder, listening on a pipe of the test's own, stopped by its
// process id at the end. Nothing is left in the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "tests/TempFolder.h"
#include "office/libreoffice/LibreOfficeAutomation.h"

namespace pq::test {

inline lo::TOfficeStartOptions PrivateSuite(const TTempFolder& Scratch) {
  lo::TOfficeStartOptions o;
  o.PipeName = "pqtest-" + std::to_string(::getpid());
  o.Program = "/usr/lib/libreoffice/program/soffice.bin";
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
    office_ = std::make_unique<lo::TLibreOfficeAutomation>(options_);
  }
  void TearDown() override {
    if (office_) office_->StopStartedProcess();
    office_.reset();
    scratch_.reset();
  }
  lo::TLibreOfficeAutomation& Office() { return *office_; }
  const lo::TOfficeStartOptions& Options() const { return options_; }

 private:
  std::unique_ptr<TTempFolder> scratch_;
  lo::TOfficeStartOptions options_;
  std::unique_ptr<lo::TLibreOfficeAutomation> office_;
};

}  // namespace pq::test
