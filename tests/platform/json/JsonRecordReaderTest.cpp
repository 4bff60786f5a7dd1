/*
 * Checks how JsonRecordReader turns a JSON object into typed records, with small record types
 * declared here. A record's fromJson reads its fields one after another and asks only at the end
 * whether one failed, because the reader keeps the first error and its key path. Required,
 * optional and defaulted fields differ in what an absent key means. Types with a fromJson, and
 * decoders passed in as functions, report errors relative to their own value, and the reader puts
 * the field's key in front.
 */
#include "platform/json/JsonRecordReader.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

enum class Shade { light, dark };

}  // namespace

// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed before it and opened again after it.
template <>
struct RawValueNames<Shade> {
  // In the order of the enumerators: "light" is 0 and "dark" is 1. Reordering one list without the
  // other would swap the values without an error. Case counts, so "Dark" is unknown.
  static constexpr std::array<std::string_view, 2> names{"light", "dark"};
};

namespace {

struct Sample {
  std::string path;
  Shade shade = Shade::light;
  std::uint32_t count = 0;
  std::optional<std::int64_t> offset;
  std::vector<Shade> history;
  bool hidden = false;

  static JsonResult<Sample> fromJson(const nlohmann::json& json) {
    JsonRecordReader fields(json);
    // Braces evaluate their items from left to right, which settles which failure is the first:
    // with the shade "Dark" and the count "1" both wrong, the error names "shade". The order has
    // to match the members' too.
    Sample sample{fields.fileName("path"), fields.required<Shade>("shade"), fields.required<std::uint32_t>("count"),
                  fields.optional<std::int64_t>("offset"), fields.orDefault<std::vector<Shade>>("history", {}),
                  fields.orDefault("hidden", false)};
    // After a failure the sample holds placeholder values, so it must not be returned before this
    // check.
    if (fields.failed()) {
      return std::unexpected(*fields.error());
    }
    return sample;
  }

  friend bool operator==(const Sample&, const Sample&) = default;
};

TEST(JsonRecordReader, ReadsEveryKindOfField) {
  const auto json = nlohmann::json::parse(
      R"({"path": "x", "pathBase64": "L2Nh6Q==", "shade": "dark", "count": 7, "offset": -3,
          "history": ["light", "dark"], "unknown": 1})");
  // "L2Nh6Q==" is the bytes of "/ca\xE9", and it wins over the plain "x". The unknown key is
  // passed over.
  EXPECT_EQ(Sample::fromJson(json), (Sample{"/ca\xE9", Shade::dark, 7, -3, {Shade::light, Shade::dark}, false}));

  // A null offset reads like an absent one, and the missing "history" and "hidden" take their
  // defaults.
  const auto minimal = nlohmann::json::parse(R"({"path": "/a", "shade": "light", "count": 0, "offset": null})");
  EXPECT_EQ(Sample::fromJson(minimal), (Sample{"/a", Shade::light, 0, std::nullopt, {}, false}));

  // Built in memory, a non-negative count is a signed integer; it reads the same as parsed text.
  const nlohmann::json built{{"path", "/a"}, {"shade", "light"}, {"count", 7}};
  EXPECT_EQ(Sample::fromJson(built), (Sample{"/a", Shade::light, 7, std::nullopt, {}, false}));
  // A negative count is refused rather than wrapped round to 4294967295.
  EXPECT_EQ(Sample::fromJson(nlohmann::json{{"path", "/a"}, {"shade", "light"}, {"count", -1}}).error().code,
            JsonDecodeErrorCode::valueOutOfRange);
}

TEST(JsonRecordReader, TheFirstFailureSticksWithItsKeyPath) {
  struct Case {
    const char* json;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // The path is empty for "[]" because the record itself has the wrong type. 4294967296 is 2^32,
  // one more than the count can hold, and 1.5 is refused rather than cut to 1. List positions
  // count from 0, so the 2 after "dark" is "history[1]".
  const Case cases[] = {
      {R"([])", JsonDecodeErrorCode::wrongType, ""},
      {R"({"shade": "dark", "count": 1})", JsonDecodeErrorCode::missingKey, "path"},
      {R"({"path": "/a", "shade": "Dark", "count": "1"})", JsonDecodeErrorCode::unknownRawValue, "shade"},
      {R"({"path": "/a", "shade": "dark", "count": 4294967296})", JsonDecodeErrorCode::valueOutOfRange, "count"},
      {R"({"path": "/a", "shade": "dark", "count": -1})", JsonDecodeErrorCode::valueOutOfRange, "count"},
      {R"({"path": "/a", "shade": "dark", "count": 1.5})", JsonDecodeErrorCode::wrongType, "count"},
      {R"({"path": "/a", "shade": "dark", "count": 1, "history": ["dark", 2]})", JsonDecodeErrorCode::wrongType,
       "history[1]"},
      {R"({"path": "/a", "shade": "dark", "count": 1, "hidden": "yes"})", JsonDecodeErrorCode::wrongType, "hidden"},
  };
  for (const Case& c : cases) {
    auto decoded = Sample::fromJson(nlohmann::json::parse(c.json));
    ASSERT_FALSE(decoded) << c.json;
    EXPECT_EQ(decoded.error().code, c.code) << c.json;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.json;
  }
}

// A record that exists only once its check passes, so it has no default value to stand in.
class Label {
 public:
  static JsonResult<Label> fromJson(const nlohmann::json& json) {
    auto text = decodeJsonString(json);
    if (!text) {
      return std::unexpected(text.error());
    }
    if (text->empty()) {
      // The error carries no key, as a label does not know where it stands; the reader adds
      // "empty" to the path.
      return std::unexpected(JsonDecodeError::rule("empty_label", "A label is never empty."));
    }
    return Label(std::move(*text));
  }

  friend bool operator==(const Label&, const Label&) = default;

 private:
  // Private, so that a label made from text has passed the check in fromJson.
  explicit Label(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

TEST(JsonRecordReader, ARecordWithoutADefaultValueComesBackInAnOptional) {
  const auto json = nlohmann::json::parse(R"({"label": "a", "empty": ""})");
  JsonRecordReader fields(json);
  // With no default Label to give back after a failure, required returns an optional here, where
  // for a Shade it returns the plain value.
  const std::optional<Label> label = fields.required<Label>("label");
  EXPECT_TRUE(label.has_value());
  EXPECT_FALSE(fields.failed());

  EXPECT_EQ(fields.required<Label>("empty"), std::nullopt);
  ASSERT_TRUE(fields.failed());
  EXPECT_EQ(fields.error()->code, JsonDecodeErrorCode::ruleViolation);
  EXPECT_EQ(fields.error()->keyPath, "empty");
  // Once failed, even a good field gives nothing.
  EXPECT_EQ(fields.required<Label>("label"), std::nullopt);
}

// A decoder of the caller's own, here one that reads nested lists no deeper than a limit.
JsonResult<int> nestingBelowLimit(const nlohmann::json& json, int limit) {
  if (!json.is_array()) {
    return 0;
  }
  // Tested before the list is looked into, so even an empty list fails once the limit is used up.
  if (limit == 0) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::nestingTooDeep, {}, {}, {}});
  }
  if (json.empty()) {
    return 1;
  }
  auto inner = nestingBelowLimit(json[0], limit - 1);
  if (!inner) {
    // Each level on the way out puts its own step in front. "deep" starts with limit 2 and fails
    // two lists further in, at limit 0; two returns make "[0][0]", and the reader completes it to
    // "deep[0][0]".
    return std::unexpected(inner.error().inside("[0]"));
  }
  return *inner + 1;
}

TEST(JsonRecordReader, ReadsWithADecoderOfTheCallersOwn) {
  const auto json = nlohmann::json::parse(R"({"shallow": [[]], "deep": [[[[]]]]})");
  const auto twoLevels = [](const nlohmann::json& value) { return nestingBelowLimit(value, 2); };
  JsonRecordReader fields(json);
  // The inner empty list counts 1 and the outer adds 1, which gives 2, just within the limit.
  EXPECT_EQ(fields.requiredWith("shallow", twoLevels), 2);
  EXPECT_EQ(fields.optionalWith("absent", twoLevels), std::nullopt);
  EXPECT_FALSE(fields.failed());

  // Optional excuses an absent key only; a value that is there and can't be decoded is still a
  // failure.
  EXPECT_EQ(fields.optionalWith("deep", twoLevels), std::nullopt);
  ASSERT_TRUE(fields.failed());
  EXPECT_EQ(fields.error()->code, JsonDecodeErrorCode::nestingTooDeep);
  EXPECT_EQ(fields.error()->keyPath, "deep[0][0]");

  // A new reader, because the first one has failed and would keep its earlier error.
  JsonRecordReader missing(json);
  EXPECT_EQ(missing.requiredWith("absent", twoLevels), std::nullopt);
  EXPECT_EQ(missing.error()->code, JsonDecodeErrorCode::missingKey);
}

}  // namespace
}  // namespace quorrel
