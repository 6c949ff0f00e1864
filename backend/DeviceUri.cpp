// SPDX-License-Identifier: AGPL-3.0-or-later
#include "backend/DeviceUri.h"

#include <cstring>

namespace pq::backend {

namespace {

constexpr long kMaxLimit = 1000000;

// An absolute folder without "." or ".." steps and without a trailing "/", or "".
std::string Folder(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  // The added slash lets one search catch a last step too: "/srv/.." is searched as "/srv/../".
  const std::string steps = Path + "/";
  if (Path.empty() || Path[0] != '/' || steps.find("/../") != std::string::npos ||
      steps.find("/./") != std::string::npos)
    return {};
  return Path;
}

// A whole number from 1 to kMaxLimit, or 0.
long Limit(const std::string& Text) {
  // Seven characters are enough for kMaxLimit and keep std::stol in range, so it cannot throw;
  // 9999999 gets through here and is turned into 0 below.
  if (Text.empty() || Text.size() > 7 || Text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const long value = std::stol(Text);
  return value <= kMaxLimit ? value : 0;
}

}  // namespace

TDeviceUri ParseDeviceUri(const char* Uri) {
  TDeviceUri r;
  if (!Uri || std::strncmp(Uri, "pelquin:/", 9) != 0) return r;
  // Skips "pelquin:" but keeps the slash, so "pelquin:/srv/homes?time=60" leaves
  // "/srv/homes?time=60" and the path stays absolute.
  std::string rest = Uri + 8;
  const std::size_t query = rest.find('?');
  if (const std::string path = Folder(rest.substr(0, query)); path != "/") r.Homes = path;
  if (query == std::string::npos) return r;
  std::size_t start = query + 1;
  while (start <= rest.size()) {
    std::size_t end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    const std::string pair = rest.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      const std::string key = pair.substr(0, eq);
      const long value = Limit(pair.substr(eq + 1));
      // A refused value comes back as 0 and changes nothing; when a key is repeated, its last
      // valid value counts.
      if (key == "time" && value > 0) r.TimeSeconds = value;
      if (key == "size" && value > 0) r.SizeMegabytes = value;
      if (const std::string jobs = Folder(pair.substr(eq + 1)); key == "jobs" && jobs.size() > 1)
        r.Jobs = jobs;
    }
    // At the last pair end is rest.size(), so start moves past it and the loop ends.
    start = end + 1;
  }
  return r;
}

}  // namespace pq::backend
