#include "platform/json/JsonTextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorrel {
namespace {

TEST(JsonTextWriter, WritesCompactJsonWithCommasWhereTheyBelong) {
  JsonTextWriter writer;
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
  writer.key("caf\xE9\n");  // a key escaped and mended like any string
  writer.string("");
  writer.endObject();
  EXPECT_EQ(writer.take(), "{\"empty\":[],\"list\":[-9223372036854775808,{},\"x\"],\"tree\":{\"a\":null,\"b\":1},"
                           "\"caf\xEF\xBF\xBD\\n\":\"\"}");
}

TEST(JsonTextWriter, WritesAfterWhatTheTextHeldAndGrowsPastManyStepsExactly) {
  // Several hundred kilobytes of pieces of every length, some with escapes, some beyond the
  // reserved capacity: each piece lands right after the one before, and nothing is left over.
  std::string start = "[0,";
  start.reserve(1000);
  JsonTextWriter writer(std::move(start));
  std::string expected = "[0,";
  for (int index = 0; index < 3000; ++index) {
    std::string value(static_cast<std::size_t>(index % 301), static_cast<char>('a' + index % 26));
    if (index % 7 == 0) {
      value += "\n\x01";
    }
    expected += (index == 0 ? "" : ",") + nlohmann::json(value).dump() + "," + std::to_string(-index);
    writer.string(value);
    writer.integer(-index);
  }
  writer.endArray();
  expected += "]";
  EXPECT_EQ(writer.take(), expected);
  EXPECT_EQ(writer.take(), "") << "the writer is left empty";
}

// Text handed on in pieces, taken at every kind of place (after a key, inside an array, after a
// value), reads as the whole: the commas follow from what came before the piece began.
TEST(JsonTextWriter, TextTakenInPiecesJoinsToTheWhole) {
  const auto writeAll = [](JsonTextWriter& writer, const std::function<void()>& between) {
    writer.beginObject();
    for (int index = 0; index < 50; ++index) {
      writer.key("k" + std::to_string(index));
      between();
      writer.beginArray();
      between();
      writer.integer(index);
      between();
      writer.string(std::string(static_cast<std::size_t>(index * 997 % 200'000), 'x'));
      writer.endArray();
      between();
    }
    writer.endObject();
  };
  JsonTextWriter whole;
  writeAll(whole, [] {});
  const std::string expected = whole.take();

  JsonTextWriter pieces;
  std::string joined;
  std::string room;
  room.reserve(4096);
  writeAll(pieces, [&] {
    std::string piece = pieces.takeWritten(std::move(room));
    joined += piece;
    room = std::move(piece);  // reused, whatever it held
  });
  joined += pieces.take();
  EXPECT_EQ(joined, expected);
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
    JsonTextWriter writer;
    writer.string(c.value);
    const std::string text = writer.take();
    EXPECT_EQ(text, c.written);
    if (c.value != "caf\xE9") {
      EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), c.value) << "reads back";
    }
  }
}

TEST(JsonTextWriter, FindsWhatNeedsAnEscapeAtEveryPlaceOfTextsOfEveryLength) {
  // Texts are looked at sixteen bytes at a time, the last block overlapping the one before, and
  // shorter ones as two overlapping halves: each special byte at each place of a text of each
  // length up to three blocks must still be written as a whole-text writer would.
  const std::string specials[] = {"\"", "\\", std::string(1, '\0'), "\x1F", "\n", "\xC3\xA9", "\x7F", " ", "~"};
  for (const std::string& special : specials) {
    for (std::size_t length = 1; length <= 48; ++length) {
      for (std::size_t place = 0; place < length; ++place) {
        std::string value(length, 'a');
        value.replace(place, 1, special);
        JsonTextWriter writer;
        writer.string(value);
        EXPECT_EQ(writer.take(), nlohmann::json(value).dump())
            << "byte " << int(static_cast<unsigned char>(special[0])) << " at " << place << " of " << length;
      }
    }
  }
}

}  // namespace
}  // namespace quorrel
