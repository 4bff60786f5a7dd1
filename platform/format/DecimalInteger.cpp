/*
 * Parses in two steps: parseMagnitude reads the sign and a 64-bit magnitude, then each public
 * function applies its own range. Keeping the sign apart leaves room for the lowest signed value,
 * whose magnitude is one more than the signed maximum.
 */
#include "platform/format/DecimalInteger.h"

#include <limits>

namespace quorrel {
namespace {

struct SignedMagnitude {
  bool negative = false;
  std::uint64_t magnitude = 0;
};

// One optional sign, then at least one digit and nothing else; the magnitude must fit 64 bits.
std::optional<SignedMagnitude> parseMagnitude(std::string_view text) noexcept {
  SignedMagnitude result;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    result.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::uint64_t kMaximum = std::numeric_limits<std::uint64_t>::max();
  for (const char character : text) {
    if (character < '0' || character > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(character - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. The maximum is
    // 18446744073709551615, so after 1844674407370955161 a further digit 5 is accepted, while 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (result.magnitude > (kMaximum - digit) / 10) {
      return std::nullopt;
    }
    result.magnitude = result.magnitude * 10 + digit;
  }
  return result;
}

}  // namespace

std::optional<std::uint64_t> parseUnsignedDecimal(std::string_view text) noexcept {
  const auto parsed = parseMagnitude(text);
  if (!parsed || (parsed->negative && parsed->magnitude != 0)) {
    return std::nullopt;
  }
  return parsed->magnitude;
}

std::optional<std::int64_t> parseSignedDecimal(std::string_view text) noexcept {
  const auto parsed = parseMagnitude(text);
  if (!parsed) {
    return std::nullopt;
  }
  constexpr auto kMaximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!parsed->negative) {
    if (parsed->magnitude > kMaximum) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(parsed->magnitude);
  }
  // The negative range reaches one further than the positive: 9223372036854775808 is allowed here
  // but refused above.
  if (parsed->magnitude > kMaximum + 1) {
    return std::nullopt;
  }
  // Returned directly, because this magnitude has no positive signed counterpart to negate.
  if (parsed->magnitude == kMaximum + 1) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return -static_cast<std::int64_t>(parsed->magnitude);
}

}  // namespace quorrel
