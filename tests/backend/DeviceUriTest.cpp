// SPDX-License-Identifier: AGPL-3.0-or-later
// The queue's device URI: the users' homes, the limits of a job, its folder.
#include "backend/DeviceUri.h"

#include <gtest/gtest.h>

namespace pq::backend {
namespace {

// Each row is a whole URI and the three values it must give. A bad part costs only itself:
// time=1000000&size=1000001 keeps the time and falls back to the default size alone, while a path
// holding ".." or "." drops the homes.
TEST(ParseDeviceUri, ReadsTheHomesAndTheLimitsAndKeepsTheDefaultsForWhatIsWrong) {
  struct Case {
    const char* Uri;
    std::string Homes;
    long Time, Size;
  };
  const long t = kDefaultTimeSeconds, s = kDefaultSizeMegabytes;
  const Case cases[] = {
      {"pelquin:/", "", t, s},
      {nullptr, "", t, s},
      {"file:/srv/homes?time=5", "", t, s},
      {"pelquin:/srv/homes", "/srv/homes", t, s},
      {"pelquin:/srv/homes//", "/srv/homes", t, s},
      {"pelquin:/?time=10&size=5", "", 10, 5},
      {"pelquin:/?size=1", "", t, 1},
      {"pelquin:/srv/homes?time=30", "/srv/homes", 30, s},
      {"pelquin:/srv/homes/?size=7&time=9", "/srv/homes", 9, 7},
      {"pelquin:/srv/../etc", "", t, s},
      {"pelquin:/srv/.", "", t, s},
      {"pelquin:/?time=0&size=-1", "", t, s},
      {"pelquin:/?time=1e3&size=12MB", "", t, s},
      {"pelquin:/?time=99999999999999999999", "", t, s},
      {"pelquin:/?time=1000000&size=1000001", "", 1000000, s},
      {"pelquin:/?colour=red&time=&size", "", t, s},
  };
  for (const Case& c : cases) {
    const TDeviceUri d = ParseDeviceUri(c.Uri);
    EXPECT_EQ(d.Homes, c.Homes) << (c.Uri ? c.Uri : "(none)");
    EXPECT_EQ(d.TimeSeconds, c.Time) << (c.Uri ? c.Uri : "(none)");
    EXPECT_EQ(d.SizeMegabytes, c.Size) << (c.Uri ? c.Uri : "(none)");
  }
  // A megabyte here is 2^20 bytes, so 2048 gives 2147483648, one more than a signed 32-bit integer
  // holds; the row catches a product computed in int.
  EXPECT_EQ(ParseDeviceUri("pelquin:/?size=2048").SizeBytes(), 2048ull << 20);
}

// Where Homes falls back to an empty string, Jobs falls back to /tmp: for a relative path, one
// with "..", the bare root, an empty value or no key. Trailing slashes are dropped, so /srv/jobs//
// gives /srv/jobs.
TEST(ParseDeviceUri, TheJobsFolderIsAnAbsoluteFolderOrTmp) {
  const std::pair<const char*, const char*> cases[] = {
      {"pelquin:/", "/tmp"},
      {"pelquin:/?jobs=/var/spool/pelquin", "/var/spool/pelquin"},
      {"pelquin:/srv/homes?time=5&jobs=/srv/jobs//", "/srv/jobs"},
      {"pelquin:/?jobs=relative", "/tmp"},
      {"pelquin:/?jobs=/srv/../etc", "/tmp"},
      {"pelquin:/?jobs=/", "/tmp"},
      {"pelquin:/?jobs=", "/tmp"},
  };
  for (const auto& [uri, jobs] : cases) EXPECT_EQ(ParseDeviceUri(uri).Jobs, jobs) << uri;
}

}  // namespace
}  // namespace pq::backend
