// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

namespace pq::platform {

char UserDecimalSeparator() {
  // A private locale object: the process-wide locale may still be "C".
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  char sep = (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
  freelocale(loc);
  return sep;
}

}  // namespace pq::platform
