/*
 * Runs tables of texts through the unsigned and signed decimal parsers. Both accept one leading
 * sign and refuse spaces, stray characters and values out of range, with nullopt telling a refusal
 * from a parsed zero.
 */
#include "platform/format/DecimalInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorrel {
namespace {

struct UnsignedCase {
  std::string_view text;
  // Holds nullopt where the text must be refused.
  std::optional<std::uint64_t> expected;
};

TEST(DecimalIntegerTest, UnsignedTextsParseOnlyWhenWellFormedAndInRange) {
  // A minus sign is allowed only when the value is zero, so "-000" parses and "-1" does not. The
  // text ending in 616 is one past the largest value.
  const UnsignedCase cases[] = {
      {"0", 0},
      {"12", 12},
      {"+12", 12},
      {"007", 7},
      {"-0", 0},
      {"-000", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12a", std::nullopt},
      {"1_000", std::nullopt},
      {"0x10", std::nullopt},
      {"١٢", std::nullopt},  // Arabic-Indic digits are not decimal digits here
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseUnsignedDecimal(text), expected) << "text: '" << text << "'";
  }
}

struct SignedCase {
  std::string_view text;
  std::optional<std::int64_t> expected;
};

TEST(DecimalIntegerTest, SignedTextsNegateAndStayInRange) {
  // The negative range reaches one further: 9223372036854775808 is refused alone but accepted with
  // a minus, so the magnitude cannot simply be parsed as a signed value and negated.
  const SignedCase cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", std::nullopt},
      {"--1", std::nullopt},
      {"-+1", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"4 2", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseSignedDecimal(text), expected) << "text: '" << text << "'";
  }
}

}  // namespace
}  // namespace quorrel
