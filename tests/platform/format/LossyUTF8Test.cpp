#include "platform/format/LossyUTF8.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(LossyUTF8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  for (const Case c : {Case{"plain", "plain"},
                       {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                       {"caf\xE9", "caf\uFFFD"},                    // Latin-1 byte
                       {"a\xE2\x82", "a\uFFFD"},                    // truncated at the end: one replacement
                       {"\xE2\x82z", "\uFFFDz"},                    // truncated in the middle
                       {"\xC0\xAF", "\uFFFD\uFFFD"},                // overlong "/"
                       {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},      // a surrogate
                       {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
                       {"\x80\xBF", "\uFFFD\uFFFD"},                // stray continuation bytes
                       {std::string_view("a\0b", 3), std::string_view("a\0b", 3)}}) {
    EXPECT_EQ(lossyUTF8(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(isValidUTF8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(LossyUTF8, FindsABytePastASCIIAtEveryPlaceOfTextsUpToThreeWordsLong) {
  // ASCII is looked at a word at a time, the last word overlapping the one before.
  for (std::size_t length = 1; length <= 24; ++length) {
    EXPECT_TRUE(isValidUTF8(std::string(length, 'a'))) << length;
    for (std::size_t place = 0; place < length; ++place) {
      std::string stray(length, 'a');
      stray[place] = '\xE9';
      EXPECT_FALSE(isValidUTF8(stray)) << "length " << length << " at " << place;
      EXPECT_FALSE(isAscii(stray)) << "length " << length << " at " << place;
      std::string accented(length, 'a');
      accented.replace(place, 1, "\xC3\xA9");
      EXPECT_TRUE(isValidUTF8(accented)) << "length " << length << " at " << place;
    }
  }
}

}  // namespace
}  // namespace quorrel
