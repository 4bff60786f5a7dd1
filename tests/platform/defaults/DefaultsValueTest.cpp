/*
 * Sends values through their tagged JSON form and back, feeds the decoder malformed forms, and
 * checks which typed readers answer for which kind. In that form each value is an object whose
 * single key names its kind, and the items of arrays and dictionaries are wrapped the same way.
 */
#include "platform/defaults/DefaultsValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorrel {
namespace {

TEST(DefaultsValue, RoundTripsEveryKindThroughItsTaggedJson) {
  // The integer is one beyond -2^53, so a detour through double would change it. Plain JSON has no
  // form for the infinities or for bytes that are not UTF-8, so these show that the tagged form
  // carries them by other means.
  const DefaultsValue values[] = {
      true,
      std::int64_t{-9007199254740993},
      0.25,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      "plain",
      std::string("caf\xE9\n", 5),  // not UTF-8: kept byte for byte
      DefaultsData{std::string("\0\x01\xFF", 3)},
      DefaultsValue::Array{"a", 3, false},
      DefaultsValue::Dictionary{{"key", "value"}, {std::string("k\xFF"), DefaultsValue::Array{1.5}}},
  };
  for (const DefaultsValue& value : values) {
    // Going through dump and parse proves that the form survives as text, not just as a JSON
    // object in memory.
    auto decoded = DefaultsValue::fromJson(nlohmann::json::parse(value.toJson().dump()));
    ASSERT_TRUE(decoded.has_value()) << value.toJson().dump();
    EXPECT_EQ(*decoded, value) << value.toJson().dump();
  }
  // NaN is unequal to itself, so it would fail the comparison in the loop above and is checked
  // apart.
  auto nan = DefaultsValue::fromJson(DefaultsValue(std::nan("")).toJson());
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan->doubleValue()));
}

TEST(DefaultsValue, RejectsMalformedTaggedJson) {
  for (const char* text : {
           R"(true)",                          // untagged
           R"({})",                            // no tag
           R"({"bool": true, "int": 1})",      // two tags
           R"({"bool": 1})",                   // a number is not a Boolean
           R"({"int": true})",                 // nor a Boolean a number
           R"({"int": 1.5})",                  // not an integer
           R"({"int": 18446744073709551615})", // beyond 64-bit signed
           R"({"double": "NaN"})",             // only "nan", "inf", "-inf" name the others
           R"({"string": 7})",
           R"({"data": "not base64!"})",
           R"({"array": {"a": 1}})",
           R"({"array": [1]})",                // items are tagged too
           R"({"dictionary": [{"key": "k"}]})",
           R"({"colour": "red"})",
       }) {
    // Each text is well-formed JSON, so parse accepts it and the refusal comes from fromJson.
    EXPECT_FALSE(DefaultsValue::fromJson(nlohmann::json::parse(text)).has_value()) << text;
  }
}

TEST(DefaultsValue, ReadsOnlyItsOwnKind) {
  const DefaultsValue flag = true;
  EXPECT_EQ(flag.boolValue(), true);
  EXPECT_EQ(flag.integerValue(), std::nullopt);
  EXPECT_EQ(flag.doubleValue(), std::nullopt);
  // Widening goes one way: 1 reads as 1.0, but 0.5 does not read as an integer, nor the text "1"
  // as a number.
  const DefaultsValue one = 1;
  EXPECT_EQ(one.boolValue(), std::nullopt);
  EXPECT_EQ(one.doubleValue(), 1.0) << "an integer widens to a double";
  const DefaultsValue half = 0.5;
  EXPECT_EQ(half.integerValue(), std::nullopt);
  const DefaultsValue text = "1";
  EXPECT_EQ(text.integerValue(), std::nullopt);
  EXPECT_EQ(text.dataValue(), nullptr);
}

}  // namespace
}  // namespace quorrel
