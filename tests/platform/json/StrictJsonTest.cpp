/*
 * Checks parseStrictJson by comparing its result with parseJson on valid text, and by its error
 * code and key path on text it must refuse. The second argument caps how many arrays and objects
 * may be open inside each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

TEST(StrictJson, ReadsWhatPlainParsingReads) {
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value, so it must stay an exact
  // integer and not become a float.
  const std::string text = R"({"a": [1, -2, 3.5, 18446744073709551615, "x", null, true, {"b": {}}], "c": []})";
  const auto strict = parseStrictJson(text, 8);
  ASSERT_TRUE(strict) << strict.error().message();
  EXPECT_EQ(*strict, *parseJson(text));
  EXPECT_TRUE((*strict)["a"][3].is_number_unsigned());
  EXPECT_TRUE((*strict)["a"][2].is_number_float());
}

TEST(StrictJson, RefusesWhatWouldBeSilentlyChangedAndSaysWhere) {
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // Four arrays against a limit of 3: the path [0][0][0] leads to the fourth, the first one too
  // deep.
  const std::string nested = std::string(4, '[') + std::string(4, ']');
  for (const Case& c : {
           Case{R"({"a": 1, "b": {"c": 2, "c": 3}})", JsonDecodeErrorCode::duplicateKey, "b.c"},
           Case{R"({"a": [0, {"b": 99999999999999999999}]})", JsonDecodeErrorCode::valueOutOfRange, "a[1].b"},
           Case{R"({"a": -99999999999999999999})", JsonDecodeErrorCode::valueOutOfRange, "a"},
           Case{R"({"a": [1e400]})", JsonDecodeErrorCode::valueOutOfRange, "a[0]"},
           Case{R"({"a": {"b": [[]]}})", JsonDecodeErrorCode::nestingTooDeep, "a.b[0]"},
           Case{nested, JsonDecodeErrorCode::nestingTooDeep, "[0][0][0]"},
           Case{R"({"a": 1} x)", JsonDecodeErrorCode::invalidJson, ""},
           Case{R"({"a": NaN})", JsonDecodeErrorCode::invalidJson, ""},
           Case{"{\"a\": \"\xFF\"}", JsonDecodeErrorCode::invalidJson, ""},
           Case{"", JsonDecodeErrorCode::invalidJson, ""},
       }) {
    const auto parsed = parseStrictJson(c.text, 3);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().code, c.code) << c.text;
    EXPECT_EQ(parsed.error().keyPath, c.keyPath) << c.text;
  }
}

TEST(StrictJson, AcceptsNestingUpToItsLimit) {
  EXPECT_TRUE(parseStrictJson(R"({"a": {"b": []}})", 3));
  // A bare number opens no container, so even a limit of 0 admits it.
  EXPECT_TRUE(parseStrictJson("7", 0));
}

}  // namespace
}  // namespace quorrel
