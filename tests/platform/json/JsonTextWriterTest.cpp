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

}  // namespace
}  // namespace quorrel
