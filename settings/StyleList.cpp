// SPDX-License-Identifier: AGPL-3.0-or-later
#include "settings/StyleList.h"

#include <algorithm>
#include <cctype>

namespace pq {

namespace {
// Looks styles up by name with a front-to-back scan that compares sizes first, then the bytes
// folded by tolower.
bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](unsigned char X, unsigned char Y) {
           // Unsigned parameters keep bytes above 127 from reaching tolower as negative values,
           // which it does not accept.
           return std::tolower(X) == std::tolower(Y);
         });
}
}  // namespace

int FindStyle(const TStyleList& List, const std::string& Name) {
  for (std::size_t I = 0; I < List.size(); ++I) {
    if (SameText(List[I].first, Name)) return static_cast<int>(I);
  }
  return -1;
}

}  // namespace pq
