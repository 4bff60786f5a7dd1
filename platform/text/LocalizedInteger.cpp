#include "platform/text/LocalizedInteger.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <string>

#include "platform/text/UserLocale.h"

namespace quorrel {

namespace {

// Opening a number format loads the locale's data: far dearer than formatting one number, and
// views format thousands per paint. A format is not safe to share, so each thread keeps its own,
// for the locale it was opened for.
UNumberFormat* localizedIntegerFormat(UErrorCode& status) {
  thread_local std::string openedFor;
  thread_local std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(nullptr, &unum_close);
  const char* locale = userIcuLocale();
  if (!format || openedFor != locale) {
    format.reset(unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &status));
    openedFor = U_SUCCESS(status) ? locale : "";
  }
  return format.get();
}

}  // namespace

std::string localizedInteger(std::int64_t value) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* format = localizedIntegerFormat(status);
  std::array<UChar, 64> digits{};
  const std::int32_t length =
      U_SUCCESS(status) && format != nullptr ? unum_formatInt64(format, value, digits.data(), digits.size(), nullptr, &status) : 0;
  std::array<char, 256> text{};
  std::int32_t textLength = 0;
  if (U_SUCCESS(status)) {
    u_strToUTF8(text.data(), text.size(), &textLength, digits.data(), length, &status);
  }
  if (U_FAILURE(status) || format == nullptr) {
    return std::to_string(value);
  }
  return std::string(text.data(), static_cast<std::size_t>(textLength));
}

}  // namespace quorrel
