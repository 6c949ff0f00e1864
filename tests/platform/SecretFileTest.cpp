// SPDX-License-Identifier: AGPL-3.0-or-later
// Password files: the first line of a file only its owner may read; anything
// looser, another's file or no file at all is refused with the file's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SecretFile.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq::platform {
namespace {

TEST(SecretFile, TheFirstLineOfAPrivateFile) {
  test::TTempFolder dir;
  const std::string file = (dir.Path() / "pw").string();
  for (const auto& [content, expected] : {std::pair<std::string, std::string>{"s3cret\n", "s3cret"},
                                          {"with blanks \r\nsecond line\n", "with blanks "},
                                          {"no line end", "no line end"},
                                          {"", ""}}) {
    test::WriteAll(file, content);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(expected, ReadSecretFile(file));
  }
}

TEST(SecretFile, LooseRightsAndOtherFilesAreRefused) {
  test::TTempFolder dir;
  const std::string file = (dir.Path() / "pw").string();
  test::WriteAll(file, "s3cret\n");
  const struct {
    mode_t Mode;
    const char* Why;
  } cases[] = {{0644, "may be read or changed by others"},
               {0640, "may be read or changed by others"},
               {0620, "may be read or changed by others"}};
  for (const auto& c : cases) {
    ::chmod(file.c_str(), c.Mode);
    try {
      ReadSecretFile(file);
      ADD_FAILURE() << "mode " << std::oct << c.Mode;
    } catch (const SecretFileError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.Why)) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find(file)) << e.what();
    }
  }
  EXPECT_THROW(ReadSecretFile(dir.Path().string()), SecretFileError);
  EXPECT_THROW(ReadSecretFile(file + ".missing"), SecretFileError);
  // Another user's file, however private.
  ::chmod(file.c_str(), 0600);
  if (::geteuid() == 0) {
    ASSERT_EQ(0, ::chown(file.c_str(), 65534, 65534));
    EXPECT_THROW(ReadSecretFile(file), SecretFileError);
  }
}

}  // namespace
}  // namespace pq::platform
