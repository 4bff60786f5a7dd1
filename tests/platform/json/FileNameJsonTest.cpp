/*
 * Checks that file names, which may hold any bytes, come back unchanged from JSON text. A name
 * goes through writeFileName or writeFileNames into a tree, through jsonText and the parser, and
 * out again through a JsonRecordReader. The plain key holds readable text; a second key ending in
 * Base64 joins it when a name is not valid UTF-8, and it is the one that restores the bytes.
 * Damaged input has to end in a typed error that names the key.
 */
#include "platform/json/FileNameJson.h"

#include <gtest/gtest.h>

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// Writes through text, as a document on disk would, and reads back.
nlohmann::json throughText(const nlohmann::ordered_json& json) {
  return nlohmann::json::parse(jsonText(json));
}

TEST(FileNameJson, NamesComeBackByteForByte) {
  // The explicit length 6 keeps the NUL and the "in" after it; a plain literal would end at "nul".
  const std::vector<std::string> names{"plain", "caf\xC3\xA9", "caf\xE9", "new\nline", std::string("nul\0in", 6),
                                       "\xFF\xFE", ""};
  for (const std::string& name : names) {
    nlohmann::ordered_json written;
    writeFileName(written, "path", name);
    const nlohmann::json read = throughText(written);
    JsonRecordReader fields(read);
    EXPECT_EQ(fields.fileName("path"), name);
    EXPECT_FALSE(fields.failed());
    // A reader that knows only the plain key sees the display form.
    EXPECT_EQ(read["path"], lossyUTF8(name));
    EXPECT_EQ(read.contains("pathBase64"), !isValidUTF8(name));
  }

  nlohmann::ordered_json written;
  writeFileNames(written, "paths", names);
  const nlohmann::json read = throughText(written);
  JsonRecordReader fields(read);
  EXPECT_EQ(fields.fileNames("paths"), names);
  EXPECT_FALSE(fields.failed());
  // Only the names at 2 and 5, "caf\xE9" and "\xFF\xFE", are not UTF-8, so only they have an exact
  // form; the name with a NUL is valid UTF-8.
  EXPECT_EQ(read["pathsBase64"].size(), 2u);
}

TEST(FileNameJson, ValidNamesKeepTheFormatUnchanged) {
  // An ordered_json keeps the order of insertion, so "name" comes before "children";
  // nlohmann::json would sort them the other way round.
  nlohmann::ordered_json written;
  writeFileName(written, "name", "r\xC3\xA9sum\xC3\xA9.txt");
  writeFileNames(written, "children", std::vector<std::string>{"a", "b"});
  EXPECT_EQ(jsonText(written), "{\"name\":\"r\xC3\xA9sum\xC3\xA9.txt\",\"children\":[\"a\",\"b\"]}");
}

TEST(FileNameJson, DamagedExactBytesAreTypedErrors) {
  struct Case {
    const char* json;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // "eA==" is good base64 for "x", so the keys are at fault: a list of one name has no item 1, and
  // "00" is refused as a spelling of 0.
  const Case cases[] = {
      {R"({})", JsonDecodeErrorCode::missingKey, "path"},
      {R"({"path": 3})", JsonDecodeErrorCode::wrongType, "path"},
      {R"({"path": "x", "pathBase64": "not base64"})", JsonDecodeErrorCode::malformedText, "pathBase64"},
      {R"({"path": "x", "pathBase64": 7})", JsonDecodeErrorCode::wrongType, "pathBase64"},
      {R"({"paths": ["x"], "pathsBase64": {"1": "eA=="}})", JsonDecodeErrorCode::malformedText, "pathsBase64.1"},
      {R"({"paths": ["x"], "pathsBase64": {"00": "eA=="}})", JsonDecodeErrorCode::malformedText, "pathsBase64.00"},
      {R"({"paths": ["x"], "pathsBase64": ["eA=="]})", JsonDecodeErrorCode::wrongType, "pathsBase64"},
  };
  for (const Case& c : cases) {
    const nlohmann::json json = nlohmann::json::parse(c.json);
    JsonRecordReader fields(json);
    if (json.contains("paths")) {
      EXPECT_EQ(fields.fileNames("paths"), std::vector<std::string>()) << c.json;
    } else {
      // A failed read gives an empty name, which could also be a real one, so only failed() tells
      // them apart.
      EXPECT_EQ(fields.fileName("path"), "") << c.json;
    }
    ASSERT_TRUE(fields.failed()) << c.json;
    EXPECT_EQ(fields.error()->code, c.code) << c.json;
    EXPECT_EQ(fields.error()->keyPath, c.keyPath) << c.json;
  }
  const nlohmann::json empty = nlohmann::json::object();
  JsonRecordReader fields(empty);
  EXPECT_EQ(fields.optionalFileName("path"), std::nullopt);
  EXPECT_FALSE(fields.failed());
}

TEST(FileNameJson, TextNeverThrowsOnBytesThatAreNotUTF8) {
  nlohmann::json json;
  // With its default settings nlohmann's dump throws on the lone byte E9; jsonText writes U+FFFD,
  // the bytes EF BF BD, in its place.
  json["message"] = "cannot read caf\xE9";
  EXPECT_EQ(jsonText(json), "{\"message\":\"cannot read caf\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace quorrel
