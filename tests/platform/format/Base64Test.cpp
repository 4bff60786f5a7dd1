/*
 * Checks Base64 in both directions, and that decoding gives nullopt for anything but the canonical
 * text.
 */
#include "platform/format/Base64.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  // The last input needs its length spelled out, because a plain literal would end at the NUL
  // byte.
  for (const Case c : {Case{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                       {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string_view("\xff\0\xfe", 3), "/wD+"}}) {
    EXPECT_EQ(base64Encode(c.bytes), c.text);
    EXPECT_EQ(base64Decode(c.text), std::string(c.bytes)) << c.text;
  }
}

TEST(Base64, RefusesTextsThatAreNotCanonical) {
  for (std::string_view text : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm-v", "=Zm9"}) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace quorrel
