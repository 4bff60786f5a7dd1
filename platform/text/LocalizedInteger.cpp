#include "platform/text/LocalizedInteger.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>

#include "platform/text/UserLocale.h"

namespace quorrel {

std::string localizedInteger(std::int64_t value) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
      unum_open(UNUM_DECIMAL, nullptr, 0, userIcuLocale(), nullptr, &status), &unum_close);
  std::array<UChar, 64> digits{};
  const std::int32_t length =
      U_SUCCESS(status) ? unum_formatInt64(format.get(), value, digits.data(), digits.size(), nullptr, &status) : 0;
  std::array<char, 256> text{};
  std::int32_t textLength = 0;
  if (U_SUCCESS(status)) {
    u_strToUTF8(text.data(), text.size(), &textLength, digits.data(), length, &status);
  }
  if (U_FAILURE(status)) {
    return std::to_string(value);
  }
  return std::string(text.data(), static_cast<std::size_t>(textLength));
}

}  // namespace quorrel
