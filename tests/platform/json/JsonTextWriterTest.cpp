#include "platform/json/JsonTextWriter.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(JsonTextWriter, WritesCompactJsonWithCommasWhereTheyBelong) {
  std::string text;
  JsonTextWriter writer(text);
  writer.beginObject();
  writer.key("empty");
  writer.beginArray();
  writer.endArray();
  writer.key("list");
  writer.beginArray();
  writer.integer(-9'223'372'036'854'775'807 - 1);
  writer.beginObject();
  writer.endObject();
  writer.string("x");
  writer.endArray();
  writer.key("tree");
  writer.value(nlohmann::json{{"b", 1}, {"a", nullptr}});
  writer.endObject();
  EXPECT_EQ(text, R"({"empty":[],"list":[-9223372036854775808,{},"x"],"tree":{"a":null,"b":1}})");
}

TEST(JsonTextWriter, EscapesWhatJsonRequiresAndReplacesBytesThatAreNotUTF8) {
  struct Case {
    std::string value;
    std::string written;
  };
  const Case cases[] = {
      {"plain /slash", R"("plain /slash")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"caf\xE9", "\"caf\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    std::string text;
    JsonTextWriter(text).string(c.value);
    EXPECT_EQ(text, c.written);
    if (c.value != "caf\xE9") {
      EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), c.value) << "reads back";
    }
  }
}

TEST(JsonTextWriter, FindsWhatNeedsAnEscapeAtEveryPlaceOfALongerText) {
  // Longer texts are looked at eight bytes at a time: each special byte at each place of the
  // first and second word and the tail must still be written as a whole-text writer would.
  const std::string specials[] = {"\"", "\\", std::string(1, '\0'), "\x1F", "\n", "\xC3\xA9", "\x7F", " ", "~"};
  for (const std::string& special : specials) {
    for (std::size_t place = 0; place < 19; ++place) {
      std::string value(19, 'a');
      value.replace(place, 1, special);
      std::string text;
      JsonTextWriter(text).string(value);
      EXPECT_EQ(text, nlohmann::json(value).dump()) << "byte " << int(static_cast<unsigned char>(special[0])) << " at " << place;
    }
  }
}

}  // namespace
}  // namespace quorrel
