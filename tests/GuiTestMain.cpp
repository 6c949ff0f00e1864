// SPDX-License-Identifier: AGPL-3.0-or-later
// GoogleTest with a QApplication on the offscreen platform: the one way tests make
// the Qt application. Qt's configuration (the file dialogs' state) and runtime
// folders go to a private temporary folder that is removed after the application,
// so that nothing is left in the temporary folder or the user's home.
#include <QApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pq::test::TTempFolder Folder;
  const std::filesystem::path Config = Folder.Path() / "config";
  const std::filesystem::path Runtime = Folder.Path() / "runtime";
  std::filesystem::create_directories(Config);
  std::filesystem::create_directories(Runtime);
  // Qt accepts a runtime folder only when nobody else may enter it.
  chmod(Runtime.c_str(), 0700);
  setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);

  int Status = 0;
  {
    QApplication App(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    Status = RUN_ALL_TESTS();
  }
  return Status;
}
