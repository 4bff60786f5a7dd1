#include "platform/text/LocalizedDecimal.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/text/UserLocale.h"

namespace quorrel {

std::string localizedDecimal(double value, int fractionDigits) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
      unum_open(UNUM_DECIMAL, nullptr, 0, userIcuLocale(), nullptr, &status), &unum_close);
  std::array<UChar, 128> digits{};
  std::int32_t length = 0;
  if (U_SUCCESS(status)) {
    unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, fractionDigits);
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, fractionDigits);
    length = unum_formatDouble(format.get(), value, digits.data(), digits.size(), nullptr, &status);
  }
  std::array<char, 512> text{};
  std::int32_t textLength = 0;
  if (U_SUCCESS(status)) {
    u_strToUTF8(text.data(), text.size(), &textLength, digits.data(), length, &status);
  }
  if (U_FAILURE(status)) {
    std::array<char, 512> plain{};
    std::snprintf(plain.data(), plain.size(), "%.*f", fractionDigits, value);
    return plain.data();
  }
  return std::string(text.data(), static_cast<std::size_t>(textLength));
}

}  // namespace quorrel
