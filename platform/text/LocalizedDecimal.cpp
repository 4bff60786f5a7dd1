/*
 * Both public functions share one helper and differ in the minimum number of fraction digits. Zero
 * lets trailing zeros drop, while a minimum equal to the maximum keeps them: in English, 12.0 with
 * one digit gives "12" or "12.0".
 */
#include "platform/text/LocalizedDecimal.h"

#include <fmt/format.h>
#include <unicode/unistr.h>
#include <unicode/unum.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/text/UserLocale.h"

namespace quorrel {

namespace {

std::string formatDecimal(double value, int minimumFractionDigits, int maximumFractionDigits) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
      unum_open(UNUM_DECIMAL, nullptr, 0, userIcuLocale(), nullptr, &status), &unum_close);
  std::array<UChar, 128> digits{};
  std::int32_t length = 0;
  if (U_SUCCESS(status)) {
    // The format belongs to this call alone, so these settings cannot carry over to another
    // number.
    unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, minimumFractionDigits);
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, maximumFractionDigits);
    length = unum_formatDouble(format.get(), value, digits.data(), digits.size(), nullptr, &status);
  }
  // Catches a failed open as well as a result too long for the buffer. fmt rejects a negative
  // precision, hence the lower bound of zero.
  if (U_FAILURE(status)) {
    return fmt::format("{:.{}f}", value, std::max(maximumFractionDigits, 0));
  }
  std::string text;
  icu::UnicodeString(digits.data(), length).toUTF8String(text);
  return text;
}

}  // namespace

std::string localizedDecimal(double value, int maximumFractionDigits) {
  return formatDecimal(value, 0, maximumFractionDigits);
}

std::string localizedFixedDecimal(double value, int fractionDigits) {
  return formatDecimal(value, fractionDigits, fractionDigits);
}

}  // namespace quorrel
