#include "platform/text/UnicodeCharacters.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(UnicodeCharactersTest, CountsUserPerceivedCharactersUpToTheLimit) {
  const struct {
    std::string_view text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\r\n", 1},                                            // one cluster of two characters
      {"e\u0301e", 2},                                        // a combining accent joins its letter
      {"\U0001F1E8\U0001F1E6", 1},                            // a flag of two regional indicators
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},      // a family joined by zero-width joiners
      {"a\xff" "b", 3},                                       // a stray byte counts as one
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(characterCount(testCase.text, 100), testCase.count) << testCase.text;
  }
  EXPECT_EQ(characterCount("abcdef", 4), 4u);
  EXPECT_EQ(characterCount("e\u0301e\u0301e\u0301", 2), 2u);
}

TEST(UnicodeCharactersTest, ScalarsDigitsAndLetters) {
  EXPECT_EQ(unicodeScalars("a\u00e9\U0001F600"), std::u32string(U"a\u00e9\U0001F600"));
  EXPECT_EQ(unicodeScalars("a\xc3"), std::nullopt);
  for (const char32_t digit : {U'7', U'\u0663', U'\u0967', U'\uFF15'}) {
    EXPECT_TRUE(isDecimalDigit(digit)) << static_cast<std::uint32_t>(digit);
  }
  for (const char32_t notDigit : {U'a', U'\u2167', U'\u00BD', U'.'}) {  // Roman numeral, one half
    EXPECT_FALSE(isDecimalDigit(notDigit)) << static_cast<std::uint32_t>(notDigit);
  }
  EXPECT_TRUE(isLetter(U'Z'));
  EXPECT_TRUE(isLetter(U'\u00e9'));
  EXPECT_TRUE(isLetter(U'\u4E2D'));
  EXPECT_FALSE(isLetter(U'_'));
  EXPECT_FALSE(isLetter(U'\u0301')) << "a combining mark is no letter";
  EXPECT_FALSE(isLetter(U'5'));
}

}  // namespace
}  // namespace quorrel
