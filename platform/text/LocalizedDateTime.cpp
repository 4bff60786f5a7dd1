/*
 * Formats a timestamp through an ICU date format opened anew on each call for the user's locale.
 * The three public functions differ only in the time style they pass; the medium date and the
 * fallback are shared.
 */
#include "platform/text/LocalizedDateTime.h"

#include <unicode/udat.h>
#include <unicode/unistr.h>

#include <array>
#include <chrono>
#include <memory>

#include "platform/format/DateText.h"
#include "platform/text/UserLocale.h"

namespace quorrel {
namespace {

std::string localizedMediumDate(Timestamp date, UDateFormatStyle timeStyle) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes the time style before the date style; the null zone selects its default time zone.
  std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
      udat_open(timeStyle, UDAT_MEDIUM, userIcuLocale(), nullptr, -1, nullptr, 0, &status), &udat_close);
  const auto milliseconds = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
  std::array<UChar, 128> text{};
  const std::int32_t length =
      U_SUCCESS(status) ? udat_format(format.get(), milliseconds, text.data(), text.size(), nullptr, &status) : 0;
  // Reached when the format did not open and also when the text needs more than 128 UTF-16 units,
  // which ICU reports as an overflow.
  if (U_FAILURE(status)) {
    return formatDate(date);
  }
  std::string result;
  icu::UnicodeString(text.data(), length).toUTF8String(result);
  return result;
}

}  // namespace

std::string localizedAbbreviatedDateTime(Timestamp date) { return localizedMediumDate(date, UDAT_SHORT); }

std::string localizedAbbreviatedDateStandardTime(Timestamp date) { return localizedMediumDate(date, UDAT_MEDIUM); }

std::string localizedAbbreviatedDate(Timestamp date) { return localizedMediumDate(date, UDAT_NONE); }

}  // namespace quorrel
