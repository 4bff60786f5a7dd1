/*
 * Returns ICU's default locale name, except that "en_US_POSIX" is answered with plain "en".
 */
#include "platform/text/UserLocale.h"

#include <unicode/uloc.h>

#include <string_view>

namespace quorrel {

const char* userIcuLocale() {
  const char* locale = uloc_getDefault();
  return std::string_view(locale) == "en_US_POSIX" ? "en" : locale;
}

}  // namespace quorrel
