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

}  // namespace
}  // namespace quorrel
