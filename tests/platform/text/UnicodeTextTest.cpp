#include "platform/text/UnicodeText.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(UnicodeText, TrimsUnicodeBlanksAtBothEndsOnly) {
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \t\r\n a b \v\f"), "a b");
  // No-break space, line separator and ideographic space are blanks too.
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xC2\xA0\xE2\x80\xA8x\xE3\x80\x80"), "x");
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \xC2\x85 "), "");
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero width space is not
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xFF "), "\xFF");
}

TEST(UnicodeText, LowercasesFully) {
  EXPECT_EQ(lowercased("Data"), "data");
  EXPECT_EQ(lowercased("BAC\xE2\x84\xAAUP"), "backup");               // Kelvin sign
  EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");                     // dotted capital I grows
  EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(lowercased(""), "");
}

TEST(UnicodeText, FirstCharacterKeepsAWholeGraphemeCluster) {
  struct Case {
    std::string_view text;
    std::string_view first;
  };
  for (const Case& c : {
           Case{"", ""},
           Case{"ab", "a"},
           Case{"\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
           Case{"e\xCC\x81x", "e\xCC\x81"},                                   // e + combining acute
           Case{"\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                "\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6"},                          // two flags: the first
           Case{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6!",
                "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"},  // a family
           Case{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // skin tone
       }) {
    EXPECT_EQ(firstCharacter(c.text), c.first) << c.text;
  }
  EXPECT_FALSE(firstCharacter("\xFF\xFEz").empty()) << "bytes that are not UTF-8 still give a character";
}

}  // namespace
}  // namespace quorrel
