/*
 * Checks that parsing JSON and writing it again gives one fixed text, with sorted keys, no spaces
 * and the shortest escapes and numbers, and that the reader refuses what it should not accept.
 */
#include "Quorrel/analytics/CanonicalJson.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(CanonicalJsonTest, WritesOneFormWhateverTheInputLooksLike) {
  const struct {
    std::string_view input;
    std::string_view canonical;
  } cases[] = {
      {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"a":[true,false,null],"b":1})"},
      {R"({"a":"x/y","b":"\/"})", R"({"a":"x/y","b":"/"})"},
      {R"({"quote":"\"\\","controls":"\u0001\n\t\u001f"})", R"({"controls":"\u0001\n\t\u001f","quote":"\"\\"})"},
      {R"({"text":"\u00e9\ud83d\ude00"})", "{\"text\":\"\xc3\xa9\xf0\x9f\x98\x80\"}"},
      {R"({"one":1.0,"minus":-0.0,"half":2.5,"big":-9223372036854775808})",
       R"({"big":-9223372036854775808,"half":2.5,"minus":0,"one":1})"},
      // Byte order: upper-case letters sort before lower-case ones, "." before letters.
      {R"({"appVersion":1,"Quorrel.b":2,"Quorrel":3,"TelemetryDeck.a":4})",
       R"({"Quorrel":3,"Quorrel.b":2,"TelemetryDeck.a":4,"appVersion":1})"},
      {"[]", "[]"},
  };
  // Each expected text is also read and written again, because signals are compared byte for byte
  // and a second pass must not change them.
  for (const auto& testCase : cases) {
    const auto parsed = readAnalyticsJson(testCase.input);
    ASSERT_TRUE(parsed) << testCase.input;
    EXPECT_EQ(canonicalJsonText(*parsed), testCase.canonical) << testCase.input;
    EXPECT_EQ(canonicalJsonText(*readAnalyticsJson(testCase.canonical)), testCase.canonical)
        << "the canonical form is a fixed point";
  }
}

TEST(CanonicalJsonTest, ReaderRefusesScalarsDuplicatesAndBrokenText) {
  // Valid scalars are refused because the top level must be an object or array. The last two
  // inputs hold a byte that is not UTF-8 and a second value after the first.
  for (const std::string_view text :
       {"5", "\"text\"", "true", "null", "", "{", "not json", R"({"a":1,"a":2})", "{\"a\":\"\xff\"}", "[] []"}) {
    EXPECT_FALSE(readAnalyticsJson(text)) << text;
  }
}

}  // namespace
}  // namespace quorrel
