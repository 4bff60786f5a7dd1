/*
 * Runs the same JSON texts through three ways of reading: from a whole string, in place over a
 * copy, and in small pieces. Each reader calls a JsonEventHandler once per part of the text, and
 * Recorder turns those calls into a list of words to compare. A handler ends the reading by
 * returning false, which gives the outcome stopped rather than malformed. The last test puts a
 * JsonValueBuilder in the handler's place and compares its tree with the one nlohmann's parser
 * makes.
 */
#include "platform/json/JsonEventReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/JsonValueBuilder.h"

namespace quorrel {
namespace {

// Records every event as a short word, and stops at the event numbered `stopAt`.
class Recorder final : public JsonEventHandler {
 public:
  // A leading letter tells kinds apart that would otherwise look alike: the string "true" is
  // "strue", the boolean is "true", and a signed 1 is "i1" where an unsigned one would be "u1".
  std::vector<std::string> events;
  std::size_t stopAt = SIZE_MAX;

  bool null() override { return note("null"); }
  bool boolean(bool value) override { return note(value ? "true" : "false"); }
  bool integer(std::int64_t value) override { return note("i" + std::to_string(value)); }
  bool unsignedInteger(std::uint64_t value) override { return note("u" + std::to_string(value)); }
  bool number(double value) override { return note("d" + std::to_string(value)); }
  bool string(std::string_view value) override { return note("s" + std::string(value)); }
  bool beginObject() override { return note("{"); }
  bool key(std::string_view name) override { return note("k" + std::string(name)); }
  bool endObject() override { return note("}"); }
  bool beginArray() override { return note("["); }
  bool endArray() override { return note("]"); }

 private:
  bool note(std::string event) {
    events.push_back(std::move(event));
    // The event is stored before the count is compared, so numbering starts at 1 and the stopping
    // event is kept: with stopAt 2, "[1,2,3]" leaves "[" and "i1".
    return events.size() != stopAt;
  }
};

// The text in pieces of one, two and three bytes in turn, so that every token is cut somewhere;
// each piece in a string of its own, dropped when the next is asked for.
class SplitText final : public JsonTextPieces {
 public:
  explicit SplitText(std::string_view text) : rest_(text) {}

  std::string_view next() override {
    // "[1,2,3]" comes as "[", "1,", "2,3" and "]". After that the length is 0, and the empty piece
    // marks the end of the text.
    const std::size_t length = std::min(rest_.size(), std::size_t{1} + pieces_++ % 3);
    // The new string is made while the former still exists, so it lies elsewhere; a reader that
    // kept a view of the former piece would then read freed memory.
    piece_ = std::make_unique<std::string>(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return *piece_;
  }

 private:
  // A view of the caller's text, which has to outlive this object.
  std::string_view rest_;
  std::unique_ptr<std::string> piece_;
  std::size_t pieces_ = 0;
};

// Every reader; the one that reads in place gets a copy to overwrite.
using EventReader = JsonEventReadOutcome (*)(const std::string&, JsonEventHandler&);
JsonEventReadOutcome readCopyInPlace(const std::string& text, JsonEventHandler& handler) {
  // The copy is gone on return, so a handler has to copy the text it wants to keep, as Recorder
  // does.
  std::string copy = text;
  return readJsonEventsInPlace(copy, handler);
}
JsonEventReadOutcome readInPieces(const std::string& text, JsonEventHandler& handler) {
  SplitText pieces(text);
  return readJsonEvents(pieces, handler);
}
// The element type picks the overload of readJsonEvents that takes a string, not the one that
// takes pieces.
constexpr EventReader kEventReaders[] = {&readJsonEvents, &readCopyInPlace, &readInPieces};

TEST(JsonEventReader, HandsOverEveryPartInOrder) {
  // Escapes shorten a string read in place: what follows must still be read from where it stands.
  const std::string text = R"( {"a":[1,-2,9223372036854775808,0.5,"x\u0000y",true,null],"k\"\\e":"\u00e9\n","b":{}} )";
  for (EventReader read : kEventReaders) {
    Recorder recorder;
    ASSERT_EQ(read(text, recorder), JsonEventReadOutcome::complete);
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it arrives as
    // unsigned. std::to_string writes six decimals, which makes 0.5 "d0.500000".
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"{", "ka", "[", "i1", "i-2", "u9223372036854775808", "d0.500000",
                                        std::string("sx\0y", 4), "true", "null", "]", "kk\"\\e", "s\xC3\xA9\n", "kb",
                                        "{", "}", "}"}));
  }
}

TEST(JsonEventReader, RefusesWhatIsNotExactlyOneValue) {
  for (const std::string& text : std::vector<std::string>{"", " ", "{", "[1,]", "{\"a\" 1}", "[1] [2]", "[1] x", "'a'", "[NaN]", "[01]",
                                 "[\"\xFF\"]", "{\"\xC0\x80\":1}", "[\"\\udc00\"]", "[\"a\nb\"]", "// c\n[]",
                                 std::string("[1]\0 ", 5),
                                 std::string("[\"a\0\"]", 6)}) {
    for (EventReader read : kEventReaders) {
      Recorder recorder;
      EXPECT_EQ(read(text, recorder), JsonEventReadOutcome::malformed) << text;
    }
  }
}

TEST(JsonEventReader, StopsWhenTheHandlerSaysSo) {
  for (EventReader read : kEventReaders) {
    Recorder recorder;
    recorder.stopAt = 2;
    EXPECT_EQ(read("[1,2,3]", recorder), JsonEventReadOutcome::stopped);
    EXPECT_EQ(recorder.events.size(), 2u);
  }
}

TEST(JsonEventReader, DeepNestingDoesNotUseTheCallStack) {
  // A reader that called itself for each level would need a million stack frames here. Each level
  // gives one begin and one end, hence twice the depth in events.
  const std::size_t depth = 1'000'000;
  Recorder recorder;
  EXPECT_EQ(readJsonEvents(std::string(depth, '[') + std::string(depth, ']'), recorder), JsonEventReadOutcome::complete);
  EXPECT_EQ(recorder.events.size(), 2 * depth);
}

TEST(JsonValueBuilder, BuildsTheSameTreeAsTheTreeParser) {
  // The key "b" stands twice; the later value, 7, has to replace the object already built under
  // it, as it does in nlohmann's parser.
  const std::string text = R"({"a":[1,-2,18446744073709551615,2.5,"s",false,null,{"n":{}}],"b":{"c":[]},"b":7})";
  JsonValueBuilder builder;
  ASSERT_EQ(readJsonEvents(text, builder), JsonEventReadOutcome::complete);
  EXPECT_TRUE(builder.isComplete());
  const nlohmann::json built = builder.take();
  EXPECT_EQ(built, nlohmann::json::parse(text));
  // The comparison above can't show this, since nlohmann counts a signed and an unsigned 1 as
  // equal. The reader hands 1 over as a signed integer, so the builder has to choose the unsigned
  // kind.
  EXPECT_TRUE(built["a"][0].is_number_unsigned()) << "as the tree parser stores it";

  // A lone scalar has no closing bracket to mark the end, so the value itself has to complete the
  // tree.
  JsonValueBuilder scalar;
  ASSERT_EQ(readJsonEvents("\"only\"", scalar), JsonEventReadOutcome::complete);
  EXPECT_TRUE(scalar.isComplete());
  EXPECT_EQ(scalar.take(), "only");
}

}  // namespace
}  // namespace quorrel
