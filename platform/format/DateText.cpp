#include "platform/format/DateText.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace quorrel {
namespace {

using std::chrono::days;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// The value of the `count` decimal digits at `at` (which the caller has checked lie within the
// text), or -1 when one of them is not a digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[at + i]) - unsigned{'0'};
    if (digit > 9) {
      return -1;
    }
    value = value * 10 + static_cast<int>(digit);
  }
  return value;
}

// Reads exactly `count` decimal digits at `at`, advancing `at`.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) {
    return std::nullopt;
  }
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

// The fraction after a ".": 1 to 9 digits as nanoseconds; 0 when there is no ".".
std::optional<std::int64_t> fraction(std::string_view text, std::size_t& at) {
  if (!expect(text, at, '.')) {
    return 0;
  }
  std::int64_t value = 0;
  std::size_t count = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (++count > 9) {
      return std::nullopt;
    }
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (count == 0) {
    return std::nullopt;
  }
  for (; count < 9; ++count) {
    value *= 10;
  }
  return value;
}

// "Z" or "±HH:MM" as seconds east of UTC.
std::optional<std::int64_t> offset(std::string_view text, std::size_t& at) {
  if (expect(text, at, 'Z')) {
    return 0;
  }
  int sign = 0;
  if (expect(text, at, '+')) {
    sign = 1;
  } else if (expect(text, at, '-')) {
    sign = -1;
  } else {
    return std::nullopt;
  }
  const auto hours = digits(text, at, 2);
  if (!hours || !expect(text, at, ':')) {
    return std::nullopt;
  }
  const auto minutes = digits(text, at, 2);
  if (!minutes || *hours > 23 || *minutes > 59) {
    return std::nullopt;
  }
  return sign * (*hours * 3600 + *minutes * 60);
}

// "00" to "99", for writing digits two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int pair = 0; pair < 100; ++pair) {
    pairs[2 * pair] = static_cast<char>('0' + pair / 10);
    pairs[2 * pair + 1] = static_cast<char>('0' + pair % 10);
  }
  return pairs;
}();

// Writes `value` (below 10^count) as exactly `count` decimal digits, zero-padded, two at a time
// from the end and in 32 bits, as documents write millions of dates; answers the end.
char* putDigits(char* out, std::uint32_t value, int count) {
  int place = count;
  for (; place >= 2; place -= 2) {
    std::memcpy(out + place - 2, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (place == 1) {
    out[0] = static_cast<char>('0' + value);
  }
  return out + count;
}

}  // namespace

std::string_view formatDate(Timestamp date, std::span<char, kMaximumDateTextLength> buffer) {
  // Split into whole seconds and a non-negative fraction without converting back to
  // nanoseconds, which could overflow at the ends of the Timestamp range.
  const std::int64_t count = date.time_since_epoch().count();
  std::int64_t wholeSeconds = count / 1'000'000'000;
  std::int64_t subsecond = count % 1'000'000'000;
  if (subsecond < 0) {
    subsecond += 1'000'000'000;
    --wholeSeconds;
  }
  const std::chrono::sys_seconds second{seconds(wholeSeconds)};
  const auto day = std::chrono::floor<days>(second);
  const std::chrono::year_month_day calendar(day);
  const auto secondOfDay = static_cast<std::uint32_t>((second - day).count());  // below 86,400
  // The digits are placed by hand: documents write millions of dates, and a general formatter
  // costs several times more. Every Timestamp lies between the years 1677 and 2262.
  char* out = buffer.data();
  out = putDigits(out, static_cast<std::uint32_t>(static_cast<int>(calendar.year())), 4);
  *out++ = '-';
  out = putDigits(out, static_cast<unsigned>(calendar.month()), 2);
  *out++ = '-';
  out = putDigits(out, static_cast<unsigned>(calendar.day()), 2);
  *out++ = 'T';
  out = putDigits(out, secondOfDay / 3600, 2);
  *out++ = ':';
  out = putDigits(out, secondOfDay / 60 % 60, 2);
  *out++ = ':';
  out = putDigits(out, secondOfDay % 60, 2);
  if (subsecond != 0) {
    *out++ = '.';
    out = putDigits(out, static_cast<std::uint32_t>(subsecond), 9);
    while (*(out - 1) == '0') {
      --out;
    }
  }
  *out++ = 'Z';
  return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

std::string formatDate(Timestamp date) {
  std::array<char, kMaximumDateTextLength> buffer{};
  return std::string(formatDate(date, buffer));
}

std::optional<Timestamp> parseDate(std::string_view text) {
  // The date and time stand at fixed places: their separators are looked at there and their
  // digits read in place, as documents read millions of dates.
  constexpr std::size_t kDateAndTimeLength = 19;  // "YYYY-MM-DDTHH:MM:SS"
  if (text.size() < kDateAndTimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  const int day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2);
  const int minute = digitsAt(text, 14, 2);
  const int second = digitsAt(text, 17, 2);
  if ((year | month | day | hour | minute | second) < 0) {
    return std::nullopt;
  }
  std::size_t at = kDateAndTimeLength;
  const auto subsecond = fraction(text, at);
  if (!subsecond) return std::nullopt;
  const auto offsetSeconds = offset(text, at);
  if (!offsetSeconds || at != text.size()) return std::nullopt;

  const std::chrono::year_month_day calendar{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                             std::chrono::day(static_cast<unsigned>(day))};
  if (!calendar.ok() || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Whole seconds since 1970 fit easily for four-digit years; nanoseconds may not. Before 1970
  // the fraction is taken from the next whole second, so the earliest Timestamp still fits.
  std::int64_t wholeSeconds = std::int64_t{std::chrono::sys_days(calendar).time_since_epoch().count()} * 86400 +
                              hour * 3600 + minute * 60 + second - *offsetSeconds;
  std::int64_t subsecondPart = *subsecond;
  if (wholeSeconds < 0 && subsecondPart > 0) {
    wholeSeconds += 1;
    subsecondPart -= 1'000'000'000;
  }
  std::int64_t total = 0;
  if (__builtin_mul_overflow(wholeSeconds, std::int64_t{1'000'000'000}, &total) ||
      __builtin_add_overflow(total, subsecondPart, &total)) {
    return std::nullopt;
  }
  return Timestamp(nanoseconds(total));
}

}  // namespace quorrel
