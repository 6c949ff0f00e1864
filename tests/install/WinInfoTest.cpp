// SPDX-License-Identifier: AGPL-3.0-or-later
#include <gtest/gtest.h>

#include "install/WinInfo.h"
#include "tests/support/MemoryRegistry.h"

namespace pq {
namespace {

using platform::MemoryRegistry;
using platform::OsVersionInfo;

const char* kProductOptions = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

// Rows are filled in by position, so adding or moving a field here shifts the meaning of the whole
// table below.
struct CodeCase {
  const char* what;
  std::uint32_t platform, major, minor, build;
  std::string csd;
  std::optional<std::uint8_t> productType;  // nothing: no extended record
  const char* productTypeValue;             // registry "ProductType", null: absent
  bool suiteMask;
  int code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class VersionCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(VersionCode, Table) {
  const auto& c = GetParam();
  MemoryRegistry reg;
  if (c.productTypeValue)
    reg.SetString(platform::RegRoot::LocalMachine, kProductOptions, "ProductType",
                  c.productTypeValue);
  // The value written is 0, yet the NT 4 rows with it expect 7 even beside "WinNT": the presence
  // of SuiteMask counts, not its content.
  if (c.suiteMask) reg.SetInteger(platform::RegRoot::LocalMachine, kProductOptions, "SuiteMask", 0);
  platform::FixedSystemInfo sys(reg);
  // The record takes the platform fourth, while a row lists it first.
  sys.version = OsVersionInfo{c.major, c.minor, c.build, c.platform, c.csd};
  sys.productType = c.productType;
  EXPECT_EQ(GetWindowsVersionCode(sys), c.code) << c.what;
}

constexpr std::optional<std::uint8_t> kNoEx = std::nullopt;
// 9x builds carry the minor version in bits 16-23; the record's minor is ignored there.
constexpr std::uint32_t Build9x(std::uint32_t minor, std::uint32_t build) {
  // Build9x(10, 2222) gives 0x040A08AE: major 4, minor 0x0A, build 0x08AE. The major is fixed at
  // 4, which is why the "9x major 5" row shifts its own value.
  return (4u << 24) | (minor << 16) | build;
}

// The rows sit on both sides of the limits. On platform 1 the minor from the build gives 3 at 89,
// 5 at 90 and 99, and 10 at 100. The service pack letter counts in first or second place, so "C"
// and " C" give 2 but "  C" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, VersionCode,
    ::testing::Values(
        CodeCase{"Win32s", 0, 3, 10, 0, "", kNoEx, nullptr, false, 0},
        CodeCase{"95", 1, 4, 0, Build9x(0, 950), "", kNoEx, nullptr, false, 1},
        CodeCase{"95 B", 1, 4, 0, Build9x(0, 1111), " B", kNoEx, nullptr, false, 1},
        CodeCase{"95 OSR2 C", 1, 4, 0, Build9x(0, 1212), " C", kNoEx, nullptr, false, 2},
        CodeCase{"C first", 1, 4, 0, Build9x(0, 1212), "C", kNoEx, nullptr, false, 2},
        CodeCase{"C third", 1, 4, 0, Build9x(0, 1212), "  C", kNoEx, nullptr, false, 1},
        CodeCase{"98", 1, 4, 0, Build9x(10, 1998), "", kNoEx, nullptr, false, 3},
        CodeCase{"98 SE", 1, 4, 0, Build9x(10, 2222), " A", kNoEx, nullptr, false, 4},
        CodeCase{"9x record minor ignored", 1, 4, 90, Build9x(10, 2222), " A", kNoEx, nullptr,
                 false, 4},
        CodeCase{"minor 89 A third", 1, 4, 99, Build9x(89, 1), "  A", kNoEx, nullptr, false, 3},
        CodeCase{"C does not mark 98", 1, 4, 10, Build9x(10, 1), " C", kNoEx, nullptr, false, 3},
        CodeCase{"Me", 1, 4, 90, Build9x(90, 3000), "", kNoEx, nullptr, false, 5},
        CodeCase{"minor 99", 1, 4, 0, Build9x(99, 1), "", kNoEx, nullptr, false, 5},
        CodeCase{"9x minor 100", 1, 4, 0, Build9x(100, 1), "", kNoEx, nullptr, false, 10},
        CodeCase{"9x major 5", 1, 5, 0, (5u << 24), "", kNoEx, nullptr, false, 10},
        CodeCase{"NT 3.51", 2, 3, 51, 1057, "", kNoEx, nullptr, false, 6},
        CodeCase{"NT4 ws SP6", 2, 4, 0, 1381, "Service Pack 6", 1, nullptr, false, 6},
        CodeCase{"NT4 server SP6", 2, 4, 0, 1381, "Service Pack 6", 3, nullptr, false, 7},
        CodeCase{"NT4 LanmanNT", 2, 4, 0, 1381, "", kNoEx, "LanmanNT", false, 7},
        CodeCase{"NT4 ServerNT", 2, 4, 0, 1381, "", kNoEx, "ServerNT", false, 7},
        CodeCase{"NT4 WinNT", 2, 4, 0, 1381, "", kNoEx, "WinNT", false, 6},
        CodeCase{"NT4 winnt lower case", 2, 4, 0, 1381, "", kNoEx, "winnt", false, 6},
        CodeCase{"NT4 WinNT SuiteMask", 2, 4, 0, 1381, "", kNoEx, "WinNT", true, 7},
        CodeCase{"NT4 SuiteMask only", 2, 4, 0, 1381, "", kNoEx, nullptr, true, 7},
        CodeCase{"NT4 no key", 2, 4, 0, 1381, "", kNoEx, nullptr, false, 6},
        CodeCase{"2000 Pro", 2, 5, 0, 2195, "", 1, nullptr, false, 8},
        CodeCase{"2000 Server", 2, 5, 0, 2195, "", 3, nullptr, false, 9},
        CodeCase{"2000 DC", 2, 5, 0, 2195, "", 2, nullptr, false, 9},
        CodeCase{"2000 unknown type", 2, 5, 0, 2195, "", 7, nullptr, false, 9},
        CodeCase{"XP", 2, 5, 1, 2600, "Service Pack 3", 1, nullptr, false, 10},
        CodeCase{"5.1 server", 2, 5, 1, 2600, "", 3, nullptr, false, 11},
        CodeCase{"extended record beats registry", 2, 5, 1, 2600, "", 1, "LanmanNT", true, 10},
        CodeCase{"2003", 2, 5, 2, 3790, "", 3, nullptr, false, 10},
        CodeCase{"XP x64", 2, 5, 2, 3790, "", 1, nullptr, false, 10},
        CodeCase{"Vista", 2, 6, 0, 6000, "", 1, nullptr, false, 10},
        CodeCase{"Server 2008", 2, 6, 0, 6001, "", 3, nullptr, false, 10},
        CodeCase{"10", 2, 10, 0, 19045, "", 1, nullptr, false, 10},
        CodeCase{"CE", 3, 4, 0, 0, "", kNoEx, nullptr, false, 10},
        CodeCase{"unknown platform", 7, 5, 0, 0, "", 3, nullptr, false, 10}));

// The version is left unset, which stands for a failed query. The result is platform 2 with zeros,
// and that still takes the NT path to 6, or 7 once a product type of 2 is present.
TEST(QueryWindowsVersion, FailedQueryReadsAsNtZero) {
  MemoryRegistry reg;
  platform::FixedSystemInfo sys(reg);
  const TOSVersion v = QueryWindowsVersion(sys);
  EXPECT_EQ(v.PlatformId, 2u);
  EXPECT_EQ(v.MajorVersion, 0u);
  EXPECT_EQ(v.MinorVersion, 0u);
  EXPECT_EQ(v.BuildNumber, 0u);
  EXPECT_EQ(GetWindowsVersionCode(sys), 6);
  sys.productType = 2;
  EXPECT_EQ(GetWindowsVersionCode(sys), 7);
}

TEST(QueryWindowsVersion, MasksBuildAndTakesMinorFrom9xBuild) {
  MemoryRegistry reg;
  platform::FixedSystemInfo sys(reg);
  // The explicit length 7 keeps the NUL and the text after it in the string; the result has to
  // stop at the NUL.
  sys.version = OsVersionInfo{4, 0, 0x040A08AEu, 1, std::string(" A\0junk", 7)};
  TOSVersion v = QueryWindowsVersion(sys);
  EXPECT_EQ(v.MinorVersion, 10u);
  EXPECT_EQ(v.BuildNumber, 0x08AEu);
  EXPECT_EQ(v.CSDVersion, " A");
  // Off platform 1 the record's own minor stands, though bits 16-23 of the build hold 0x28. The
  // build is still cut to its low 16 bits, and 200 characters shrink to 127.
  sys.version = OsVersionInfo{5, 1, 0x0A280A28u, 2, std::string(200, 'x')};
  v = QueryWindowsVersion(sys);
  EXPECT_EQ(v.MinorVersion, 1u);
  EXPECT_EQ(v.BuildNumber, 0x0A28u);
  EXPECT_EQ(v.CSDVersion.size(), 127u);
}

TEST(IsServerEdition, RegistryWrongTypeProductTypeCountsAsMissing) {
  MemoryRegistry reg;
  reg.SetInteger(platform::RegRoot::LocalMachine, kProductOptions, "ProductType", 3);
  platform::FixedSystemInfo sys(reg);
  EXPECT_FALSE(IsServerEdition(sys));
}

// The registry is empty, so the count tells of attempts to open a key, successful or not. It must
// stay 0 while the product type answers the question.
TEST(IsServerEdition, RegistryIsReadOnlyWithoutExtendedRecord) {
  MemoryRegistry reg;
  platform::FixedSystemInfo sys(reg);
  sys.productType = 1;
  EXPECT_FALSE(IsServerEdition(sys));
  EXPECT_EQ(reg.OpenCount(), 0);
  sys.productType.reset();
  EXPECT_FALSE(IsServerEdition(sys));
  EXPECT_EQ(reg.OpenCount(), 1);
}

TEST(LinuxSystem, IsCodeTen) {
  EXPECT_EQ(GetWindowsVersionCode(), 10);
  const TOSVersion v = QueryWindowsVersion();
  EXPECT_EQ(v.PlatformId, 2u);
  EXPECT_EQ(v.MajorVersion, 10u);
  EXPECT_FALSE(IsServerEdition());
}

}  // namespace
}  // namespace pq
